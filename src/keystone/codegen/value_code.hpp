#pragma once
// Source text of the value model: type expressions of value types and type
// descriptors, the decoding of a JSON response into a type, expressions that
// build literal values, units and references to scope entries. Every operation
// is pure and raises CodegenError when its input cannot be written.

#include "keystone/codegen/generated_code.hpp"
#include "keystone/values/type_details.hpp"
#include "keystone/values/var_data.hpp"

#include <optional>
#include <string>

namespace keystone {

struct ValueTypeCode {
    // "String", "int", …; a data type or enum by the name of the structure with
    // that id, importing its file; "File" imports dart:io.
    static GeneratedCode code(ValueType type, const CodeLayout& layout, const std::optional<std::string>& structureId);
    // The type a value of that type travels in as JSON; colours and files have none.
    static std::string basicCode(ValueType type);
};

struct TypeDetailsCode {
    static GeneratedCode code(const TypeDetails& type, const CodeLayout& layout, bool basic = false);
    // An expression that turns `expression`, a decoded JSON value, into the type.
    static std::string decodedResponse(const TypeDetails& type, const CodeLayout& layout,
                                       const std::string& expression);
    // The same for one element of a decoded JSON list, which is dynamic.
    static std::string decodedItem(const TypeDetails& type, const CodeLayout& layout, const std::string& expression);
};

struct ValueCode {
    // `type` is needed by lists of data types, data-type instances and enum values.
    static GeneratedCode code(const Value& value, const CodeLayout& layout, const Scope& scope,
                              const TypeDetails* type = nullptr);
    // Whether the expression of the value can stand where a constant is needed
    // (a parameter default); date-times cannot.
    static bool isConstant(const Value& value, const CodeLayout& layout, const TypeDetails* type = nullptr);
};

struct UnitCode {
    static GeneratedCode code(const Unit& unit, const CodeLayout& layout, const Scope& scope,
                              const TypeDetails* type = nullptr);
};

struct VarDataCode {
    static GeneratedCode code(const VarData& entry, const CodeLayout& layout);
};

}  // namespace keystone
