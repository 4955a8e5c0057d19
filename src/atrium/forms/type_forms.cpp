/*
 * Turns a layout's data types into select entries and type descriptions, and runs three forms that
 * each edit a draft of their own. A field's report is written to the draft first and then shown
 * back in the widgets, so the draft decides what is seen. On submit a form copies its callback and
 * draft, closes its sheet, and then calls back. The type and record forms also follow the data
 * types while they are open; the list form itself reads them when an item is added.
 */
#include "atrium/forms/type_forms.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/strings.hpp"

#include "keystone/structure/structure.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/lumen.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

using keystone::StructureType;
using keystone::TypeDetails;
using keystone::Value;
using keystone::ValueType;

namespace {

using Item = lumen::LumenSelectItem<std::string>;
using Single = lumen::LumenSelectSingleItem<std::string>;

// The entry's key is the value type's name, which typeSelectValue and chooseType parse back with
// the same table.
Single primitive(ValueType type) {
    return Single{std::string(keystone::kValueTypeNames.name(type)), qs(keystone::valueTypeLabel(type))};
}

// Works on its own copy, so the caller's type is unchanged. The cast to the variant base lets
// std::visit reach whichever alternative is held, and each of them has isRequired.
TypeDetails withRequired(TypeDetails type, bool required) {
    std::visit([required](auto& t) { t.isRequired = required; }, static_cast<keystone::TypeDetailsVariant&>(type));
    return type;
}

}  // namespace

// The keys are of three kinds in one string space: "list", value type names and structure ids.
// chooseType tells them apart in that order.
std::vector<Item> typeSelectItems(const std::vector<keystone::Structure>& structures, const TypeFormFlags& flags) {
    std::vector<Item> items;
    if (flags.allowList) items.push_back(Item::single(QStringLiteral("List"), "list"));
    std::vector<Single> primitives;
    for (auto t : {ValueType::string, ValueType::integer, ValueType::double_, ValueType::boolean})
        primitives.push_back(primitive(t));
    // With no flags set the group has six entries. primitiveOnly leaves four, and then colour and
    // file stay out even if their own flags are set.
    if (!flags.primitiveOnly) {
        primitives.push_back(primitive(ValueType::dateTime));
        primitives.push_back(primitive(ValueType::duration));
        if (flags.properties) primitives.push_back(primitive(ValueType::color));
        if (flags.allowFile) primitives.push_back(primitive(ValueType::file));
    }
    items.push_back(Item::group(QStringLiteral("Primitives"), std::move(primitives)));
    if (!flags.primitiveOnly) {
        std::vector<Single> types;
        std::vector<Single> enums;
        // Enums and records are parted here, and each group keeps the order of the layout's
        // structures.
        for (const auto& s : structures)
            (s.type == StructureType::enums ? enums : types).push_back(Single{s.id, qs(s.name)});
        if (!types.empty()) items.push_back(Item::group(QStringLiteral("Types"), std::move(types)));
        if (!enums.empty()) items.push_back(Item::group(QStringLiteral("Enums"), std::move(enums)));
    }
    return items;
}

std::optional<std::string> typeSelectValue(const TypeDetails& type, const std::vector<keystone::Structure>& structures) {
    // A function type has no entry in the select, so it shows as no choice.
    if (type.function()) return std::nullopt;
    const std::string key = type.selected();
    if (key == "list") return key;
    if (keystone::kValueTypeNames.parse(key)) return key;
    if (keystone::findStructure(structures, key)) return key;
    // Reached when the key is the id of a data type that the layout does not have, such as a
    // deleted one.
    return std::nullopt;
}

