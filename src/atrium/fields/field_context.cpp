#include "atrium/fields/field_context.hpp"

#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_view_model.hpp"

#include <QPointer>

namespace atrium {

void FieldContext::setCanEdit(bool canEdit) {
    if (canEdit == canEdit_) return;
    canEdit_ = canEdit;
    emit canEditChanged(canEdit_);
}

void FieldContext::setScope(keystone::Scope scope) {
    if (scope == scope_) return;
    scope_ = std::move(scope);
    emit scopeChanged();
}

void FieldContext::setStructures(std::vector<keystone::Structure> structures) {
    if (structures == structures_) return;
    structures_ = std::move(structures);
    emit structuresChanged();
}

void FieldContext::bindToEditor(ProviderContainer& container, const PresentationIds& ids) {
    auto view = container.read(presentationViewModelProvider, ids);
    auto form = container.read(presentationFormViewModelProvider, ids);
    holds_ = {view, form};
    QPointer<FieldContext> self(this);
    // The scope: the selected element's entries, else the open page's parameters.
    auto rescope = [self, view, form] {
        if (!self) return;
        const auto& selected = form->state().value.element;
        if (selected) {
            self->setScope(selected->variables());
            return;
        }
        const auto& v = view->state().value;
        const keystone::PageTree* page = v ? v->currentPageTree() : nullptr;
        self->setScope(page ? page->parameters() : keystone::Scope{});
    };
    viewSub_ = view->changes().subscribe([self, rescope](const PresentationViewModel::State& s) {
        if (!self) return;
        self->setCanEdit(s.value && s.value->authMember.canEdit());
        self->setStructures(s.value ? s.value->layout.structures : std::vector<keystone::Structure>{});
        rescope();
    });
    formSub_ = form->changes().subscribe([rescope](const PresentationFormViewModel::State&) { rescope(); });
}

void FieldContext::followCanvas(EditorCanvas* canvas) {
    QPointer<EditorCanvas> at(canvas);
    selectedBox = [at]() -> std::optional<QSizeF> {
        if (!at) return std::nullopt;
        const auto box = at->selectedPageRect();
        return box ? std::optional(box->size()) : std::nullopt;
    };
}

}  // namespace atrium
