/*
 * Reads and writes values and units as JSON, and builds the content blocks that units share.
 * valueFromJson picks a kind from the discriminator and leaves the content to readKind and
 * readContent; toJson goes the other way through writeContent. Values hold units, and units hold
 * values, arguments and nodes, so the readers call each other and hand on a depth taken from a
 * DepthGuard. The Unit constructor gives common literals permanent blocks, looks other numbers up
 * in a table per thread, and makes a new block for the remaining contents. Duration arithmetic and
 * several comparisons are here as well.
 */
#include "keystone/values/value.hpp"

#include "keystone/actions/node.hpp"
#include "sprig/doubles.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace keystone {

using sprig::Json;

// ---------------------------------------------------------------- durations

std::int64_t durationUnitMicros(DurationUnit unit) {
    // Microseconds in one of each unit; a day is 24 * 3,600,000,000 = 86,400,000,000, which no
    // longer fits in 32 bits.
    switch (unit) {
        case DurationUnit::microseconds: return 1;
        case DurationUnit::milliseconds: return 1'000;
        case DurationUnit::seconds: return 1'000'000;
        case DurationUnit::minutes: return 60'000'000;
        case DurationUnit::hours: return 3'600'000'000LL;
        case DurationUnit::days: return 86'400'000'000LL;
    }
    // Reached only for a number outside the enumerators. Giving 1 and not 0 keeps the division in
    // durationValue defined.
    return 1;
}

// The duration is held in microseconds whatever the unit. The division drops the remainder toward
// zero: 90,000,000 gives 90 in seconds but 1 in minutes.
std::int64_t DurationData::durationValue() const { return duration / durationUnitMicros(unit); }

// The inverse of durationValue: n counts whole units, and the result is a new object with the same
// unit. With minutes, 5 becomes 300,000,000 microseconds.
DurationData DurationData::setDuration(std::int64_t n) const {
    std::int64_t micros = 0;
    // Signed overflow is undefined in C++, so the product is checked while it is made. In days,
    // 106,751,991 is the largest count that still fits in 64 bits.
    if (__builtin_mul_overflow(n, durationUnitMicros(unit), &micros))
        throw std::out_of_range("Duration out of range");
    return DurationData{micros, unit};
}

// ---------------------------------------------------------------- equality

bool DoubleValue::operator==(const DoubleValue& o) const { return sprig::sameDouble(value, o.value); }

namespace {

// JSON objects compare as maps, whatever their key order.
bool jsonDeepEqual(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        // Keys are unique within an object, so equal sizes together with each key of one found in
        // the other mean the same set of keys. Without the size test, an object would equal any
        // larger one that contains it.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEqual(*it, *other)) return false;
        }
        return true;
    }
    // Arrays compare by position, but item by item through this function, so that objects inside
    // them are still compared without regard to key order.
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEqual(a[i], b[i])) return false;
        return true;
    }
    // Left for scalars and for two values of different types.
    return a == b;
}

}  // namespace

bool JsonValue::operator==(const JsonValue& o) const { return jsonDeepEqual(value, o.value); }

std::string_view kindName(ValueKind kind) { return kValueKindNames.name(kind); }

void throwKindMismatch(std::string_view expected, std::string_view got) {
    throw TypeMismatchError("Expected a " + std::string(expected) + " value, got " + std::string(got));
}

// Leaves the read name empty, so the value is written under the kind's own name.
Value toValue(std::string text) { return StringValue{std::move(text), std::nullopt}; }

// ---------------------------------------------------------------- value JSON

Json doubleToJson(double value) { return Json(sprig::formatDouble(value)); }

// Doubles are kept as JSON text, not as JSON numbers. This is the counterpart of doubleToJson, and
// the two have to change together.
double doubleFromJson(const Json& v, std::string_view key) { return sprig::parseDouble(sprig::asString(v, key)); }

Json colorToJson(const Color& color) { return Json(toHex(color)); }

// Reads the hex text that colorToJson writes.
Color colorFromJson(const Json& v, std::string_view key) { return fromHex(sprig::asString(v, key)); }

