#pragma once
// The side-sheet forms of the API tab and their pieces. Each form edits a
// local copy that is stored or handed back only on its submit button;
// "Cancel" (or a tap outside) drops it.
//
//   ApiForm          an API: name, description, group, method, URL (its path
//                    parameters follow the braces in it), streaming, path
//                    parameters, variables, headers, query parameters, body
//                    and response; stored with saveApi.
//   ApiGroupForm     a group: name, description, variables and headers;
//                    stored with saveApiGroup.
//   ApiValueForm     one header, query, form or multipart parameter, specific
//                    or bound to one of the owner's variables; handed to its
//                    submit action.
//   ApiVariableForm  one variable or path parameter (whose name the URL owns:
//                    read-only here); handed to its submit action.
//
// The value and variable tiles list an owner's items in the API and group
// forms; the row menus serve the tiles and the detail tables alike.

#include "atrium/api/api_edits.hpp"
#include "atrium/api/api_scope.hpp"

#include "lumen/components/context_menu.hpp"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace lumen {
class LumenText;
class LumenTextField;
}  // namespace lumen

namespace atrium {

class AtriumForm;
class AtriumModule;

template <typename T>
using ApiSubmit = std::function<QCoro::Task<void>(T)>;
template <typename Owner>
class ApiFormDraft;

// Titles of a new value by kind: "Header", "Query", "Form Parameter", "Multipart Parameter".
QString apiValueKindTitle(ApiValueType type);
// The variables a value of `type` may be bound to: all for multipart; else
// those whose value type is none of dateTime, color, type and file.
std::vector<keystone::Variable> offeredVariables(const ApiOwner& owner, ApiValueType type);
// The message for a variable's name among the owner's variables, or none.
std::optional<QString> variableNameMessage(const ApiOwner& owner, const keystone::Variable& variable);

namespace ApiContextMenus {
using OnValue = std::function<void(const keystone::ApiValue&)>;
using OnVariable = std::function<void(const keystone::Variable&)>;
lumen::LumenMenuItems headers(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner,
                              const keystone::ApiValue& value, OnValue onChanged, std::function<void()> onDelete);
lumen::LumenMenuItems queries(QWidget* anchor, const ApiScope& scope, const keystone::Api& api,
                              const keystone::ApiValue& value, OnValue onChanged, std::function<void()> onDelete);
lumen::LumenMenuItems bodyParams(QWidget* anchor, const ApiScope& scope, const keystone::Api& api,
                                 const keystone::ApiValue& value, ApiValueType type, OnValue onChanged,
                                 std::function<void()> onDelete);
lumen::LumenMenuItems variables(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner,
                                const keystone::Variable& variable, OnVariable onChanged,
                                std::function<void()> onDelete);
lumen::LumenMenuItems pathParams(QWidget* anchor, const ApiScope& scope, const keystone::Api& api,
                                 const keystone::Variable& variable, OnVariable onChanged);
}  // namespace ApiContextMenus

// The row of one value in a form's list: type icon, key, type name (and the
// variable badge when bound), an overflow menu; a tap opens its form.
class ApiValueComponent : public QWidget {
    Q_OBJECT
public:
    ApiValueComponent(ApiScope scope, ApiOwner owner, keystone::ApiValue value, ApiValueType type,
                      ApiContextMenus::OnValue onChanged, std::function<void()> onDelete, QWidget* parent = nullptr);
    const keystone::ApiValue& value() const { return value_; }
    QString typeText() const { return typeText_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ApiScope scope_;
    ApiOwner owner_;
    keystone::ApiValue value_;
    ApiValueType type_;
    ApiContextMenus::OnValue onChanged_;
    QString typeText_;
};

class ApiVariableComponent : public QWidget {
    Q_OBJECT
public:
    ApiVariableComponent(ApiScope scope, ApiOwner owner, keystone::Variable variable, ApiVariableType type,
                         ApiContextMenus::OnVariable onChanged, std::function<void()> onDelete,
                         QWidget* parent = nullptr);
    const keystone::Variable& variable() const { return variable_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ApiScope scope_;
    ApiOwner owner_;
    keystone::Variable variable_;
    ApiVariableType type_;
    ApiContextMenus::OnVariable onChanged_;
};

class ApiValueForm : public QWidget {
    Q_OBJECT
public:
    ApiValueForm(ApiScope scope, ApiOwner owner, ApiValueType type, ApiSubmit<keystone::ApiValue> onSubmit,
                 std::optional<keystone::ApiValue> value, QWidget* parent = nullptr);
    const keystone::ApiValue& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    AtriumModule* module() const { return module_; }

private:
    void rebuildValue();
    QCoro::Task<void> submit();

