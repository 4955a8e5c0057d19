/*
 * Edits a length, which is a size unit paired with a sizing mode, using a size editor on the left
 * and a mode menu on the right. Typed numbers, variable picks, unlinking and mode choices all go
 * through report(), which hands a complete new length to the owner and leaves value_ as it is. The
 * owner answers with setValue(), and sync() then picks the size editor that fits: a read-only box,
 * a number box or a chip.
 */
#include "atrium/fields/size_field.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace atrium {

namespace {

const keystone::TypeDetails& doubleType() {
    static const keystone::TypeDetails t = keystone::TypeDetails::empty(keystone::ValueType::double_);
    return t;
}

QString shortLabel(keystone::SizingMode mode) {
    switch (mode) {
    case keystone::SizingMode::fixed: return QStringLiteral("Fixed");
    case keystone::SizingMode::fitContent: return QStringLiteral("Fit");
    case keystone::SizingMode::fill: return QStringLiteral("Fill");
    }
    // Reached only by a value outside the three enumerators; it gives an empty label.
    return {};
}

// The read-only box of a length without a number.
class Placeholder : public lumen::LumenTextField {
public:
    explicit Placeholder(const QString& text)
        : lumen::LumenTextField(nullptr, {.enabled = false,
                                          .decoration = {.size = lumen::WidgetSize::small, .maxLines = 1},
                                          .properties = true}) {
        controller()->setText(text);
    }
};

}  // namespace

// An empty list allows everything. A listed mode uses its own flag, and the first match counts.
// For an unlisted mode the first entry sets the meaning of the list: {fixed: true} permits just
// fixed, so fill is refused, while {fill: false} forbids just fill, so fixed is allowed.
bool modeAllowed(const SizingModes& modes, keystone::SizingMode mode) {
    if (modes.empty()) return true;
    for (const auto& [m, on] : modes)
        if (m == mode) return on;
    return !modes.front().second;
}

SizeField::SizeField(FieldContext* context, QString label, keystone::ElementLength value, bool height,
                     OnChanged<keystone::ElementLength> onChanged, SizingModes modes, QWidget* parent)
    : PropertyField(context, label, {}, parent),
      value_(std::move(value)),
      height_(height),
      onChanged_(std::move(onChanged)),
      modes_(std::move(modes)) {
    // Binding a variable keeps the current mode, read when the variable is picked and not when the
    // field is built. If retype() throws, nothing is reported. The this-> is needed because the
    // parameter label hides the method.
    this->label()->setVariableFields({VariableField{label, doubleType(), [this](const keystone::Unit& u) {
                                                        try {
                                                            report({keystone::retype(u, keystone::ValueKind::double_),
                                                                    value_.mode},
                                                                   true);
                                                        } catch (const std::exception&) {
                                                        }
                                                    }}});
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    sizeBox_ = new QWidget;
    auto* sizeLayout = new QVBoxLayout(sizeBox_);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    // items() reads modes_, which the initialiser list has already filled. The menu starts
    // disabled, and sync() sets its real state.
    select_ = new lumen::LumenSelect<keystone::SizingMode>({
        .items = items(),
        .enabled = false,
        .value = value_.mode,
        .align = plinth::MenuAlign::bottomRight,
        .offset = {0, 8},
        .onChanged = [this](const keystone::SizingMode& m) { choose(m); },
        .size = lumen::WidgetSize::small,
        .properties = true,
        .width = 120,
        .labelBuilder = [](const std::optional<keystone::SizingMode>& m) { return m ? shortLabel(*m) : QString(); },
    });
    row->addWidget(sizeBox_, 1);
    row->addWidget(select_, 1);
    setEditor(box);
    resync();
}

std::vector<lumen::LumenSelectItem<keystone::SizingMode>> SizeField::items() const {
    using Item = lumen::LumenSelectItem<keystone::SizingMode>;
    return {Item::single("Fixed", keystone::SizingMode::fixed, modeAllowed(modes_, keystone::SizingMode::fixed)),
            Item::single("Fit Content", keystone::SizingMode::fitContent,
                         modeAllowed(modes_, keystone::SizingMode::fitContent)),
            Item::single("Fill", keystone::SizingMode::fill, modeAllowed(modes_, keystone::SizingMode::fill))};
}

