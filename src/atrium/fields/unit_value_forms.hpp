#pragma once
// The list and record-value forms of a value field that allows variables:
// every item or field is a unit of its own (a literal, a variable or a
// function) and is edited by a value field of its type, so a binding stays a
// binding. A form works on its own copy from the moment it opens and hands it
// to its owner once, on "Update", which also closes the sheet; "Cancel" or a
// tap outside drops the copy. A member who may not edit sees every control
// disabled and sends nothing.
//
//   UnitListValueForm  "List Value": one field per item and "Add value", which
//                      appends the element type's default. Items are neither
//                      removed nor reordered.
//   UnitTypeValueForm  "Type Value": one field per field of a record data
//                      type; "Type not found" when the layout has none.

#include "atrium/fields/field_context.hpp"

#include "keystone/structure/structure.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace lumen {
class LumenButton;
}

namespace atrium {

class AtriumForm;
class ValueField;

class UnitListValueForm : public QWidget {
    Q_OBJECT
public:
    using Items = std::vector<keystone::Unit>;

    // `enabled` is the field's own flag; the member's edit right is followed live.
    UnitListValueForm(FieldContext* context, keystone::TypeDetails elementType, Items items, bool enabled,
                      std::function<void(const Items&)> onSaved, QWidget* parent = nullptr);

    const Items& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    const std::vector<ValueField*>& fields() const { return fields_; }
    lumen::LumenButton* addButton() const { return add_; }

private:
    bool editable() const;
    void append(keystone::Unit unit);
    void restate();
    void save();

    FieldContext* context_;
    keystone::TypeDetails elementType_;
    bool enabled_;
    std::function<void(const Items&)> onSaved_;
    Items draft_;
    bool saved_ = false;
    AtriumForm* form_;
    QVBoxLayout* items_;
    std::vector<ValueField*> fields_;
    lumen::LumenButton* add_;
};

class UnitTypeValueForm : public QWidget {
    Q_OBJECT
public:
    using Map = keystone::FieldMap<keystone::Unit>;

    UnitTypeValueForm(FieldContext* context, std::string structureId, Map fields,
                      std::function<void(const Map&)> onSaved, QWidget* parent = nullptr);

    const Map& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }  // null while the type is not found
    // The field of a record field, by the field's id.
    ValueField* field(const std::string& fieldId) const;

private:
    void build();
    void set(const std::string& fieldId, const keystone::Unit& unit);
    void restate();
    void save();

    FieldContext* context_;
    std::string structureId_;
    Map draft_;
    std::function<void(const Map&)> onSaved_;
    bool saved_ = false;
    std::optional<keystone::Structure> shown_;
    std::map<std::string, QPointer<ValueField>> fieldsById_;
    QWidget* body_ = nullptr;
    AtriumForm* form_ = nullptr;
};

}  // namespace atrium