// Builds the new type from scratch, so nothing but the required flag carries over. Choosing "list"
// on a draft that is a list of integers, for example, gives a list of strings.
TypeDetails chooseType(const TypeDetails& draft, const std::string& key,
                       const std::vector<keystone::Structure>& structures) {
    // This string type is also the result for a key that matches nothing.
    TypeDetails next = TypeDetails::empty(ValueType::string);
    if (key == "list") {
        next = TypeDetails::listOf(TypeDetails::empty(ValueType::string));
    } else if (auto vt = keystone::kValueTypeNames.parse(key)) {
        next = TypeDetails::empty(*vt);
    } else if (const auto* s = keystone::findStructure(structures, key)) {
        // The type refers to the structure by id, and the structure's own kind decides between an
        // enum and a record type.
        next = keystone::NormalTypeDetails{s->type == StructureType::enums ? ValueType::enums : ValueType::type, true,
                                           s->id, std::nullopt};
    }
    // The branches above set a required flag of their own; this puts the draft's back.
    return withRequired(std::move(next), draft.isRequired());
}

// ---- TypeDetailsForm ----

TypeDetailsForm::TypeDetailsForm(LayoutScope scope, TypeDetails type, std::function<void(const TypeDetails&)> onChanged,
                                 TypeFormFlags flags, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), draft_(std::move(type)), onChanged_(std::move(onChanged)), flags_(flags) {
    // Read before the select is built, so that its items and its value come from the same list of
    // types.
    structures_ = scope_.structures();
    QPointer<TypeDetailsForm> self = this;

    auto* selectLabel = AtriumFields::select<std::string>(
        typeSelectItems(structures_, flags_), QStringLiteral("Type"),
        [self](const std::string& key) {
            if (self) self->setDraft(chooseType(self->draft_, key, self->structures_));
        },
        typeSelectValue(draft_, structures_), true);
    // The labelled field wraps the select as its child. The cast is unchecked and relies on
    // AtriumFields::select building exactly this kind of widget.
    select_ = static_cast<lumen::LumenSelect<std::string>*>(selectLabel->child());

    // Made once and kept for the form's life, even when the draft is not a list. setDraft gives it
    // the element type and shows or hides its row.
    listType_ = new TypePicker(
        scope_, std::nullopt,
        [self](const TypeDetails& element) {
            // A report that comes when the draft is no longer a list is dropped; otherwise it
            // would turn the draft back into one.
            if (!self || !self->draft_.list()) return;
            self->setDraft(TypeDetails::listOf(element, self->draft_.isRequired()));
        },
        flags_);
    listRow_ = AtriumFields::labelled(QStringLiteral("List Type"), listType_);

    auto* requiredLabel = AtriumFields::boolean(
        QStringLiteral("Whether the field is required or not"), QStringLiteral("Required"),
        [self](bool required) {
            if (self) self->setDraft(withRequired(self->draft_, required));
        },
        draft_.isRequired());
    required_ = static_cast<lumen::LumenTabs*>(requiredLabel->child());

    auto* module = new AtriumModule(QStringLiteral("Type"), {selectLabel, listRow_, requiredLabel});
    form_ = new AtriumForm({.submitLabel = QStringLiteral("Update"),
                            .onSubmit =
                                [self] {
                                    if (!self) return;
                                    // The callback and draft are copied first so that nothing
                                    // after closeDialog reads the form, even if closing destroys
                                    // it. The sheet is closed before the caller hears of the new
                                    // type.
                                    auto fn = self->onChanged_;
                                    const TypeDetails draft = self->draft_;
                                    closeDialog(self);
                                    if (fn) fn(draft);
                                }},
                           {module});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // Comes after all the widgets exist, since setDraft writes to each of them. This first call
    // also settles whether the list row is visible.
    setDraft(draft_);

    structuresSub_ = scope_.structureChanges().subscribe([self](const std::vector<keystone::Structure>& s) {
        // The stream begins with the types as they are now, which normally equal those read above,
        // so the select is not refilled for nothing.
        if (!self || s == self->structures_) return;
        self->structures_ = s;
        // The items go in before the value, so the value is matched to the new entries. The draft
        // is left alone: if its data type was deleted, the select shows no choice until another is
        // made.
        self->select_->setItems(typeSelectItems(s, self->flags_));
        self->select_->setValue(typeSelectValue(self->draft_, s));
    });
}

