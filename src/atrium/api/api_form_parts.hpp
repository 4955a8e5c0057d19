#pragma once
// What the API form and the group form share: their list columns, and the
// rows and "Add" actions that change the form's local copy of its owner.

#include "atrium/api/api_forms.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/strings.hpp"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace lumen {
class LumenButton;
class LumenTextField;
}  // namespace lumen

namespace atrium {

// Clears a column's widgets (rebuilt from the copy).
void clearApiColumn(QVBoxLayout* column);
// A box holding a new column of rows, handed back in `column`.
QWidget* apiListBox(QVBoxLayout*& column);
// A list's "Add …" button.
lumen::LumenButton* apiAddButton(const QString& label, std::function<void()> onTap);
// A ready task for submit actions that only change a local copy.
QCoro::Task<void> apiFormDone();
// Awaits the store of a form's copy: once stored the form closes; once
// refused the message under `name` shows. True when refused while the form lives.
QCoro::Task<bool> apiSaveRefused(QPointer<QWidget> form, QCoro::Task<bool> saving, lumen::LumenTextField* name);

// A form's local copy of its owner (an API or a group) as the form's rows
// change it: a change replaces the copy and rebuilds what shows it. Nothing
// happens once the form is gone.
template <typename Owner>
class ApiFormDraft {
public:
    // `draft` is a member of `form`; `rebuild` runs only while the form lives.
    ApiFormDraft(QWidget* form, ApiScope scope, Owner& draft, std::function<void()> rebuild)
        : form_(form), scope_(std::move(scope)), draft_(&draft), rebuild_(std::move(rebuild)) {}

    QWidget* form() const { return form_; }
    const ApiScope& scope() const { return scope_; }
    const Owner& current() const { return *draft_; }  // while the form lives

    // `edit` makes the changed owner of the current one.
    template <typename Edit>
    void change(Edit edit) const {
        if (!form_) return;
        *draft_ = std::get<Owner>(edit(ApiOwner{*draft_}));
        rebuild_();
    }

private:
    QPointer<QWidget> form_;
    ApiScope scope_;
    Owner* draft_;
    std::function<void()> rebuild_;
};

// A row per variable of the copy; one still in use cannot be deleted.
template <typename Owner>
void addApiVariableRows(QVBoxLayout* column, const ApiFormDraft<Owner>& draft) {
    for (const keystone::Variable& variable : draft.current().properties.variables) {
        column->addWidget(new ApiVariableComponent(
            draft.scope(), draft.current(), variable, ApiVariableType::variable,
            [draft](const keystone::Variable& v) {
                draft.change(
                    [&](ApiOwner owner) { return onVariableChanged(std::move(owner), v, ApiVariableType::variable); });
            },
            [draft, variable] {
                if (!draft.form()) return;
                std::function<void()> remove;
                if (canDeleteVariable(draft.current(), variable))
                    remove = [draft, variable] {
                        draft.change([&](ApiOwner owner) { return onVariableDeleted(std::move(owner), variable); });
                    };
                showNormalDialog(draft.form(), new DeleteDialog(QStringLiteral("variable"), qs(variable.name), remove));
            }));
    }
}

// A row per value of `type` in the copy; `kind` names one in the delete dialog.
template <typename Owner>
void addApiValueRows(QVBoxLayout* column, const ApiFormDraft<Owner>& draft, ApiValueType type, const QString& kind) {
    for (const keystone::ApiValue& value : valuesOf(draft.current(), type)) {
        column->addWidget(new ApiValueComponent(
            draft.scope(), draft.current(), value, type,
            [draft, type](const keystone::ApiValue& v) {
                draft.change([&](ApiOwner owner) { return onValueChanged(std::move(owner), v, type); });
            },
            [draft, value, kind] {
                if (!draft.form()) return;
                showNormalDialog(
                    draft.form(), new DeleteDialog(kind, qs(value.key()), [draft, value] {
                        draft.change([&](ApiOwner owner) { return onValueDeleted(std::move(owner), value); });
                    }));
            }));
    }
}

// "Add Variable": the variable form for a new one, added to the copy on submit.
template <typename Owner>
std::function<void()> newApiVariable(const ApiFormDraft<Owner>& draft) {
    return [draft] {
        if (!draft.form()) return;
        showFormDialog(draft.form(), new ApiVariableForm(
                                         draft.scope(), draft.current(), ApiVariableType::variable,
                                         [draft](keystone::Variable v) {
                                             draft.change([&](ApiOwner owner) {
                                                 return onVariableChanged(std::move(owner), v,
                                                                          ApiVariableType::variable);
                                             });
                                             return apiFormDone();
                                         },
                                         std::nullopt));
    };
}

// "Add …" of a value list: the value form for a new one of `type`.
template <typename Owner>
std::function<void()> newApiValue(const ApiFormDraft<Owner>& draft, ApiValueType type) {
    return [draft, type] {
        if (!draft.form()) return;
        showFormDialog(draft.form(),
                       new ApiValueForm(
                           draft.scope(), draft.current(), type,
                           [draft, type](keystone::ApiValue v) {
                               draft.change([&](ApiOwner owner) { return onValueChanged(std::move(owner), v, type); });
                               return apiFormDone();
                           },
                           std::nullopt));
    };
}

}  // namespace atrium
