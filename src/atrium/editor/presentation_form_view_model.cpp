/*
 * Turns the editor's actions into transactions, each with the steps that undo it, and keeps the
 * selection, the hovered ids and the loading and error flags. An edit first asks editable() for
 * the view, builds its steps from the newest known element and passes them to road(), which
 * commits them or writes them live. road() also notes the written elements in written_, so that a
 * quick second edit builds on the first before the tree has caught up. View changes come back
 * through refreshSelection(), which drops settled notes and looks the selected element up again.
 */
#include "atrium/editor/presentation_form_view_model.hpp"

#include "atrium/editor/editor_edits.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/file_picker_provider.hpp"
#include "platform/file_picker.hpp"

#include "keystone/core/id.hpp"
#include "keystone/core/toasts.hpp"
#include "keystone/core/validated_values.hpp"
#include "keystone/layout/layout.hpp"

#include <algorithm>

namespace atrium {

using keystone::ElementTree;
using keystone::ProjectDataTransaction;

// Building takes two steps because weak_from_this() yields nothing inside a constructor; start()
// must run once the shared pointer exists, and before any edit, since it sets view_ and road_.
std::shared_ptr<PresentationFormViewModel> PresentationFormViewModel::create(ProviderContainer& container,
                                                                             PresentationIds ids) {
    auto vm = std::make_shared<PresentationFormViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

PresentationFormViewModel::PresentationFormViewModel(ProviderContainer& container, PresentationIds ids)
    : container_(container), ids_(std::move(ids)) {}

void PresentationFormViewModel::start() {
    view_ = container_.read(presentationViewModelProvider, ids_);
    road_ = container_.read(editRoadProvider, ids_.projectId);
    std::weak_ptr<PresentationFormViewModel> weak = weak_from_this();
    // The callback holds a weak pointer: a shared one would let the subscription, a member of this
    // object, keep its owner alive.
    viewSub_ = view_->changes().subscribe([weak](const PresentationViewModel::State& view) {
        if (auto self = weak.lock()) self->refreshSelection(view);
    });
}

// Null while the view has no value or when the member may not edit. The pointer leads into the
// state of view_, so the methods take what they need from it before they wait.
const PresentationViewState* PresentationFormViewModel::editable() const {
    const auto& value = view_->state().value;
    return value && value->authMember.canEdit() ? &*value : nullptr;
}

void PresentationFormViewModel::setSelection(std::optional<ElementTree> node) {
    // The whole subtree is compared, not just the id, so an edit inside the selected element still
    // renews the copy held here.
    if (state().value.element == node) return;
    State next = state();
    next.value.element = std::move(node);
    state_.setState(std::move(next));
}

void PresentationFormViewModel::refreshSelection(const PresentationViewModel::State& view) {
    // A view without a value, such as one still loading, leaves the selection as it was.
    if (!view.value) return;
    settleWritten(*view.value);
    auto find = [&](const std::string& id) -> std::optional<ElementTree> {
        const ElementTree* node = view.value->element ? view.value->element->findById(id) : nullptr;
        return node ? std::optional(*node) : std::nullopt;
    };
    // The element of a refused delete, once the undo is back in the tree.
    if (reselect_) {
        if (auto node = find(*reselect_)) {
            reselect_.reset();
            setSelection(std::move(node));
            view_->announceSelection(state().value.element->element->id);
            return;
        }
    }
    const auto& current = state().value.element;
    if (!current) return;
    auto node = find(current->element->id);
    // Noted before the move below. The selection is announced just when the element has vanished;
    // new content under the same id is no new selection.
    const bool gone = !node;
    setSelection(std::move(node));
    if (gone) view_->announceSelection(std::nullopt);
}

// An explicit choice cancels a pending reselect, so an element that comes back later cannot take
// the selection away. An id not found in the tree clears the selection.
void PresentationFormViewModel::selectElement(std::optional<std::string> elementId) {
    reselect_.reset();
    const auto& value = view_->state().value;
    const ElementTree* node = elementId && value && value->element ? value->element->findById(*elementId) : nullptr;
    setSelection(node ? std::optional(*node) : std::nullopt);
    view_->announceSelection(node ? std::optional(node->element->id) : std::nullopt);
}

void PresentationFormViewModel::addHoverId(std::string id) {
    State next = state();
    next.value.hoverIds.push_back(std::move(id));
    state_.setState(std::move(next));
}

void PresentationFormViewModel::removeHoverId(const std::string& id) {
    auto& ids = state().value.hoverIds;
    auto first = std::ranges::find(ids, id);
    if (first == ids.end()) return;
    State next = state();
    // Removes the id and all that were added after it: leaving b in [a, b, c] keeps [a]. The
    // position is carried over as an offset because the iterator belongs to the old state's list,
    // not to the copy.
    next.value.hoverIds.erase(next.value.hoverIds.begin() + (first - ids.begin()), next.value.hoverIds.end());
    state_.setState(std::move(next));
}

// Runs one commit and shows its progress in the flags. commits_ counts those under way, so with
// two overlapping commits the first to end leaves isLoading set.
QCoro::Task<bool> PresentationFormViewModel::transact(Actions actions, Actions undo) {
    auto self = shared_from_this();
    ++commits_;
    State started = state();
    started.isLoading = true;
    // A new commit clears the error of an earlier one; at the end the flag is only ever raised, so
    // an accepted commit does not hide the refusal of another that overlapped it.
    started.isError = false;
    state_.setState(std::move(started));
    auto committing = road_->commit(std::move(actions), std::move(undo));
    const bool accepted = co_await committing;
    --commits_;
    // Read again after the wait, since the selection or the hovered ids may have changed
    // meanwhile.
    State ended = state();
    ended.isLoading = commits_ > 0;
    if (!accepted) ended.isError = true;
    state_.setState(std::move(ended));
    co_return accepted;
}

void PresentationFormViewModel::setFlags(bool isLoading, bool isError) {
    State next = state();
    next.isLoading = isLoading;
    next.isError = isError;
    state_.setState(std::move(next));
}

// Live writes leave the loading and error flags alone, unlike transact().
QCoro::Task<bool> PresentationFormViewModel::localTransact(Actions actions, Actions undo) {
    auto self = shared_from_this();
    auto writing = road_->live(std::move(actions), std::move(undo));
    co_return co_await writing;
}

// The path that every edit takes. Before sending, it notes the elements the steps save; afterwards
// it settles those notes by the outcome.
QCoro::Task<bool> PresentationFormViewModel::road(ProjectDataTransaction t, bool commit) {
    auto self = shared_from_this();
    // Tells this write from later ones to the same element, for the check after a refusal.
    const std::uint64_t write = ++writes_;
    std::vector<std::string> noted;
    for (const auto& step : t.actions) {
        const keystone::LayoutElement* content = step.layoutElement();
        const auto* element = content ? std::get_if<keystone::Element>(content) : nullptr;
        // Steps for pages, variables or the layout are sent on but not noted.
        if (!element) continue;
        // A deleted element must not be found by current() any more.
        if (!step.isSave()) {
            written_.erase(element->id);
            continue;
        }
        Written& w = written_[element->id];
        w.element = *element;
        w.edit = write;
        // Counts the writes still under way for this element; settleWritten() may drop the note
        // once there are none.
        ++w.writes;
        noted.push_back(element->id);
    }
    bool accepted = false;
    if (commit) {
        auto committing = transact(std::move(t.actions), std::move(t.undo));
        accepted = co_await committing;
    } else {
        auto writing = localTransact(std::move(t.actions), std::move(t.undo));
        accepted = co_await writing;
    }
    for (const auto& id : noted) {
        auto it = written_.find(id);
        // The note may have gone during the wait, through a delete or because the stored element
        // caught up.
        if (it == written_.end()) continue;
        // If writes 1 and 2 overlap and 1 is refused, edit is already 2, so the newer content
        // stays; if 2 itself is refused, the note goes and current() falls back to the layout.
        --it->second.writes;
        // A refused write puts the store back: there is nothing of it to build on.
        if (!accepted && it->second.edit == write) written_.erase(it);
    }
    co_return accepted;
}

// The newest known content of an element: the noted write if there is one, else what the layout
// holds, else null. The pointer leads into written_ or the view, so it must not be used after a
// wait.
const keystone::Element* PresentationFormViewModel::current(const PresentationViewState& view,
                                                            const std::string& id) const {
    if (auto it = written_.find(id); it != written_.end()) return &it->second.element;
    return findElement(*view.layout, id);
}

// Keeps a note just while a write is under way and the stored element still differs from it. Kept
// longer, it would hide changes that reach the layout from elsewhere.
void PresentationFormViewModel::settleWritten(const PresentationViewState& view) {
    std::erase_if(written_, [&](const auto& entry) {
        const keystone::Element* stored = findElement(*view.layout, entry.first);
        return entry.second.writes == 0 || !stored || *stored == entry.second.element;
    });
}

QCoro::Task<bool> PresentationFormViewModel::createElement(keystone::ElementType type,
                                                           std::optional<std::string> parentId,
                                                           keystone::UiState uiState) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !ids_.id) co_return false;
    std::optional<keystone::Element> parent;
    if (parentId) {
        // Taken through current() so that two quick inserts into one parent add up: the second
        // starts from the child list that already has the first.
        const keystone::Element* stored = current(*view, *parentId);
        if (!stored) co_return false;
        parent = *stored;
    }
    // The refusal also depends on whether the tree already has a root element. It is shown as a
    // toast where there are toasts, and nothing is written either way.
    if (auto refusal = insertRefusal(parent ? &*parent : nullptr, view->element.has_value(), uiState)) {
        if (auto toasts = container_.read(atriumProvider)->toasts)
            toasts->addMessage(*refusal, keystone::ToastType::warning, sprig::Millis{std::chrono::seconds{5}});
        co_return false;
    }
    const auto element = newElement(keystone::generateId("ele"), type, ids_.layoutId, *ids_.id, parentId);
    auto committing = road(insertElement(element, parent ? &*parent : nullptr, uiState), true);
    co_return co_await committing;
}

