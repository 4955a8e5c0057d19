/*
 * Picks and runs the editor for a value whose type is known only at run time. ValueField derives a
 * key from the value's shape, its type and the edit right; while the key stays the same, editors
 * that can take a new value are updated in place, otherwise the row is replaced. Edits go out
 * through report and come back through setValue, so value_ is what the owner last set, not what
 * was last typed. List and record values, and the type itself, are shown in a FormBox whose tap
 * opens a form from the context and reports its result.
 */
#include "atrium/fields/value_fields.hpp"

#include "atrium/fields/color_field.hpp"
#include "atrium/fields/unit_literal.hpp"

#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace atrium {

// ---------------------------------------------------------------- box

FormBox::FormBox(QString text, bool bordered, std::function<void()> onTap, QWidget* parent)
    : plinth::NoFocusButton(parent), text_(std::move(text)), bordered_(bordered) {
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
    // The border colour depends on hovering, so a hover change has to repaint.
    connect(this, &plinth::HoverDetector::stateChanged, this, qOverload<>(&QWidget::update));
}

void FormBox::setText(const QString& text) {
    text_ = text;
    update();
}

void FormBox::setGrey(bool grey) {
    grey_ = grey;
    update();
}

void FormBox::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border whole and
    // inside the widget: a 100 by 30 box is outlined from 0.5 to 99.5 and from 0.5 to 29.5.
    const auto path = lumen::radius(lumen::WidgetSize::small).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(path, c.widget.base);
    if (bordered_) {
        p.setPen(isEnabled() && hovered() ? c.primary.base : c.border.base);
        p.drawPath(path);
    }
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    // Being disabled outranks the grey flag, so a disabled box has the tertiary colour either way.
    p.setPen(!isEnabled() ? c.text.tertiary : grey_ ? c.text.secondary : c.text.primary);
    // The same padded box sets both the position and the width at which a long name is cut with an
    // ellipsis.
    const QRectF box = QRectF(rect()).marginsRemoved(lumen::propertyPadding(lumen::WidgetSize::small));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, box.width()));
}

// ---------------------------------------------------------------- value field

