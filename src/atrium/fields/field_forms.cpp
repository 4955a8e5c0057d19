#include "atrium/fields/field_forms.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/type_forms.hpp"

#include <QPointer>

namespace atrium {

namespace {

std::optional<std::optional<keystone::Value>> literalOf(const keystone::Unit& unit) {
    if (const auto* v = unit.valueUnit()) return v->value;
    return std::nullopt;
}

// Sheets close themselves on "Update"; the callbacks only hand the result on.
template <typename Form, typename... Args>
void showSheet(const QPointer<QWidget>& anchor, Args&&... args) {
    if (!anchor) return;
    showFormDialog(anchor, new Form(std::forward<Args>(args)...));
}

}  // namespace

void openFormsIn(FieldContext* context, LayoutScope scope, QWidget* anchor) {
    QPointer<QWidget> at(anchor);
    auto& forms = context->forms;
    forms.listValue = [scope, at](const keystone::TypeDetails& itemType, std::vector<std::optional<keystone::Value>> items,
                                  std::function<void(std::vector<std::optional<keystone::Value>>)> save) {
        showSheet<ListValueForm>(at, scope, itemType, std::move(items),
                                 [save](const ListValueForm::Items& v) { if (save) save(v); });
    };
    forms.unitListValue = [scope, at](const keystone::TypeDetails& itemType, std::vector<keystone::Unit> items, bool,
                                      std::function<void(std::vector<keystone::Unit>)> save) {
        ListValueForm::Items values;
        for (const auto& unit : items) {
            auto literal = literalOf(unit);
            if (!literal) return;
            values.push_back(*literal);
        }
        showSheet<ListValueForm>(at, scope, itemType, std::move(values), [save](const ListValueForm::Items& v) {
            std::vector<keystone::Unit> units;
            for (const auto& value : v) units.push_back(keystone::Unit::ofValue(value));
            if (save) save(std::move(units));
        });
    };
    forms.typeValue = [scope, at](const std::string& structureId, keystone::FieldMap<std::optional<keystone::Value>> fields,
                                  std::function<void(keystone::FieldMap<std::optional<keystone::Value>>)> save) {
        showSheet<TypeValueForm>(at, scope, structureId, std::move(fields),
                                 [save](const TypeValueForm::Map& v) { if (save) save(v); });
    };
    forms.unitTypeValue = [scope, at](const std::string& structureId, keystone::FieldMap<keystone::Unit> fields,
                                      std::function<void(keystone::FieldMap<keystone::Unit>)> save) {
        TypeValueForm::Map values;
        for (const auto& [key, unit] : fields) {
            auto literal = literalOf(unit);
            if (!literal) return;
            values.entries.emplace_back(key, *literal);
        }
        showSheet<TypeValueForm>(at, scope, structureId, std::move(values), [save](const TypeValueForm::Map& v) {
            keystone::FieldMap<keystone::Unit> units;
            for (const auto& [key, value] : v) units.entries.emplace_back(key, keystone::Unit::ofValue(value));
            if (save) save(std::move(units));
        });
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
