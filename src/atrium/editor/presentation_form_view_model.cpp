#include "atrium/editor/presentation_form_view_model.hpp"

#include "atrium/editor/editor_edits.hpp"

#include "keystone/core/id.hpp"
#include "keystone/layout/layout.hpp"

#include <algorithm>

namespace atrium {

using keystone::ElementTree;
using keystone::ProjectDataTransaction;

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
    viewSub_ = view_->changes().subscribe([weak](const PresentationViewModel::State& view) {
        if (auto self = weak.lock()) self->refreshSelection(view);
    });
}

const PresentationViewState* PresentationFormViewModel::editable() const {
    const auto& value = view_->state().value;
    return value && value->authMember.canEdit() ? &*value : nullptr;
}

void PresentationFormViewModel::setSelection(std::optional<ElementTree> node) {
    if (state().value.element == node) return;
    State next = state();
    next.value.element = std::move(node);
    state_.setState(std::move(next));
}

void PresentationFormViewModel::refreshSelection(const PresentationViewModel::State& view) {
    if (!view.value) return;
    auto find = [&](const std::string& id) -> std::optional<ElementTree> {
        const ElementTree* node = view.value->element ? view.value->element->findById(id) : nullptr;
        return node ? std::optional(*node) : std::nullopt;
    };
    // The element of a refused delete, once the undo is back in the tree.
    if (reselect_) {
        if (auto node = find(*reselect_)) {
            reselect_.reset();
            setSelection(std::move(node));
            view_->announceSelection(state().value.element->element.id);
            return;
        }
    }
    const auto& current = state().value.element;
    if (!current) return;
    auto node = find(current->element.id);
    const bool gone = !node;
    setSelection(std::move(node));
    if (gone) view_->announceSelection(std::nullopt);
}

void PresentationFormViewModel::selectElement(std::optional<std::string> elementId) {
    reselect_.reset();
    const auto& value = view_->state().value;
    const ElementTree* node = elementId && value && value->element ? value->element->findById(*elementId) : nullptr;
    setSelection(node ? std::optional(*node) : std::nullopt);
    view_->announceSelection(node ? std::optional(node->element.id) : std::nullopt);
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
    next.value.hoverIds.erase(next.value.hoverIds.begin() + (first - ids.begin()), next.value.hoverIds.end());
    state_.setState(std::move(next));
}

QCoro::Task<bool> PresentationFormViewModel::transact(Actions actions, Actions undo) {
    auto self = shared_from_this();
    ++commits_;
    State started = state();
    started.isLoading = true;
    started.isError = false;
    state_.setState(std::move(started));
    auto committing = road_->commit(std::move(actions), std::move(undo));
    const bool accepted = co_await committing;
    --commits_;
    State ended = state();
    ended.isLoading = commits_ > 0;
    if (!accepted) ended.isError = true;
    state_.setState(std::move(ended));
    co_return accepted;
}

QCoro::Task<bool> PresentationFormViewModel::localTransact(Actions actions, Actions undo) {
    auto self = shared_from_this();
    auto writing = road_->live(std::move(actions), std::move(undo));
    co_return co_await writing;
}

QCoro::Task<bool> PresentationFormViewModel::road(ProjectDataTransaction t, bool commit) {
    auto self = shared_from_this();
    if (commit) {
        auto committing = transact(std::move(t.actions), std::move(t.undo));
        co_return co_await committing;
    }
    auto writing = localTransact(std::move(t.actions), std::move(t.undo));
    co_return co_await writing;
}

QCoro::Task<bool> PresentationFormViewModel::createElement(keystone::ElementType type,
                                                           std::optional<std::string> parentId,
                                                           keystone::UiState uiState) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !ids_.id) co_return false;
    std::optional<keystone::Element> parent;
    if (parentId) {
        const keystone::Element* stored = findElement(view->layout, *parentId);
        if (!stored) co_return false;
        parent = *stored;
    }
    const auto element = newElement(keystone::generateId("ele"), type, ids_.layoutId, *ids_.id, parentId);
    auto committing = road(insertElement(element, parent ? &*parent : nullptr, uiState), true);
    co_return co_await committing;
}

QCoro::Task<bool> PresentationFormViewModel::deleteElement(std::optional<std::string> elementId) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !view->element) co_return false;
    if (!elementId && state().value.element) elementId = state().value.element->element.id;
    const ElementTree* node = elementId ? view->element->findById(*elementId) : nullptr;
    if (!node) co_return false;
    const std::string id = node->element.id;
    const std::optional<std::string> parentId = node->element.elementId;
    std::optional<keystone::Element> parent;
    if (parentId)
        if (const keystone::Element* stored = findElement(view->layout, *parentId)) parent = *stored;
    auto t = removeElement(*node, parent ? &*parent : nullptr);
    selectElement(parentId);
    auto committing = road(std::move(t), true);
    const bool accepted = co_await committing;
    if (!accepted) {
        // The undo is written; the element comes back with the next tree.
        selectElement(id);
        if (!state().value.element) reselect_ = id;
    }
    co_return accepted;
}

QCoro::Task<bool> PresentationFormViewModel::updateElementPosition(std::string elementId, bool later) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    const keystone::Element* element = findElement(view->layout, elementId);
    const keystone::Element* parent =
        element && element->elementId ? findElement(view->layout, *element->elementId) : nullptr;
    if (!parent) co_return false;
    auto t = moveElement(*parent, elementId, later);
    if (!t) co_return false;
    auto committing = road(std::move(*t), true);
    co_return co_await committing;
}

QCoro::Task<bool> PresentationFormViewModel::saveElementProperties(
    std::string elementId, std::function<void(keystone::ElementProperties&)> edit, bool commit) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view || !edit) co_return false;
    const keystone::Element* element = findElement(view->layout, elementId);
    if (!element) co_return false;
    auto saving = road(editElement(*element, edit), commit);
    co_return co_await saving;
}

std::function<QCoro::Task<bool>()> PresentationFormViewModel::deletePage(std::string pageId) {
    if (!editable()) return {};
    std::weak_ptr<PresentationFormViewModel> weak = weak_from_this();
    return [weak, pageId]() -> QCoro::Task<bool> {
        auto self = weak.lock();
        return self ? self->removePage(pageId) : []() -> QCoro::Task<bool> { co_return false; }();
    };
}

QCoro::Task<bool> PresentationFormViewModel::removePage(std::string pageId) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
    // The server deletes nothing by itself: every sub-page and element is named.
    auto t = keystone::deletePage(view->layout, pageId);
    if (t.actions.empty()) co_return false;
    auto deleting = road(std::move(t), true);
    co_return co_await deleting;
}

QCoro::Task<bool> PresentationFormViewModel::saveVariable(keystone::StateVariable variable, bool commit) {
    auto self = shared_from_this();
    const PresentationViewState* view = editable();
    if (!view) co_return false;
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

const Family<PresentationFormViewModel, PresentationIds> presentationFormViewModelProvider{
    "presentationFormViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const PresentationIds& ids) { return PresentationFormViewModel::create(c, ids); }};

}  // namespace atrium