namespace {

// A JSON number as a 64-bit integer, a fraction truncated toward zero; numbers
// outside the range fail instead of wrapping.
std::int64_t truncatedInt(const Json& v, std::string_view key) {
    // Whole numbers do not take the way through a double, which cannot hold every integer beyond
    // 2^53.
    if (v.is_number_integer()) return sprig::asInt(v, key);
    if (v.is_number_float()) {
        // -2^63 as a float is a text beyond the range rounded onto it (the
        // integer itself parses as an integer).
        double d = std::trunc(v.get<double>());
        // Both bounds are strict, since 2^63 itself does not fit and the cast of a number out of
        // range is undefined. Written as a negated "in range", the test also rejects NaN, for
        // which both comparisons are false. Within the range 3.9 gives 3 and -3.9 gives -3.
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            throw sprig::FormatError("Key \"" + std::string(key) + "\": integer out of range");
        return static_cast<std::int64_t>(d);
    }
    sprig::throwWrongType(key, "number", v);
}

// Finds the position of K among the alternatives of ValueVariant and uses it as the ValueKind, so
// the enumerators must stand in the same order as the alternatives. The fold stops at the first
// match and r holds its index; K must be one of the alternatives, as r otherwise stays 0.
template <typename K>
constexpr ValueKind kindOf() {
    return static_cast<ValueKind>([]<std::size_t... I>(std::index_sequence<I...>) {
        std::size_t r = 0;
        (void)((std::is_same_v<K, std::variant_alternative_t<I, ValueVariant>> ? (r = I, true) : false) || ...);
        return r;
    }(std::make_index_sequence<std::variant_size_v<ValueVariant>>{}));
}

// Reads the content only; runtimeType is left to readKind. A kind without a branch here would
// compile and read nothing, so a new kind needs one here and a fitting form in writeContent.
template <typename K>
void readContent(K& out, const Json& j, int depth) {
    if constexpr (std::is_same_v<K, StringValue>) {
        out.value = sprig::readString(j, "value");
    } else if constexpr (std::is_same_v<K, IntegerValue>) {
        out.value = truncatedInt(sprig::require(j, "value"), "value");
    } else if constexpr (std::is_same_v<K, DoubleValue>) {
        out.value = doubleFromJson(sprig::require(j, "value"), "value");
    } else if constexpr (std::is_same_v<K, BooleanValue>) {
        out.value = sprig::readBool(j, "value");
    } else if constexpr (std::is_same_v<K, DateTimeValue>) {
        out.value = sprig::DateTime::parseIso8601(sprig::readString(j, "value"));
    } else if constexpr (std::is_same_v<K, DurationValue>) {
        // The content is an object of its own. The number in it is already in microseconds and is
        // not multiplied by the unit beside it.
        const Json& d = sprig::readObject(j, "value");
        out.value.duration = truncatedInt(sprig::require(d, "duration"), "duration");
        out.value.unit = kDurationUnitNames.read(d, "unit");
    } else if constexpr (std::is_same_v<K, ColorValue>) {
        // A ColorValue may hold no colour, so the key is tested first and the value otherwise
        // stays empty.
        if (sprig::has(j, "value")) out.value = colorFromJson(j.at("value"), "value");
    } else if constexpr (std::is_same_v<K, ListValue>) {
        // Items may be null here and become absent ones, which a unit list does not allow.
        for (const Json& item : sprig::readArray(j, "values")) out.values.push_back(optValueFromJson(item, depth));
    } else if constexpr (std::is_same_v<K, UnitListValue>) {
        for (const Json& item : sprig::readArray(j, "values")) {
            // Tested before the unit is read, so that the error names the key of the list.
            if (!item.is_object()) sprig::throwWrongType("values", "object", item);
            // Units inside a value declare no kind, hence nullopt: a literal of any kind is
            // accepted.
            out.values.push_back(unitFromJson(item, std::nullopt, depth));
        }
    } else if constexpr (std::is_same_v<K, ValueJsonValue>) {
        const Json& m = sprig::readObject(j, "value");
        for (auto it = m.begin(); it != m.end(); ++it)
            out.value.entries.emplace_back(it.key(), optValueFromJson(*it, depth));
    } else if constexpr (std::is_same_v<K, UnitJsonValue>) {
        const Json& m = sprig::readObject(j, "value");
        for (auto it = m.begin(); it != m.end(); ++it) {
            // The error names the entry's own key, which points at the faulty field within the
            // map.
            if (!it->is_object()) sprig::throwWrongType(it.key(), "object", *it);
            out.value.entries.emplace_back(it.key(), unitFromJson(*it, std::nullopt, depth));
        }
    } else if constexpr (std::is_same_v<K, JsonValue>) {
        out.value = sprig::readObject(j, "value");
    }
}

template <typename K>
Json writeContent(const K& v) {
    if constexpr (std::is_same_v<K, DoubleValue>) return doubleToJson(v.value);
    else if constexpr (std::is_same_v<K, DateTimeValue>) return Json(v.value.toIso8601());
    else if constexpr (std::is_same_v<K, DurationValue>) {
        sprig::ObjectWriter d(2);
        d["duration"] = v.value.duration;
        d["unit"] = kDurationUnitNames.toJson(v.value.unit);
        return d;
    } else if constexpr (std::is_same_v<K, ColorValue>) {
        // A missing colour is written as null, so the key is there in either case.
        return v.value ? colorToJson(*v.value) : Json(nullptr);
    } else if constexpr (std::is_same_v<K, ListValue>) {
        Json arr = Json::array();
        // Room is reserved on the underlying array, to avoid growing it item by item on long
        // lists.
        arr.get_ref<Json::array_t&>().reserve(v.values.size());
        for (const auto& item : v.values) arr.push_back(toJson(item));
        return arr;
    } else if constexpr (std::is_same_v<K, UnitListValue>) {
        Json arr = Json::array();
        arr.get_ref<Json::array_t&>().reserve(v.values.size());
        for (const auto& item : v.values) arr.push_back(toJson(item));
        return arr;
    } else if constexpr (std::is_same_v<K, ValueJsonValue>) {
        Json m = sprig::objectWithRoom(v.value.size());
        // Assigning by key means that an entry occurring twice in the field map is written once,
        // with the later value.
        for (const auto& [key, item] : v.value) m[key] = toJson(item);
        return m;
    } else if constexpr (std::is_same_v<K, UnitJsonValue>) {
        Json m = sprig::objectWithRoom(v.value.size());
        for (const auto& [key, item] : v.value) m[key] = toJson(item);
        return m;
    } else {
        // Strings, integers, booleans and raw JSON go in as they are.
        return Json(v.value);
    }
}

template <typename K>
K readKind(const Json& j, int depth, bool own) {
    // The nested readers get guard.depth and not depth, so that they count on from this level.
    // Passing the plain parameter would leave this level out.
    sprig::DepthGuard guard(depth);
    sprig::requireObject(j);
    K out{};
    // When called from valueFromJson the name has already been matched to the kind, so there is
    // nothing to keep. On its own, a name other than the kind's is stored, and toJson writes it
    // back; the kind's own name is left empty.
    if (own) {
        // Read on its own, the discriminator is optional and kept as given.
        if (auto rt = sprig::readOptString(j, "runtimeType"); rt && *rt != kindName(kindOf<K>()))
            out.runtimeType = std::move(rt);
    }
    readContent(out, j, guard.depth);
    return out;
}

}  // namespace

