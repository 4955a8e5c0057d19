#include "atrium/fields/field_context.hpp"

#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/fields/field_forms.hpp"

#include <QPointer>

#include <algorithm>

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

void FieldContext::setColorStyles(std::vector<keystone::ColorStyle> styles) {
    if (styles == colorStyles_) return;
    colorStyles_ = std::move(styles);
    emit stylesChanged();
}

void FieldContext::setTextStyles(std::vector<keystone::LayoutTextStyle> styles) {
    if (styles == textStyles_) return;
    textStyles_ = std::move(styles);
    emit stylesChanged();
}

const keystone::ColorStyle* FieldContext::colorStyle(const std::string& id) const {
    auto at = std::ranges::find(colorStyles_, id, &keystone::ColorStyle::id);
    return at == colorStyles_.end() ? nullptr : &*at;
}

std::optional<std::uint32_t> FieldContext::displayedColor(const keystone::Unit& unit, bool dark) const {
    auto ofValue = [](const std::optional<keystone::Value>& value) -> std::optional<std::uint32_t> {
        if (!value || !value->is<keystone::ColorValue>()) return std::nullopt;
        const auto& color = value->as<keystone::ColorValue>().value;
        return color ? std::optional(color->toArgb32()) : std::nullopt;
    };
    if (const auto* literal = unit.valueUnit()) return ofValue(literal->value);
    if (const auto* function = unit.functionUnit()) return ofValue(function->uiValue);
    if (const auto* bound = unit.variableUnit()) {
        const auto* style = colorStyle(bound->variableId);
        if (!style) return std::nullopt;
        return (dark ? style->dark : style->light).toArgb32();
    }
    return std::nullopt;
}

void FieldContext::bindToEditor(ProviderContainer& container, const PresentationIds& ids, QWidget* formsAnchor) {
    if (formsAnchor) openFormsIn(this, LayoutScope{&container, ids.projectId, ids.layoutId}, formsAnchor);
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
        self->setStructures(s.value ? s.value->layout->structures : std::vector<keystone::Structure>{});
        self->setColorStyles(s.value ? s.value->layout->properties.colors : std::vector<keystone::ColorStyle>{});
        self->setTextStyles(s.value ? s.value->layout->properties.textStyles
                                    : std::vector<keystone::LayoutTextStyle>{});
        rescope();
    });
    saveColorStyle = [form](keystone::ColorStyle style) { return form->saveColorStyle(std::move(style), true); };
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
