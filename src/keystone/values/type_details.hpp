#pragma once
// The type of everything that holds a value, and the typed variable. The two
// are mutually recursive (a function type has variables as parameters), so
// they live in one header.

#include "keystone/values/ids.hpp"
#include "keystone/values/value.hpp"
#include "keystone/values/value_type.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace keystone {

struct TypeDetails;
struct Structure;
struct Variable;

struct NormalTypeDetails {
    ValueType type = ValueType::string;
    bool isRequired = true;
    std::optional<std::string> structureId;
    std::optional<std::string> runtimeType = std::nullopt;  // as read on its own; none: "normal"
    bool operator==(const NormalTypeDetails& o) const {
        return type == o.type && isRequired == o.isRequired && structureId == o.structureId;
    }
};

struct ListTypeDetails {
    Box<TypeDetails> type;  // the item type
    bool isRequired = true;
    std::optional<std::string> runtimeType = std::nullopt;
    bool operator==(const ListTypeDetails& o) const { return type == o.type && isRequired == o.isRequired; }
};

struct FunctionTypeDetails {
    std::vector<Variable> parameters;
    std::optional<Box<TypeDetails>> returnType;
    bool isRequired = true;
    std::optional<std::string> runtimeType = std::nullopt;
    bool operator==(const FunctionTypeDetails& o) const;
    // Out of line: clang tries TypeDetails' converting constructors while
    // Variable is still incomplete, and an inline destructor of the
    // parameter list would need Variable there. It stays an aggregate.
    ~FunctionTypeDetails();
};

using TypeDetailsVariant = std::variant<NormalTypeDetails, ListTypeDetails, FunctionTypeDetails>;

struct TypeDetails : TypeDetailsVariant {
    using TypeDetailsVariant::TypeDetailsVariant;
    using TypeDetailsVariant::operator=;

    const TypeDetailsVariant& variant() const { return *this; }
    bool operator==(const TypeDetails& o) const { return variant() == o.variant(); }

    const NormalTypeDetails* normal() const { return std::get_if<NormalTypeDetails>(&variant()); }
    const ListTypeDetails* list() const { return std::get_if<ListTypeDetails>(&variant()); }
    const FunctionTypeDetails* function() const { return std::get_if<FunctionTypeDetails>(&variant()); }

    // A required `normal` type of the value type, without data type.
    static TypeDetails empty(ValueType type);
    static TypeDetails listOf(TypeDetails item, bool isRequired = true);

    bool isRequired() const;
    std::optional<ValueType> valueType() const;
    std::optional<std::string> typeStructureId() const;
    // The key of the type in a type picker.
    std::string selected() const;
    std::string typeName(const std::vector<Structure>& structures) const;
    // The default value; `raw` is a sample JSON value for the field, if any.
    Value value(const std::vector<Structure>& structures, const sprig::Json* raw = nullptr) const;
    std::vector<std::string> usages() const;

    sprig::Json toJson() const;
    static TypeDetails fromJson(const sprig::Json& json, int depth = 0);
};

// Reading one kind on its own: "runtimeType" optional and kept as given.
NormalTypeDetails normalTypeDetailsFromJson(const sprig::Json& json, int depth = 0);
ListTypeDetails listTypeDetailsFromJson(const sprig::Json& json, int depth = 0);
FunctionTypeDetails functionTypeDetailsFromJson(const sprig::Json& json, int depth = 0);

// The text that the editors show for a value of a type.
std::string getDisplayValue(const Value& value, const TypeDetails& type, const std::vector<Structure>& structures);

// A typed variable or parameter with an optional fixed value.
struct Variable {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    TypeDetails type;
    std::optional<Value> value;

    bool operator==(const Variable&) const = default;

    // A new variable: fresh "var" id, a required string type, the value "".
    static Variable empty(std::string name);
    Variable changeValue(const std::vector<Structure>& structures) const;
    std::string getDisplayValue(const std::vector<Structure>& structures) const;
    std::vector<std::string> usages() const { return type.usages(); }

    sprig::Json toJson() const;
    static Variable fromJson(const sprig::Json& json, int depth = 0);
};

inline bool FunctionTypeDetails::operator==(const FunctionTypeDetails& o) const {
    return parameters == o.parameters && returnType == o.returnType && isRequired == o.isRequired;
}

}  // namespace keystone
