#pragma once
// HTTP request definitions of the app under design, alone or in groups that
// share headers and variables. Nothing here sends a request.

#include "keystone/core/usage.hpp"
#include "keystone/values/enum_table.hpp"
#include "keystone/values/type_details.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace keystone {

struct ProjectDataSaveAction;
struct ProjectDataDeleteAction;

enum class ApiMethod { get, post, put, patch, delete_ };
inline constexpr EnumTable<ApiMethod, 5> kApiMethodNames{"ApiMethod", {"get", "post", "put", "patch", "delete"}};

// An entry with a fixed value of a scalar or data type.
struct SpecificApiValue {
    std::string id;  // "api-val_…"
    NormalTypeDetails type;
    std::string key;  // header, query-parameter or form-field name
    Value value;
    std::optional<std::string> description;
    bool operator==(const SpecificApiValue&) const = default;
};

// An entry that sends the value of a variable of the API or of its group.
struct VariableApiValue {
    std::string id;
    std::string key;
    std::string variableId;
    std::optional<std::string> description;
    bool operator==(const VariableApiValue&) const = default;
};

using ApiValueVariant = std::variant<SpecificApiValue, VariableApiValue>;

// One named header, query parameter or form field.
struct ApiValue : ApiValueVariant {
    using ApiValueVariant::ApiValueVariant;
    using ApiValueVariant::operator=;

    const ApiValueVariant& variant() const { return *this; }
    bool operator==(const ApiValue& o) const { return variant() == o.variant(); }

    const SpecificApiValue* specific() const { return std::get_if<SpecificApiValue>(&variant()); }
    const VariableApiValue* variable() const { return std::get_if<VariableApiValue>(&variant()); }
    const std::string& id() const;
    const std::string& key() const;

    // A specific entry: required string type, empty key, the empty string.
    static ApiValue empty();
    // A specific entry whose value is its type's default; other entries unchanged.
    ApiValue changeValue(const std::vector<Structure>& structures) const;
    // The text that shows the entry's value; "null" when there is none.
    std::string getDisplayValue(const std::vector<Structure>& structures, const std::vector<Variable>& variables) const;
    std::vector<std::string> usages() const;

    sprig::Json toJson() const;
    static ApiValue fromJson(const sprig::Json& json, int depth = 0);
};

struct NoApiBody {
    bool operator==(const NoApiBody&) const = default;
};
struct TextApiBody {
    std::string text;
    bool operator==(const TextApiBody&) const = default;
};
// Fields sent URL-encoded.
struct FormApiBody {
    std::vector<ApiValue> values;
    bool operator==(const FormApiBody&) const = default;
};
struct MultipartApiBody {
    std::vector<ApiValue> values;
    bool operator==(const MultipartApiBody&) const = default;
};
struct JsonApiBody {
    Value value;
    TypeDetails type;
    bool operator==(const JsonApiBody&) const = default;
};

using ApiBodyVariant = std::variant<NoApiBody, TextApiBody, FormApiBody, MultipartApiBody, JsonApiBody>;

struct ApiBody : ApiBodyVariant {
    using ApiBodyVariant::ApiBodyVariant;
    using ApiBodyVariant::operator=;

    const ApiBodyVariant& variant() const { return *this; }
    bool operator==(const ApiBody& o) const { return variant() == o.variant(); }

    // A JSON body of a normal or list type gets that type's default value;
    // other bodies are returned unchanged.
    ApiBody changeValue(const std::vector<Structure>& structures) const;
    // A JSON body follows its type only; form bodies their entries.
    std::vector<std::string> usages() const;

    sprig::Json toJson() const;
    static ApiBody fromJson(const sprig::Json& json, int depth = 0);
};

struct ApiProperties {
    Variable response;  // its type is the type of the reply
    ApiBody body = NoApiBody{};
    std::vector<ApiValue> headers;
    std::vector<ApiValue> queries;
    std::vector<Variable> variables;      // supplied by the caller
    std::vector<Variable> pathVariables;  // named in braces in the URL
    bool isStreamingApi = false;

    bool operator==(const ApiProperties&) const = default;

    sprig::Json toJson() const;
    static ApiProperties fromJson(const sprig::Json& json, int depth = 0);
};

struct Api {
    std::string id;  // "api_…"
    std::string name;
    std::optional<std::string> description;
    std::string url;
    ApiMethod method = ApiMethod::get;
    std::optional<std::string> apiGroupId;
    std::string layoutId;
    ApiProperties properties;

    bool operator==(const Api&) const = default;

    static Api empty(std::string layoutId);
    // A copy under a fresh id; every nested entry and variable keeps its id.
    Api duplicate() const;


    std::vector<Usage> usages() const;

    sprig::Json toJson() const;
    static Api fromJson(const sprig::Json& json, int depth = 0);

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;
};

struct ApiGroupProperties {
    std::vector<ApiValue> headers;  // sent with every API of the group
    std::vector<Variable> variables;

    bool operator==(const ApiGroupProperties&) const = default;

    sprig::Json toJson() const;
    static ApiGroupProperties fromJson(const sprig::Json& json, int depth = 0);
};

struct ApiGroup {
    std::string id;  // "api-grp_…"
    std::string name;
    std::optional<std::string> description;
    std::string layoutId;
    ApiGroupProperties properties;
    std::vector<Api> apis;

    bool operator==(const ApiGroup&) const = default;

    static ApiGroup empty(std::string layoutId);

    // The group's own entries, then those of each of its APIs.
    std::vector<Usage> usages() const;

    sprig::Json toJson() const;
    static ApiGroup fromJson(const sprig::Json& json, int depth = 0);

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;
};

}  // namespace keystone
