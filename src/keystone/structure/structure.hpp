#pragma once
// A data type of a layout: a record type with typed fields, or an enum with
// named values.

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

struct Structure;

// One value of an enum: what values hold (`id`) and the generated constant (`name`).
struct EnumValue {
    std::string id;  // "enum-val_…"
    std::string name;
    std::optional<std::string> description;

    bool operator==(const EnumValue&) const = default;

    static EnumValue empty();

    sprig::Json toJson() const;
    static EnumValue fromJson(const sprig::Json& json);
};

// One field of a record type.
struct TypeField {
    std::string id;  // "field_…"
    std::string name;
    std::optional<std::string> jsonKey;  // when the JSON key differs from the name
    std::optional<std::string> description;
    TypeDetails type;
    bool hasDefaultValue = false;
    std::optional<Value> value;  // may be set while hasDefaultValue is false

    bool operator==(const TypeField&) const = default;

    // A required string field without name.
    static TypeField empty();
    // The field with the value its type gives for `raw` (or the type's default).
    TypeField changeValue(const std::vector<Structure>& structures, const sprig::Json* raw = nullptr) const;
    // The data types the field's type refers to.
    std::vector<std::string> usages() const { return type.usages(); }

    sprig::Json toJson() const;
    static TypeField fromJson(const sprig::Json& json, int depth = 0);
};

struct TypeProperties {
    std::vector<TypeField> fields;
    bool operator==(const TypeProperties&) const = default;
};

struct EnumProperties {
    std::vector<EnumValue> values;
    bool operator==(const EnumProperties&) const = default;
};

using StructurePropertiesVariant = std::variant<TypeProperties, EnumProperties>;

struct StructureProperties : StructurePropertiesVariant {
    using StructurePropertiesVariant::StructurePropertiesVariant;
    using StructurePropertiesVariant::operator=;

    const StructurePropertiesVariant& variant() const { return *this; }
    bool operator==(const StructureProperties& o) const { return variant() == o.variant(); }

    const TypeProperties* type() const { return std::get_if<TypeProperties>(&variant()); }
    const EnumProperties* enums() const { return std::get_if<EnumProperties>(&variant()); }

    // Null when the body can be saved, else the message to show.
    std::optional<std::string> validValuesOrFields() const;

    sprig::Json toJson() const;
    static StructureProperties fromJson(const sprig::Json& json, int depth = 0);
};

enum class StructureType { type, enums };
inline constexpr EnumTable<StructureType, 2> kStructureTypeNames{"StructureType", {"type", "enums"}};

struct Structure {
    std::string id;  // "struct_…"
    std::string name;
    std::optional<std::string> description;
    StructureType type = StructureType::type;
    std::optional<std::string> folderId;
    std::string layoutId;
    StructureProperties properties = TypeProperties{};

    bool operator==(const Structure&) const = default;

    // A new structure of the kind, with an empty body of that kind.
    static Structure empty(StructureType type, std::string layoutId);
    // The same structure under a fresh id; fields and values keep theirs.
    Structure duplicate() const;


    // Which other data types the fields refer to, one entry per field that refers to any.
    std::vector<Usage> usages() const;

    sprig::Json toJson() const;
    static Structure fromJson(const sprig::Json& json, int depth = 0);

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;
};

// The first data type with this id, or null.
inline const Structure* findStructure(const std::vector<Structure>& structures, const std::string& id) {
    for (const auto& s : structures)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace keystone
