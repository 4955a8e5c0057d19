/*
 * Keeps one list of searchable entries for the project in the current location and carries out the
 * choice of one. Route changes go through follow, which picks the project view model to listen to;
 * changes of the tabs or of that model go straight to build, which makes the whole list anew and
 * publishes it if it differs. filterSearch only reads such a list and returns indexes into it, so
 * its results are valid for that list alone. select hands the chosen entry to the tabs or the
 * router.
 */
#include "atrium/search/search.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/state/project_view_model.hpp"

#include <QString>

#include <algorithm>

namespace atrium {

namespace {

std::string tabTypeName(TabType type) { return std::string(kTabTypeNames[static_cast<std::size_t>(type)]); }

}  // namespace

// Goes through QString so that letters outside ASCII are lowered too: "ÄB" becomes "äb". Names and
// queries must both pass through here to compare equal.
std::string searchLower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

// The tags are what a query is matched against. The group word makes "tab" find every tab, and the
// type name finds the tabs of one type.
SearchElement tabSearchElement(const Tab& tab) {
    return TabSearchElement{tab.tabName, tab, {"tabs", searchLower(tab.tabName), tabTypeName(tab.tabType)}};
}
SearchElement layoutSearchElement(const keystone::Layout& layout) {
    return LayoutSearchElement{layout.name, layout, {"layouts", searchLower(layout.name)}};
}
SearchElement projectSearchElement(const keystone::Project& project) {
    return ProjectSearchElement{project.name, project, {"projects", searchLower(project.name)}};
}

const std::string& nameOf(const SearchElement& element) {
    return std::visit([](const auto& e) -> const std::string& { return e.name; }, element);
}
const std::vector<std::string>& tagsOf(const SearchElement& element) {
    return std::visit([](const auto& e) -> const std::vector<std::string>& { return e.tags; }, element);
}

// A blank query matches everything; otherwise the query must occur whole inside a single tag.
// Spaces around other text are not trimmed and take part in the match.
std::vector<std::size_t> filterSearch(const std::vector<SearchElement>& elements, std::string_view query) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const bool all = std::ranges::all_of(query, blank);
    const std::string lowered = all ? std::string() : searchLower(query);
    // One bucket for each variant alternative puts tabs before layouts before projects while
    // keeping the input order within a group: a layout, a tab and a layout come out as 1, 0, 2.
    std::vector<std::size_t> groups[3];
    for (std::size_t i = 0; i < elements.size(); ++i) {
        bool match = all;
        if (!match)
            for (const std::string& tag : tagsOf(elements[i]))
                if (tag.find(lowered) != std::string::npos) {
                    match = true;
                    break;
                }
        if (match) groups[elements[i].index()].push_back(i);
    }
    std::vector<std::size_t> out;
    out.reserve(groups[0].size() + groups[1].size() + groups[2].size());
    for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
    return out;
}

// Starting is a separate step because weak_from_this() gives an empty pointer until a shared_ptr
// owns the object, as it does not yet in the constructor.
std::shared_ptr<Search> Search::create(ProviderContainer& container) {
    auto search = std::make_shared<Search>(container);
    search->start();
    return search;
}

Search::Search(ProviderContainer& container) : container_(container) {}

void Search::start() {
    router_ = container_.read(routerProvider);
    tabs_ = container_.read(tabsProvider);
    // The object holds these subscriptions itself; a strong pointer in the callbacks could keep it
    // alive through its own members.
    std::weak_ptr<Search> weak = weak_from_this();
    routeSub_ = router_->changes().subscribe([weak](const RouteMatch& route) {
        if (auto self = weak.lock()) self->follow(route.path);
    });
    tabsSub_ = tabs_->changes().subscribe([weak](const Tabs::State&) {
        if (auto self = weak.lock()) self->build();
    });
}

void Search::follow(const std::string& path) {
    auto projectId = projectOfLocation(path);
    // Moving between two pages of the same project keeps the model and its subscription and only
    // rebuilds. Without a model the branch runs each time.
    if (projectId != projectId_ || !project_) {
        projectId_ = projectId;
        // The old subscription ends before its model is released, so the former project can no
        // longer trigger a build.
        projectSub_.reset();
        project_.reset();
        if (projectId_) {
            project_ = container_.read(projectViewModelProvider, projectId_);
            std::weak_ptr<Search> weak = weak_from_this();
            projectSub_ = project_->changes().subscribe([weak](const ProjectViewModel::State&) {
                if (auto self = weak.lock()) self->build();
            });
        }
    }
    build();
}

void Search::build() {
    std::vector<SearchElement> next;
    const auto& tabs = tabs_->state();
    const auto* value = project_ ? &project_->state().value : nullptr;
    // All or nothing: until the tabs are loaded and the project has a value, the list is empty,
    // never tabs alone.
    if (tabs.status == Tabs::State::Status::data && value && *value) {
        const ProjectViewState& p = **value;
        for (const Tab& tab : tabs.value.tabs) next.push_back(tabSearchElement(tab));
        for (const auto& layout : p.data.layouts) next.push_back(layoutSearchElement(layout));
        for (const auto& project : p.projects)
            if (project.id != p.project.id) next.push_back(projectSearchElement(project));
    }
    // An equal list is not set again, which spares the palette from rebuilding its rows.
    if (next != state_.state()) state_.setState(std::move(next));
}

QCoro::Task<void> Search::selectTab(const TabSearchElement& entry) { return tabs_->selectTab(entry.tab.id); }

QCoro::Task<void> Search::selectLayout(const LayoutSearchElement& entry) {
    return tabs_->addTab(BasePresentationRoute{entry.layout.projectId, entry.layout.id}.location(), entry.layout.name,
                         TabType::presentation);
}

QCoro::Task<void> Search::selectProject(const ProjectSearchElement& entry) {
    // Everything needed after the wait is copied into the coroutine first: `entry` is a reference
    // and may be gone when it resumes, and so may this object. The router moves only after the old
    // project's tabs are cleared.
    auto tabs = tabs_;
    auto router = router_;
    const std::string location = LayoutsRoute{entry.project.id}.location();
    co_await tabs->clearTabs();
    router->go(location);
}

// Not a coroutine itself: it returns the task of the matching method. An alternative added to the
// variant needs its own branch, as std::get would throw for it.
QCoro::Task<void> Search::select(const SearchElement& entry) {
    if (const auto* tab = std::get_if<TabSearchElement>(&entry)) return selectTab(*tab);
    if (const auto* layout = std::get_if<LayoutSearchElement>(&entry)) return selectLayout(*layout);
    return selectProject(std::get<ProjectSearchElement>(entry));
}

const Provider<Search> searchProvider{"searchProvider", Lifetime::releaseWhenUnused,
                                      [](ProviderContainer& c, const NoKey&) { return Search::create(c); }};

}  // namespace atrium