namespace {

// A unit retyped for a sub-field; none when its literal is of another kind.
std::optional<keystone::Unit> retyped(const keystone::Unit& unit, keystone::ValueKind kind) {
    // A failed conversion becomes an empty result, so that each caller can choose its own
    // fallback: makeRow shows the "Unknown" row, boxRow opens an empty form and rebuild leaves the
    // editor as it is.
    try {
        return keystone::retype(unit, kind);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

ValueField::ValueField(FieldContext* context, QString label, keystone::Unit value, keystone::TypeDetails type,
                       OnChanged<keystone::Unit> onChanged, bool allowVariable, bool enabled, QWidget* parent)
    : QWidget(parent),
      context_(context),
      label_(std::move(label)),
      value_(std::move(value)),
      type_(std::move(type)),
      onChanged_(std::move(onChanged)),
      allowVariable_(allowVariable),
      enabled_(enabled) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The edit right is part of the key, so when it changes for an enabled field, rebuild finds a
    // new key and makes a new row.
    connect(context_, &FieldContext::canEditChanged, this, [this] { rebuild(); });
    connect(context_, &FieldContext::structuresChanged, this, [this] {
        // The key holds nothing of the structures, yet type names and enum choices come from them.
        // A built key always contains separators and cannot equal the cleared one, so a new row is
        // forced.
        shownKey_.clear();
        rebuild();
    });
    rebuild();
}

bool ValueField::editable() const { return enabled_ && context_->canEdit(); }

void ValueField::report(const keystone::Unit& unit, bool done) {
    // The right is tested again at the moment of reporting, since it may have gone while a form
    // was open.
    if (!editable() || !onChanged_) return;
    // The callback may lead to this field being replaced, so a copy is called rather than the
    // member.
    auto fn = onChanged_;
    fn(unit, done);
}

void ValueField::setValue(const keystone::Unit& value) {
    value_ = value;
    rebuild();
}

void ValueField::setType(const keystone::TypeDetails& type) {
    // The type's JSON is in the key, so a different type gets a new row and an equal one keeps the
    // editor.
    type_ = type;
    rebuild();
}

void ValueField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    // Kept even when the present row takes no subject, because rebuild passes it to the next
    // UnitField it creates.
    subject_ = subject;
    if (auto* f = qobject_cast<UnitField*>(row_.data())) f->setSubject(subject_);
}

QString ValueField::kindKey() const {
    // The key names the kind of editor, not the value: an integer going from 5 to 6 keeps it,
    // while turning null, becoming bound or changing literal kind alters it. Anything added to
    // makeRow that depends on further state must be added here too, or the old row would stay.
    const auto shape = unitShape(value_);
    QString key = QString::number(int(shape)) + '|' + QString::fromStdString(type_.toJson().dump()) + '|' +
                  QString::number(editable());
    if (shape == UnitShape::literal)
        if (const auto* v = value_.valueUnit()) key += '|' + QString::number(int(v->value->kind()));
    return key;
}

void ValueField::rebuild() {
    const QString key = kindKey();
    // An equal key is not enough to keep the row. Chip, null and box rows are plain EditorRows
    // that match neither cast below, so they are made anew on each call, which is how they pick up
    // the new value. A type without a row also passes through here each time.
    if (key == shownKey_ && row_) {
        // Same editor: bring it up to the value in place (typed text survives).
        if (auto* f = qobject_cast<UnitField*>(row_.data())) {
            if (auto u = retyped(value_, f->kind())) f->setValue(*u);
            return;
        }
        // A class template cannot carry Q_OBJECT, so qobject_cast would not work for this type.
        if (auto* f = dynamic_cast<SelectField<std::string>*>(row_.data())) {
            const auto* s = literalKind<keystone::StringValue>(value_);
            f->setValue(s ? s->value : std::string());
            return;
        }
    }
    shownKey_ = key;
    discard(row_);
    // These point into the old row. They are cleared first and makeRow sets the ones the new row
    // has, so the accessors return null for parts that are not shown.
    box_ = nullptr;
    chip_ = nullptr;
    plus_ = nullptr;
    row_ = makeRow();
    if (row_) {
        // The row was made without a parent; adding it to the layout makes this field its parent
        // and owner.
        layout()->addWidget(row_);
        if (auto* f = qobject_cast<UnitField*>(row_.data())) f->setSubject(subject_);
    }
}

QWidget* ValueField::makeRow() {
    // The value's shape is looked at before the type: a binding gets a chip and a null gets the
    // null row whatever the type is. Only a literal reaches the choice by type, where function and
    // file types yield no row at all.
    const bool nullable = !type_.isRequired();
    const FieldOptions sub{.enabled = editable(), .nullable = nullable};
    auto forward = [this](const keystone::Unit& u, bool done) { report(u, done); };
    std::vector<VariableField> entries;
    // With variables not allowed the list stays empty, so the label is given nothing to bind.
    if (allowVariable_)
        entries.push_back({label_, type_, [this](const keystone::Unit& u) { report(u, true); }});

    const auto shape = unitShape(value_);
    if (shape == UnitShape::bound) {
        auto* row = new EditorRow(context_, label_, {.enabled = enabled_});
        row->label()->setVariableFields(entries);
        auto* chip = new VariableChip(context_, value_, type_, std::nullopt, [this](const keystone::Unit& u) {
            report(u, true);
        });
        chip->setEnabledFlag(enabled_);
        chip_ = chip;
        row->setEditor(chip);
        row->start();
        return row;
    }
    if (shape == UnitShape::null) {
        auto* row = new EditorRow(context_, label_, {.enabled = enabled_});
        row->label()->setVariableFields(entries);
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new NullField, 1);
        // The plus button leaves the null state by reporting the type's default. The row changes
        // once the owner sends that value back, as the shape in the key is then a literal.
        plus_ = lumen::LumenButton::icon(
            lumen::icons::add, [this] { report(keystone::Unit::ofValue(type_.value(context_->structures())), true); },
            {.enabled = editable(), .properties = true});
        line->addWidget(plus_, 0);
        row->setEditor(box);
        row->start();
        return row;
    }
    if (type_.function()) return nullptr;
    if (type_.list()) return boxRow(true);
    const auto* normal = type_.normal();
    if (!normal) return nullptr;
    using VT = keystone::ValueType;
    using VK = keystone::ValueKind;
    // An empty result leaves the switch through break and ends at the "Unknown" row, for example
    // when an integer type holds a literal that cannot be retyped to integer.
    auto unitOf = [this](VK kind) { return retyped(value_, kind); };
    switch (normal->type) {
    case VT::string:
        if (auto u = unitOf(VK::string))
            return new ContentField(context_, label_, *u, forward, allowVariable_,
                                    {.enabled = editable(), .nullable = nullable});
        break;
    case VT::integer:
        if (auto u = unitOf(VK::integer))
            return new IntegerField(context_, label_, *u, forward, allowVariable_,
                                    {.enabled = editable(), .negative = true, .nullable = nullable});
        break;
    case VT::double_:
        if (auto u = unitOf(VK::double_))
            return new DoubleField(context_, label_, *u, forward, allowVariable_,
                                   {.enabled = editable(), .negative = true, .nullable = nullable});
        break;
    case VT::boolean:
        if (auto u = unitOf(VK::boolean)) return new BooleanField(context_, label_, *u, forward, allowVariable_, sub);
        break;
    case VT::dateTime:
        if (auto u = unitOf(VK::dateTime)) return new DateTimeField(context_, label_, *u, forward, allowVariable_, sub);
        break;
    case VT::duration:
        if (auto u = unitOf(VK::duration)) return new DurationField(context_, label_, *u, forward, allowVariable_, sub);
        break;
    case VT::color:
        if (auto u = unitOf(VK::color)) return new ColorField(context_, label_, *u, forward, {.enabled = editable()});
        break;
    case VT::type:
        return boxRow(false);
    // Choices show the value's name but carry its id, so renaming an enum value leaves stored
    // units valid. If the structure is not found the choice has no items.
    case VT::enums: {
        std::vector<lumen::LumenSelectItem<std::string>> items;
        if (normal->structureId)
            if (const auto* s = keystone::findStructure(context_->structures(), *normal->structureId))
                if (const auto* e = s->properties.enums())
                    for (const auto& v : e->values)
                        items.push_back(lumen::LumenSelectItem<std::string>::single(QString::fromStdString(v.name), v.id));
        const auto* s = literalKind<keystone::StringValue>(value_);
        return new SelectField<std::string>(
            context_, label_, s ? s->value : std::string(), std::move(items),
            [this](const std::string& id, bool done) { report(keystone::toUnit(id), done); },
            {.enabled = editable(), .nullable = nullable});
    }
    case VT::file:
        return nullptr;
    }
    // A literal of another kind than the type: shown as it is, not edited.
    auto* row = new EditorRow(context_, label_, {.enabled = enabled_});
    auto* box = new FormBox(QStringLiteral("Unknown"), false, {});
    box->setEnabled(false);
    row->setEditor(box);
    row->start();
    return row;
}