void SizeField::setValue(const keystone::ElementLength& value) {
    value_ = value;
    sync();
}

// Changes which entries can be chosen but not value_, so a mode that is already set stays even if
// the new list refuses it.
void SizeField::setModes(SizingModes modes) {
    modes_ = std::move(modes);
    select_->setItems(items());
}

// Stored for number boxes that sync() builds later, and passed directly to the one on show, if
// there is one.
void SizeField::setSubject(const QString& subject) {
    subject_ = subject;
    if (auto* in = input()) in->setSubject(subject);
}

// Reads the text back from the widget, which lets sync() notice an outdated label. The result is
// empty if the editor is not a text field.
QString SizeField::placeholder() const {
    auto* p = dynamic_cast<lumen::LumenTextField*>(sizeEditor_.data());
    return p ? p->controller()->text() : QString();
}

void SizeField::report(const keystone::ElementLength& length, bool done) {
    if (!editable() || !onChanged_) return;
    // The local copy keeps the callback alive even if the call destroys this field.
    auto fn = onChanged_;
    fn(length, done);
}

// Checks the mode again before acting on it. Fit and fill drop the number or binding and report a
// null size.
void SizeField::choose(keystone::SizingMode mode) {
    if (!editable() || !modeAllowed(modes_, mode)) return;
    if (mode != keystone::SizingMode::fixed) {
        report({keystone::nullUnit(keystone::ValueKind::double_), mode}, true);
        return;
    }
    // Fixed takes the laid-out size; without a laid-out element there is nothing to take.
    const auto box = context()->selectedBox ? context()->selectedBox() : std::nullopt;
    if (!box) return;
    // An element laid out at 320 by 200 gives 200 to a height field and 320 to a width field.
    report({keystone::toUnit(double(height_ ? box->height() : box->width())), mode}, true);
}

void SizeField::sync() {
    const bool can = editable();
    select_->setValue(value_.mode);
    select_->setEnabled(can);
    // 0: the read-only box, 1: the number, 2: the chip.
    const auto* v = value_.size.valueUnit();
    // A literal with a value gives 1, a literal without one gives 0, and a binding, for which
    // valueUnit() is null, gives 2.
    const int shape = v && v->value ? 1 : v ? 0 : 2;
    // Rebuilds just when the present editor cannot show the value, so a box being typed into is
    // not replaced by its own edits. Going from fit to fill keeps shape 0 but changes the text
    // from "Fit" to "Fill", hence the label comparison.
    if (shape != shown_ || !sizeEditor_ || (shape == 0 && placeholder() != shortLabel(value_.mode))) {
        discard(sizeEditor_);
        shown_ = shape;
        if (shape == 0) {
            sizeEditor_ = value_.mode == keystone::SizingMode::fixed ? static_cast<QWidget*>(new NullField)
                                                                     : new Placeholder(shortLabel(value_.mode));
        } else if (shape == 1) {
            // The 0 is a placeholder that the setValue() call further down replaces in the same
            // pass. The callback reads value_.mode when it runs, so a number typed later carries
            // the mode of that moment.
            auto* in = new DoubleInput(
                0, [this](double n, bool done) { report({keystone::toUnit(n), value_.mode}, done); }, can, {});
            in->setSubject(subject_);
            sizeEditor_ = in;
        } else {
            sizeEditor_ = new VariableChip(context(), value_.size, doubleType(), keystone::ValueKind::double_,
                                           [this](const keystone::Unit& u) { report({u, value_.mode}, true); });
        }
        sizeBox_->layout()->addWidget(sizeEditor_);
    }
    if (auto* in = input()) {
        const auto* d = v && v->value ? v->value->getIf<keystone::DoubleValue>() : nullptr;
        // A literal that is not a double is shown as 0.
        in->setValue(d ? d->value : 0);
        in->setEnabledFlag(can);
    }
    if (auto* c = chip()) {
        c->setUnit(value_.size);
        // The chip stays enabled even when the field is not editable; report() still drops an
        // unlink in that state.
        c->setEnabledFlag(true);
    }
}

}  // namespace atrium
