#pragma once
// Small builders for the records that the source generators read.

#include "keystone/codegen/generated_code.hpp"

#include <string>
#include <vector>

namespace codegen_fixture {

using namespace keystone;
// A batch that also sees atrium's field widgets must still mean the model type.
using keystone::TypeField;

inline TypeDetails normal(ValueType type, bool required = true, std::optional<std::string> structureId = {}) {
    return NormalTypeDetails{type, required, std::move(structureId)};
}
inline TypeDetails listOf(TypeDetails item, bool required = true) { return TypeDetails::listOf(std::move(item), required); }

inline TypeField field(std::string name, TypeDetails type, std::optional<Value> value = {}, bool hasDefault = false) {
    return TypeField{"field_" + name, std::move(name), std::nullopt, std::nullopt, std::move(type), hasDefault,
                     std::move(value)};
}

inline Structure record(std::string id, std::string name, std::vector<TypeField> fields) {
    return Structure{std::move(id), std::move(name), std::nullopt, StructureType::type, std::nullopt, "layout_1",
                     TypeProperties{std::move(fields)}};
}

inline Structure enumeration(std::string id, std::string name, std::vector<std::string> values) {
    EnumProperties props;
    for (auto& v : values) props.values.push_back(EnumValue{"enum-val_" + v, v, std::nullopt});
    return Structure{std::move(id), std::move(name), std::nullopt, StructureType::enums, std::nullopt, "layout_1",
                     std::move(props)};
}

inline Variable variable(std::string name, TypeDetails type) {
    return Variable{"var_" + name, std::move(name), std::nullopt, std::move(type), std::nullopt};
}

// A layout that owns its records and hands the generators a view of them.
struct Fixture {
    std::string name = "Shop App";
    std::vector<Structure> structures;
    std::vector<ApiGroup> groups;

    CodeLayout layout() const { return CodeLayout{name, structures, groups}; }
};

}  // namespace codegen_fixture
