/*
 * Derives from a type description its name, default value, used ids, JSON form and the text shown
 * for a value of it. A description is one of three kinds, normal, list or function, and most
 * methods branch on the kind and recurse into item, return or parameter types until they meet
 * normal ones. Names of data types and enums are not stored in the description; they are looked up
 * by id in the structures the caller passes. Types and variables read and write each other as
 * JSON, handing the nesting depth down on reading.
 */
#include "keystone/values/type_details.hpp"

#include "keystone/core/id.hpp"
#include "keystone/structure/structure.hpp"
#include "sprig/doubles.hpp"

#include <cstdio>

namespace keystone {

using sprig::Json;

TypeDetails TypeDetails::empty(ValueType type) { return NormalTypeDetails{type, true, std::nullopt, std::nullopt}; }

TypeDetails TypeDetails::listOf(TypeDetails item, bool isRequired) {
    return ListTypeDetails{Box<TypeDetails>(std::move(item)), isRequired, std::nullopt};
}

// The generic lambda compiles only while each kind in the variant has an `isRequired` field. For a
// list this is the list's own flag, not the one of its items.
bool TypeDetails::isRequired() const {
    return std::visit([](const auto& t) { return t.isRequired; }, variant());
}

// Looks through any number of list layers, so a list of lists of integers answers integer. A
// caller that treats lists differently has to test `list()` first, as `selected`, `value` and
// `getDisplayValue` do. A function type, also as the innermost item, gives none.
std::optional<ValueType> TypeDetails::valueType() const {
    const TypeDetails* t = this;
    while (const auto* l = t->list()) t = &*l->type;
    if (const auto* n = t->normal()) return n->type;
    return std::nullopt;
}

std::optional<std::string> TypeDetails::typeStructureId() const {
    const TypeDetails* t = this;
    while (const auto* l = t->list()) t = &*l->type;
    if (const auto* n = t->normal()) return n->structureId;
    return std::nullopt;
}

// Data types and enums use their structure id as key, so that two different data types are told
// apart. A list gives the same key whatever its items are.
std::string TypeDetails::selected() const {
    if (list()) return "list";
    auto vt = valueType();
    if (!vt) return "function";  // never asked: the system builds no function types
    if (*vt == ValueType::type || *vt == ValueType::enums) return typeStructureId().value_or("");
    return std::string(kValueTypeNames.name(*vt));
}

// Each level adds its own "?", so with X as the label of the item type, an optional list of
// required items reads "List<X>?" and a required list of optional items "List<X?>". A function
// reads "void Function(X a, X b)".
std::string TypeDetails::typeName(const std::vector<Structure>& structures) const {
    std::string out;
    if (const auto* l = list()) {
        out = "List<" + l->type->typeName(structures) + ">";
    } else if (const auto* n = normal()) {
        if (n->type == ValueType::type || n->type == ValueType::enums) {
            // A type without a structure id, or with one that is not among `structures`, is still
            // named, as "Unknown", instead of failing.
            const Structure* s = n->structureId ? findStructure(structures, *n->structureId) : nullptr;
            out = s ? s->name : "Unknown";
        } else {
            out = valueTypeLabel(n->type);
        }
    } else if (const auto* f = function()) {
        out = f->returnType ? (*f->returnType)->typeName(structures) : "void";
        out += " Function(";
        for (std::size_t i = 0; i < f->parameters.size(); ++i) {
            if (i) out += ", ";
            out += f->parameters[i].type.typeName(structures) + " " + f->parameters[i].name;
        }
        out += ")";
    }
    if (!isRequired()) out += "?";
    return out;
}

// A sample of the wrong kind throws instead of falling back to the default. The sample is ignored
// for lists, data types, enums and files, whose result does not depend on it. A function type
// throws with or without a sample.
Value TypeDetails::value(const std::vector<Structure>& structures, const Json* raw) const {
    if (list()) return ListValue{};
    auto vt = valueType();
    if (!vt) throw TypeMismatchError("A function type has no default value");
    // Dereferences `raw` without a test, so it may be called only where `raw` is known to be set.
    auto rawAs = [&](auto check, const char* what) -> const Json& {
        if (!check(*raw)) throw TypeMismatchError(std::string("Expected a ") + what + " sample value");
        return *raw;
    };
    switch (*vt) {
        case ValueType::string:
            if (raw) return StringValue{rawAs([](const Json& j) { return j.is_string(); }, "text").get<std::string>()};
            return StringValue{""};
        case ValueType::integer:
            if (raw) return IntegerValue{sprig::asInt(*raw, "value")};
            return IntegerValue{0};
        case ValueType::double_:
            if (raw) return DoubleValue{rawAs([](const Json& j) { return j.is_number(); }, "number").get<double>()};
            return DoubleValue{0.0};
        case ValueType::boolean:
            if (raw) return BooleanValue{rawAs([](const Json& j) { return j.is_boolean(); }, "boolean").get<bool>()};
            return BooleanValue{false};
        case ValueType::dateTime:
            if (raw) return DateTimeValue{sprig::DateTime::parseIso8601(sprig::asString(*raw, "value"))};
            // The default is the current time, so two calls for the same type can give different
            // values.
            return DateTimeValue{sprig::DateTime::nowLocal()};
        case ValueType::duration:
            // A sample number is taken as a count of microseconds: 1500000 stands for one and a
            // half seconds.
            if (raw) return DurationValue{DurationData{sprig::asInt(*raw, "value"), DurationUnit::microseconds}};
            return DurationValue{DurationData{0, DurationUnit::microseconds}};
        case ValueType::color:
            if (raw) return ColorValue{fromHex(sprig::asString(*raw, "value"))};
            return ColorValue{Color{1, 0, 0, 0}};
        case ValueType::type: return ValueJsonValue{};
        case ValueType::enums: {
            auto sid = typeStructureId();
            const Structure* s = sid ? findStructure(structures, *sid) : nullptr;
            // The default of an enum is the id of its first value, not the name; `getDisplayValue`
            // turns the id back into the name. An enum without values has no first one to take,
            // hence the empty check before `front()`.
            if (s)
                if (const auto* e = std::get_if<EnumProperties>(&s->properties); e && !e->values.empty())
                    return StringValue{e->values.front().id};
            return StringValue{""};
        }
        case ValueType::file: return StringValue{""};
    }
    // Every case above returns, so only a value type without a case of its own gets here.
    return StringValue{""};
}

// Follows the types only: the ids come from the item type, the return type and the parameter
// types, while fixed values of parameters are not looked at.
std::vector<std::string> TypeDetails::usages() const {
    IdSet ids;
    if (const auto* n = normal()) {
        if (n->structureId) ids.push_back(*n->structureId);
    } else if (const auto* l = list()) {
        ids = l->type->usages();
    } else if (const auto* f = function()) {
        if (f->returnType) addIds(ids, (*f->returnType)->usages());
        for (const auto& p : f->parameters) addIds(ids, p.type.usages());
    }
    return ids;
}

// ---------------------------------------------------------------- JSON

Json TypeDetails::toJson() const {
    sprig::ObjectWriter j(4);
    if (const auto* n = normal()) {
        j["type"] = kValueTypeNames.toJson(n->type);
        j["isRequired"] = n->isRequired;
        j["structureId"] = sprig::writeOpt(n->structureId);
        // `runtimeType` holds a name only when the one read differed from the usual one, so the
        // usual name is filled in here. `fromJson` needs the key to choose the kind.
        j["runtimeType"] = n->runtimeType.value_or("normal");
    } else if (const auto* l = list()) {
        j["type"] = l->type->toJson();
        j["isRequired"] = l->isRequired;
        j["runtimeType"] = l->runtimeType.value_or("list");
    } else if (const auto* f = function()) {
        j["parameters"] = sprig::writeList(f->parameters, [](const Variable& v) { return v.toJson(); });
        j["returnType"] = f->returnType ? (*f->returnType)->toJson() : Json(nullptr);
        j["isRequired"] = f->isRequired;
        j["runtimeType"] = f->runtimeType.value_or("function");
    }
    return j;
}

namespace {

// Gives none when the name read is the usual one, so the field holds just the exceptions: "list"
// read for a list is dropped, another name is kept and written back by `toJson`. The equality of
// the three kinds leaves this field out.
std::optional<std::string> ownRuntimeType(const Json& json, const char* name) {
    auto rt = sprig::readOptString(json, "runtimeType");
    if (rt && *rt == name) return std::nullopt;
    return rt;
}

// Leaves `runtimeType` unset; the caller that reads this kind on its own fills it in afterwards.
NormalTypeDetails readNormal(const Json& json) {
    NormalTypeDetails n;
    n.type = kValueTypeNames.read(json, "type");
    n.isRequired = sprig::readBool(json, "isRequired");
    n.structureId = sprig::readOptString(json, "structureId");
    return n;
}

ListTypeDetails readList(const Json& json, int depth) {
    return ListTypeDetails{Box<TypeDetails>(TypeDetails::fromJson(sprig::readObject(json, "type"), depth)),
                           sprig::readBool(json, "isRequired"), std::nullopt};
}

FunctionTypeDetails readFunction(const Json& json, int depth) {
    FunctionTypeDetails f;
    for (const Json& p : sprig::readArray(json, "parameters")) f.parameters.push_back(Variable::fromJson(p, depth));
    // Without a return type the field stays empty, which `typeName` shows as "void".
    if (sprig::has(json, "returnType"))
        f.returnType = Box<TypeDetails>(TypeDetails::fromJson(sprig::readObject(json, "returnType"), depth));
    f.isRequired = sprig::readBool(json, "isRequired");
    return f;
}

}  // namespace

NormalTypeDetails normalTypeDetailsFromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    sprig::requireObject(json);
    NormalTypeDetails n = readNormal(json);
    n.runtimeType = ownRuntimeType(json, "normal");
    return n;
}