QWidget* ValueField::boxRow(bool list) {
    const bool nullable = !type_.isRequired();
    auto* row = new EditorRow(context_, label_, {.enabled = enabled_, .nullable = nullable});
    if (allowVariable_) row->label()->setVariableFields({{label_, type_, [this](const keystone::Unit& u) { report(u, true); }}});
    // Clearing reports a null unit, and the null row appears when the owner sets it.
    row->setOnClear([this] { report(keystone::Unit::ofValue(std::nullopt), true); });
    const QString name = QString::fromStdString(type_.typeName(context_->structures()));
    // The tap handler reads value_ and type_ when it runs, not when the row is built, so the form
    // opens on what the field holds at that time. A form the context does not provide makes the
    // tap do nothing.
    auto* box = new FormBox(name, false, [this, list] {
        if (!editable()) return;
        auto& forms = context_->forms;
        // A sheet may outlive the field (its panel rebuilt meanwhile): then its Update reaches no one.
        QPointer<ValueField> self(this);
        if (list) {
            const auto* item = type_.list();
            // Copied out, so the form's type does not depend on type_, which setType may replace
            // while the sheet is open.
            const keystone::TypeDetails itemType = *item->type;
            if (allowVariable_) {
                // A plain list is opened as literal units.
                auto units = retyped(value_, keystone::ValueKind::unitList);
                const auto* l = units ? literalKind<keystone::UnitListValue>(*units) : nullptr;
                if (forms.unitListValue)
                    forms.unitListValue(itemType, l ? l->values : std::vector<keystone::Unit>{}, enabled_,
                                        [self](std::vector<keystone::Unit> items) {
                                            if (self) self->report(keystone::toUnit(std::move(items)), true);
                                        });
            } else {
                // Without variables the items are plain values, each of which may be null, and the
                // result is reported as a ListValue instead of a list of units.
                std::vector<std::optional<keystone::Value>> items;
                if (const auto* l = literalKind<keystone::ListValue>(value_)) items = l->values;
                if (forms.listValue)
                    forms.listValue(itemType, std::move(items), [self](std::vector<std::optional<keystone::Value>> v) {
                        if (self) self->report(keystone::Unit::ofValue(keystone::ListValue{std::move(v)}), true);
                    });
            }
            return;
        }
        const std::string id = type_.typeStructureId().value_or(std::string());
        if (allowVariable_) {
            // Records follow the same split as lists: a map of units when variables are allowed, a
            // map of optional plain values otherwise. A value that fits neither opens with an
            // empty map.
            auto units = retyped(value_, keystone::ValueKind::unitJson);
            const auto* m = units ? literalKind<keystone::UnitJsonValue>(*units) : nullptr;
            if (forms.unitTypeValue)
                forms.unitTypeValue(id, m ? m->value : keystone::FieldMap<keystone::Unit>{},
                                    [self](keystone::FieldMap<keystone::Unit> map) {
                                        if (self)
                                            self->report(keystone::Unit::ofValue(keystone::UnitJsonValue{std::move(map)}),
                                                         true);
                                    });
        } else {
            keystone::FieldMap<std::optional<keystone::Value>> map;
            if (const auto* m = literalKind<keystone::ValueJsonValue>(value_)) map = m->value;
            if (forms.typeValue)
                forms.typeValue(id, std::move(map), [self](keystone::FieldMap<std::optional<keystone::Value>> v) {
                    if (self) self->report(keystone::Unit::ofValue(keystone::ValueJsonValue{std::move(v)}), true);
                });
        }
    });
    box->setGrey(!list);
    box->setEnabled(editable());
    box_ = box;
    row->setEditor(box);
    row->start();
    return row;
}

