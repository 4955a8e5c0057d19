/*
 * Turns values, units and types into diagnostic text and hashes values. The text functions call
 * each other: a value prints its items through toString, a unit prints the values it holds, and a
 * list or function type prints the types inside it, so nested data is written out in full.
 * hashValue recurses in the same way but must follow equality: wherever two values can compare
 * equal although they are stored differently, the difference is removed before it reaches the
 * hash.
 */
#include "keystone/values/diagnostics.hpp"

#include "keystone/actions/node.hpp"
#include "sprig/doubles.hpp"

#include <cmath>
#include <functional>

namespace keystone {

namespace {

// Indexed by the enumerator's number, so the names must stay in the order of ValueKind, and a new
// kind needs its entry at the matching place.
const char* kindClass(ValueKind k) {
    static const char* names[] = {"StringValue",   "IntegerValue",   "DoubleValue",    "BooleanValue",
                                  "DateTimeValue", "DurationValue",  "ColorValue",     "ListValue",
                                  "UnitListValue", "ValueJsonValue", "UnitJsonValue",  "JsonValue"};
    return names[static_cast<int>(k)];
}

std::string optText(const std::optional<Value>& v) { return v ? toString(*v) : "null"; }

// Gives the part between the parentheses. The branch is chosen at compile time for the alternative
// held, and an absent item inside a list or map prints as null instead of being left out.
std::string content(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using K = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<K, StringValue>) return "value: " + v.value;
            else if constexpr (std::is_same_v<K, IntegerValue>) return "value: " + std::to_string(v.value);
            else if constexpr (std::is_same_v<K, DoubleValue>) return "value: " + sprig::formatDouble(v.value);
            else if constexpr (std::is_same_v<K, BooleanValue>) return std::string("value: ") + (v.value ? "true" : "false");
            else if constexpr (std::is_same_v<K, DateTimeValue>) return "value: " + v.value.toIso8601();
            else if constexpr (std::is_same_v<K, DurationValue>)
                return "value: DurationData(duration: " + std::to_string(v.value.duration) +
                       ", unit: DurationUnit." + std::string(kDurationUnitNames.name(v.value.unit)) + ")";
            else if constexpr (std::is_same_v<K, ColorValue>) return "value: " + (v.value ? toHex(*v.value) : "null");
            else if constexpr (std::is_same_v<K, ListValue>) {
                std::string s = "values: [";
                for (std::size_t i = 0; i < v.values.size(); ++i) s += (i ? ", " : "") + optText(v.values[i]);
                return s + "]";
            } else if constexpr (std::is_same_v<K, UnitListValue>) {
                std::string s = "values: [";
                for (std::size_t i = 0; i < v.values.size(); ++i) s += (i ? ", " : "") + toString(v.values[i]);
                return s + "]";
            } else if constexpr (std::is_same_v<K, ValueJsonValue>) {
                std::string s = "value: {";
                bool first = true;
                for (const auto& [k, item] : v.value) s += (std::exchange(first, false) ? "" : ", ") + k + ": " + optText(item);
                return s + "}";
            } else if constexpr (std::is_same_v<K, UnitJsonValue>) {
                std::string s = "value: {";
                bool first = true;
                for (const auto& [k, item] : v.value) s += (std::exchange(first, false) ? "" : ", ") + k + ": " + toString(item);
                return s + "}";
            } else {
                // Takes whatever alternative the tests above do not name, so a new one without its
                // own branch must have a value member with dump() to compile.
                return "value: " + v.value.dump();
            }
        },
        value.variant());
}

// The result depends on the order of the calls, because the seed is shifted into itself before the
// next hash is mixed in. Content without an order is therefore summed first and combined once.
void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Objects hash the same whatever their key order, as they compare.
std::size_t hashJson(const sprig::Json& j) {
    if (j.is_object()) {
        std::size_t sum = 0;
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::size_t h = std::hash<std::string>{}(it.key());
            // Key and item are bound together before the sum, so swapping the items of two keys
            // normally changes the hash, while swapping whole entries does not.
            combine(h, hashJson(*it));
            sum += h;
        }
        return sum;
    }
    if (j.is_array()) {
        // An array's order counts, so its items are folded in one after another, starting from the
        // size.
        std::size_t seed = j.size();
        for (const auto& item : j) combine(seed, hashJson(item));
        return seed;
    }
    // Integers and fractions both pass through double, so 1 and 1.0 hash alike, and adding 0.0
    // turns -0.0 into 0.0. Large integers that round to the same double merely collide.
    if (j.is_number()) return std::hash<double>{}(j.get<double>() + 0.0);
    // Strings keep their quotes in the dump, so the text "true" and the boolean true are hashed
    // from different characters.
    return std::hash<std::string>{}(j.dump());
}

}  // namespace

std::string toString(const Value& value) {
    return "Value." + std::string(kindName(value.kind())) + "(" + content(value) + ")";
}