// For places where the kind is known beforehand: the discriminator is not used to choose anything,
// and a differing one is no error.
template <typename K>
K kindFromJson(const Json& json, int depth) {
    return readKind<K>(json, depth, true);
}

// The template's body is visible in this file only, so each kind that others read needs a line
// here; without it their use fails to link.
template StringValue kindFromJson<StringValue>(const Json&, int);
template IntegerValue kindFromJson<IntegerValue>(const Json&, int);
template DoubleValue kindFromJson<DoubleValue>(const Json&, int);
template BooleanValue kindFromJson<BooleanValue>(const Json&, int);
template DateTimeValue kindFromJson<DateTimeValue>(const Json&, int);
template DurationValue kindFromJson<DurationValue>(const Json&, int);
template ColorValue kindFromJson<ColorValue>(const Json&, int);
template ListValue kindFromJson<ListValue>(const Json&, int);
template UnitListValue kindFromJson<UnitListValue>(const Json&, int);
template ValueJsonValue kindFromJson<ValueJsonValue>(const Json&, int);
template UnitJsonValue kindFromJson<UnitJsonValue>(const Json&, int);
template JsonValue kindFromJson<JsonValue>(const Json&, int);

Json toJson(const Value& value) {
    return std::visit(
        [&](const auto& v) {
            using K = std::decay_t<decltype(v)>;
            sprig::ObjectWriter j(2);
            // Must agree with the keys readContent looks for: "values" for the two list kinds and
            // "value" for the others.
            constexpr bool plural = std::is_same_v<K, ListValue> || std::is_same_v<K, UnitListValue>;
            j[plural ? "values" : "value"] = writeContent(v);
            // A stored read name goes before the kind's own, so a value read under another name is
            // written back under it.
            j["runtimeType"] = v.runtimeType ? *v.runtimeType : std::string(kindName(kindOf<K>()));
            return j;
        },
        value.variant());
}

