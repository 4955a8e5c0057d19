#pragma once
// Fields of a property made of several bindable parts: the two-part
// alignment, offset and gap fields, and the four-part padding, radius and
// safe-area fields with their combined and per-part modes. Every part is a
// literal (edited in place) or a binding (the chip); an edit writes a new
// record in which only the parts it stands for change.

#include "atrium/fields/numeric_inputs.hpp"

#include "keystone/elements/geometry.hpp"
#include "keystone/elements/stack.hpp"

#include <QPointer>

#include <array>

namespace lumen {
class LumenTabs;
}

namespace atrium {

// A square press target with an icon that flips a flag: the mode selector of
// the four-part fields and the per-side toggle of the safe area.
class IconSelector : public plinth::NoFocusButton {
    Q_OBJECT
public:
    IconSelector(char32_t icon, std::function<void(bool)> onChanged, bool selected, bool enabled,
                 lumen::CornerRadii corners, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    void setEnabledFlag(bool enabled);
    bool enabledFlag() const { return enabled_; }
    QColor iconColor() const;

    QSize sizeHint() const override { return {30, 30}; }
    QSize minimumSizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    std::function<void(bool)> onChanged_;
    bool selected_;
    bool enabled_;
    lumen::CornerRadii corners_;
};

// One part's place: its literal editor, or the chip of its binding.
class PartSlot : public QWidget {
    Q_OBJECT
public:
    struct Literal {
        std::function<QWidget*(const keystone::Unit&)> make;
        std::function<void(QWidget*, const keystone::Unit&, bool enabled)> update;
    };
    PartSlot(FieldContext* context, Literal literal, keystone::TypeDetails type, keystone::ValueKind kind,
             std::function<void(const keystone::Unit&)> onUnlink, QWidget* parent = nullptr);

    void setUnit(const keystone::Unit& unit, bool literalEnabled, bool chipEnabled);
    void setChipCorners(lumen::CornerRadii corners);
    QWidget* literalEditor() const { return literal_; }
    VariableChip* chip() const { return chip_; }

private:
    FieldContext* context_;
    Literal make_;
    keystone::TypeDetails type_;
    keystone::ValueKind kind_;
    std::function<void(const keystone::Unit&)> onUnlink_;
    QPointer<QWidget> literal_;
    QPointer<VariableChip> chip_;
    std::optional<lumen::CornerRadii> corners_;
};

// What sets one multi-part field apart from the others.
struct PartsLayout {
    struct Combined {
        QString prefix;
        int shows = 0;            // the part it shows
        std::vector<int> writes;  // the parts it writes
    };
    struct Entry {
        QString prefix;  // "Set X "; the field's label follows
        std::vector<int> writes;
    };
    QString label;
    keystone::ValueKind kind = keystone::ValueKind::double_;
    bool negative = false;
    QString suffix = {};
    std::vector<Combined> combined;
    std::vector<Entry> entries;
    // Four-part fields: the selector's glyph, the per-part captions in
    // order, and the part each part takes when switching to combined.
    char32_t glyph = 0;
    std::vector<QString> captions = {};
    std::vector<int> collapse = {};
};

// Four sides in the order top, right, bottom, left, set all at once or one
// by one.
PartsLayout sidesLayout(QString label, keystone::ValueKind kind = keystone::ValueKind::double_);

// Parts in the order the field shows them; `report` builds the record.
class PartsField : public PropertyField {
    Q_OBJECT
public:
    using Parts = std::vector<keystone::Unit>;

    PartsField(FieldContext* context, PartsLayout layout, Parts parts, std::function<void(const Parts&, bool)> report,
               QWidget* parent = nullptr);

    const Parts& parts() const { return parts_; }
    void setParts(Parts parts);
    void setSubject(const QString& subject);

    bool perPart() const { return perPart_; }
    IconSelector* modeSelector() const { return selector_; }
    PartSlot* combinedSlot(int i) const { return combined_.at(std::size_t(i)); }
    PartSlot* partSlot(int i) const { return perPartSlots_.at(std::size_t(i)); }
    QWidget* perPartBlock() const { return block_; }

protected:
    void sync() override;

private:
    PartSlot* makeSlot(std::vector<int> writes, bool combined, int index);
    void write(const std::vector<int>& parts, const keystone::Unit& unit, bool done);
    void setMode(bool perPart);
    bool allCollapsed() const;

    PartsLayout layout_;
    Parts parts_;
    std::function<void(const Parts&, bool)> report_;
    bool perPart_ = false;
    std::vector<PartSlot*> combined_;
    std::vector<PartSlot*> perPartSlots_;
    IconSelector* selector_ = nullptr;
    QWidget* block_ = nullptr;
    QString subject_;
};

// The typed fields. Each takes the record and reports a whole new record.
class AlignmentField : public PartsField {
    Q_OBJECT
public:
    AlignmentField(FieldContext* context, keystone::ElementAlignment value, OnChanged<keystone::ElementAlignment> onChanged,
                   QWidget* parent = nullptr);
    void setValue(const keystone::ElementAlignment& value) { setParts({value.x, value.y}); }
};

class OffsetField : public PartsField {
    Q_OBJECT
public:
    OffsetField(FieldContext* context, keystone::ElementOffset value, OnChanged<keystone::ElementOffset> onChanged,
                QWidget* parent = nullptr);
    void setValue(const keystone::ElementOffset& value) { setParts({value.x, value.y}); }
};

class GapField : public PartsField {
    Q_OBJECT
public:
    GapField(FieldContext* context, keystone::ElementGap value, OnChanged<keystone::ElementGap> onChanged,
             QWidget* parent = nullptr);
    void setValue(const keystone::ElementGap& value) { setParts({value.main, value.cross}); }
};

class PaddingField : public PartsField {
    Q_OBJECT
public:
    PaddingField(FieldContext* context, keystone::ElementPadding value, OnChanged<keystone::ElementPadding> onChanged,
                 QWidget* parent = nullptr);
    void setValue(const keystone::ElementPadding& value) { setParts({value.top, value.right, value.bottom, value.left}); }
};

class RadiusField : public PartsField {
    Q_OBJECT
public:
    RadiusField(FieldContext* context, keystone::ElementRadius value, OnChanged<keystone::ElementRadius> onChanged,
                QWidget* parent = nullptr);
    void setValue(const keystone::ElementRadius& value) {
        setParts({value.topLeft, value.topRight, value.bottomRight, value.bottomLeft});
    }
};

class SafeAreaField : public PartsField {
    Q_OBJECT
public:
    SafeAreaField(FieldContext* context, keystone::ElementSafeArea value, OnChanged<keystone::ElementSafeArea> onChanged,
                  QWidget* parent = nullptr);
    void setValue(const keystone::ElementSafeArea& value) { setParts({value.top, value.right, value.bottom, value.left}); }
};

}  // namespace atrium
