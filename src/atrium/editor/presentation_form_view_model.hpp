#pragma once
// The write side of the visual editor, one per editor key: the selection and
// hover state, and every edit of the open layout, each on the edit road of the
// project (atrium/state/edit_road.hpp).
//
// Edits are addressed by id and built from the records as the store holds them
// now, changing only what they are about, so a report that arrives late (after
// the selection moved on, or after a peer changed another field) lands on the
// element it was meant for and keeps everything else. An element this editor
// has just written is taken as written until the store shows it back: the
// store answers later than the next click may come, and an edit built on the
// older record would undo the one before it. A member who may not
// edit changes nothing: every operation returns false without a write.

#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/state/edit_road.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/ui_state.hpp"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

struct PresentationFormViewState {
    std::optional<keystone::ElementTree> element;  // the selected node of the canvas tree
    std::vector<std::string> hoverIds;             // the elements under the pointer, outermost first

    bool operator==(const PresentationFormViewState&) const = default;

    // The innermost element under the pointer.
    std::optional<std::string> hoveredElementId() const {
        return hoverIds.empty() ? std::nullopt : std::optional(hoverIds.back());
    }
};

class PresentationFormViewModel : public std::enable_shared_from_this<PresentationFormViewModel> {
public:
    // Loading while a commit is with the server; error after a refused one,
    // until the next commit starts.
    using State = keystone::FramewrightModelState<PresentationFormViewState>;
    using Actions = EditRoad::Actions;

    static std::shared_ptr<PresentationFormViewModel> create(ProviderContainer& container, PresentationIds ids);
    PresentationFormViewModel(ProviderContainer& container, PresentationIds ids);
    PresentationFormViewModel(const PresentationFormViewModel&) = delete;
    PresentationFormViewModel& operator=(const PresentationFormViewModel&) = delete;

    const PresentationIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // The two roads, for every operation of this editor (true when the server
    // accepted, or for `localTransact` when written and broadcast).
    QCoro::Task<bool> transact(Actions actions, Actions undo);
    QCoro::Task<bool> localTransact(Actions actions, Actions undo);
    // The flags of work that is not a commit (an upload batch).
    void setFlags(bool isLoading, bool isError);

    // Elements. Each of these is one commit.
    // A new element of `type` in the open item, the last child of `parentId` or a root.
    QCoro::Task<bool> createElement(keystone::ElementType type, std::optional<std::string> parentId,
                                    keystone::UiState uiState = {{"breakpoint", "mobile"}});
    // The element (the selected one without an id) with its whole subtree. The
    // parent is selected at once; a refused delete selects the element again.
    QCoro::Task<bool> deleteElement(std::optional<std::string> elementId = std::nullopt);
    // One place later or earlier among its siblings.
    QCoro::Task<bool> updateElementPosition(std::string elementId, bool later);
    // The element's properties with `edit` applied: committed, or live while a
    // gesture is under way (the gesture ends with a commit).
    QCoro::Task<bool> saveElementProperties(std::string elementId,
                                            std::function<void(keystone::ElementProperties&)> edit, bool commit);

    // Selection and hover: local, the selection announced to the other members.
    void selectElement(std::optional<std::string> elementId);
    void addHoverId(std::string id);
    // Drops the first occurrence of `id` and everything pushed after it.
    void removeHoverId(const std::string& id);

    // Pages. The delete of a page with every page below it and all their
    // elements, taken out of its shell's child list, for the delete dialog: the steps are built when it runs, so
    // nothing added meanwhile is left behind. Empty while the user may not edit.
    std::function<QCoro::Task<bool>()> deletePage(std::string pageId);

    // Parameters and state variables of the open page or component: saved in
    // place of the entry with the same id, or appended.
    QCoro::Task<bool> saveVariable(keystone::StateVariable variable, bool commit);
    QCoro::Task<bool> saveParameter(keystone::Variable parameter, bool submitted = true);
    // Removes every parameter and state variable with this id.
    QCoro::Task<bool> deleteVariable(std::string id);

    // A colour style of the layout, saved in place of the one with its id or
    // appended: committed, or live while a colour is being dragged.
    QCoro::Task<bool> saveColorStyle(keystone::ColorStyle style, bool commit = true);
    // The stored page with `edit` applied: committed, or live with `local`. A
    // changed route is normalised and checked first (refused with an error
    // toast when invalid or used by a sibling page), and the page's parameters
    // are rebuilt from its segments in braces.
    QCoro::Task<bool> savePage(std::string pageId, std::function<void(keystone::Page&)> edit, bool local = false);
    // Removes the page slot `index` of a page view and deletes the element it
    // names, as one commit with one undo.
    QCoro::Task<bool> deletePageViewSlot(std::string pageViewId, std::size_t index);

    // Lets the user choose image files and uploads each as an image asset of
    // the layout, all at once, with a loading toast and one result toast; the
    // assets reach the layout through the project data. Nothing happens when
    // the choice is cancelled.
    QCoro::Task<void> createAsset();

private:
    void start();
    void refreshSelection(const PresentationViewModel::State& view);
    void setSelection(std::optional<keystone::ElementTree> node);
    // The view state while the user may edit; null otherwise.
    const PresentationViewState* editable() const;
    QCoro::Task<bool> road(keystone::ProjectDataTransaction t, bool commit);
    // The element as this editor last wrote it while the store has not shown
    // that back, else as stored; null when neither has it.
    const keystone::Element* current(const PresentationViewState& view, const std::string& id) const;
    // Drops the written elements that the store now shows, or that no write
    // of this editor is still under way for.
    void settleWritten(const PresentationViewState& view);
    QCoro::Task<bool> removePage(std::string pageId);

    ProviderContainer& container_;
    PresentationIds ids_;
    StateHolder<State> state_;
    std::shared_ptr<PresentationViewModel> view_;
    std::shared_ptr<EditRoad> road_;
    sprig::Subscription viewSub_;

    std::optional<std::string> reselect_;  // the element of a refused delete, until it is back
    struct Written {
        keystone::Element element;
        std::uint64_t edit = 0;  // the newest write of it
        int writes = 0;          // its writes not yet answered
    };
    std::map<std::string, Written> written_;
    std::uint64_t writes_ = 0;
    int commits_ = 0;
};

extern const Family<PresentationFormViewModel, PresentationIds> presentationFormViewModelProvider;

}  // namespace atrium
