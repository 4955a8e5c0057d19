/*
 * Builds the form rows for choosing a data type and for editing one value of a given type. A value
 * field keeps its type, its optional value and the known structures, and picks a control from the
 * type. An edit in the control or its dialog goes through report(), which updates the field itself
 * and then tells the owner. While a value stays present, controls are updated in place; gaining or
 * losing the value, or a changed structure list, replaces the whole body. Callbacks hold guarded
 * pointers, because dialogs and replaced controls can outlive what they report to.
 */
#include "atrium/forms/layout_fields.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/strings.hpp"
#include "atrium/forms/type_forms.hpp"

#include "keystone/structure/structure.hpp"
#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace atrium {

using keystone::TypeDetails;
using keystone::Value;
using keystone::ValueType;

namespace {

// The clear glyph at rest; it does not come from the theme's colours.
const QColor kGrey(0x99, 0x99, 0x99);

// The "Add..." box of a field with no value.
class AddBox : public QWidget {
public:
    AddBox() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }
    QSize sizeHint() const override {
        const QFontMetrics fm(lumen::Lumen::text(this).textSmall.font);
        // The height follows the theme's small text, with 17 pixels around it.
        return {80, int(fm.height() + 17)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const lumen::LumenColors& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres: a box 100 wide is
        // stroked from 0.5 to 99.5, so the line is sharp and not cut off at the edge.
        const QPainterPath box = lumen::LumenRadius::xs().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (!isEnabled()) p.fillPath(box, c.widget.base);
        p.setPen(c.border.base);
        p.drawPath(box);
        p.setFont(lumen::Lumen::text(this).textSmall.font);
        p.setPen(c.text.tertiary);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Add..."));
    }
};

// The number a value holds as a number of kind N (0 for any other value).
template <typename N>
N numberOf(const Value& v) {
    // A value of the other number kind is converted, so 2.7 asked for as an integer gives 2.
    if (const auto* i = std::get_if<keystone::IntegerValue>(&v.variant())) return N(i->value);
    if (const auto* d = std::get_if<keystone::DoubleValue>(&v.variant())) return N(d->value);
    return N(0);
}

// Serves string and enum fields alike, since an enum choice is stored as a string holding the
// entry's id. No value, or a value of another kind, gives an empty string, so callers need no
// check of their own.
std::string textOf(const std::optional<Value>& v) {
    if (v)
        if (const auto* s = std::get_if<keystone::StringValue>(&v->variant())) return s->value;
    return {};
}

}  // namespace

// ---- TypeBox ----

TypeBox::TypeBox(QString text, std::function<void()> onTap, bool enabled, QWidget* parent)
    : plinth::Button(parent), text_(std::move(text)) {
    setOnTap(std::move(onTap));
    setCursorShape(Qt::PointingHandCursor);
    setEnabled(enabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Asks for a repaint but no new layout: the box takes the width it is given, and paintEvent
// shortens text that does not fit.
void TypeBox::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    update();
}

QSize TypeBox::sizeHint() const {
    const QFontMetrics fm(lumen::Lumen::text(this).textSmall.font);
    // The 16 pixels are the 8 that paintEvent leaves free on each side of the text.
    return {fm.horizontalAdvance(text_) + 16, int(fm.height() + 11)};
}

// The small width lets a row squeeze the box below its text, which is then elided. The height
// stays that of the size hint.
QSize TypeBox::minimumSizeHint() const { return {24, sizeHint().height()}; }

void TypeBox::paintEvent(QPaintEvent*) {
    const lumen::LumenColors& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath box = lumen::LumenRadius::xs().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(box, c.widget.base);
    // Without hover the outline is drawn transparent, so the box keeps the same shape in both
    // states.
    p.setPen(hovered() && isEnabled() ? c.primary.base : QColor(Qt::transparent));
    p.drawPath(box);
    const QFont font = lumen::Lumen::text(this).textSmall.font;
    p.setFont(font);
    p.setPen(isEnabled() ? c.text.primary : c.text.tertiary);
    const QRect inner = rect().adjusted(8, 0, -8, 0);
    // Elided to the inner width: a box 120 wide leaves 104 pixels for the text.
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(text_, Qt::ElideRight, inner.width()));
}

// ---- ClearButton ----

ClearButton::ClearButton(std::function<void()> onTap, QWidget* parent) : plinth::NoFocusButton(parent) {
    setOnTap(std::move(onTap));
    setFixedSize(30, 30);
}

// Being disabled wins over hover, so a disabled button does not light up under the pointer.
QColor ClearButton::glyphColor() const {
    const lumen::LumenColors& c = lumen::Lumen::colors(this);
    if (!isEnabled()) return c.text.tertiary;
    return hovered() ? c.text.primary : kGrey;
}

void ClearButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No half-pixel inset here, because this shape is filled and gets no outline.
    p.fillPath(lumen::LumenRadius::xs().path(QRectF(rect())), lumen::Lumen::colors(this).widget.base);
    // The 16-pixel glyph with 7 pixels on each side fills the fixed 30.
    lumen::paintIcon(p, QRectF(7, 7, 16, 16), lumen::icons::close, glyphColor());
}

// ---- TypePicker ----

TypePicker::TypePicker(LayoutScope scope, std::optional<TypeDetails> type,
                     std::function<void(const TypeDetails&)> onChanged, TypeFormFlags flags, bool enabled,
                     QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), type_(std::move(type)), onChanged_(std::move(onChanged)), flags_(flags) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created before the subscription below, whose handler writes to the box through relabel().
    box_ = new TypeBox({}, [this] { open(); }, enabled, this);
    layout->addWidget(box_);
    structuresSub_ = scope_.structureChanges().subscribe([this](const std::vector<keystone::Structure>& s) {
        structures_ = s;
        relabel();
    });
    // Gives the box its text whether or not the subscription has delivered a list by now.
    relabel();
}

// Changes what is shown without calling the change action; open() does the reporting.
void TypePicker::setType(std::optional<TypeDetails> type) {
    type_ = std::move(type);
    relabel();
}

void TypePicker::relabel() {
    // The name is looked up among the current structures, which is why each new list calls for a
    // relabel.
    box_->setText(type_ ? qs(type_->typeName(structures_)) : QStringLiteral("Unknown"));
}

void TypePicker::open() {
    // open() can also be reached without a tap on the box, so the state is checked here too.
    if (!box_->isEnabled()) return;
    // The dialog may still be open when the picker is gone. The guarded pointer protects the
    // update of the picker, and the copied action lets the owner hear of the choice even then.
    QPointer<TypePicker> self = this;
    auto onChanged = onChanged_;
    // With no type chosen yet, the form starts from an empty string type.
    showFormDialog(this, new TypeDetailsForm(scope_, type_.value_or(TypeDetails::empty(ValueType::string)),
                                             [self, onChanged](const TypeDetails& t) {
                                                 if (self) self->setType(t);
                                                 if (onChanged) onChanged(t);
                                             },
                                             flags_));
}

// ---- MultiField ----

MultiField::MultiField(LayoutScope scope, QString label, OnChanged onChanged, TypeDetails type,
                       std::optional<Value> value, bool enabled, QWidget* parent)
    : QWidget(parent),
      scope_(std::move(scope)),
      label_(std::move(label)),
      onChanged_(std::move(onChanged)),
      type_(std::move(type)),
      value_(std::move(value)),
      enabled_(enabled) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read before the first rebuild(), which needs the structures for type names and enum entries.
    structures_ = scope_.structures();
    rebuild();
    structuresSub_ = scope_.structureChanges().subscribe([this](const std::vector<keystone::Structure>& s) {
        // An unchanged list must not rebuild: that would replace the control and lose the focus
        // and any unfinished text.
        if (s == structures_) return;
        structures_ = s;
        // Enum entries and type names follow the layout's data types.
        rebuild();
    });
}

void MultiField::report(const std::optional<Value>& value) {
    // The field shows what it reports (its owner may give another value next).
    setValue(value);
    if (!onChanged_) return;
    // Copied because the action may delete this field while it runs.
    auto fn = onChanged_;
    fn(value);
}

// Shows a value without reporting it. Going from none to 5 rebuilds, since the add box gives way
// to a control; going from 5 to 6 updates the control that is there.
void MultiField::setValue(std::optional<Value> value) {
    const bool reshaped = value.has_value() != value_.has_value();
    value_ = std::move(value);
    if (reshaped || !value_) {
        rebuild();
        return;
    }
    // The kinds that follow their value do so in place, leaving typing alone.
    if (string_) string_->setValue(qs(textOf(value_)));
    // rebuild() leaves at most one of these pointers set, so the tests pick out the current kind.
    // If the value is of another variant type, the boolean, date and duration controls keep what
    // they show, while a string or enum control gets an empty text.
    if (boolean_)
        if (const auto* b = std::get_if<keystone::BooleanValue>(&value_->variant())) boolean_->setValue(b->value);
    if (dateTime_)
        if (const auto* d = std::get_if<keystone::DateTimeValue>(&value_->variant()))
            dateTime_->setValue(toQDateTime(d->value));
    if (duration_)
        if (const auto* d = std::get_if<keystone::DurationValue>(&value_->variant())) duration_->setValue(d->value);
    if (enum_) enum_->setValue(textOf(value_));
    if (number_) {
        // The value is brought to the field's own kind first, because variants holding different
        // alternatives are unequal even for the same number: integer 5 does not equal double 5.0.
        const NumberValue wanted = number_->kind() == NumberKind::integer ? NumberValue(numberOf<std::int64_t>(*value_))
                                                                           : NumberValue(numberOf<double>(*value_));
        // Text that already reads as the value stays as typed ("1." while typing 1.5).
        if (parseNumber(number_->kind(), number_->text()) != std::optional(wanted)) number_->setText(numberText(wanted));
    }
    if (box_ && type_.list()) box_->setText(qs(type_.typeName(structures_)));
}