// ---------------------------------------------------------------- type field

TypeField::TypeField(FieldContext* context, keystone::TypeDetails type, bool fileAllowed, bool listAllowed,
                     OnChanged<keystone::TypeDetails> onChanged, bool primitiveOnly, QWidget* parent)
    : PropertyField(context, QStringLiteral("Type"), {}, parent),
      type_(std::move(type)),
      fileAllowed_(fileAllowed),
      listAllowed_(listAllowed),
      primitiveOnly_(primitiveOnly),
      onChanged_(std::move(onChanged)) {
    box_ = new FormBox({}, true, [this] {
        // The constructor's parameter named context hides the accessor of the same name, hence the
        // explicit this.
        if (!editable() || !this->context()->forms.typeDetails) return;
        this->context()->forms.typeDetails(type_,
                                           {.fileAllowed = fileAllowed_,
                                            .primitiveOnly = primitiveOnly_,
                                            .listAllowed = listAllowed_,
                                            .colorAllowed = true},
                                           [self = QPointer<TypeField>(this)](keystone::TypeDetails t) {
                                               // The form may finish after the field is gone or the
                                               // edit right is lost, so both are tested again.
                                               // type_ is not touched here: the box shows the new
                                               // name after the owner calls setValue.
                                               if (!self || !self->editable() || !self->onChanged_) return;
                                               auto fn = self->onChanged_;
                                               fn(t, true);
                                           });
    });
    setEditor(box_);
    // The box was created without text, and a base constructor cannot reach this class's sync, so
    // the first fill happens here, after box_ is set.
    resync();
}

void TypeField::setValue(const keystone::TypeDetails& type) {
    type_ = type;
    sync();
}

void TypeField::sync() {
    // The name is looked up in the current structures on each sync rather than stored.
    box_->setText(QString::fromStdString(type_.typeName(context()->structures())));
    box_->setEnabled(editable());
}

}  // namespace atrium