Json toJson(const std::optional<Value>& value) { return value ? toJson(*value) : Json(nullptr); }

Value valueFromJson(const Json& json, int depth) {
    // Here the discriminator is what selects the kind, so it is needed, and a name that parses to
    // no kind is an error.
    std::string rt = sprig::readDiscriminator(json, "runtimeType", "Value");
    auto kind = kValueKindNames.parse(rt);
    if (!kind) sprig::throwUnionError(rt, "Value");
    switch (*kind) {
        case ValueKind::string: return readKind<StringValue>(json, depth, false);
        case ValueKind::integer: return readKind<IntegerValue>(json, depth, false);
        case ValueKind::double_: return readKind<DoubleValue>(json, depth, false);
        case ValueKind::boolean: return readKind<BooleanValue>(json, depth, false);
        case ValueKind::dateTime: return readKind<DateTimeValue>(json, depth, false);
        case ValueKind::duration: return readKind<DurationValue>(json, depth, false);
        case ValueKind::color: return readKind<ColorValue>(json, depth, false);
        case ValueKind::list: return readKind<ListValue>(json, depth, false);
        case ValueKind::unitList: return readKind<UnitListValue>(json, depth, false);
        case ValueKind::valueJson: return readKind<ValueJsonValue>(json, depth, false);
        case ValueKind::unitJson: return readKind<UnitJsonValue>(json, depth, false);
        case ValueKind::json: return readKind<JsonValue>(json, depth, false);
    }
    sprig::throwUnionError(rt, "Value");
}

std::optional<Value> optValueFromJson(const Json& json, int depth) {
    // Only an explicit null means none; anything else has to be a complete value, or the read
    // fails.
    if (json.is_null()) return std::nullopt;
    return valueFromJson(json, depth);
}

// ---------------------------------------------------------------- unit JSON

Json VariableValue::toJson() const {
    sprig::ObjectWriter j(2);
    j["id"] = id;
    // Qualified because the member toJson hides the free functions of that name inside the class.
    j["value"] = keystone::toJson(value);
    return j;
}

VariableValue VariableValue::fromJson(const Json& json, int depth) {
    sprig::requireObject(json);
    // No kind is expected of an argument's unit at this point; the type it has to fit is given
    // later, to getValue.
    return VariableValue{sprig::readString(json, "id"), unitFromJson(sprig::readObject(json, "value"), std::nullopt, depth)};
}

// The unit's declared kind is not written. Whoever reads the unit back has to pass it to
// unitFromJson again.
Json toJson(const Unit& unit) {
    // The number is the count of keys written below: two for a value, three for a variable, five
    // for a function. Adding a key to a form means raising its number.
    sprig::ObjectWriter j(unit.valueUnit() ? 2 : unit.variableUnit() ? 3 : 5);
    if (const auto* v = unit.valueUnit()) {
        j["runtimeType"] = "value";
        j["value"] = toJson(v->value);
    } else if (const auto* var = unit.variableUnit()) {
        j["runtimeType"] = "variable";
        j["variableId"] = var->variableId;
        Json paths = Json::array();
        for (const auto& p : var->paths) {
            sprig::ObjectWriter pj(2);
            pj["pathId"] = p.pathId;
            pj["values"] = sprig::writeList(p.values, [](const VariableValue& vv) { return vv.toJson(); });
            paths.push_back(std::move(pj));
        }
        j["paths"] = std::move(paths);
    } else if (const auto* f = unit.functionUnit()) {
        j["runtimeType"] = "function";
        j["name"] = f->name;
        j["description"] = sprig::writeOpt(f->description);
        j["node"] = f->node->toJson();
        j["uiValue"] = toJson(f->uiValue);
    }
    return j;
}