QCoro::Task<bool> PresentationFormViewModel::deleteElement(std::optional<std::string> elementId) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !view->element) co_return false;
    // Without an id the selected element is meant.
    if (!elementId && state().value.element) elementId = state().value.element->element->id;
    const ElementTree* node = elementId ? view->element->findById(*elementId) : nullptr;
    if (!node) co_return false;
    // The id and the parent's id are copied because node points into the view's tree, which can be
    // replaced while the delete is under way.
    const std::string id = node->element->id;
    const std::optional<std::string> parentId = node->element->elementId;
    std::optional<keystone::Element> parent;
    if (parentId)
        if (const keystone::Element* stored = current(*view, *parentId)) parent = *stored;
    auto t = removeElement(*node, parent ? &*parent : nullptr);
    // The selection moves to the parent at once, without waiting for the answer; deleting the root
    // leaves nothing selected.
    selectElement(parentId);
    auto committing = road(std::move(t), true);
    const bool accepted = co_await committing;
    if (!accepted) {
        // The undo is written; the element comes back with the next tree.
        selectElement(id);
        // Set after selectElement(), which clears it. refreshSelection() picks it up as soon as a
        // tree contains the element again.
        if (!state().value.element) reselect_ = id;
    }
    co_return accepted;
}

// The order is kept in the parent, so it is the parent that is changed and saved; the root
// element, having none, cannot be moved.
QCoro::Task<bool> PresentationFormViewModel::updateElementPosition(std::string elementId, bool later) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    const keystone::Element* element = current(*view, elementId);
    const keystone::Element* parent = element && element->elementId ? current(*view, *element->elementId) : nullptr;
    if (!parent) co_return false;
    auto t = moveElement(*parent, elementId, later);
    // No transaction means there is no move to make.
    if (!t) co_return false;
    auto committing = road(std::move(*t), true);
    co_return co_await committing;
}

