#pragma once
// Diagnostic texts of values, units and types (also what test failures
// print), and a hash of values that agrees with their equality.

#include "keystone/values/type_details.hpp"
#include "keystone/values/value.hpp"

#include <cstddef>
#include <ostream>
#include <string>

namespace keystone {

// "Value.string(value: abc)"
std::string toString(const Value& value);
// "ValueUnit<StringValue>(value: …)", "VariableUnit<any>(variableId: …, paths: […])"
std::string toString(const Unit& unit);
// "TypeDetails.normal(type: string, isRequired: true, structureId: null)"
std::string toString(const TypeDetails& type);

inline std::ostream& operator<<(std::ostream& os, const Value& v) { return os << toString(v); }
inline std::ostream& operator<<(std::ostream& os, const Unit& u) { return os << toString(u); }
inline std::ostream& operator<<(std::ostream& os, const TypeDetails& t) { return os << toString(t); }

std::size_t hashValue(const Value& value);

}  // namespace keystone

template <>
struct std::hash<keystone::Value> {
    std::size_t operator()(const keystone::Value& v) const { return keystone::hashValue(v); }
};
