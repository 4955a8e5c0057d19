#pragma once
// The size field: one dimension of an element (width or height) as a length,
// the number (or binding) beside the sizing mode. Choosing a mode rewrites
// the number: Fill and Fit Content have none, Fixed takes the element's
// laid-out size from the canvas.

#include "atrium/fields/numeric_inputs.hpp"

#include "keystone/elements/geometry.hpp"

#include "lumen/components/select.hpp"

#include <QPointer>

#include <utility>
#include <vector>

namespace atrium {

// Allowed modes as given: a map of true entries lists the allowed modes, a map
// of false entries the forbidden ones; an empty map allows all three.
using SizingModes = std::vector<std::pair<keystone::SizingMode, bool>>;
bool modeAllowed(const SizingModes& modes, keystone::SizingMode mode);

class SizeField : public PropertyField {
    Q_OBJECT
public:
    SizeField(FieldContext* context, QString label, keystone::ElementLength value, bool height,
              OnChanged<keystone::ElementLength> onChanged, SizingModes modes = {}, QWidget* parent = nullptr);

    void setValue(const keystone::ElementLength& value);
    void setModes(SizingModes modes);
    void setSubject(const QString& subject);
    // Chooses a mode as the select does.
    void choose(keystone::SizingMode mode);

    lumen::LumenSelect<keystone::SizingMode>* modeSelect() const { return select_; }
    DoubleInput* input() const { return qobject_cast<DoubleInput*>(sizeEditor_); }
    VariableChip* chip() const { return qobject_cast<VariableChip*>(sizeEditor_); }
    // The read-only box's text ("Fill", "Fit"), empty when it is not shown.
    QString placeholder() const;

protected:
    void sync() override;

private:
    void report(const keystone::ElementLength& length, bool done);
    std::vector<lumen::LumenSelectItem<keystone::SizingMode>> items() const;

    keystone::ElementLength value_;
    bool height_;
    OnChanged<keystone::ElementLength> onChanged_;
    SizingModes modes_;
    QWidget* sizeBox_;
    QPointer<QWidget> sizeEditor_;
    int shown_ = -1;
    lumen::LumenSelect<keystone::SizingMode>* select_;
    QString subject_;
};

}  // namespace atrium
