#pragma once
// A data type of a layout: a record type or an enumeration.

#include <string>
#include <variant>
#include <vector>

namespace keystone {

// One value of an enumeration: what values hold (`id`) and what is shown (`name`).
struct EnumValue {
    std::string id;
    std::string name;
    bool operator==(const EnumValue&) const = default;
};

struct EnumProperties {
    std::vector<EnumValue> values;
    bool operator==(const EnumProperties&) const = default;
};

// The body of a record type.
struct TypeProperties {
    bool operator==(const TypeProperties&) const = default;
};

struct Structure {
    std::string id;
    std::string name;
    std::variant<TypeProperties, EnumProperties> properties;
    bool operator==(const Structure&) const = default;
};

// The first data type with this id, or null.
inline const Structure* findStructure(const std::vector<Structure>& structures, const std::string& id) {
    for (const auto& s : structures)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace keystone
