#include "atrium/editor/presentation_view_model.hpp"

#include "atrium/shell/shell.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include <QTimer>

#include <algorithm>

namespace atrium {

using keystone::Layout;
using keystone::PageOrComponent;

bool PresentationViewState::operator==(const PresentationViewState& other) const {
    return authMember == other.authMember &&
           (layout == other.layout || (layout && other.layout && *layout == *other.layout)) &&
           pages == other.pages && pageOrComponent == other.pageOrComponent && element == other.element;
}

std::vector<keystone::VarData> PresentationViewState::colors() const {
    std::vector<keystone::VarData> out;
    out.reserve(layout->properties.colors.size());
    for (const auto& style : layout->properties.colors) out.push_back(keystone::VarData::color(style));
    return out;
}

const keystone::PageTree* PresentationViewState::currentPageTree() const {
    const keystone::Page* page = pageOrComponent.page();
    return page ? keystone::findById(pages, page->id) : nullptr;
}

std::optional<PresentationViewState> presentationState(const keystone::Member& member,
                                                       std::shared_ptr<const Layout> shared, const PresentationIds& ids) {
    const Layout& layout = *shared;
    std::optional<PageOrComponent> item;
    if (ids.id && ids.id->starts_with("page")) {
        if (const auto* page = layout.findPage(*ids.id)) item = *page;
    } else if (ids.id && ids.id->starts_with("comp")) {
        if (const auto* component = layout.findComponent(*ids.id)) item = *component;
    }
    if (!item) return std::nullopt;
    // The page trees go without element trees: the editor reads only the open
    // item's, which is built once here and keyed in place instead of being
    // built for every page and then copied.
    static const Layout kNoElements;
    std::vector<keystone::PageTree> pages = keystone::PageTree::build(layout.pages, kNoElements);
    std::optional<keystone::ElementTree> tree;
    if (const keystone::Page* page = item->page()) {
        if (const keystone::PageTree* node = keystone::findById(pages, page->id)) {
            std::vector<const keystone::Element*> own;
            for (const keystone::Element& e : layout.elements)
                if (e.usageId == page->id) own.push_back(&e);
            tree = keystone::ElementTree::build(own, layout, node, nullptr, shared);
        }
    } else {
        tree = item->component()->child(layout, shared);
    }
    if (tree) {
        std::vector<keystone::ElementTree*> pending{&*tree};
        while (!pending.empty()) {
            keystone::ElementTree* node = pending.back();
            pending.pop_back();
            node->key = keystone::newElementKey();
            for (auto& child : node->children) pending.push_back(&child);
        }
    }
    return PresentationViewState{member, std::move(shared), std::move(pages), std::move(*item), std::move(tree)};
}

std::shared_ptr<PresentationViewModel> PresentationViewModel::create(ProviderContainer& container,
                                                                     PresentationIds ids) {
    auto vm = std::make_shared<PresentationViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

PresentationViewModel::PresentationViewModel(ProviderContainer& container, PresentationIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void PresentationViewModel::start() {
    std::weak_ptr<PresentationViewModel> weak = weak_from_this();
    auto rebuild = [weak](const auto&) {
        if (auto self = weak.lock()) self->build();
    };
    projects_ = container_.read(projectsProvider);
    data_ = container_.read(projectDataProvider, ids_.projectId);
    realtime_ = container_.read(projectRealtimeViewModelProvider, ids_.projectId);
    userSub_ = services_.session->users().subscribe(rebuild);
    projectsSub_ = projects_->changes().subscribe(rebuild);
    dataSub_ = data_->changes().subscribe(rebuild);
}

void PresentationViewModel::setEmpty() {
    if (state_.state() != State{}) state_.setState(State{});
}

void PresentationViewModel::build() {
    const auto& user = services_.session->user();
    const auto& projects = projects_->state();
    const auto& data = data_->state();
    if (!user || !projects || !data) return setEmpty();

    auto project = std::ranges::find_if(*projects, [&](const auto& p) { return p.id == ids_.projectId; });
    if (project == projects->end()) return setEmpty();
    auto member = findOwnMember(*project, *user);
    if (!member) return setEmpty();
    auto found = std::ranges::find_if(data->layouts, [&](const Layout& l) { return l.id == ids_.layoutId; });
    if (found == data->layouts.end()) return setEmpty();
    // The layout stays part of the project's data it came in: nothing is copied.
    const std::shared_ptr<const Layout> layout(data, &*found);

    // Most changes of the sources concern other projects or layouts.
    // The state holds what it was derived from: it is derived again only when that changed.
    if (const auto& now = state_.state().value;
        now && now->authMember == *member && (now->layout == layout || *now->layout == *layout))
        return;

    auto value = presentationState(*member, layout, ids_);
    if (!value) {
        setEmpty();
        // The home page, or the first page when that id names none; nowhere without pages.
        const keystone::Page* home = layout->findPage(layout->properties.homePageId);
        if (!home && !layout->pages.empty()) home = &layout->pages.front();
        if (home && home->id != ids_.id)
            redirect(PresentationRoute{ids_.projectId, ids_.layoutId, home->id}.location());
        return;
    }
    state_.setState(State{std::make_shared<const PresentationViewState>(std::move(*value)), false, false});
    announce();
}

void PresentationViewModel::redirect(const std::string& location) {
    if (redirected_ == location) return;
    redirected_ = location;
    // Not while the state is being derived: from the event loop.
    std::weak_ptr<PresentationViewModel> weak = weak_from_this();
    QTimer::singleShot(0, [weak, location] {
        if (auto self = weak.lock()) self->services_.router->go(location);
    });
}

void PresentationViewModel::announceSelection(std::optional<std::string> elementId) {
    selected_ = std::move(elementId);
    announce();
}

void PresentationViewModel::announce() {
    const auto& value = state_.state().value;
    if (!value) return;
    auto now = std::pair(value->pageOrComponent.id(), selected_);
    if (announced_ == now) return;
    announced_ = now;
    realtime_->selection(keystone::ProjectRealtimeSelection{ids_.layoutId, now.first, now.second});
}

const Family<PresentationViewModel, PresentationIds> presentationViewModelProvider{
    "presentationViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const PresentationIds& ids) { return PresentationViewModel::create(c, ids); }};

}  // namespace atrium