// Creates the control for type_ and stores it in the member that setValue() later updates. value_
// must be present, as it is dereferenced below; rebuild() calls this only in that case. The type
// decides the control, and a value that does not match it falls back to a default such as 0, false
// or an empty list.
QWidget* MultiField::buildControl() {
    const bool enabled = enabled_;
    // The callbacks take this guarded pointer instead of the bare object, since a dialog may call
    // back after the field is gone.
    QPointer<MultiField> self = this;
    // Despite its name it does not wait: the report runs at once if the field still exists.
    auto reportLater = [self](std::optional<Value> v) {
        if (self) self->report(v);
    };
    if (const auto* list = type_.list()) {
        // Copied so that the tap callback does not depend on a reference into type_.
        const TypeDetails element = *list->type;
        box_ = new TypeBox(qs(type_.typeName(structures_)),
                           [self, element] {
                               if (!self) return;
                               // The items are read at the tap, not when the box is built, because
                               // setValue() can replace the list without a rebuild. A value that
                               // is not a list opens the form empty.
                               ListValueForm::Items items;
                               if (self->value_)
                                   if (const auto* l = std::get_if<keystone::ListValue>(&self->value_->variant()))
                                       items = l->values;
                               showFormDialog(self, new ListValueForm(self->scope_, element, items,
                                                                      [self](const ListValueForm::Items& next) {
                                                                          if (self) self->report(Value(keystone::ListValue{next}));
                                                                      }));
                           },
                           enabled);
        return AtriumFields::labelled(label_, box_);
    }
    const auto* normal = type_.normal();
    if (!normal) return new QWidget();  // function types show nothing
    const Value& v = *value_;
    switch (normal->type) {
    case ValueType::string: {
        string_ = new StringField([reportLater](const QString& t) { reportLater(Value(keystone::StringValue{t.toStdString()})); },
                                  qs(textOf(v)), {.enabled = enabled});
        return AtriumFields::labelled(label_, string_);
    }
    case ValueType::integer: {
        auto* label = AtriumFields::number<std::int64_t>(
            enabled, label_, [reportLater](std::int64_t x) { reportLater(Value(keystone::IntegerValue{x})); },
            numberOf<std::int64_t>(v));
        // The label's child is the number field that the factory has just put there. The cast is
        // unchecked, so this line must change together with numberField() if that ever wraps its
        // control.
        number_ = static_cast<BasicNumberField*>(label->child());
        return label;
    }
    case ValueType::double_: {
        auto* label = AtriumFields::number<double>(
            enabled, label_, [reportLater](double x) { reportLater(Value(keystone::DoubleValue{x})); },
            numberOf<double>(v));
        number_ = static_cast<BasicNumberField*>(label->child());
        return label;
    }
    case ValueType::boolean: {
        bool b = false;
        if (const auto* x = std::get_if<keystone::BooleanValue>(&v.variant())) b = x->value;
        boolean_ = AtriumFields::booleanTabs([reportLater](bool x) { reportLater(Value(keystone::BooleanValue{x})); },
                                             b, enabled);
        return AtriumFields::labelled(label_, boolean_);
    }
    case ValueType::dateTime: {
        // The current local time stands in when the value is not a date.
        sprig::DateTime d = sprig::DateTime::nowLocal();
        if (const auto* x = std::get_if<keystone::DateTimeValue>(&v.variant())) d = x->value;
        auto* label = AtriumFields::dateTime(
            enabled, label_, [reportLater](const sprig::DateTime& x) { reportLater(Value(keystone::DateTimeValue{x})); }, d);
        dateTime_ = qobject_cast<lumen::LumenDateTime*>(label->child());
        return label;
    }
    case ValueType::duration: {
        keystone::DurationData d;
        if (const auto* x = std::get_if<keystone::DurationValue>(&v.variant())) d = x->value;
        duration_ = new DurationInput(
            d, [reportLater](const keystone::DurationData& x) { reportLater(Value(keystone::DurationValue{x})); },
            enabled);
        return AtriumFields::labelled(label_, duration_);
    }
    case ValueType::type: {
        const std::string id = normal->structureId.value_or("");
        box_ = new TypeBox(qs(type_.typeName(structures_)),
                           [self, id] {
                               if (!self) return;
                               // Read at the tap like the list items above, so the form opens with
                               // the latest value.
                               TypeValueForm::Map map;
                               if (self->value_)
                                   if (const auto* j = std::get_if<keystone::ValueJsonValue>(&self->value_->variant()))
                                       map = j->value;
                               showFormDialog(self, new TypeValueForm(self->scope_, id, map,
                                                                      [self](const TypeValueForm::Map& next) {
                                                                          if (self)
                                                                              self->report(Value(keystone::ValueJsonValue{next}));
                                                                      }));
                           },
                           enabled);
        return AtriumFields::labelled(label_, box_);
    }
    case ValueType::enums: {
        // Entries show their name but yield their id, so renaming an entry leaves stored values
        // intact. The list stays empty if the structure is absent, unknown or not an enum.
        std::vector<lumen::LumenSelectItem<std::string>> items;
        if (normal->structureId)
            if (const auto* s = keystone::findStructure(structures_, *normal->structureId))
                if (const auto* e = s->properties.enums())
                    for (const auto& value : e->values)
                        items.push_back(lumen::LumenSelectItem<std::string>::single(qs(value.name), value.id));
        auto* label = AtriumFields::select<std::string>(
            std::move(items), label_,
            [reportLater](const std::string& id) { reportLater(Value(keystone::StringValue{id})); }, textOf(v));
        enum_ = static_cast<lumen::LumenSelect<std::string>*>(label->child());
        return label;
    }
    // Colours and files have no editor here and get the empty widget below.
    case ValueType::color:
    case ValueType::file: break;
    }
    return new QWidget();  // nothing to edit here
}

