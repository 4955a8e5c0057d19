#pragma once
// The few ways the element records touch units: the typed JSON converters,
// literal factories and the tests the geometry predicates make. Kept in one
// place so every record reads the same way.

#include "keystone/values/ids.hpp"
#include "keystone/values/unit.hpp"
#include "sprig/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

using Ids = IdSet;

namespace units {

sprig::Json write(const Unit& unit);

// Reads the unit under the required key with the converter of the field's kind.
Unit readDouble(const sprig::Json& j, std::string_view key);
Unit readInteger(const sprig::Json& j, std::string_view key);
Unit readString(const sprig::Json& j, std::string_view key);
Unit readBool(const sprig::Json& j, std::string_view key);
Unit readColor(const sprig::Json& j, std::string_view key);
Unit readDuration(const sprig::Json& j, std::string_view key);
Unit readUnitList(const sprig::Json& j, std::string_view key);
Unit readAny(const sprig::Json& j, std::string_view key);

// Value units of one kind, holding the given value or none.
Unit doubleValue(std::optional<double> v);
Unit integerValue(std::optional<std::int64_t> v);
Unit stringValue(std::optional<std::string> v);
Unit boolValue(std::optional<bool> v);
Unit colorValue(std::optional<std::uint32_t> argb);
// A value unit holding a colour value whose colour is empty; unlike a unit
// without a value, it is written with the colour kind.
Unit colorValueWithoutColor();

// Plain double values (a gradient stop is one).
Value doubleLiteral(double v);
sprig::Json writeValue(const Value& value);
Value readDoubleValue(const sprig::Json& j, std::string_view key);

inline Ids usages(const Unit& unit, const Layout& layout) { return unit.usages(layout); }

// The text of a value unit holding a string value.
std::optional<std::string> literalString(const Unit& unit);
// A value unit that holds a value (any value, 0 included).
bool holdsValue(const Unit& unit);
// A value unit holding exactly this double.
bool holdsDouble(const Unit& unit, double v);

}  // namespace units
}  // namespace keystone