// Each change of the draft goes through here, which keeps the three widgets in step with it. The
// parameter is a copy, so passing draft_ itself is fine.
void TypeDetailsForm::setDraft(TypeDetails draft) {
    draft_ = std::move(draft);
    select_->setValue(typeSelectValue(draft_, structures_));
    const auto* list = draft_.list();
    listRow_->setVisible(list != nullptr);
    // The picker gets a copy of the element type, or none, so a former list's element type does
    // not linger in the hidden row.
    listType_->setType(list ? std::optional<TypeDetails>(*list->type) : std::nullopt);
    required_->setValue(draft_.isRequired());
}

// ---- TypeValueForm ----

TypeValueForm::TypeValueForm(LayoutScope scope, std::string structureId, Map value,
                             std::function<void(const Map&)> onChanged, QWidget* parent)
    : QWidget(parent),
      scope_(std::move(scope)),
      structureId_(std::move(structureId)),
      draft_(std::move(value)),
      onChanged_(std::move(onChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout set above, as build adds the body to it. Building now gives the form its
    // fields at once, and the stream's first delivery then finds nothing changed.
    build(scope_.structures());
    QPointer<TypeValueForm> self = this;
    structuresSub_ = scope_.structureChanges().subscribe([self](const std::vector<keystone::Structure>& s) {
        if (self) self->build(s);
    });
}

std::vector<MultiField*> TypeValueForm::fields() const {
    if (!form_) return {};
    const auto found = form_->findChildren<MultiField*>();
    return {found.begin(), found.end()};
}

// `body` is the owner's own pointer, cleared here so that it does not keep pointing at a dying
// widget. On true it is still null, and the caller must set it to the new body.
bool resetRecordBody(QWidget*& body, QLayout* layout, bool typeFound) {
    if (body) {
        // Deletion waits for the event loop, so without hiding, the old body would show beside the
        // new one until then.
        body->hide();
        body->deleteLater();
        body = nullptr;
    }
    if (typeFound) return true;
    auto* text = new lumen::LumenText(QStringLiteral("Type not found"),
                                      [](const QWidget* w) { return lumen::Lumen::text(w).textSmall; });
    text->setAlignment(Qt::AlignCenter);
    body = text;
    layout->addWidget(body);
    return false;
}

void TypeValueForm::build(const std::vector<keystone::Structure>& structures) {
    const keystone::Structure* found = keystone::findStructure(structures, structureId_);
    // Copied because `found` points into the caller's list, while shown_ must last until the next
    // change for the comparison below.
    std::optional<keystone::Structure> now = found ? std::optional(*found) : std::nullopt;
    // The test of body_ matters on the first build: if the type is missing then, both sides are
    // none and equal, and "Type not found" would not be put up.
    if (body_ && now == shown_) return;  // fields stay as they are (and keep what is typed)
    shown_ = std::move(now);
    fieldsById_.clear();
    form_ = nullptr;
    if (!resetRecordBody(body_, layout(), shown_.has_value())) return;
    QPointer<TypeValueForm> self = this;
    auto* module = new AtriumModule(QStringLiteral("Type Value"), {});
    // A structure without record properties, such as an enum, gives a form with no fields.
    if (const auto* props = shown_->properties.type()) {
        for (const auto& field : props->fields) {
            // There are two levels of absence. An entry that holds none is a cleared value and
            // stays cleared; without an entry the field's own default is shown. With a default of
            // 5, a cleared field shows nothing and an untouched one shows 5. Reading from the
            // draft also keeps reported edits across a rebuild.
            const std::optional<Value>* held = draft_.find(field.id);
            std::optional<Value> value = held ? *held : field.value;
            // The callback keeps its own copy of the id, since `field` lies in shown_, which the
            // next change of the type replaces.
            const std::string id = field.id;
            auto* multi = LayoutFields::multi(
                scope_, qs(field.name),
                [self, id](const std::optional<Value>& v) {
                    if (self) self->set(id, v);
                },
                field.type, value);
            fieldsById_[id] = multi;
            module->addField(multi);
        }
    }
    form_ = new AtriumForm({.submitLabel = QStringLiteral("Update"),
                            .onSubmit =
                                [self] {
                                    if (!self) return;
                                    auto fn = self->onChanged_;
                                    const Map draft = self->draft_;
                                    closeDialog(self);
                                    if (fn) fn(draft);
                                }},
                           {module});
    // The form doubles as the body here, so the next reset removes it; with no type found, the
    // body is a text and form_ stays null.
    body_ = form_;
    layout()->addWidget(body_);
}

// A cleared field keeps its entry with none in it instead of losing the entry, so a rebuild does
// not bring the default back. New entries go to the end and existing ones keep their place.
void TypeValueForm::set(const std::string& fieldId, const std::optional<Value>& value) {
    auto it = std::ranges::find_if(draft_.entries, [&](const auto& e) { return e.first == fieldId; });
    if (it != draft_.entries.end()) it->second = value;
    else draft_.entries.emplace_back(fieldId, value);
    // The field that reported shows the new value.
    if (auto f = fieldsById_.find(fieldId); f != fieldsById_.end() && f->second) f->second->setValue(value);
}

// ---- ListValueForm ----

ListFormFrame buildListFormFrame(QWidget* owner, std::function<void()> onAdd, std::function<void()> onUpdate) {
    // Items get a column of their own, placed before the button, so values added later appear
    // above "Add value". `owner` must not have a layout yet, because one is installed on it here.
    auto* module = new AtriumModule(QStringLiteral("List Value"), {});
    auto* itemsBox = new QWidget();
    auto* items = new QVBoxLayout(itemsBox);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);
    module->addField(itemsBox);
    auto* add = new lumen::LumenButton(QStringLiteral("Add value"), {.onTap = std::move(onAdd),
                                                                     .size = lumen::WidgetSize::small,
                                                                     .expand = true,
                                                                     .type = lumen::ButtonType::properties});
    module->addField(add);
    auto* form = new AtriumForm({.submitLabel = QStringLiteral("Update"), .onSubmit = std::move(onUpdate)}, {module});
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    return {form, items, add};
}


