/*
 * Thin wrappers that fix which converter or value kind a record's field uses. The readers fetch
 * the object under a key and hand it to one converter, the factories turn an optional into a unit,
 * and the tests at the end look inside a unit. Those tests go through two levels: the unit must be
 * a value unit, and that value unit must hold a value.
 */
#include "keystone/elements/units.hpp"

namespace keystone::units {

using sprig::Json;

Json write(const Unit& unit) { return toJson(unit); }

Unit readDouble(const Json& j, std::string_view key) { return DoubleUnitConverter::fromJson(sprig::readObject(j, key)); }
Unit readInteger(const Json& j, std::string_view key) {
    return IntegerUnitConverter::fromJson(sprig::readObject(j, key));
}
Unit readString(const Json& j, std::string_view key) { return StringUnitConverter::fromJson(sprig::readObject(j, key)); }
Unit readBool(const Json& j, std::string_view key) { return BooleanUnitConverter::fromJson(sprig::readObject(j, key)); }
Unit readColor(const Json& j, std::string_view key) { return ColorUnitConverter::fromJson(sprig::readObject(j, key)); }
Unit readDuration(const Json& j, std::string_view key) {
    return DurationUnitConverter::fromJson(sprig::readObject(j, key));
}
Unit readUnitList(const Json& j, std::string_view key) {
    return UnitListUnitConverter::fromJson(sprig::readObject(j, key));
}
Unit readAny(const Json& j, std::string_view key) { return UnitConverter::fromJson(sprig::readObject(j, key)); }

Unit doubleValue(std::optional<double> v) { return toUnit(v); }
Unit integerValue(std::optional<std::int64_t> v) { return toUnit(v); }
Unit stringValue(std::optional<std::string> v) { return toUnit(std::move(v)); }
Unit boolValue(std::optional<bool> v) { return toUnit(v); }
Unit colorValue(std::optional<std::uint32_t> argb) {
    // Tests presence, not the number, so an argb of 0 still makes a colour and only an empty
    // optional makes a unit without one.
    return toUnit(argb ? std::optional<Color>(Color::fromArgb32(*argb)) : std::nullopt);
}

Unit colorValueWithoutColor() { return Unit::ofValue(Value{ColorValue{}}, ValueKind::color); }

Value doubleLiteral(double v) { return DoubleValue{v, std::nullopt}; }

Json writeValue(const Value& value) { return toJson(value); }

Value readDoubleValue(const Json& j, std::string_view key) {
    const Json& v = sprig::readObject(j, key);
    Value value = valueFromJson(v);
    // valueFromJson accepts values of other kinds too, so the kind is checked here and a mismatch
    // is reported with the key and the JSON found.
    if (!value.is<DoubleValue>()) sprig::throwWrongType(key, "double value", v);
    return value;
}

std::optional<std::string> literalString(const Unit& unit) {
    const ValueUnit* v = unit.valueUnit();
    // A unit of another sort and a value unit left empty both give none, as does a value that is
    // not a string. An empty string is still a result.
    if (!v || !v->value) return std::nullopt;
    if (const auto* s = v->value->getIf<StringValue>()) return s->value;
    return std::nullopt;
}

bool holdsValue(const Unit& unit) {
    const ValueUnit* v = unit.valueUnit();
    return v && v->value.has_value();
}

bool holdsDouble(const Unit& unit, double d) {
    const ValueUnit* v = unit.valueUnit();
    if (!v || !v->value) return false;
    const auto* x = v->value->getIf<DoubleValue>();
    // Exact comparison without tolerance: a stored 0.1 + 0.2 does not match 0.3.
    return x && x->value == d;
}

}  // namespace keystone::units
