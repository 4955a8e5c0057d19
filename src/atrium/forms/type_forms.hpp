#pragma once
// The side-sheet forms of types and values. Each keeps a draft from the moment
// it opens and hands it to the caller only on "Update", which also closes the
// sheet; any other way out (Cancel, a tap outside) drops the draft. A nested
// sheet (the list's element type, a record or list inside a value) reports
// into the draft of the sheet below it, again only on its own "Update".
//
//   TypeDetailsForm  chooses a type: a primitive, one of the layout's data
//                    types or enums, or a list of another type; and whether
//                    it is required.
//   TypeValueForm    edits a value of one of the layout's record types.
//   ListValueForm    edits the items of a list value and appends new ones.

#include "atrium/forms/layout_fields.hpp"
#include "atrium/forms/layout_scope.hpp"

#include "keystone/values/type_details.hpp"
#include "lumen/components/select.hpp"

#include <QWidget>

#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

class QLayout;

namespace atrium {

class AtriumForm;

// The entries of the type select, in order: "List"; the group "Primitives";
// the groups "Types" and "Enums" (each left out when empty).
// Takes a record form's body away (one of its fields may be reporting right
// now, so it goes later) and, when the data type is gone, puts "Type not
// found" in its place. True when the form goes on to build its fields.
bool resetRecordBody(QWidget*& body, QLayout* layout, bool typeFound);

// The frame of a list value form, filling `owner`: the "List Value" module with
// its column of items and "Add value", in a form whose submit is "Update".
struct ListFormFrame {
    AtriumForm* form;
    QVBoxLayout* items;
    lumen::LumenButton* add;
};
ListFormFrame buildListFormFrame(QWidget* owner, std::function<void()> onAdd, std::function<void()> onUpdate);

std::vector<lumen::LumenSelectItem<std::string>> typeSelectItems(const std::vector<keystone::Structure>& structures,
                                                                 const TypeFormFlags& flags);
// What the select shows for `type`: its key when it names a value type, one of
// `structures` or a list; else none.
std::optional<std::string> typeSelectValue(const keystone::TypeDetails& type,
                                           const std::vector<keystone::Structure>& structures);
// The draft after choosing `key`; the required flag of `draft` is kept.
keystone::TypeDetails chooseType(const keystone::TypeDetails& draft, const std::string& key,
                                 const std::vector<keystone::Structure>& structures);

class TypeDetailsForm : public QWidget {
    Q_OBJECT
public:
    TypeDetailsForm(LayoutScope scope, keystone::TypeDetails type,
                    std::function<void(const keystone::TypeDetails&)> onChanged, TypeFormFlags flags,
                    QWidget* parent = nullptr);

    const keystone::TypeDetails& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenSelect<std::string>* typeSelect() const { return select_; }
    TypePicker* listTypeField() const { return listType_; }
    lumen::LumenTabs* requiredTabs() const { return required_; }

private:
    void setDraft(keystone::TypeDetails draft);

    LayoutScope scope_;
    keystone::TypeDetails draft_;
    std::function<void(const keystone::TypeDetails&)> onChanged_;
    TypeFormFlags flags_;
    std::vector<keystone::Structure> structures_;
    sprig::Subscription structuresSub_;
    AtriumForm* form_;
    lumen::LumenSelect<std::string>* select_;
    QWidget* listRow_;
    TypePicker* listType_;
    lumen::LumenTabs* required_;
};

class TypeValueForm : public QWidget {
    Q_OBJECT
public:
    using Map = keystone::FieldMap<std::optional<keystone::Value>>;

    TypeValueForm(LayoutScope scope, std::string structureId, Map value, std::function<void(const Map&)> onChanged,
                  QWidget* parent = nullptr);

    const Map& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }  // null while the type is not found
    std::vector<MultiField*> fields() const;

private:
    void build(const std::vector<keystone::Structure>& structures);
    void set(const std::string& fieldId, const std::optional<keystone::Value>& value);

    LayoutScope scope_;
    std::string structureId_;
    Map draft_;
    std::function<void(const Map&)> onChanged_;
    std::optional<keystone::Structure> shown_;
    std::map<std::string, QPointer<MultiField>> fieldsById_;
    sprig::Subscription structuresSub_;
    QWidget* body_ = nullptr;
    AtriumForm* form_ = nullptr;
};

class ListValueForm : public QWidget {
    Q_OBJECT
public:
    using Items = std::vector<std::optional<keystone::Value>>;

    ListValueForm(LayoutScope scope, keystone::TypeDetails elementType, Items items,
                  std::function<void(const Items&)> onChanged, QWidget* parent = nullptr);

    const Items& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    std::vector<MultiField*> fields() const { return fields_; }
    lumen::LumenButton* addButton() const { return add_; }

private:
    void append(std::optional<keystone::Value> value);

    LayoutScope scope_;
    keystone::TypeDetails elementType_;
    Items draft_;
    std::function<void(const Items&)> onChanged_;
    AtriumForm* form_;
    QVBoxLayout* items_;
    std::vector<MultiField*> fields_;
    lumen::LumenButton* add_;
};

}  // namespace atrium
