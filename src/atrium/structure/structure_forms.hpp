#pragma once
// The side-sheet forms of the data-type tab and the menus of its items.
//
//   TypeForm, EnumForm      create or update a record type or an enum. They
//                           edit a copy and store it only on submit (a new
//                           record type may instead be built from a JSON
//                           sample); their field and value rows edit the copy.
//   TypeFieldForm,          create or edit one field or enum value and hand it
//   EnumValueForm           to the caller's save callback, which they await.
//
// Name messages show while the form view model's error flag is set (type and
// enum forms) or once a submit failed (field and value forms).

#include "atrium/forms/layout_scope.hpp"
#include "atrium/structure/structure_form_view_model.hpp"

#include "keystone/structure/structure.hpp"
#include "lumen/components/context_menu.hpp"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenText;
class LumenTextField;
}  // namespace lumen

namespace atrium {

class AtriumForm;
class MultiField;
class StringField;

using FieldSave = std::function<QCoro::Task<void>(keystone::TypeField)>;
using ValueSave = std::function<QCoro::Task<void>(keystone::EnumValue)>;

// Opens a form in a side sheet over `anchor`'s window.
void openTypeForm(QWidget* anchor, LayoutScope scope, std::optional<keystone::Structure> structure,
                  std::optional<std::string> folderId = std::nullopt);
void openEnumForm(QWidget* anchor, LayoutScope scope, std::optional<keystone::Structure> structure,
                  std::optional<std::string> folderId = std::nullopt);
void openTypeFieldForm(QWidget* anchor, LayoutScope scope, keystone::Structure structure, FieldSave save,
                       std::optional<keystone::TypeField> field);
void openEnumValueForm(QWidget* anchor, LayoutScope scope, keystone::Structure structure, ValueSave save,
                       std::optional<keystone::EnumValue> value);

// The menus of the tab's items. `anchor` is the screen the forms and dialogs
// open over; it must outlive the menu (the page, not the row).
namespace StructureContextMenus {
lumen::LumenMenuItems structure(QWidget* anchor, LayoutScope scope, const keystone::Structure& structure);
lumen::LumenMenuItems folder(QWidget* anchor, LayoutScope scope, const keystone::FolderTree<keystone::Structure>& tree);
lumen::LumenMenuItems field(QWidget* anchor, LayoutScope scope, const keystone::Structure& structure,
                            const keystone::TypeField& field, FieldSave save, std::function<void()> remove);
lumen::LumenMenuItems value(QWidget* anchor, LayoutScope scope, const keystone::Structure& structure,
                            const keystone::EnumValue& value, ValueSave save, std::function<void()> remove);
}  // namespace StructureContextMenus

// The form's message for a field or value name; none when acceptable.
std::optional<QString> typeFieldNameProblem(const QString& name, const keystone::TypeField& field,
                                            const keystone::Structure& structure);
std::optional<QString> enumValueNameProblem(const QString& name, const keystone::EnumValue& value,
                                            const keystone::Structure& structure);

// A type or enum form: the name, folder and description, then the fields or
// values of the copy.
class StructureForm : public QWidget {
    Q_OBJECT
public:
    StructureForm(LayoutScope scope, keystone::StructureType kind, std::optional<keystone::Structure> structure,
                  std::optional<std::string> folderId, QWidget* parent = nullptr);
    ~StructureForm() override;

    const keystone::Structure& copy() const { return copy_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const;
    lumen::LumenTextField* sampleField() const;
    lumen::LumenButton* addButton() const { return add_; }
    // The message under the values or the sample, when shown.
    QString valuesError() const;
    QString sampleError() const;
    // The rows of the copy's fields or values.
    std::vector<QWidget*> rows() const;

private:
    void setCopy(keystone::Structure copy);
    // An item of the copy (a field or a value) saved, or asked about and then
    // dropped, through the view model's `edit` of the copy, while the form lives.
    template <typename Item>
    std::function<QCoro::Task<void>(Item)> itemSave(keystone::Structure (*edit)(keystone::Structure, const Item&));
    template <typename Item>
    std::function<void()> itemRemove(QString kind, Item item,
                                     keystone::Structure (*edit)(keystone::Structure, const Item&));
    void rebuildRows();
    void follow(const StructureFormViewModel::State& state);
    QCoro::Task<void> submit();

    LayoutScope scope_;
    bool isNew_;
    keystone::Structure copy_;
    std::optional<std::string> sample_;
    std::optional<std::string> sampleProblem_;
    std::shared_ptr<StructureFormViewModel> vm_;
    AtriumForm* form_ = nullptr;
    StringField* name_ = nullptr;
    StringField* sample_field_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    lumen::LumenButton* add_ = nullptr;
    lumen::LumenText* valuesError_ = nullptr;
    lumen::LumenText* sampleError_ = nullptr;
    bool showErrors_ = false;
    sprig::Subscription sub_;
};

class TypeFieldForm : public QWidget {
    Q_OBJECT
public:
    TypeFieldForm(LayoutScope scope, keystone::Structure structure, FieldSave save,
                  std::optional<keystone::TypeField> field, QWidget* parent = nullptr);
    ~TypeFieldForm() override;

    const keystone::TypeField& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const;
    lumen::LumenTextField* jsonKeyField() const;
    MultiField* valueField() const { return value_; }

private:
    void setType(const keystone::TypeDetails& type);
    QCoro::Task<void> submit();

    LayoutScope scope_;
    keystone::Structure structure_;
    FieldSave save_;
    keystone::TypeField draft_;
    std::shared_ptr<StructureFormViewModel> vm_;
    AtriumForm* form_ = nullptr;
    StringField* name_ = nullptr;
    StringField* jsonKey_ = nullptr;
    QVBoxLayout* valueSlot_ = nullptr;
    MultiField* value_ = nullptr;
    sprig::Subscription sub_;
};

class EnumValueForm : public QWidget {
    Q_OBJECT
public:
    EnumValueForm(LayoutScope scope, keystone::Structure structure, ValueSave save,
                  std::optional<keystone::EnumValue> value, QWidget* parent = nullptr);
    ~EnumValueForm() override;

    const keystone::EnumValue& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const;

private:
    QCoro::Task<void> submit();

    keystone::Structure structure_;
    ValueSave save_;
    keystone::EnumValue draft_;
    std::shared_ptr<StructureFormViewModel> vm_;
    AtriumForm* form_ = nullptr;
    StringField* name_ = nullptr;
    sprig::Subscription sub_;
};

// A compact row of a field or value in the type and enum forms: the type's
// icon, the name (and the field's type name), and a menu.
class StructureItemRow : public QWidget {
    Q_OBJECT
public:
    StructureItemRow(char32_t icon, QString name, QString typeName, lumen::LumenMenuItems menu,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    QWidget* menuButton() const { return menu_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    char32_t icon_;
    QString name_;
    QString typeName_;
    std::function<void()> onTap_;
    QWidget* menu_;
};

}  // namespace atrium
