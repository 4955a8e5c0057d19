#pragma once
// Units: the converters, the conversions between declared kinds, the wrapping
// of plain contents, and (through value.hpp) the typed accessors.

#include "keystone/values/type_details.hpp"
#include "keystone/values/value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keystone {

// Retyping: a fixed value must already be of the target kind
// (TypeMismatchError otherwise), except that a plain list or field map turns
// into its unit form, each item a literal unit; bindings and functions keep
// their fields.
Unit retype(const Unit& unit, ValueKind kind);
inline Unit toUnitJsonUnit(const Unit& u) { return retype(u, ValueKind::unitJson); }
inline Unit toStringUnit(const Unit& u) { return retype(u, ValueKind::string); }
inline Unit toIntegerUnit(const Unit& u) { return retype(u, ValueKind::integer); }
inline Unit toDoubleUnit(const Unit& u) { return retype(u, ValueKind::double_); }
inline Unit toBooleanUnit(const Unit& u) { return retype(u, ValueKind::boolean); }
inline Unit toColorUnit(const Unit& u) { return retype(u, ValueKind::color); }
inline Unit toDateTimeUnit(const Unit& u) { return retype(u, ValueKind::dateTime); }
inline Unit toDurationUnit(const Unit& u) { return retype(u, ValueKind::duration); }
inline Unit toUnitListUnit(const Unit& u) { return retype(u, ValueKind::unitList); }

// Wrapping optional contents: a value of the content's kind, or none for none
// (plain contents: the kind structs themselves, or toValue(text)).
std::optional<Value> toValueOpt(std::optional<std::string> v);
std::optional<Value> toValueOpt(std::optional<std::int64_t> v);
std::optional<Value> toValueOpt(std::optional<double> v);
std::optional<Value> toValueOpt(std::optional<bool> v);
std::optional<Value> toValueOpt(std::optional<Color> v);
std::optional<Value> toValueOpt(std::optional<DurationData> v);
std::optional<Value> toValueOpt(std::optional<sprig::DateTime> v);
std::optional<Value> toValueOpt(std::optional<FieldMap<std::optional<Value>>> v);

// A value unit of the content's kind holding it, or holding no value.
Unit toUnit(std::optional<std::string> v);
Unit toUnit(std::optional<std::int64_t> v);
Unit toUnit(std::optional<double> v);
Unit toUnit(std::optional<bool> v);
Unit toUnit(std::optional<Color> v);
Unit toUnit(std::optional<DurationData> v);
Unit toUnit(std::optional<sprig::DateTime> v);
Unit toUnit(std::optional<std::vector<Unit>> v);
// Plain contents, so literals pick the right kind.
inline Unit toUnit(std::string v) { return toUnit(std::optional<std::string>(std::move(v))); }
inline Unit toUnit(const char* v) { return toUnit(std::optional<std::string>(v)); }
inline Unit toUnit(int v) { return toUnit(std::optional<std::int64_t>(v)); }
inline Unit toUnit(std::int64_t v) { return toUnit(std::optional<std::int64_t>(v)); }
inline Unit toUnit(double v) { return toUnit(std::optional<double>(v)); }
inline Unit toUnit(bool v) { return toUnit(std::optional<bool>(v)); }
inline Unit toUnit(Color v) { return toUnit(std::optional<Color>(v)); }
inline Unit toUnit(DurationData v) { return toUnit(std::optional<DurationData>(v)); }
inline Unit toUnit(sprig::DateTime v) { return toUnit(std::optional<sprig::DateTime>(v)); }
inline Unit toUnit(std::vector<Unit> v) { return toUnit(std::optional<std::vector<Unit>>(std::move(v))); }
// A value unit of the kind without a value.
inline Unit nullUnit(ValueKind kind) { return Unit{ValueUnit{}, kind}; }

}  // namespace keystone