QCoro::Task<bool> PresentationFormViewModel::saveElementProperties(
    std::string elementId, std::function<void(keystone::ElementProperties&)> edit, bool commit) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !edit) co_return false;
    // Starting from the last written content lets a run of live changes build up even when they
    // come faster than the tree is renewed.
    const keystone::Element* element = current(*view, elementId);
    if (!element) co_return false;
    auto saving = road(editElement(*element, edit), commit);
    co_return co_await saving;
}

// Returns the delete as an action to run later, or an empty function when editing is not allowed
// now. The right to edit is checked again when it runs, as it can change in between.
std::function<QCoro::Task<bool>()> PresentationFormViewModel::deletePage(std::string pageId) {
    if (!editable()) return {};
    std::weak_ptr<PresentationFormViewModel> weak = weak_from_this();
    return [weak, pageId]() -> QCoro::Task<bool> {
        auto self = weak.lock();
        // The inner lambda captures nothing, so its coroutine does not depend on the temporary
        // closure. removePage() takes its own share of the view model, so self may end with this
        // call.
        return self ? self->removePage(pageId) : []() -> QCoro::Task<bool> { co_return false; }();
    };
}

QCoro::Task<bool> PresentationFormViewModel::removePage(std::string pageId) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    // The server deletes nothing by itself: every sub-page and element is named.
    auto t = deletePageSteps(*view->layout, pageId);
    // With no steps there is nothing to delete, and no empty commit is sent.
    if (t.actions.empty()) co_return false;
    auto deleting = road(std::move(t), true);
    co_return co_await deleting;
}