Unit unitFromJson(const Json& json, std::optional<ValueKind> kind, int depth) {
    sprig::DepthGuard guard(depth);
    const std::string rt = sprig::readDiscriminator(json, "runtimeType", "Unit");
    if (rt == "value") {
        std::optional<Value> value;
        // A missing "value" and a null one both give a unit without a value, which then passes for
        // any declared kind.
        if (const auto it = json.find("value"); it != json.end() && !it->is_null())
            value = valueFromJson(*it, guard.depth);
        // A document whose fixed value has another kind than the field is malformed.
        if (value && kind && value->kind() != *kind)
            throw sprig::FormatError("Expected a " + std::string(kindName(*kind)) + " value, got " +
                                     std::string(kindName(value->kind())));
        return Unit{ValueUnit{std::move(value)}, kind};
    }
    if (rt == "variable") {
        VariableUnit var;
        var.variableId = sprig::readString(json, "variableId");
        // The paths may be left out, which reads as a binding without steps; toJson writes an
        // empty array for it.
        if (sprig::has(json, "paths")) {
            for (const Json& p : sprig::readArray(json, "paths")) {
                if (!p.is_object()) sprig::throwWrongType("paths", "object", p);
                VariablePath path;
                path.pathId = sprig::readString(p, "pathId");
                for (const Json& vv : sprig::readArray(p, "values"))
                    path.values.push_back(VariableValue::fromJson(vv, guard.depth));
                var.paths.push_back(std::move(path));
            }
        }
        // The kind is only noted here. What the binding gives is known when it is resolved, so
        // nothing can be compared yet.
        return Unit{std::move(var), kind};
    }
    if (rt == "function") {
        std::string name = sprig::readString(json, "name");
        std::optional<std::string> description = sprig::readOptString(json, "description");
        Node node = Node::fromJson(sprig::readObject(json, "node"), guard.depth);
        std::optional<Value> uiValue;
        // The preview value may be missing or null and, unlike a fixed value, is not compared with
        // the declared kind.
        if (const auto it = json.find("uiValue"); it != json.end() && !it->is_null())
            uiValue = valueFromJson(*it, guard.depth);
        return Unit{FunctionUnit(std::move(name), std::move(description), std::move(node), std::move(uiValue)), kind};
    }
    sprig::throwUnionError(rt, "Unit");
}

// ---------------------------------------------------------------- unit content

namespace {

// The literals most element fields hold by default, by slot: 0 and 1 of the
// numbers and both booleans, each without a read name.
constexpr int kCommonLiterals = 6;

// Gives the index into the table of shared blocks in the Unit constructor, or -1 for a value that
// has none. The two must keep the same order: doubles at 0 and 1, integers at 2 and 3, booleans at
// 4 and 5.
int commonLiteralSlot(const Value& value) {
    if (const auto* d = value.getIf<DoubleValue>()) {
        // A read name has to survive until the value is written, so such a literal cannot use a
        // shared block, which has none.
        if (d->runtimeType) return -1;
        // Only a positive zero: a negative one is written as such.
        if (std::bit_cast<std::uint64_t>(d->value) == std::bit_cast<std::uint64_t>(0.0)) return 0;
        return d->value == 1.0 ? 1 : -1;
    }
    if (const auto* i = value.getIf<IntegerValue>()) {
        if (i->runtimeType || (i->value != 0 && i->value != 1)) return -1;
        // Only 0 and 1 get this far, giving slots 2 and 3.
        return 2 + int(i->value);
    }
    if (const auto* b = value.getIf<BooleanValue>()) return b->runtimeType ? -1 : 4 + int(b->value);
    return -1;
}

// The bits that tell one literal number from another, for numbers read
// without a name; none for any other value.
std::optional<std::uint64_t> literalNumberKey(const Value& value) {
    // The key tells numbers apart within one kind only: the double 2.0 and the integer 2^62 have
    // the same 64 bits. Whoever compares keys must compare the kinds too.
    if (const auto* d = value.getIf<DoubleValue>())
        if (!d->runtimeType) return std::bit_cast<std::uint64_t>(d->value);
    if (const auto* i = value.getIf<IntegerValue>())
        if (!i->runtimeType) return std::uint64_t(i->value);
    return std::nullopt;
}

}  // namespace