ListValueForm::ListValueForm(LayoutScope scope, TypeDetails elementType, Items items,
                             std::function<void(const Items&)> onChanged, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), elementType_(std::move(elementType)), onChanged_(std::move(onChanged)) {
    QPointer<ListValueForm> self = this;
    const ListFormFrame frame = buildListFormFrame(
        this,
        [self] {
            // The default value is made from the data types at the moment of the tap, not those
            // known when the form opened.
            if (self) self->append(self->elementType_.value(self->scope_.structures()));
        },
        [self] {
            if (!self) return;
            auto fn = self->onChanged_;
            const Items draft = self->draft_;
            closeDialog(self);
            if (fn) fn(draft);
        });
    form_ = frame.form;
    items_ = frame.items;
    add_ = frame.add;
    // Goes through the same path as "Add value", so draft_ and fields_ grow together. It must
    // follow the setting of items_, where append puts the field.
    for (auto& item : items) append(std::move(item));
}

// The index is fixed when the field is made, which holds because items are neither removed nor
// reordered. The third item has index 2, the label "Value 3", and the same place in draft_ and
// fields_.
void ListValueForm::append(std::optional<Value> value) {
    const std::size_t index = draft_.size();
    // Copied here because the value itself is moved into the field below.
    draft_.push_back(value);
    QPointer<ListValueForm> self = this;
    auto* field = LayoutFields::multi(
        scope_, QStringLiteral("Value ") + QString::number(index + 1),
        [self, index](const std::optional<Value>& v) {
            if (!self || index >= self->draft_.size()) return;
            self->draft_[index] = v;
            self->fields_[index]->setValue(v);
        },
        elementType_, std::move(value));
    fields_.push_back(field);
    items_->addWidget(field);
}

}  // namespace atrium
