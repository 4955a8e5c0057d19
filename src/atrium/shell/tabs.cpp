#include "atrium/shell/tabs.hpp"

#include "atrium/shell/router.hpp"

#include "keystone/core/id.hpp"

#include <QDebug>

#include <stdexcept>

namespace atrium {

namespace {

const char* typeName(TabType type) { return kTabTypeNames[static_cast<std::size_t>(type)].data(); }

std::string describe(const Tab& tab) {
    return std::string("Tab(id: ") + tab.id + ", tabType: " + typeName(tab.tabType) + ", tabName: " + tab.tabName +
           ", path: " + tab.path + ", selected: " + (tab.selected ? "true" : "false") + ")";
}

// Ends the operation when a store call failed; what was written stays.
template <typename T>
bool failed(const sprig::Result<T>& result, const char* step) {
    if (result) return false;
    qWarning().noquote() << "Workspace tabs:" << step << "failed:" << result.error().message.c_str();
    return true;
}

std::optional<Tab> selectedOf(const std::vector<Tab>& tabs) {
    for (const auto& t : tabs)
        if (t.selected) return t;
    return std::nullopt;
}

bool insideLayout(const std::string& path, const std::string& prefix) {
    if (!path.starts_with(prefix)) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/' || path[prefix.size()] == '?';
}

}  // namespace

TabsState TabsState::of(std::vector<Tab> tabs) {
    TabsState state{std::move(tabs), std::nullopt};
    state.selectedTab = selectedOf(state.tabs);
    return state;
}

std::string TabsState::toString() const {
    std::string list = "[";
    for (std::size_t i = 0; i < tabs.size(); ++i) list += (i ? ", " : "") + describe(tabs[i]);
    list += "]";
    return "TabsState(tabs: " + list + ", selectedTab: " + (selectedTab ? describe(*selectedTab) : "null") + ")";
}

const Provider<Tabs> tabsProvider{"tabsProvider", Lifetime::keepForRun,
                                  [](ProviderContainer&, const NoKey&) -> std::shared_ptr<Tabs> {
                                      throw std::logic_error("tabsProvider is provided by the composition root");
                                  }};

std::shared_ptr<Tabs> Tabs::create(std::shared_ptr<TabsRepository> repository, sprig::Stream<UserValue> users) {
    auto tabs = std::make_shared<Tabs>(std::move(repository));
    tabs->start(std::move(users));
    return tabs;
}

Tabs::Tabs(std::shared_ptr<TabsRepository> repository) : repository_(std::move(repository)) {}

void Tabs::start(sprig::Stream<UserValue> users) {
    std::weak_ptr<Tabs> weak = weak_from_this();
    tabsSub_ = repository_->getTabChanges().subscribe([weak](const std::vector<Tab>& tabs) {
        if (auto self = weak.lock()) self->state_.setState(State::data(TabsState::of(tabs)));
    });
    userSub_ = users.subscribe([weak](const UserValue& user) {
        auto self = weak.lock();
        if (!self) return;
        const std::optional<bool> named = user.loading ? std::nullopt : std::optional(user.hasFirstName());
        const bool cleared = named == false && self->named_ != false;
        self->named_ = named;
        if (cleared) {
            auto clearing = self->clearTabs();
        }
    });
    // The first read, in case the change stream is slower; queued like any
    // operation, so busy() covers it.
    auto reading = enqueue([self = shared_from_this()] { return doFirstRead(self); });
}

QCoro::Task<void> Tabs::doFirstRead(std::shared_ptr<Tabs> self) {
    auto reading = self->repository_->getTabs();
    auto tabs = co_await reading;
    if (failed(tabs, "reading")) co_return;
    if (self->state_.state().isLoading()) self->state_.setState(State::data(TabsState::of(std::move(*tabs))));
}

QCoro::Task<void> Tabs::enqueue(SerialQueue::Operation operation) {
    return queue_.run([self = shared_from_this(), operation = std::move(operation)] { return settled(self, operation); });
}

QCoro::Task<void> Tabs::settled(std::shared_ptr<Tabs> self, SerialQueue::Operation operation) {
    auto running = operation();
    co_await running;
    // A write makes the change stream read the store again, on the store's
    // worker and ahead of any later job; once this read answers, the state
    // shows what the operation wrote. So whoever awaited the operation (to
    // navigate next, say) never finds the tabs as they were before it.
    auto reading = self->repository_->getTabs();
    co_await reading;
}

QCoro::Task<void> Tabs::selectTab(std::optional<std::string> id) {
    return enqueue([self = shared_from_this(), id] { return doSelect(self, id); });
}

QCoro::Task<void> Tabs::addTab(std::string path, std::string name, TabType type) {
    return enqueue([self = shared_from_this(), path, name, type] { return doAdd(self, path, name, type); });
}

QCoro::Task<void> Tabs::updateTab(std::string path, std::optional<std::string> tabName,
                                  std::optional<TabType> tabType) {
    return enqueue(
        [self = shared_from_this(), path, tabName, tabType] { return doUpdate(self, path, tabName, tabType); });
}

QCoro::Task<void> Tabs::reorderTabs(int oldIndex, int newIndex) {
    return enqueue([self = shared_from_this(), oldIndex, newIndex] { return doReorder(self, oldIndex, newIndex); });
}

QCoro::Task<void> Tabs::deleteTab(std::optional<std::string> path) {
    return enqueue([self = shared_from_this(), path] { return doDelete(self, path); });
}

QCoro::Task<void> Tabs::closeLayoutTabs(std::string projectId, std::string layoutId) {
    std::string prefix = LayoutShellRoute{std::move(projectId), std::move(layoutId)}.location();
    return enqueue([self = shared_from_this(), prefix] { return doCloseLayout(self, prefix); });
}

QCoro::Task<void> Tabs::clearTabs() {
    return enqueue([self = shared_from_this()] { return doClear(self); });
}

QCoro::Task<void> Tabs::doSelect(std::shared_ptr<Tabs> self, std::optional<std::string> id) {
    TabsRepository& repo = *self->repository_;
    auto reading = repo.getTabs();
    auto tabs = co_await reading;
    if (failed(tabs, "reading")) co_return;

    std::optional<std::string> target;
    if (id) {
        auto readingTab = repo.getTab(*id);
        auto tab = co_await readingTab;
        if (failed(tab, "reading a tab")) co_return;
        if (*tab) {
            target = (*tab)->id;
            if (!(*tab)->selected) {
                Tab chosen = **tab;
                chosen.selected = true;
                auto saving = repo.saveTab(std::move(chosen));
                auto saved = co_await saving;
                if (failed(saved, "selecting")) co_return;
            }
        }
    }
    // Every other selected tab lets go; the chosen one stays as it is.
    for (Tab tab : *tabs) {
        if (!tab.selected || tab.id == target) continue;
        tab.selected = false;
        auto saving = repo.saveTab(std::move(tab));
        auto saved = co_await saving;
        if (failed(saved, "unselecting")) co_return;
    }
}

QCoro::Task<void> Tabs::doAdd(std::shared_ptr<Tabs> self, std::string path, std::string name, TabType type) {
    if (carriesToken(path)) co_return;  // a one-time link is never kept
    TabsRepository& repo = *self->repository_;
    auto finding = repo.getTabByPath(path);
    auto found = co_await finding;
    if (failed(found, "looking up")) co_return;
    Tab tab = *found ? **found : Tab{keystone::generateId("tab"), type, name, path, false};
    tab.tabType = type;
    tab.tabName = std::move(name);
    auto saving = repo.saveTab(tab);
    auto saved = co_await saving;
    if (failed(saved, "adding")) co_return;
    auto selecting = doSelect(self, tab.id);
    co_await selecting;
}

QCoro::Task<void> Tabs::doUpdate(std::shared_ptr<Tabs> self, std::string path, std::optional<std::string> name,
                                 std::optional<TabType> type) {
    if (carriesToken(path)) co_return;
    TabsRepository& repo = *self->repository_;
    auto reading = repo.getTabs();
    auto tabs = co_await reading;
    if (failed(tabs, "reading")) co_return;
    const std::optional<Tab> selected = selectedOf(*tabs);
    auto finding = repo.getTabByPath(path);
    auto found = co_await finding;
    if (failed(found, "looking up")) co_return;

    auto retitled = [&](Tab tab) {
        if (name) tab.tabName = *name;
        if (type) tab.tabType = *type;
        return tab;
    };
    if (*found && (!selected || (*found)->id != selected->id)) {
        const std::string id = (*found)->id;
        auto saving = repo.saveTab(retitled(**found));
        auto saved = co_await saving;
        if (failed(saved, "updating")) co_return;
        auto selecting = doSelect(self, id);
        co_await selecting;
        co_return;
    }
    if (!selected) co_return;
    Tab moved = retitled(*selected);
    moved.path = std::move(path);
    auto saving = repo.saveTab(std::move(moved));
    auto saved = co_await saving;
    failed(saved, "updating");
}

QCoro::Task<void> Tabs::doReorder(std::shared_ptr<Tabs> self, int oldIndex, int newIndex) {
    TabsRepository& repo = *self->repository_;
    auto reading = repo.getTabs();
    auto tabs = co_await reading;
    if (failed(tabs, "reading")) co_return;
    if (oldIndex < 0 || static_cast<std::size_t>(oldIndex) >= tabs->size()) co_return;
    auto saving = repo.saveTab((*tabs)[static_cast<std::size_t>(oldIndex)], newIndex);
    auto saved = co_await saving;
    failed(saved, "moving");
}

QCoro::Task<void> Tabs::doDelete(std::shared_ptr<Tabs> self, std::optional<std::string> path) {
    TabsRepository& repo = *self->repository_;
    if (!path) {
        auto reading = repo.getTabs();
        auto tabs = co_await reading;
        if (failed(tabs, "reading")) co_return;
        const auto selected = selectedOf(*tabs);
        if (!selected) co_return;
        path = selected->path;
    }
    auto deleting = repo.deleteTab(*path);
    auto deleted = co_await deleting;
    failed(deleted, "closing");
}

QCoro::Task<void> Tabs::doCloseLayout(std::shared_ptr<Tabs> self, std::string prefix) {
    TabsRepository& repo = *self->repository_;
    auto reading = repo.getTabs();
    auto tabs = co_await reading;
    if (failed(tabs, "reading")) co_return;
    for (const Tab& tab : *tabs) {
        if (!insideLayout(tab.path, prefix)) continue;
        auto deleting = repo.deleteTab(tab.path);
        auto deleted = co_await deleting;
        if (failed(deleted, "closing")) co_return;
    }
}

QCoro::Task<void> Tabs::doClear(std::shared_ptr<Tabs> self) {
    auto clearing = self->repository_->clearTabs();
    auto cleared = co_await clearing;
    failed(cleared, "clearing");
}

}  // namespace atrium