// Replaces the whole row: add box and add button without a value, otherwise the control, with a
// clear button if the type is optional.
void MultiField::rebuild() {
    if (body_) {
        // A part of the old body may be the one reporting right now.
        layout()->removeWidget(body_);
        body_->hide();
        // Deletion waits for the event loop, so a control whose signal led here can finish its own
        // code first.
        body_->deleteLater();
    }
    // The old widgets live on for a moment, so the pointers are cleared right away. Otherwise
    // setValue() could write to a control that is already hidden, or take it for the current kind.
    string_ = nullptr;
    number_ = nullptr;
    boolean_ = nullptr;
    dateTime_ = nullptr;
    duration_ = nullptr;
    enum_ = nullptr;
    box_ = nullptr;
    body_ = new QWidget(this);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QPointer<MultiField> self = this;
    if (!value_) {
        auto* box = new AddBox();
        box->setEnabled(enabled_);
        addBox_ = box;
        row->addWidget(box, 1);
        add_ = lumen::LumenButton::iconOutline(
            lumen::icons::add,
            [self] {
                // The type supplies the starting value. Reporting it leads through setValue() back
                // to rebuild(), which then builds the control in place of the add box.
                if (self && self->enabled_) self->report(self->type_.value(self->structures_));
            },
            lumen::WidgetSize::small);
        add_->setEnabled(enabled_);
        row->addWidget(add_);
        control_ = nullptr;
    } else {
        control_ = buildControl();
        row->addWidget(control_, 1);
        add_ = nullptr;
        addBox_ = nullptr;
    }
    // A required type gets no clear button, so its value can be changed here but not removed. For
    // an optional type, clearing reports none, and the add box returns.
    if (!type_.isRequired() && value_) {
        clear_ = new ClearButton([self] {
            if (self && self->enabled_) self->report(std::nullopt);
        });
        clear_->setEnabled(enabled_);
        // Aligned to the top so that the button stays by the first line if the control is taller
        // than its 30 pixels.
        row->addWidget(clear_, 0, Qt::AlignTop);
    } else {
        clear_ = nullptr;
    }
    layout()->addWidget(body_);
}

namespace LayoutFields {

lumen::LumenLabel* type(LayoutScope scope, bool allowFile, const QString& label, bool allowList,
                        std::function<void(const TypeDetails&)> onChanged, std::optional<TypeDetails> type,
                        bool enabled, bool primitiveOnly, bool properties) {
    // The flags stand in a different order from this function's parameters: primitiveOnly comes
    // before allowList. All four are bool, so the compiler would not notice a swap.
    auto* field = new TypePicker(std::move(scope), std::move(type), std::move(onChanged),
                                TypeFormFlags{allowFile, primitiveOnly, allowList, properties}, enabled);
    return AtriumFields::labelled(label, field);
}

MultiField* multi(LayoutScope scope, const QString& label, MultiField::OnChanged onChanged, TypeDetails type,
                  std::optional<Value> value, bool enabled) {
    // Returned without an outer label, because buildControl() puts the label around the control
    // itself. The add box shown for a missing value therefore has none.
    return new MultiField(std::move(scope), label, std::move(onChanged), std::move(type), std::move(value), enabled);
}

}  // namespace LayoutFields

}  // namespace atrium
