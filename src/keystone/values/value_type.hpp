#pragma once
// The value types of values, variables and fields, with the glyph of the
// design system's icon font that stands for each.

#include "keystone/values/enum_table.hpp"

#include <cstdint>
#include <string>

namespace keystone {

enum class ValueType { string, integer, double_, boolean, dateTime, duration, color, type, enums, file };
inline constexpr EnumTable<ValueType, 10> kValueTypeNames{
    "ValueType", {"string", "integer", "double", "boolean", "dateTime", "duration", "color", "type", "enums", "file"}};

// Code point in the LumenIcons font.
char32_t valueTypeIcon(ValueType type);

// The picker label: the name with its first letter in upper case ("DateTime").
std::string valueTypeLabel(ValueType type);

}  // namespace keystone