QCoro::Task<bool> PresentationFormViewModel::saveVariable(keystone::StateVariable variable, bool commit) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    // Built on the page or component as the view has it, since road() notes just elements.
    auto saving = road(putVariable(view->pageOrComponent, variable), commit);
    co_return co_await saving;
}

QCoro::Task<bool> PresentationFormViewModel::saveParameter(keystone::Variable parameter, bool submitted) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    auto saving = road(putParameter(view->pageOrComponent, parameter), submitted);
    co_return co_await saving;
}

QCoro::Task<bool> PresentationFormViewModel::deleteVariable(std::string id) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    auto deleting = road(dropVariable(view->pageOrComponent, id), true);
    co_return co_await deleting;
}

QCoro::Task<bool> PresentationFormViewModel::saveColorStyle(keystone::ColorStyle style, bool commit) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    keystone::Layout next = *view->layout;
    auto& colors = next.properties.colors;
    // A style with a known id is replaced in its place, so the order of the list stays; a new one
    // goes to the end.
    if (auto at = std::ranges::find(colors, style.id, &keystone::ColorStyle::id); at != colors.end()) *at = std::move(style);
    else colors.push_back(std::move(style));
    // Colours are part of the layout's properties, so the layout is saved as a whole and the undo
    // is the layout as it was.
    auto saving = road({{next.save()}, {view->layout->save()}}, commit);
    co_return co_await saving;
}

QCoro::Task<bool> PresentationFormViewModel::savePage(std::string pageId, std::function<void(keystone::Page&)> edit,
                                                     bool local) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !edit) co_return false;
    const auto& pages = view->layout->pages;
    auto stored = std::ranges::find_if(pages, [&](const keystone::Page& p) { return p.id == pageId; });
    if (stored == pages.end()) co_return false;
    keystone::Page next = *stored;
    edit(next);
    // The route is checked just when the edit changed it, so a rename is not held up by the route
    // already stored.
    if (next.route != stored->route) {
        const keystone::PageRoute route(next.route);
        std::optional<std::string> refusal = route.failure();
        if (!refusal) {
            // getOrCrash() may be called here because failure() has just reported none. The
            // comparison below then uses the route in the form that will be saved.
            next.route = route.getOrCrash();
            // Routes must differ among pages with the same parent page: two pages may both use
            // "details" under different parents. The page itself is left out of the comparison.
            const bool taken = std::ranges::any_of(pages, [&](const keystone::Page& p) {
                return p.id != next.id && p.pageId == next.pageId && p.route == next.route;
            });
            if (taken) refusal = "A page with the same route already exists.";
        }
        if (refusal) {
            if (auto toasts = container_.read(atriumProvider)->toasts)
                toasts->addMessage(*refusal, keystone::ToastType::error, sprig::Millis{std::chrono::seconds{5}});
            co_return false;
        }
        // Comes after the route is final, since it works on the page with its new route.
        next = next.updateParameters();
    }
    // local is the reverse of the commit flag used elsewhere: a local save is a live write.
    auto saving = road({{next.save()}, {stored->save()}}, !local);
    co_return co_await saving;
}

