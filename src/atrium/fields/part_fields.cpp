/*
 * Edits a property made of two or four parts, where each part is a literal typed in place or a
 * binding shown as a chip. A PartsLayout table says which parts each slot shows and writes, so the
 * typed fields at the end differ just in layout and in how they unpack and rebuild their record.
 * Edits go from a slot's editor through write(), which copies the parts, replaces the targeted
 * ones and reports the result. The field's own copy stays as it was until the owner hands parts
 * back through setParts(), which runs sync() to refresh the slots.
 */
#include "atrium/fields/part_fields.hpp"

#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace atrium {

namespace {

// The statics live until the program ends, so the returned reference can be kept. Every kind other
// than boolean gets the double type.
const keystone::TypeDetails& requiredOf(keystone::ValueKind kind) {
    static const keystone::TypeDetails dbl = keystone::TypeDetails::empty(keystone::ValueType::double_);
    static const keystone::TypeDetails bln = keystone::TypeDetails::empty(keystone::ValueType::boolean);
    return kind == keystone::ValueKind::boolean ? bln : dbl;
}

// Falls back to 0 when the unit is a binding, has no value, or holds a value that is not a
// DoubleValue, so callers need no check of their own.
double literalDouble(const keystone::Unit& unit) {
    if (const auto* v = unit.valueUnit(); v && v->value)
        if (const auto* d = v->value->getIf<keystone::DoubleValue>()) return d->value;
    return 0;
}

// Same fallback as literalDouble(): whatever is not a boolean literal reads as false.
bool literalBool(const keystone::Unit& unit) {
    if (const auto* v = unit.valueUnit(); v && v->value)
        if (const auto* b = v->value->getIf<keystone::BooleanValue>()) return b->value;
    return false;
}

// Captions under the per-part editors: tiny, secondary.
class Caption : public QWidget {
public:
    explicit Caption(QString text) : text_(std::move(text)) { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Font and colour are looked up at each paint instead of being stored, so a repaint picks
        // up the current theme.
        const auto style = lumen::Lumen::text(this).textTiny;
        p.setFont(style.font);
        p.setPen(lumen::Lumen::colors(this).text.secondary);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

// ---------------------------------------------------------------- selector

IconSelector::IconSelector(char32_t icon, std::function<void(bool)> onChanged, bool selected, bool enabled,
                           lumen::CornerRadii corners, QWidget* parent)
    : plinth::NoFocusButton(parent),
      icon_(icon),
      onChanged_(std::move(onChanged)),
      selected_(selected),
      enabled_(enabled),
      corners_(corners) {
    setFixedSize(30, 30);
    // A tap passes on the flipped flag but leaves selected_ alone; the button changes its look
    // when the owner calls setSelected(). The callback is copied to a local first, so it stays
    // alive even if the call ends up destroying this button.
    setOnTap([this] {
        if (!enabled_ || !onChanged_) return;
        auto fn = onChanged_;
        fn(!selected_);
    });
    // Hovering changes the icon colour, so each hover change needs a repaint. qOverload<>() picks
    // the update() without arguments.
    connect(this, &plinth::HoverDetector::stateChanged, this, qOverload<>(&QWidget::update));
}

void IconSelector::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// Sets the button's own flag, which the tap handler and iconColor() read; QWidget's enabled state
// is not touched.
void IconSelector::setEnabledFlag(bool enabled) {
    enabled_ = enabled;
    update();
}

// The order of the tests is the priority: disabled wins over selected, and selected over hovered.
// A button that is both disabled and selected therefore has the tertiary icon colour, while
// paintEvent() still fills it with the primary background.
QColor IconSelector::iconColor() const {
    const auto& c = lumen::Lumen::colors(this);
    if (!enabled_) return c.text.tertiary;
    if (selected_) return c.text.onPrimary;
    if (hovered()) return c.text.primary;
    return c.text.secondary;
}

void IconSelector::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(corners_.path(QRectF(rect())), selected_ ? c.primary.base : c.widget.base);
    lumen::paintIcon(p, QRectF(7, 7, 16, 16), icon_, iconColor());
}

// ---------------------------------------------------------------- slot

PartSlot::PartSlot(FieldContext* context, Literal literal, keystone::TypeDetails type, keystone::ValueKind kind,
                   std::function<void(const keystone::Unit&)> onUnlink, QWidget* parent)
    : QWidget(parent),
      context_(context),
      make_(std::move(literal)),
      type_(std::move(type)),
      kind_(kind),
      onUnlink_(std::move(onUnlink)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The corners are remembered as well as applied, because chips are created anew whenever the part
// turns from a literal into a binding, and setUnit() has to give them the same shape.
void PartSlot::setChipCorners(lumen::CornerRadii corners) {
    corners_ = corners;
    if (chip_) chip_->setCorners(corners);
}

// Keeps at most one of the two editors alive. An editor is built when the kind of unit changes and
// is otherwise reused, so a number box being typed into survives the updates that its own edits
// cause.
void PartSlot::setUnit(const keystone::Unit& unit, bool literalEnabled, bool chipEnabled) {
    // A literal without a value is edited as 0, the number the preview uses.
    const bool literal = unit.valueUnit() != nullptr;
    if (literal) {
        discard(chip_);
        // Clearing the pointer at once makes a later switch back to a binding build a new chip
        // instead of reusing the discarded one.
        chip_ = nullptr;
        if (!literal_) {
            literal_ = make_.make(unit);
            layout()->addWidget(literal_);
        }
        // Also runs right after make(), since the makers create their editors without the final
        // enabled state.
        make_.update(literal_, unit, literalEnabled);
    } else {
        discard(literal_);
        literal_ = nullptr;
        if (!chip_) {
            chip_ = new VariableChip(context_, unit, type_, kind_, onUnlink_);
            if (corners_) chip_->setCorners(*corners_);
            layout()->addWidget(chip_);
        }
        // A reused chip may still show an earlier binding, so the unit is passed again even though
        // a new chip already got it in its constructor.
        chip_->setUnit(unit);
        chip_->setEnabledFlag(chipEnabled);
    }
}

// ---------------------------------------------------------------- parts field

PartsField::PartsField(FieldContext* context, PartsLayout layout, Parts parts,
                       std::function<void(const Parts&, bool)> report, QWidget* parent)
    : PropertyField(context, layout.label, {}, parent),
      layout_(std::move(layout)),
      parts_(std::move(parts)),
      report_(std::move(report)) {
    // A layout with collapse indexes is a four-part one and gets the selector and the per-part
    // block. It opens in per-part mode if its parts differ in a way that the combined slots could
    // not show.
    const bool four = !layout_.collapse.empty();
    perPart_ = four && !allCollapsed();

    std::vector<VariableField> entries;
    for (const auto& e : layout_.entries) {
        const auto writes = e.writes;
        entries.push_back({e.prefix + layout_.label, requiredOf(layout_.kind), [this, writes](const keystone::Unit& u) {
                               // retype() runs before write() is entered, so a variable that
                               // cannot be converted to the field's kind throws first and leaves
                               // the parts as they were.
                               try {
                                   write(writes, keystone::retype(u, layout_.kind), true);
                               } catch (const std::exception&) {
                               }
                           }});
    }
    this->label()->setVariableFields(std::move(entries));

    auto* editorBox = new QWidget;
    auto* column = new QVBoxLayout(editorBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    for (std::size_t i = 0; i < layout_.combined.size(); ++i) {
        auto* slot = makeSlot(layout_.combined[i].writes, true, int(i));
        combined_.push_back(slot);
        // Combined slots share the free width equally, while the selector below has stretch 0 and
        // keeps its own size.
        first->addWidget(slot, 1);
    }
    if (four) {
        selector_ = new IconSelector(layout_.glyph, [this](bool on) { setMode(on); }, perPart_, false,
                                     lumen::CornerRadii::all(4));
        first->addWidget(selector_, 0);
    }
    column->addLayout(first);
    if (four) {
        block_ = new QWidget;
        auto* grid = new QGridLayout(block_);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(8);
        const int n = int(layout_.captions.size());
        for (int i = 0; i < n; ++i) {
            // Part i is written by slot i alone, so captions, parts and collapse have to use the
            // same order.
            auto* slot = makeSlot({i}, false, i);
            const lumen::CornerRadii corners = i == 0       ? lumen::LumenRadius::lXS()
                                               : i == n - 1 ? lumen::LumenRadius::rXS()
                                                            : lumen::CornerRadii{};
            if (layout_.kind != keystone::ValueKind::boolean) slot->setChipCorners(corners);
            slot->setProperty("corners", QVariant::fromValue(i));
            perPartSlots_.push_back(slot);
            grid->addWidget(slot, 0, i);
            grid->addWidget(new Caption(layout_.captions[std::size_t(i)]), 1, i);
            grid->setColumnStretch(i, 1);
        }
        column->addWidget(block_);
    }
    setEditor(editorBox);
    // The slots made above are still empty; they get their editors when sync() hands them their
    // units, so this has to follow the creation of all slots, the selector and the block.
    resync();
}

// Builds the make and update pair for one slot, choosing a number box, Yes/No tabs or a toggle.
// The meaning of index depends on combined: it is a position in layout_.combined when true and a
// part number when false. The editors and the chip's unlink callback all end in write() with the
// same part list.
PartSlot* PartsField::makeSlot(std::vector<int> writes, bool combined, int index) {
    const bool boolean = layout_.kind == keystone::ValueKind::boolean;
    PartSlot::Literal literal;
    if (!boolean) {
        const int n = int(layout_.captions.size());
        std::optional<lumen::CornerRadii> radius;
        // The first and last per-part boxes get their own end shapes and those between get default
        // corners, so the row reads as one strip. A combined box leaves radius unset.
        if (!combined) radius = index == 0 ? lumen::LumenRadius::lXS() : index == n - 1 ? lumen::LumenRadius::rXS()
                                                                                     : lumen::CornerRadii{};
        NumberInputLook look{.negative = layout_.negative,
                             .suffix = layout_.suffix,
                             .prefix = combined ? layout_.combined[std::size_t(index)].prefix : QString(),
                             .radius = radius};
        literal.make = [this, look, writes](const keystone::Unit& u) -> QWidget* {
            // The done flag is passed through unchanged, so the owner can tell a running edit from
            // a finished one. Tabs and toggles have no intermediate state and report true.
            return new DoubleInput(
                literalDouble(u), [this, writes](double v, bool done) { write(writes, keystone::toUnit(v), done); },
                false, look);
        };
        literal.update = [this](QWidget* w, const keystone::Unit& u, bool enabled) {
            // The cast relies on PartSlot passing update() the widget that the make() of the same
            // Literal returned. The same holds for the casts in the other two branches.
            auto* in = static_cast<DoubleInput*>(w);
            in->setSubject(subject_);
            in->setValue(literalDouble(u));
            in->setEnabledFlag(enabled);
        };
    } else if (combined) {
        literal.make = [this, writes](const keystone::Unit& u) -> QWidget* {
            return lumen::LumenTabs::filled(
                {lumen::LumenTabItem::label(true, QStringLiteral("Yes")),
                 lumen::LumenTabItem::label(false, QStringLiteral("No"))},
                [this, writes](const QVariant& v) { write(writes, keystone::toUnit(v.toBool()), true); },
                literalBool(u), {.enabled = false, .properties = true});
        };
        literal.update = [](QWidget* w, const keystone::Unit& u, bool enabled) {
            auto* tabs = static_cast<lumen::LumenTabs*>(w);
            tabs->setValue(literalBool(u));
            tabs->setEnabled(enabled);
        };
    } else {
        const int n = int(layout_.captions.size());
        const lumen::CornerRadii corners = index == 0       ? lumen::LumenRadius::lXS()
                                           : index == n - 1 ? lumen::LumenRadius::rXS()
                                                            : lumen::CornerRadii{};
        literal.make = [this, writes, corners](const keystone::Unit& u) -> QWidget* {
            auto* toggle = new IconSelector(
                lumen::icons::check, [this, writes](bool on) { write(writes, keystone::toUnit(on), true); },
                literalBool(u), false, corners);
            // IconSelector fixes its size at 30 by 30. These calls release the width so the toggle
            // can fill its grid column, while the height stays at 30.
            toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            toggle->setMinimumWidth(0);
            toggle->setMaximumWidth(QWIDGETSIZE_MAX);
            return toggle;
        };
        literal.update = [](QWidget* w, const keystone::Unit& u, bool enabled) {
            auto* toggle = static_cast<IconSelector*>(w);
            toggle->setSelected(literalBool(u));
            toggle->setEnabledFlag(enabled);
        };
    }
    return new PartSlot(context(), std::move(literal), requiredOf(layout_.kind), layout_.kind,
                        [this, writes](const keystone::Unit& u) { write(writes, u, true); });
}

// Tests whether collapsing would change nothing, by comparing each part with the one it would
// take. With padding's collapse {0, 1, 0, 1}, parts 8, 4, 8, 4 pass, while 8, 4, 10, 4 fail
// because bottom (10) differs from top (8).
bool PartsField::allCollapsed() const {
    for (std::size_t i = 0; i < layout_.collapse.size() && i < parts_.size(); ++i)
        if (!(parts_[i] == parts_[std::size_t(layout_.collapse[i])])) return false;
    return true;
}

// Leaves perPart_ alone, so the mode the user is in does not jump when new values arrive, even if
// they are all equal. The vector needs as many parts as the layout addresses, since sync() indexes
// it unchecked.
void PartsField::setParts(Parts parts) {
    parts_ = std::move(parts);
    sync();
}

void PartsField::setSubject(const QString& subject) {
    // An unchanged subject returns early and spares a pass over all slots.
    if (subject == subject_) return;
    subject_ = subject;
    sync();
}

// Builds the next record from the current parts and reports it without storing it. Padding at 8,
// 4, 8, 4 with 10 typed into V, which writes {0, 2}, reports 10, 4, 10, 4. Nothing happens when
// the field is not editable or has no report callback.
void PartsField::write(const std::vector<int>& which, const keystone::Unit& unit, bool done) {
    if (!editable() || !report_) return;
    Parts next = parts_;
    for (int i : which) next[std::size_t(i)] = unit;
    auto fn = report_;
    fn(next, done);
}

// Opening per-part mode is a change of view and reports nothing. Going back to combined can change
// values, so it is reported as a finished edit.
void PartsField::setMode(bool perPart) {
    if (!context()->canEdit() || selector_ == nullptr) return;
    // Mode and display are updated before the report, so an owner that calls setParts() from
    // inside the callback already finds the field in combined mode.
    perPart_ = perPart;
    sync();
    if (perPart_) return;
    // Back to combined: the collapsed record, committed at once.
    if (!report_) return;
    Parts next = parts_;
    // Sources are read from parts_, not from next, so the result does not depend on the order of
    // the loop. Padding 1, 2, 3, 4 becomes 1, 2, 1, 2, and a radius of 1, 2, 3, 4 becomes 1, 1, 1,
    // 1.
    for (std::size_t i = 0; i < layout_.collapse.size(); ++i) next[i] = parts_[std::size_t(layout_.collapse[i])];
    auto fn = report_;
    fn(next, true);
}

// Pushes parts_, mode and permissions into the child widgets. In per-part mode the combined
// literals are disabled but go on showing their part; chips follow options().enabled in both
// modes.
void PartsField::sync() {
    const bool can = context()->canEdit();
    const bool chipOn = options().enabled;
    for (std::size_t i = 0; i < combined_.size(); ++i)
        combined_[i]->setUnit(parts_[std::size_t(layout_.combined[i].shows)], can && !perPart_, chipOn);
    if (selector_) {
        selector_->setSelected(perPart_);
        selector_->setEnabledFlag(can);
    }
    if (block_) {
        block_->setVisible(perPart_);
        // Updated even while the block is hidden, so its slots are current when the mode changes.
        for (std::size_t i = 0; i < perPartSlots_.size(); ++i) perPartSlots_[i]->setUnit(parts_[i], can, chipOn);
    }
}

// ---------------------------------------------------------------- typed fields

namespace {

// Leaves glyph, captions and collapse empty, which is what keeps the constructor from adding a
// selector and a per-part block. The entry prefixes end in a space because the label is appended
// to them, as in "Set X Offset".
PartsLayout pairLayout(QString label, QString first, QString second, QString firstName, QString secondName,
                       bool negative, QString suffix) {
    PartsLayout l;
    l.label = label;
    l.negative = negative;
    l.suffix = suffix;
    l.combined = {{first, 0, {0}}, {second, 1, {1}}};
    l.entries = {{QStringLiteral("Set ") + firstName + ' ', {0}}, {QStringLiteral("Set ") + secondName + ' ', {1}}};
    return l;
}

}  // namespace

AlignmentField::AlignmentField(FieldContext* context, keystone::ElementAlignment value,
                               OnChanged<keystone::ElementAlignment> onChanged, QWidget* parent)
    : PartsField(context, pairLayout("Alignment", "X", "Y", "X", "Y", true, "%"), {value.x, value.y},
                 [onChanged](const Parts& p, bool done) {
                     // The typed fields pass a wrapper that is never empty itself, so the check
                     // for a missing onChanged has to be made here.
                     if (onChanged) onChanged(keystone::ElementAlignment{p[0], p[1]}, done);
                 },
                 parent) {}

OffsetField::OffsetField(FieldContext* context, keystone::ElementOffset value,
                         OnChanged<keystone::ElementOffset> onChanged, QWidget* parent)
    : PartsField(context, pairLayout("Offset", "X", "Y", "X", "Y", true, {}), {value.x, value.y},
                 [onChanged](const Parts& p, bool done) {
                     if (onChanged) onChanged(keystone::ElementOffset{p[0], p[1]}, done);
                 },
                 parent) {}

// Unlike alignment and offset, the layout is built with negative set to false.
GapField::GapField(FieldContext* context, keystone::ElementGap value, OnChanged<keystone::ElementGap> onChanged,
                   QWidget* parent)
    : PartsField(context, pairLayout("Spacing", "M", "C", "Main", "Cross", false, {}), {value.main, value.cross},
                 [onChanged](const Parts& p, bool done) {
                     if (onChanged) onChanged(keystone::ElementGap{p[0], p[1]}, done);
                 },
                 parent) {}

namespace {

// Part numbers are 0 top, 1 right, 2 bottom, 3 left. V shows top and writes top and bottom; H
// shows right and writes right and left. The collapse table pairs them the same way, so returning
// to combined mode keeps exactly the values V and H show.
PartsLayout paddingLayout() {
    PartsLayout l;
    l.label = "Padding";
    l.combined = {{"V", 0, {0, 2}}, {"H", 1, {1, 3}}};
    l.entries = {{"Set Vertical ", {0, 2}}, {"Set Horizontal ", {1, 3}}, {"Set Top ", {0}},
                 {"Set Right ", {1}},       {"Set Bottom ", {2}},         {"Set Left ", {3}}};
    l.glyph = lumen::icons::perSide;
    l.captions = {"T", "R", "B", "L"};
    l.collapse = {0, 1, 0, 1};
    return l;
}

// Shown top left, top right, bottom right, bottom left.
PartsLayout radiusLayout() {
    PartsLayout l;
    l.label = "Radius";
    l.combined = {{"", 0, {0, 1, 2, 3}}};
    l.entries = {{"Set ", {0, 1, 2, 3}}, {"Set Top Left ", {0}}, {"Set Top Right ", {1}}, {"Set Bottom Right ", {2}},
                 {"Set Bottom Left ", {3}}};
    l.glyph = lumen::icons::perCorner;
    l.captions = {"TL", "TR", "BR", "BL"};
    // Each corner takes the top left one, which is also the part the single combined slot shows.
    l.collapse = {0, 0, 0, 0};
    return l;
}

PartsLayout safeAreaLayout() { return sidesLayout("Safe Area", keystone::ValueKind::boolean); }

}  // namespace

// One combined slot shows the top side and writes all four, and collapsing copies top to the
// others. The kind decides whether the slots hold number boxes or boolean controls.
PartsLayout sidesLayout(QString label, keystone::ValueKind kind) {
    PartsLayout l;
    l.label = std::move(label);
    l.kind = kind;
    l.combined = {{"", 0, {0, 1, 2, 3}}};
    l.entries = {{"Set ", {0, 1, 2, 3}}, {"Set Top ", {0}}, {"Set Right ", {1}}, {"Set Bottom ", {2}},
                 {"Set Left ", {3}}};
    l.glyph = lumen::icons::perSide;
    l.captions = {"T", "R", "B", "L"};
    l.collapse = {0, 0, 0, 0};
    return l;
}

PaddingField::PaddingField(FieldContext* context, keystone::ElementPadding value,
                           OnChanged<keystone::ElementPadding> onChanged, QWidget* parent)
    : PartsField(context, paddingLayout(), {value.top, value.right, value.bottom, value.left},
                 [onChanged](const Parts& p, bool done) {
                     if (onChanged) onChanged(keystone::ElementPadding{p[0], p[1], p[2], p[3]}, done);
                 },
                 parent) {}

// The field's order runs clockwise but the record's does not, so the last two parts swap on the
// way out: parts 1, 2, 3, 4 are passed to the record as 1, 2, 4, 3. A change to the order here has
// to be matched in setValue().
RadiusField::RadiusField(FieldContext* context, keystone::ElementRadius value,
                         OnChanged<keystone::ElementRadius> onChanged, QWidget* parent)
    : PartsField(context, radiusLayout(), {value.topLeft, value.topRight, value.bottomRight, value.bottomLeft},
                 [onChanged](const Parts& p, bool done) {
                     // Record order: top left, top right, bottom left, bottom right.
                     if (onChanged) onChanged(keystone::ElementRadius{p[0], p[1], p[3], p[2]}, done);
                 },
                 parent) {}

SafeAreaField::SafeAreaField(FieldContext* context, keystone::ElementSafeArea value,
                             OnChanged<keystone::ElementSafeArea> onChanged, QWidget* parent)
    : PartsField(context, safeAreaLayout(), {value.top, value.right, value.bottom, value.left},
                 [onChanged](const Parts& p, bool done) {
                     if (onChanged) onChanged(keystone::ElementSafeArea{p[0], p[1], p[2], p[3]}, done);
                 },
                 parent) {}

}  // namespace atrium