std::string toString(const Unit& unit) {
    // A unit without a kind is not tied to one class of value and prints as "any".
    std::string kind = unit.kind ? kindClass(*unit.kind) : "any";
    if (const auto* v = unit.valueUnit()) return "ValueUnit<" + kind + ">(value: " + optText(v->value) + ")";
    if (const auto* var = unit.variableUnit()) {
        std::string s = "VariableUnit<" + kind + ">(variableId: " + var->variableId + ", paths: [";
        for (std::size_t i = 0; i < var->paths.size(); ++i) {
            s += (i ? ", " : "") + std::string("VariablePath(pathId: ") + var->paths[i].pathId + ", values: [";
            for (std::size_t k = 0; k < var->paths[i].values.size(); ++k)
                s += (k ? ", " : "") + std::string("VariableValue(id: ") + var->paths[i].values[k].id +
                     ", value: " + toString(var->paths[i].values[k].value) + ")";
            s += "])";
        }
        return s + "])";
    }
    // Dereferenced without a test because the other two forms have returned by now; a fourth form
    // of unit would need its own branch above.
    const auto& f = *unit.functionUnit();
    return "FunctionUnit<" + kind + ">(name: " + f.name + ", description: " + f.description.value_or("null") +
           ", node: " + f.node->toJson().dump() + ", uiValue: " + optText(f.uiValue) + ")";
}

std::string toString(const TypeDetails& type) {
    if (const auto* n = type.normal())
        return "TypeDetails.normal(type: " + std::string(kValueTypeNames.name(n->type)) +
               ", isRequired: " + (n->isRequired ? "true" : "false") + ", structureId: " + n->structureId.value_or("null") +
               ")";
    if (const auto* l = type.list())
        return "TypeDetails.list(type: " + toString(*l->type) + ", isRequired: " + (l->isRequired ? "true" : "false") + ")";
    // The same holds here: what is neither a normal nor a list type must be a function type.
    const auto& f = *type.function();
    std::string s = "TypeDetails.function(parameters: [";
    for (std::size_t i = 0; i < f.parameters.size(); ++i) s += (i ? ", " : "") + f.parameters[i].toJson().dump();
    return s + "], returnType: " + (f.returnType ? toString(**f.returnType) : "null") +
           ", isRequired: " + (f.isRequired ? "true" : "false") + ")";
}

std::size_t hashValue(const Value& value) {
    // Starting from the index of the alternative separates kinds with equal content, such as the
    // string "1" and the integer 1.
    std::size_t seed = value.index();
    // Any NaN takes one fixed number, whatever its bits. A missing colour takes 2^32, one more
    // than the largest packed ARGB, so it is not confused with transparent black, which packs to
    // 0.
    std::visit(
        [&](const auto& v) {
            using K = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<K, StringValue>) combine(seed, std::hash<std::string>{}(v.value));
            else if constexpr (std::is_same_v<K, IntegerValue>) combine(seed, std::hash<std::int64_t>{}(v.value));
            else if constexpr (std::is_same_v<K, DoubleValue>)
                combine(seed, std::isnan(v.value) ? 0x7ff8u : std::hash<double>{}(v.value + 0.0));  // -0.0 as 0.0
            else if constexpr (std::is_same_v<K, BooleanValue>) combine(seed, v.value);
            else if constexpr (std::is_same_v<K, DateTimeValue>)
                combine(seed, std::hash<std::int64_t>{}(v.value.micros) ^ v.value.isUtc);
            else if constexpr (std::is_same_v<K, DurationValue>)
                combine(seed, std::hash<std::int64_t>{}(v.value.duration) ^ static_cast<std::size_t>(v.value.unit));
            else if constexpr (std::is_same_v<K, ColorValue>) combine(seed, v.value ? v.value->toArgb32() : 0x1'0000'0000ULL);
            else if constexpr (std::is_same_v<K, ListValue>) {
                // Position counts in a list. An absent item still folds in a 0, so a list holding
                // one absent item hashes differently from an empty list.
                for (const auto& item : v.values) combine(seed, item ? hashValue(*item) : 0);
            } else if constexpr (std::is_same_v<K, ValueJsonValue>) {
                std::size_t sum = 0;  // order-free, as maps compare
                // An absent item leaves just the hash of its key, since x ^ 0 is x.
                for (const auto& [k, item] : v.value) sum += std::hash<std::string>{}(k) ^ (item ? hashValue(*item) : 0);
                combine(seed, sum);
            } else if constexpr (std::is_same_v<K, JsonValue>) {
                combine(seed, hashJson(v.value));
            } else if constexpr (std::is_same_v<K, UnitListValue>) {
                combine(seed, v.values.size());  // units: by size only, which still agrees with equality
            } else {
                // Maps of units go by entry count alone; maps of the same size collide and are
                // left for equality to tell apart.
                combine(seed, v.value.size());
            }
        },
        value.variant());
    return seed;
}

}  // namespace keystone