ListTypeDetails listTypeDetailsFromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    sprig::requireObject(json);
    // `guard.depth` is handed on, not the `depth` argument, so that the count carries through
    // nested types.
    ListTypeDetails l = readList(json, guard.depth);
    l.runtimeType = ownRuntimeType(json, "list");
    return l;
}

FunctionTypeDetails::~FunctionTypeDetails() = default;

FunctionTypeDetails functionTypeDetailsFromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    sprig::requireObject(json);
    FunctionTypeDetails f = readFunction(json, guard.depth);
    f.runtimeType = ownRuntimeType(json, "function");
    return f;
}

// Here the discriminator has to name one of the three kinds exactly, so the results need no
// `runtimeType` of their own. `throwUnionError` has to throw, since no return follows it.
TypeDetails TypeDetails::fromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    std::string rt = sprig::readDiscriminator(json, "runtimeType", "TypeDetails");
    if (rt == "normal") return readNormal(json);
    if (rt == "list") return readList(json, guard.depth);
    if (rt == "function") return readFunction(json, guard.depth);
    sprig::throwUnionError(rt, "TypeDetails");
}

// ---------------------------------------------------------------- display

namespace {

std::string displayDateTime(const sprig::DateTime& dt) {
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    sprig::CivilTime c = dt.civil();
    // Hours 0 and 12 both show as 12, and 13 as 1: 0:05 becomes "12:05 AM" and 12:05 becomes
    // "12:05 PM". The separator before AM or PM is a narrow no-break space, so comparing with a
    // plain space fails.
    int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d, %lld %d:%02d\u202F%s", months[c.month - 1], c.day,
                  static_cast<long long>(c.year), hour12, c.minute, c.hour < 12 ? "AM" : "PM");
    return buf;
}

