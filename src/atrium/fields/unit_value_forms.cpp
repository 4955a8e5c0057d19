/*
 * Edits a list of units, or the fields of a record, on a private copy and hands that copy over
 * once. Edits run in a loop: a value field reports a unit, the form stores it in draft_, then
 * gives the same unit back with setValue, since the field does not change its own value. Saving
 * copies the callback and the draft, closes the sheet and only then calls the owner. Losing the
 * edit right disables the buttons, while a changed structure rebuilds only the record form, from
 * its draft.
 */
#include "atrium/fields/unit_value_forms.hpp"

#include "atrium/fields/value_fields.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/type_forms.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/lumen.hpp"

#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

// ---------------------------------------------------------------- list

UnitListValueForm::UnitListValueForm(FieldContext* context, keystone::TypeDetails elementType, Items items,
                                     bool enabled, std::function<void(const Items&)> onSaved, QWidget* parent)
    : QWidget(parent),
      context_(context),
      elementType_(std::move(elementType)),
      enabled_(enabled),
      onSaved_(std::move(onSaved)) {
    QPointer<UnitListValueForm> self = this;
    const ListFormFrame frame = buildListFormFrame(
        this,
        [self] {
            if (!self || !self->editable()) return;
            self->append(keystone::Unit::ofValue(self->elementType_.value(self->context_->structures())));
        },
        [self] {
            if (self) self->save();
        });
    form_ = frame.form;
    items_ = frame.items;
    add_ = frame.add;
    // Starting items take the same path as added ones, so draft_ and fields_ grow in step and one
    // index names the same item in both.
    for (auto& item : items) append(std::move(item));
    connect(context_, &FieldContext::canEditChanged, this, [this] { restate(); });
    restate();
}

bool UnitListValueForm::editable() const { return enabled_ && context_->canEdit(); }

void UnitListValueForm::append(keystone::Unit unit) {
    // The index is fixed for the field's lifetime, which holds because items are neither removed
    // nor reordered. With two items in the draft the new one gets index 2 and the label "Value 3".
    const std::size_t index = draft_.size();
    draft_.push_back(unit);
    QPointer<UnitListValueForm> self = this;
    auto* field = new ValueField(
        context_, QStringLiteral("Value ") + QString::number(index + 1), std::move(unit), elementType_,
        [self, index](const keystone::Unit& u, bool) {
            // Kept whatever the done flag: the form's copy is what "Update" sends.
            if (!self || index >= self->draft_.size()) return;
            self->draft_[index] = u;
            // Without this the field would go on showing its old value, as reporting leaves it
            // untouched.
            self->fields_[index]->setValue(u);
        },
        true, enabled_);
    fields_.push_back(field);
    items_->addWidget(field);
}

void UnitListValueForm::restate() {
    // Only the buttons are handled here, because each value field listens to canEditChanged
    // itself.
    add_->setEnabled(editable());
    form_->submitButton()->setEnabled(editable());
}

void UnitListValueForm::save() {
    if (saved_ || !editable()) return;
    saved_ = true;  // a second tap while the sheet closes sends nothing
    // Both copies are made before the sheet closes, so the call below does not depend on the form
    // still existing.
    auto fn = onSaved_;
    const Items draft = draft_;
    closeDialog(this);
    if (fn) fn(draft);
}

// ---------------------------------------------------------------- record

UnitTypeValueForm::UnitTypeValueForm(FieldContext* context, std::string structureId, Map fields,
                                     std::function<void(const Map&)> onSaved, QWidget* parent)
    : QWidget(parent),
      context_(context),
      structureId_(std::move(structureId)),
      draft_(std::move(fields)),
      onSaved_(std::move(onSaved)) {
    // build puts the body into this layout, so it has to exist first.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    connect(context_, &FieldContext::structuresChanged, this, [this] { build(); });
    connect(context_, &FieldContext::canEditChanged, this, [this] { restate(); });
}

ValueField* UnitTypeValueForm::field(const std::string& fieldId) const {
    auto it = fieldsById_.find(fieldId);
    return it == fieldsById_.end() ? nullptr : it->second.data();
}

void UnitTypeValueForm::build() {
    const keystone::Structure* found = keystone::findStructure(context_->structures(), structureId_);
    std::optional<keystone::Structure> now = found ? std::optional(*found) : std::nullopt;
    // The body_ test lets the first build through even when the type is not found and both sides
    // are empty.
    if (body_ && now == shown_) return;  // the fields stay (and keep what is typed)
    shown_ = std::move(now);
    fieldsById_.clear();
    form_ = nullptr;
    // When this returns false form_ stays null, which restate and save check before using it.
    if (!resetRecordBody(body_, layout(), shown_.has_value())) return;
    QPointer<UnitTypeValueForm> self = this;
    auto* module = new AtriumModule(QStringLiteral("Type Value"), {});
    if (const auto* props = shown_->properties.type()) {
        for (const auto& f : props->fields) {
            // A unit held in the draft wins over the type's default, so a rebuild keeps reported
            // edits. A default shown for an absent field enters the draft only once that field
            // reports.
            const keystone::Unit* held = draft_.find(f.id);
            const std::string id = f.id;
            auto* field = new ValueField(
                context_, QString::fromStdString(f.name), held ? *held : keystone::Unit::ofValue(f.value), f.type,
                [self, id](const keystone::Unit& u, bool) {
                    if (self) self->set(id, u);
                },
                true);
            fieldsById_[id] = field;
            module->addField(field);
        }
    }
    form_ = new AtriumForm({.submitLabel = QStringLiteral("Update"),
                            .onSubmit =
                                [self] {
                                    if (self) self->save();
                                }},
                           {module});
    body_ = form_;
    layout()->addWidget(body_);
    restate();
}

void UnitTypeValueForm::set(const std::string& fieldId, const keystone::Unit& unit) {
    // An existing entry is replaced where it stands and a new one goes last: with a and b held,
    // setting b keeps the order and setting c gives a, b, c.
    auto it = std::ranges::find_if(draft_.entries, [&](const auto& e) { return e.first == fieldId; });
    if (it != draft_.entries.end()) it->second = unit;
    else draft_.entries.emplace_back(fieldId, unit);
    if (auto* f = field(fieldId)) f->setValue(unit);
}

void UnitTypeValueForm::restate() {
    if (form_) form_->submitButton()->setEnabled(context_->canEdit());
}

void UnitTypeValueForm::save() {
    if (saved_ || !form_ || !context_->canEdit()) return;
    saved_ = true;
    auto fn = onSaved_;
    const Map draft = draft_;
    closeDialog(this);
    if (fn) fn(draft);
}

}  // namespace atrium
