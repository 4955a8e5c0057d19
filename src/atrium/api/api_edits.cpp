#include "atrium/api/api_edits.hpp"

#include "keystone/api/api_names.hpp"
#include "sprig/text/extract.hpp"
#include "sprig/text/recase.hpp"

#include <algorithm>

namespace atrium {

using keystone::Api;
using keystone::ApiGroup;
using keystone::ApiValue;
using keystone::Variable;

namespace {

// Replaces the entry with the item's id in place, or appends the item.
template <typename T>
void putById(std::vector<T>& list, const T& item, const std::string& id) {
    for (auto& entry : list) {
        if constexpr (std::is_same_v<T, Variable>) {
            if (entry.id == id) return void(entry = item);
        } else {
            if (entry.id() == id) return void(entry = item);
        }
    }
    list.push_back(item);
}

void dropValue(std::vector<ApiValue>& list, const std::string& id) {
    std::erase_if(list, [&](const ApiValue& v) { return v.id() == id; });
}
void dropVariable(std::vector<Variable>& list, const std::string& id) {
    std::erase_if(list, [&](const Variable& v) { return v.id == id; });
}

// The values of a form or multipart body; null for any other body.
std::vector<ApiValue>* bodyValues(keystone::ApiBody& body) {
    if (auto* form = std::get_if<keystone::FormApiBody>(&body)) return &form->values;
    if (auto* multipart = std::get_if<keystone::MultipartApiBody>(&body)) return &multipart->values;
    return nullptr;
}

bool boundTo(const std::vector<ApiValue>& values, const std::string& variableId) {
    return std::ranges::any_of(values, [&](const ApiValue& v) { return v.variable() && v.variable()->variableId == variableId; });
}

}  // namespace

std::vector<std::string> pathParameterNames(std::string_view url) {
    std::vector<std::string> names;
    for (const auto& text : sprig::ExtractHelpers::inBetween(url)) {
        std::string name = sprig::StringRecase::camelCase(text);
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

Api onApiURLChanged(Api api, std::string url) {
    std::vector<Variable> next;
    for (auto& name : pathParameterNames(url)) {
        auto kept = std::ranges::find_if(api.properties.pathVariables, [&](const Variable& v) { return v.name == name; });
        next.push_back(kept != api.properties.pathVariables.end() ? *kept : Variable::empty(std::move(name)));
    }
    api.url = std::move(url);
    api.properties.pathVariables = std::move(next);
    return api;
}

ApiOwner onValueChanged(ApiOwner owner, const ApiValue& value, std::optional<ApiValueType> type) {
    if (auto* group = std::get_if<ApiGroup>(&owner)) {
        putById(group->properties.headers, value, value.id());
        return owner;
    }
    auto& api = std::get<Api>(owner);
    if (!type) return owner;
    switch (*type) {
        case ApiValueType::header: putById(api.properties.headers, value, value.id()); break;
        case ApiValueType::query: putById(api.properties.queries, value, value.id()); break;
        case ApiValueType::form:
        case ApiValueType::multipart:
            if (auto* values = bodyValues(api.properties.body)) putById(*values, value, value.id());
            break;
    }
    return owner;
}

ApiOwner onValueDeleted(ApiOwner owner, const ApiValue& value) {
    if (auto* group = std::get_if<ApiGroup>(&owner)) {
        dropValue(group->properties.headers, value.id());
        return owner;
    }
    auto& api = std::get<Api>(owner);
    dropValue(api.properties.headers, value.id());
    dropValue(api.properties.queries, value.id());
    if (auto* values = bodyValues(api.properties.body)) dropValue(*values, value.id());
    return owner;
}

ApiOwner onVariableChanged(ApiOwner owner, const Variable& variable, std::optional<ApiVariableType> type) {
    if (auto* group = std::get_if<ApiGroup>(&owner)) {
        putById(group->properties.variables, variable, variable.id);
        return owner;
    }
    auto& api = std::get<Api>(owner);
    if (type == ApiVariableType::variable) putById(api.properties.variables, variable, variable.id);
    else if (type == ApiVariableType::path) putById(api.properties.pathVariables, variable, variable.id);
    return owner;
}

ApiOwner onVariableDeleted(ApiOwner owner, const Variable& variable) {
    if (auto* group = std::get_if<ApiGroup>(&owner)) {
        dropVariable(group->properties.variables, variable.id);
        return owner;
    }
    auto& api = std::get<Api>(owner);
    dropVariable(api.properties.variables, variable.id);
    dropVariable(api.properties.pathVariables, variable.id);
    return owner;
}

bool canDeleteVariable(const ApiOwner& owner, const Variable& variable) {
    if (const auto* group = std::get_if<ApiGroup>(&owner)) return !boundTo(group->properties.headers, variable.id);
    auto api = std::get<Api>(owner);
    if (boundTo(api.properties.headers, variable.id) || boundTo(api.properties.queries, variable.id)) return false;
    const auto* values = bodyValues(api.properties.body);
    return !values || !boundTo(*values, variable.id);
}

std::vector<ApiValue> valuesOf(const ApiOwner& owner, ApiValueType type) {
    if (const auto* group = std::get_if<ApiGroup>(&owner))
        return type == ApiValueType::header ? group->properties.headers : std::vector<ApiValue>{};
    const auto& p = std::get<Api>(owner).properties;
    switch (type) {
        case ApiValueType::header: return p.headers;
        case ApiValueType::query: return p.queries;
        case ApiValueType::form:
            if (const auto* form = std::get_if<keystone::FormApiBody>(&p.body)) return form->values;
            return {};
        case ApiValueType::multipart:
            if (const auto* multipart = std::get_if<keystone::MultipartApiBody>(&p.body)) return multipart->values;
            return {};
    }
    return {};
}

std::vector<Variable> variablesOf(const ApiOwner& owner, ApiVariableType type) {
    if (const auto* group = std::get_if<ApiGroup>(&owner))
        return type == ApiVariableType::variable ? group->properties.variables : std::vector<Variable>{};
    const auto& p = std::get<Api>(owner).properties;
    return type == ApiVariableType::variable ? p.variables : p.pathVariables;
}

const std::vector<Variable>& ownVariables(const ApiOwner& owner) {
    if (const auto* group = std::get_if<ApiGroup>(&owner)) return group->properties.variables;
    return std::get<Api>(owner).properties.variables;
}

const std::string& ownerId(const ApiOwner& owner) {
    return std::visit([](const auto& o) -> const std::string& { return o.id; }, owner);
}

const std::string& ownerName(const ApiOwner& owner) {
    return std::visit([](const auto& o) -> const std::string& { return o.name; }, owner);
}

const std::vector<Api>& apiSiblings(const std::vector<ApiGroup>& groups, const std::vector<Api>& apis, const Api& api) {
    if (api.apiGroupId) {
        auto group = std::ranges::find_if(groups, [&](const ApiGroup& g) { return g.id == *api.apiGroupId; });
        if (group != groups.end()) return group->apis;
    }
    return apis;
}

std::optional<std::string> apiNameMessage(const std::vector<ApiGroup>& groups, const std::vector<Api>& apis,
                                          const Api& api) {
    keystone::ApiName name(api.name);
    if (!name.isValid()) return *name.failure();
    const auto& siblings = apiSiblings(groups, apis, api);
    if (std::ranges::any_of(siblings, [&](const Api& s) { return s.id != api.id && s.name == api.name; }))
        return api.apiGroupId ? "API with this name already exists in this group" : "API with this name already exists";
    return std::nullopt;
}

std::optional<std::string> apiGroupNameMessage(const std::vector<ApiGroup>& groups, const ApiGroup& group) {
    keystone::ApiGroupName name(group.name);
    if (!name.isValid()) return *name.failure();
    if (std::ranges::any_of(groups, [&](const ApiGroup& g) { return g.id != group.id && g.name == group.name; }))
        return std::string("API Group with this name already exists");
    return std::nullopt;
}

std::string freeApiName(const std::vector<Api>& siblings, const std::string& name) {
    std::string candidate = name;
    for (int n = 2; std::ranges::any_of(siblings, [&](const Api& s) { return s.name == candidate; }); ++n)
        candidate = name + std::to_string(n);
    return candidate;
}

}  // namespace atrium