// For example, -3661000005 gives "-1:01:01.000005". Hours are not wrapped into days, so 25 hours
// show as 25. The number is split as microseconds whatever the unit is; the unit is only printed
// beside it.
std::string displayDuration(const DurationData& d) {
    bool negative = d.duration < 0;
    // The sign is removed in unsigned arithmetic because the most negative value has no positive
    // counterpart in the signed type, and negating it there would overflow.
    std::uint64_t us = negative ? 0 - static_cast<std::uint64_t>(d.duration) : static_cast<std::uint64_t>(d.duration);
    std::uint64_t hours = us / 3'600'000'000ULL;
    std::uint64_t minutes = us / 60'000'000ULL % 60;
    std::uint64_t seconds = us / 1'000'000ULL % 60;
    std::uint64_t micros = us % 1'000'000ULL;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%llu:%02llu:%02llu.%06llu", negative ? "-" : "",
                  static_cast<unsigned long long>(hours), static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(seconds), static_cast<unsigned long long>(micros));
    return "(duration: " + std::string(buf) + ", unit: DurationUnit." + std::string(kDurationUnitNames.name(d.unit)) +
           ")";
}

}  // namespace

// A list shows its type name, not its items. In the switch, `break` means that the value is not of
// the kind the type asks for and leads to the final "Unknown".
std::string getDisplayValue(const Value& value, const TypeDetails& type, const std::vector<Structure>& structures) {
    if (type.list()) return type.typeName(structures);
    auto vt = type.valueType();
    if (!vt) return "Unknown";
    // A value paired with another type than its own shows as unknown.
    switch (*vt) {
        case ValueType::string:
            if (auto* s = value.getIf<StringValue>()) return s->value;
            break;
        case ValueType::integer:
            if (auto* i = value.getIf<IntegerValue>()) return std::to_string(i->value);
            break;
        case ValueType::double_:
            if (auto* d = value.getIf<DoubleValue>()) return sprig::formatDouble(d->value);
            break;
        case ValueType::boolean:
            if (auto* b = value.getIf<BooleanValue>()) return b->value ? "true" : "false";
            break;
        case ValueType::dateTime:
            if (auto* d = value.getIf<DateTimeValue>()) return displayDateTime(d->value);
            break;
        case ValueType::duration:
            if (auto* d = value.getIf<DurationValue>()) return displayDuration(d->value);
            break;
        case ValueType::color:
            if (auto* c = value.getIf<ColorValue>()) return c->value ? toHex(*c->value) : "#000000";
            break;
        // Only the type counts here: the name of the data type is shown and the value is not read.
        case ValueType::type: {
            auto sid = type.typeStructureId();
            const Structure* s = sid ? findStructure(structures, *sid) : nullptr;
            return s ? s->name : "Unknown";
        }
        case ValueType::enums: {
            auto sid = type.typeStructureId();
            const Structure* s = sid ? findStructure(structures, *sid) : nullptr;
            const auto* e = s ? std::get_if<EnumProperties>(&s->properties) : nullptr;
            const auto* text = value.getIf<StringValue>();
            // The value stores the id of an enum value, so renaming an enum value changes the text
            // shown but not the stored value. An id that the enum does not have shows as
            // "Unknown".
            if (e && text)
                for (const auto& v : e->values)
                    if (v.id == text->value) return v.name;
            return "Unknown";
        }
        case ValueType::file: return "File";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- variables

Variable Variable::empty(std::string name) {
    return Variable{generateId("var"), std::move(name), std::nullopt, TypeDetails::empty(ValueType::string),
                    StringValue{""}};
}

// Returns a copy with the value reset to the default of its type; this variable and its id stay as
// they are. It throws for a function type, as `TypeDetails::value` does.
Variable Variable::changeValue(const std::vector<Structure>& structures) const {
    Variable copy = *this;
    copy.value = type.value(structures);
    return copy;
}

std::string Variable::getDisplayValue(const std::vector<Structure>& structures) const {
    // The `keystone::` prefix is needed because the member of the same name hides the free
    // function.
    return value ? keystone::getDisplayValue(*value, type, structures) : "null";
}

Json Variable::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["type"] = type.toJson();
    j["value"] = keystone::toJson(value);
    return j;
}

Variable Variable::fromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    sprig::requireObject(json);
    Variable v{sprig::readString(json, "id"), sprig::readString(json, "name"),
               sprig::readOptString(json, "description"),
               TypeDetails::fromJson(sprig::readObject(json, "type"), guard.depth), std::nullopt};
    // A missing "value" leaves the variable without a fixed value, which is not the same as
    // holding the default of its type: the former shows as "null".
    if (sprig::has(json, "value")) v.value = valueFromJson(json.at("value"), guard.depth);
    return v;
}

}  // namespace keystone