QCoro::Task<bool> PresentationFormViewModel::deletePageViewSlot(std::string pageViewId, std::size_t index) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !view->element) co_return false;
    const keystone::Element* stored = current(*view, pageViewId);
    const auto* kind = stored ? std::get_if<keystone::PageViewElementProperties>(&stored->properties.core) : nullptr;
    // Refuses an element that is not a page view, and an index past its last slot.
    if (!kind || index >= kind->record().pageChild.size()) co_return false;
    keystone::Element next = *stored;
    auto& pageSlots = std::get<keystone::PageViewElementProperties>(next.properties.core).mutableRecord().pageChild;
    // Copied before the erase, which shifts the later slots: removing index 1 from [a, b, c]
    // leaves [a, c]. A slot may name no element.
    const std::optional<std::string> named = pageSlots[index];
    pageSlots.erase(pageSlots.begin() + std::ptrdiff_t(index));
    // Enough for a slot without an element in the tree; otherwise replaced below.
    ProjectDataTransaction t{{next.save()}, {stored->save()}};
    // The page's element goes with its subtree, and the page view is saved once,
    // without the slot and without the child.
    if (const ElementTree* child = named ? view->element->findById(*named) : nullptr) {
        t = removeElement(*child, &next);
        // The last undo step restores the page view. Built from next it would lack the slot, so
        // the stored element takes its place.
        t.undo.back() = stored->save();
    }
    auto deleting = road(std::move(t), true);
    co_return co_await deleting;
}

QCoro::Task<void> PresentationFormViewModel::createAsset() {
    auto self = shared_from_this();
    if (!editable()) co_return;
    auto picker = container_.read(filePickerProvider);
    auto picking = picker->pick(platform::FilePickRequest{
        .kind = platform::FilePickRequest::Kind::custom,
        .extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                       QStringLiteral("webp")},
        .multiple = true,
        .title = {}});
    std::vector<QString> files = co_await picking;
    // A cancelled pick leaves no usable path and ends here, before any flag or toast changes.
    std::erase_if(files, [](const QString& f) { return f.isEmpty(); });
    if (files.empty()) co_return;
    // A copy, so the services stay at hand across the waits below.
    const AtriumServices services = *container_.read(atriumProvider);
    setFlags(true, state().isError);
    const auto loading =
        services.toasts->addMessage("Uploading files...", keystone::ToastType::loading, keystone::Toasts::kLoadingLifetime);
    // All uploads are started before the first is awaited, so they can run side by side.
    std::vector<QCoro::Task<Remote<std::string>>> uploads;
    for (const QString& file : files)
        uploads.push_back(
            services.projectData->remote->createAsset(ids_.projectId, ids_.layoutId, file, keystone::AssetType::image));
    bool failed = false;
    // The co_await stands first in the condition: with failed in front, one failure would skip
    // waiting for the rest, and the toast would go too early.
    for (auto& upload : uploads) failed = !(co_await upload) || failed;
    services.toasts->removeMessage(loading.id);
    // Loading stays on if a commit is still under way.
    setFlags(commits_ > 0, failed);
    services.toasts->addMessage(failed ? "Some files failed to upload" : "Files uploaded successfully",
                                failed ? keystone::ToastType::error : keystone::ToastType::success,
                                sprig::Millis{std::chrono::seconds{5}});
}

// Goes through create(), so an instance is already started when it is handed out.
const Family<PresentationFormViewModel, PresentationIds> presentationFormViewModelProvider{
    "presentationFormViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const PresentationIds& ids) { return PresentationFormViewModel::create(c, ids); }};

}  // namespace atrium