    ApiScope scope_;
    ApiOwner owner_;
    ApiValueType type_;
    ApiSubmit<keystone::ApiValue> onSubmit_;
    keystone::ApiValue draft_;
    std::vector<keystone::Variable> offered_;
    AtriumForm* form_;
    AtriumModule* module_;
    QVBoxLayout* valueFields_;
};

class ApiVariableForm : public QWidget {
    Q_OBJECT
public:
    ApiVariableForm(ApiScope scope, ApiOwner owner, ApiVariableType type, ApiSubmit<keystone::Variable> onSubmit,
                    std::optional<keystone::Variable> variable, QWidget* parent = nullptr);
    const keystone::Variable& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const { return name_; }
    // The message under the name, shown once a submit was refused.
    std::optional<QString> nameMessage() const;

private:
    void rebuildValue();
    QCoro::Task<void> submit();

    ApiScope scope_;
    ApiOwner owner_;
    ApiVariableType type_;
    ApiSubmit<keystone::Variable> onSubmit_;
    keystone::Variable draft_;
    bool refused_ = false;
    AtriumForm* form_;
    lumen::LumenTextField* name_ = nullptr;
    QVBoxLayout* valueFields_;
};

class ApiGroupForm : public QWidget {
    Q_OBJECT
public:
    ApiGroupForm(ApiScope scope, std::optional<keystone::ApiGroup> group, QWidget* parent = nullptr);
    const keystone::ApiGroup& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const { return name_; }
    std::optional<QString> nameMessage() const;

private:
    void rebuildLists();
    QCoro::Task<void> submit();

    ApiScope scope_;
    std::shared_ptr<ApiFormViewModel> vm_;
    keystone::ApiGroup draft_;
    bool refused_ = false;
    AtriumForm* form_;
    lumen::LumenTextField* name_ = nullptr;
    QVBoxLayout* variables_;
    QVBoxLayout* headers_;
    sprig::Subscription sub_;
};

class ApiForm : public QWidget {
    Q_OBJECT
public:
    ApiForm(ApiScope scope, std::optional<std::string> groupId, std::optional<keystone::Api> api,
            QWidget* parent = nullptr);
    const keystone::Api& draft() const { return draft_; }
    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const { return name_; }
    lumen::LumenTextField* urlField() const { return url_; }
    std::optional<QString> nameMessage() const;
    // The tiles of the path parameters shown now.
    std::vector<ApiVariableComponent*> pathTiles() const;

private:
    void rebuildPath();
    void rebuildLists();
    void rebuildBody();
    // The copy as the variable rows change it, and as the header and query
    // rows do: those rebuild the body as well.
    ApiFormDraft<keystone::Api> listDraft();
    ApiFormDraft<keystone::Api> valueDraft();
    void rebuildResponse();
    void refreshMessages();
    QCoro::Task<void> submit();

    ApiScope scope_;
    std::shared_ptr<ApiFormViewModel> vm_;
    keystone::Api draft_;
    bool refused_ = false;
    AtriumForm* form_;
    lumen::LumenTextField* name_ = nullptr;
    lumen::LumenTextField* url_ = nullptr;
    QWidget* groupField_ = nullptr;
    QVBoxLayout* path_;
    QVBoxLayout* variables_;
    QVBoxLayout* headers_;
    QVBoxLayout* queries_;
    QWidget* bodySection_;
    QVBoxLayout* body_;
    QVBoxLayout* response_;
    sprig::Subscription sub_;
};

}  // namespace atrium
