#pragma once
// The read side of the visual editor: from the signed-in user, the projects
// list and the project's data it derives the user's membership, the layout,
// its page trees, the open page or component and that item's element tree in
// canvas form. It writes nothing; edits go through the editing view model and
// come back through the store.
//
// An editor opened without a page or component it can resolve is sent on to
// the layout's home page, or to its first page when the home page id names no
// page; a layout without pages shows the empty state and goes nowhere.
// The other members are told which item is open and which element is selected,
// each time one of the two changes.

#include "atrium/editor/presentation_ids.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project/project.hpp"
#include "keystone/values/page_or_component.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace atrium {

struct PresentationViewState {
    keystone::Member authMember;
    // Shared with the project's data; the element tree's nodes share its elements.
    std::shared_ptr<const keystone::Layout> layout;
    std::vector<keystone::PageTree> pages;  // one tree per top-level page
    keystone::PageOrComponent pageOrComponent;
    std::optional<keystone::ElementTree> element;  // the open item's tree, every node keyed for the canvas

    bool operator==(const PresentationViewState& other) const;

    // The layout's colour styles as scope entries, in the layout's order.
    std::vector<keystone::VarData> colors() const;
    // The open page's node among `pages`; null while a component is open or
    // when the page lies in no tree.
    const keystone::PageTree* currentPageTree() const;
};

// What an editor of `ids` shows to `member` of `layout`: its page trees, the
// open item and that item's tree keyed for the canvas; none when the open id
// names no page or component of the layout.
std::optional<PresentationViewState> presentationState(const keystone::Member& member,
                                                       std::shared_ptr<const keystone::Layout> layout,
                                                       const PresentationIds& ids);

class PresentationViewModel : public std::enable_shared_from_this<PresentationViewModel> {
public:
    // No value is the empty state; the flags stay false. The value is shared:
    // the canvas keeps what it rendered from without copying a whole layout.
    using State = keystone::FramewrightModelState<std::shared_ptr<const PresentationViewState>>;

    static std::shared_ptr<PresentationViewModel> create(ProviderContainer& container, PresentationIds ids);
    PresentationViewModel(ProviderContainer& container, PresentationIds ids);
    PresentationViewModel(const PresentationViewModel&) = delete;
    PresentationViewModel& operator=(const PresentationViewModel&) = delete;

    const PresentationIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // The element selected in this editor (none for no element): announced with
    // the open item when the pair differs from the one announced last.
    void announceSelection(std::optional<std::string> elementId);

private:
    void start();
    void build();
    void setEmpty();
    void redirect(const std::string& location);
    void announce();

    ProviderContainer& container_;
    PresentationIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    std::shared_ptr<ProjectsProvider> projects_;
    std::shared_ptr<ProjectDataProvider> data_;
    std::shared_ptr<ProjectRealtimeViewModel> realtime_;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
    sprig::Subscription dataSub_;
    std::optional<std::string> redirected_;
    std::optional<std::string> selected_;
    std::optional<std::pair<std::string, std::optional<std::string>>> announced_;
};

extern const Family<PresentationViewModel, PresentationIds> presentationViewModelProvider;

}  // namespace atrium
