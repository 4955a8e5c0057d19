#pragma once
// The pure edits of the API editor: each takes an owner (an API group or an
// API) or an API and gives back a changed copy; nothing is stored. Values and
// variables inside an owner are matched by id, never by key or name.

#include "atrium/api/api_view_model.hpp"
#include "atrium/forms/indicators.hpp"  // ApiValueType

#include "keystone/api/api.hpp"
#include "keystone/values/enum_table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atrium {

// A path parameter (from the URL) or a variable the user declares.
enum class ApiVariableType { path, variable };
inline constexpr keystone::EnumTable<ApiVariableType, 2> kApiVariableTypeNames{"ApiVariableType",
                                                                               {"path", "variable"}};

// The path parameters a URL names: the camelCased text of each "{…}", once per
// name in the order each first occurs ("{user_id}" and "{userId}" are one).
std::vector<std::string> pathParameterNames(std::string_view url);
// The API with `url` and its path parameters rebuilt from it: a parameter whose
// name the URL still holds keeps its id, type, value and description; a new
// name gets a new required string parameter with the empty text.
keystone::Api onApiURLChanged(keystone::Api api, std::string url);

// The owner with `value` replacing the entry of its id, or appended. A group
// takes it among its headers; an API in the list of `type` (none: unchanged;
// form and multipart only into a body of either kind, which keeps its kind).
ApiOwner onValueChanged(ApiOwner owner, const keystone::ApiValue& value, std::optional<ApiValueType> type);
// The owner without the entries of the value's id, from whichever list.
ApiOwner onValueDeleted(ApiOwner owner, const keystone::ApiValue& value);
// The same for variables: a group's variables; an API's variables or path parameters.
ApiOwner onVariableChanged(ApiOwner owner, const keystone::Variable& variable, std::optional<ApiVariableType> type);
ApiOwner onVariableDeleted(ApiOwner owner, const keystone::Variable& variable);
// True when no value of the owner is bound to the variable.
bool canDeleteVariable(const ApiOwner& owner, const keystone::Variable& variable);

// The values of an owner sent as `type` (a group has headers only; an API's
// form or multipart values only while its body is of that kind).
std::vector<keystone::ApiValue> valuesOf(const ApiOwner& owner, ApiValueType type);
// The variables of an owner of `type` (a group has variables only).
std::vector<keystone::Variable> variablesOf(const ApiOwner& owner, ApiVariableType type);
// The variables that values of the owner may be bound to: a group's, or an API's own.
const std::vector<keystone::Variable>& ownVariables(const ApiOwner& owner);
const std::string& ownerId(const ApiOwner& owner);
const std::string& ownerName(const ApiOwner& owner);

// The APIs a name must differ from: those of the group the API names, when the
// layout holds it, else the ungrouped ones.
const std::vector<keystone::Api>& apiSiblings(const std::vector<keystone::ApiGroup>& groups,
                                              const std::vector<keystone::Api>& apis, const keystone::Api& api);
// The message for the API's name among its siblings, or none when it can be saved.
std::optional<std::string> apiNameMessage(const std::vector<keystone::ApiGroup>& groups,
                                          const std::vector<keystone::Api>& apis, const keystone::Api& api);
std::optional<std::string> apiGroupNameMessage(const std::vector<keystone::ApiGroup>& groups,
                                               const keystone::ApiGroup& group);
// The free name for a copy of `name`: itself, else with 2, 3… appended.
std::string freeApiName(const std::vector<keystone::Api>& siblings, const std::string& name);

}  // namespace atrium