Unit::Unit(UnitContent content, std::optional<ValueKind> kind_) : kind(kind_) {
    if (const auto* v = std::get_if<ValueUnit>(&content)) {
        // Returns before a block is assigned, so code that goes through shared_ has to test it
        // first. The declared kind is kept in the unit itself.
        if (!v->value) return;
        if (const int slot = commonLiteralSlot(*v->value); slot >= 0) {
            // Made once and never freed: every record that holds one of these
            // literals shares it, whatever kind its field declares.
            static Shared* const common[kCommonLiterals] = {
                new Shared{.references{1}, .content = ValueUnit{DoubleValue{0.0}}},
                new Shared{.references{1}, .content = ValueUnit{DoubleValue{1.0}}},
                new Shared{.references{1}, .content = ValueUnit{IntegerValue{0}}},
                new Shared{.references{1}, .content = ValueUnit{IntegerValue{1}}},
                new Shared{.references{1}, .content = ValueUnit{BooleanValue{false}}},
                new Shared{.references{1}, .content = ValueUnit{BooleanValue{true}}},
            };
            shared_ = common[slot];
            // The block starts with a count of 1 that no unit owns, so the count does not fall to
            // zero when the units let go. Relaxed order is enough for adding a reference to a
            // block that stays alive anyway.
            shared_->references.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (const auto key = literalNumberKey(*v->value)) {
            // The other numbers of a page repeat too (a padding of 8, a font
            // size of 14): the units made with the last few numbers met on
            // this thread share one copy each, so a page holds and reads one
            // block per number rather than one per field.
            thread_local std::array<Unit, 64> recent;  // by the key's top 6 bits, mixed
            // The multiplication spreads the key over the high bits, and the shift leaves 64 - 58
            // = 6 of them, an index from 0 to 63. The shift and the size of the table have to
            // change together.
            Unit& slot = recent[(*key * 0x9E3779B97F4A7C15ull) >> 58];
            if (slot.shared_) {
                // Slots are filled only further down, with number literals, so a filled slot is
                // sure to hold a ValueUnit with a value.
                const Value& held = *std::get<ValueUnit>(slot.shared_->content).value;
                // Different numbers can fall into the same slot, so both the kind and the bits
                // must match before the block is shared.
                if (held.kind() == v->value->kind() && literalNumberKey(held) == key) {
                    // Only the block is taken from the slot. This unit keeps the kind it was
                    // given, even if the slot's unit declared another.
                    shared_ = slot.shared_;
                    shared_->references.fetch_add(1, std::memory_order_relaxed);
                    return;
                }
            }
            // The content is moved only now, as v points into it and was needed for the lookup.
            shared_ = new Shared{.references{1}, .content = std::move(content)};
            // Replaces whatever number held the slot; units that already share the old block keep
            // it. The new block stays referenced by the table until the slot is taken again or the
            // thread ends.
            slot = *this;  // the table's reference
            return;
        }
    }
    // Strings, lists, bindings, functions and numbers with a read name end up here, each with a
    // block of its own.
    shared_ = new Shared{.references{1}, .content = std::move(content)};
}

// ---------------------------------------------------------------- function units

FunctionUnit::FunctionUnit(std::string name_, std::optional<std::string> description_, Node node_,
                           std::optional<Value> uiValue_)
    : name(std::move(name_)), description(std::move(description_)), node(std::move(node_)),
      uiValue(std::move(uiValue_)) {}
// Copying, moving and destroying the node need the complete Node type, which this file has through
// node.hpp, so the defaulted members are defined here.
FunctionUnit::FunctionUnit(const FunctionUnit&) = default;
FunctionUnit::FunctionUnit(FunctionUnit&&) noexcept = default;
FunctionUnit& FunctionUnit::operator=(const FunctionUnit&) = default;
FunctionUnit& FunctionUnit::operator=(FunctionUnit&&) noexcept = default;
FunctionUnit::~FunctionUnit() = default;
// The preview value and the description count as well: two functions with equal nodes but
// different previews are not equal.
bool FunctionUnit::operator==(const FunctionUnit& o) const {
    return name == o.name && description == o.description && node == o.node && uiValue == o.uiValue;
}

}  // namespace keystone
