#include "atrium/fields/field_forms.hpp"

#include "atrium/fields/field_frame.hpp"
#include "atrium/fields/unit_value_forms.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/type_forms.hpp"

#include <QPointer>

namespace atrium {

namespace {

// Sheets close themselves on "Update"; the callbacks only hand the result on.
template <typename Form, typename... Args>
void showSheet(const QPointer<QWidget>& anchor, Args&&... args) {
    if (!anchor) return;
    showFormDialog(anchor, new Form(std::forward<Args>(args)...));
}

// The unit forms' fields work through the context: a sheet whose context goes
// (its properties column closed) hides at once and goes.
void showUnitSheet(FieldContext* context, const QPointer<QWidget>& anchor, QWidget* form) {
    if (!anchor) {
        delete form;
        return;
    }
    Dialog* dialog = showFormDialog(anchor, form);
    QPointer<QWidget> content(form);
    QObject::connect(context, &QObject::destroyed, dialog, [dialog, content] {
        if (content) {
            content->hide();
            content->deleteLater();
        }
        dialog->close();
    });
}

}  // namespace

void openFormsIn(FieldContext* context, LayoutScope scope, QWidget* anchor) {
    QPointer<QWidget> at(anchor);
    auto& forms = context->forms;
    forms.variablesDialog = [at](int maxWidth) {
        if (at) showHelperDialog(at, new VariablesDialog(maxWidth), maxWidth);
    };
    forms.listValue = [scope, at](const keystone::TypeDetails& itemType, std::vector<std::optional<keystone::Value>> items,
                                  std::function<void(std::vector<std::optional<keystone::Value>>)> save) {
        showSheet<ListValueForm>(at, scope, itemType, std::move(items),
                                 [save](const ListValueForm::Items& v) { if (save) save(v); });
    };
    forms.unitListValue = [context, at](const keystone::TypeDetails& itemType, std::vector<keystone::Unit> items,
                                        bool enabled, std::function<void(std::vector<keystone::Unit>)> save) {
        showUnitSheet(context, at, new UnitListValueForm(context, itemType, std::move(items), enabled,
                                                         [save](const UnitListValueForm::Items& v) { if (save) save(v); }));
    };
    forms.typeValue = [scope, at](const std::string& structureId, keystone::FieldMap<std::optional<keystone::Value>> fields,
                                  std::function<void(keystone::FieldMap<std::optional<keystone::Value>>)> save) {
        showSheet<TypeValueForm>(at, scope, structureId, std::move(fields),
                                 [save](const TypeValueForm::Map& v) { if (save) save(v); });
    };
    forms.unitTypeValue = [context, at](const std::string& structureId, keystone::FieldMap<keystone::Unit> fields,
                                        std::function<void(keystone::FieldMap<keystone::Unit>)> save) {
        showUnitSheet(context, at, new UnitTypeValueForm(context, structureId, std::move(fields),
                                                         [save](const UnitTypeValueForm::Map& v) { if (save) save(v); }));
    };
    forms.typeDetails = [scope, at](const keystone::TypeDetails& type, FieldForms::TypeFlags flags,
                                    std::function<void(keystone::TypeDetails)> save) {
        showSheet<TypeDetailsForm>(at, scope, type, [save](const keystone::TypeDetails& t) { if (save) save(t); },
                                   TypeFormFlags{.allowFile = flags.fileAllowed,
                                                 .primitiveOnly = flags.primitiveOnly,
                                                 .allowList = flags.listAllowed,
                                                 .properties = flags.colorAllowed});
    };
}

}  // namespace atrium
