/*
 * Translates a layout's types, values and variable references into Dart expressions, each paired
 * with the imports it needs. Values and units call each other recursively, with the expected type
 * handed down beside them, because a value alone does not tell an enum constant from a string or
 * which record an instance belongs to. A depth counter travels along and ends runaway nesting with
 * an error. The constant check walks values in the same way as the writer and leaves broken input
 * for the writer to report. Decoding of JSON replies is separate and yields bare text without
 * imports.
 */
#include "keystone/codegen/value_code.hpp"

#include "keystone/codegen/dart_text.hpp"
#include "keystone/codegen/structure_code.hpp"
#include "sprig/doubles.hpp"
#include "sprig/text/recase.hpp"

#include <cmath>
#include <cstdint>

namespace keystone {
namespace {

using dart::inQuotes;

using sprig::StringRecase;

// Default values reach further defaults through data-type instances; a data
// type whose default holds an instance of itself would never end.
constexpr int kMaxValueDepth = 64;

// The toolkit's colour type comes from its UI library, which no other import brings in.
constexpr const char* kColorImport = "import 'dart:ui'";

// Resolves a type's structure id or throws, and checks the structure's name because callers paste
// it straight into source. The reference points into the layout's own span, so it must not outlive
// the structures behind it.
const Structure& requireStructure(const CodeLayout& layout, const std::optional<std::string>& id) {
    if (!id) throw CodegenError("a type names no data type");
    const Structure* s = layout.findStructure(*id);
    if (!s) throw CodegenError("a type names the data type " + inQuotes(*id) + ", which is not in the layout");
    dart::require(structureNameProblem(s->name), "the data type " + inQuotes(s->name));
    return *s;
}

std::string doubleText(double v) {
    if (std::isnan(v)) return "double.nan";
    if (std::isinf(v)) return v > 0 ? "double.infinity" : "double.negativeInfinity";
    // Whole numbers are written without a fraction, so 3.0 becomes 3 and 2.5 goes on to
    // formatDouble. The bound keeps the cast within the range of std::int64_t; NaN and the
    // infinities must be handled before this point, as they have no integer form.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
    return sprig::formatDouble(v);
}

std::string durationText(std::int64_t micros) {
    // Parts of a negative duration carry the sign, so the literal keeps it.
    const bool negative = micros < 0;
    // Negating in unsigned arithmetic also works for the smallest std::int64_t, whose positive
    // counterpart does not fit the signed type.
    const std::uint64_t total = negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    const std::string sign = negative ? "-" : "";
    const std::uint64_t ms = 1000, s = 1000 * ms, min = 60 * s, h = 60 * min, d = 24 * h;
    std::string out = "Duration(";
    // Parts that are zero are left out, so 90000000 microseconds become "Duration(minutes: 1,
    // seconds: 30, )"; Dart accepts the trailing comma. With -1500000 every written part is
    // negative: "Duration(seconds: -1, milliseconds: -500, )". Zero gives "Duration()", which is a
    // duration of zero.
    auto part = [&](const char* name, std::uint64_t amount, bool last) {
        if (amount < 1) return;
        out += std::string(name) + ": " + sign + std::to_string(amount);
        if (!last) out += ", ";
    };
    part("days", total / d, false);
    part("hours", total / h % 24, false);
    part("minutes", total / min % 60, false);
    part("seconds", total / s % 60, false);
    part("milliseconds", total / ms % 1000, false);
    part("microseconds", total % 1000, true);
    out += ")";
    return out;
}

std::string jsonLiteral(const sprig::Json& j, int depth) {
    // The count goes on from the depth of the value that holds the JSON, so both kinds of nesting
    // share one limit.
    if (depth > kMaxValueDepth) throw CodegenError("a JSON value nests too deep");
    switch (j.type()) {
        case sprig::Json::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : j.items()) {
                if (!first) out += ", ";
                first = false;
                // Keys are escaped like any other text, since a quote or dollar sign in a key
                // would otherwise change the generated source.
                out += dart::stringLiteral(k) + ": " + jsonLiteral(v, depth + 1);
            }
            return out + "}";
        }
        case sprig::Json::value_t::array: {
            std::string out = "[";
            bool first = true;
            for (const auto& v : j) {
                if (!first) out += ", ";
                first = false;
                out += jsonLiteral(v, depth + 1);
            }
            return out + "]";
        }
        case sprig::Json::value_t::string: return dart::stringLiteral(j.get<std::string>());
        case sprig::Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case sprig::Json::value_t::number_integer: return std::to_string(j.get<std::int64_t>());
        case sprig::Json::value_t::number_unsigned: return std::to_string(j.get<std::uint64_t>());
        case sprig::Json::value_t::number_float: return doubleText(j.get<double>());
        default: return "null";
    }
}

// Gives null both for a missing type and for one that is not a list. Items are then written
// without a type: plain values still work, an enum value comes out as a string literal, and a
// record instance is refused by recordStructure.
const TypeDetails* itemType(const TypeDetails* type) {
    if (type)
        if (const auto* l = type->list()) return &*l->type;
    return nullptr;
}

// Guarantees that the returned structure has fields to walk, which lets instanceCode dereference
// properties.type() without a check of its own.
const Structure& recordStructure(const CodeLayout& layout, const TypeDetails* type) {
    if (!type) throw CodegenError("a data-type value has no type to be written with");
    const Structure& s = requireStructure(layout, type->typeStructureId());
    if (s.type != StructureType::type || !s.properties.type())
        throw CodegenError("a data-type value names " + inQuotes(s.name) + ", which is not a record type");
    return s;
}

GeneratedCode valueCode(const Value& value, const CodeLayout& layout, const Scope& scope, const TypeDetails* type,
                        int depth);
GeneratedCode unitCode(const Unit& unit, const CodeLayout& layout, const Scope& scope, const TypeDetails* type,
                       int depth);

// Name(field: value, …) of a record type; `entryText` gives the text of an
// instance entry, or none when the instance has no entry for the field.
template <typename Entry>
GeneratedCode instanceCode(const CodeLayout& layout, const TypeDetails* type, int depth, Entry&& entryText) {
    if (depth > kMaxValueDepth) throw CodegenError("default values nest too deep: a data type holds itself");
    const Structure& s = recordStructure(layout, type);
    // The record's own file is imported from the start, as even an instance without fields names
    // the class.
    GeneratedCode out{s.name + "(\n", {StructureCode::path(s)}};
    // The record's field list, not the instance, decides what is written and in which order;
    // entries for fields the record no longer has are ignored. With fields a and b, an entry 1 for
    // a and a default 5 for b, the arguments are "a: 1," and "b: 5,".
    for (const auto& field : s.properties.type()->fields) {
        dart::require(fieldNameProblem(field.name), "the field " + inQuotes(field.name) + " of " + inQuotes(s.name));
        std::optional<GeneratedCode> entry = entryText(field);
        if (!entry) {
            // A default is written with an empty scope, so it cannot pick up variables that happen
            // to be reachable where the instance stands. The added depth is what stops a record
            // whose default contains the record itself.
            entry = field.value ? valueCode(*field.value, layout, {}, &field.type, depth + 1) : GeneratedCode{"null", {}};
        }
        out.code += field.name + ": " + entry->code + ",\n";
        mergeImports(out, *entry);
    }
    out.code += ")\n";
    return out;
}

// An enum value is stored as the id of the constant, not its name: with id "k1" named red in the
// enum Shade, the text "k1" becomes "Shade.red". The final throw covers an id that is not found as
// well as a structure that holds no enum values.
GeneratedCode enumConstant(const CodeLayout& layout, const NormalTypeDetails& type, const std::string& valueId) {
    const Structure& s = requireStructure(layout, type.structureId);
    const auto* e = s.properties.enums();
    if (e)
        for (const auto& v : e->values)
            if (v.id == valueId) {
                dart::require(enumValueNameProblem(v.name), "the value " + inQuotes(v.name) + " of " + inQuotes(s.name));
                return {s.name + "." + v.name, {StructureCode::path(s)}};
            }
    throw CodegenError("a value of the enum " + inQuotes(s.name) + " names a value that the enum does not hold");
}

GeneratedCode valueCode(const Value& value, const CodeLayout& layout, const Scope& scope, const TypeDetails* type,
                        int depth) {
    // Each step into a list item, a record entry or a field default adds one to the depth, so this
    // check bounds the recursion for values of every kind.
    if (depth > kMaxValueDepth) throw CodegenError("a value nests too deep");
    switch (value.kind()) {
        case ValueKind::string: {
            const auto& text = value.as<StringValue>().value;
            // The declared type decides how the text is read: for an enum type it is an id to look
            // up, otherwise it becomes a string literal.
            if (type)
                if (const auto* n = type->normal(); n && n->type == ValueType::enums)
                    return enumConstant(layout, *n, text);
            return {dart::stringLiteral(text), {}};
        }
        case ValueKind::integer: return {std::to_string(value.as<IntegerValue>().value), {}};
        case ValueKind::double_: return {doubleText(value.as<DoubleValue>().value), {}};
        case ValueKind::boolean: return {value.as<BooleanValue>().value ? "true" : "false", {}};
        case ValueKind::dateTime:
            // DateTime.parse runs when the program runs, which is why isConstant answers false for
            // this kind.
            return {"DateTime.parse('" + value.as<DateTimeValue>().value.toIso8601() + "')", {}};
        case ValueKind::duration: return {durationText(value.as<DurationValue>().value.duration), {}};
        case ValueKind::color: {
            const auto& c = value.as<ColorValue>().value;
            if (!c) return {"null", {}};
            return {"Color(0x" + toHex(*c, true, false) + ")", {kColorImport}};
        }
        case ValueKind::list: {
            GeneratedCode out{"[", {}};
            bool first = true;
            for (const auto& item : value.listValue()) {
                if (!first) out.code += ", ";
                first = false;
                if (!item) {
                    out.code += "null";
                    continue;
                }
                // The scope is passed on unchanged, so a unit deep inside a list can still refer
                // to a variable that the outermost caller made reachable.
                auto c = valueCode(*item, layout, scope, itemType(type), depth + 1);
                out.code += c.code;
                mergeImports(out, c);
            }
            out.code += "]";
            return out;
        }
        case ValueKind::unitList: {
            GeneratedCode out{"[", {}};
            bool first = true;
            for (const auto& unit : value.unitListValue()) {
                if (!first) out.code += ", ";
                first = false;
                auto c = unitCode(unit, layout, scope, itemType(type), depth + 1);
                out.code += c.code;
                mergeImports(out, c);
            }
            out.code += "]";
            return out;
        }
        case ValueKind::valueJson: {
            const auto& entries = value.valueJson();
            return instanceCode(layout, type, depth, [&](const TypeField& f) -> std::optional<GeneratedCode> {
                const auto* entry = entries.find(f.id);
                // Two kinds of absence differ here: no entry at all lets instanceCode fall back to
                // the field's default, while an entry that is present but empty is an explicit
                // null and overrides the default.
                if (!entry) return std::nullopt;
                if (!*entry) return GeneratedCode{"null", {}};
                return valueCode(**entry, layout, scope, &f.type, depth + 1);
            });
        }
        case ValueKind::unitJson: {
            const auto& entries = value.unitJson();
            return instanceCode(layout, type, depth, [&](const TypeField& f) -> std::optional<GeneratedCode> {
                const auto* entry = entries.find(f.id);
                if (!entry) return std::nullopt;
                // A unit entry has no way to fall back to the default once it exists; an empty
                // value unit is written as null by unitCode.
                return unitCode(*entry, layout, scope, &f.type, depth + 1);
            });
        }
        case ValueKind::json: return {jsonLiteral(value.as<JsonValue>().value, depth), {}};
    }
    throw CodegenError("a value of an unknown kind");
}

// A fixed value goes on to valueCode and a variable is looked up by id in the scope, where the
// first match wins. The depth is passed on as it came, because the callers that nest have already
// added their step.
GeneratedCode unitCode(const Unit& unit, const CodeLayout& layout, const Scope& scope, const TypeDetails* type,
                       int depth) {
    if (const auto* v = unit.valueUnit()) {
        if (!v->value) return {"null", {}};
        return valueCode(*v->value, layout, scope, type, depth);
    }
    if (const auto* v = unit.variableUnit()) {
        // Only variables listed in the scope may be named; for others an error is thrown, since
        // the generated expression would refer to something not declared at that place.
        for (const auto& entry : scope)
            if (entry.id() == v->variableId) return VarDataCode::code(entry, layout);
        throw CodegenError("a value is bound to the variable " + inQuotes(v->variableId) +
                           ", which generated code cannot reach");
    }
    throw CodegenError("a value is bound to a function, which cannot be written as source yet");
}

bool isConstant(const Value& value, const CodeLayout& layout, const TypeDetails* type, int depth);

// A unit bound to a variable or function counts as constant on purpose of the error path:
// recordCode then calls the writer, which throws, whereas false would make it drop the default
// without a word.
bool unitIsConstant(const Unit& unit, const CodeLayout& layout, const TypeDetails* type, int depth) {
    const auto* v = unit.valueUnit();
    return !v || !v->value || isConstant(*v->value, layout, type, depth);
}

template <typename Entries, typename Check>
bool instanceIsConstant(const CodeLayout& layout, const TypeDetails* type, int depth, const Entries& entries,
                        Check&& check) {
    // Without a type the fields are unknown; answering true sends the value to the writer, where
    // recordStructure throws.
    if (!type) return true;
    const auto sid = type->typeStructureId();
    const Structure* s = sid ? layout.findStructure(*sid) : nullptr;
    if (!s || !s->properties.type()) return true;  // the writer reports it
    // The order of choice must stay the same as in instanceCode, an entry first and the field's
    // default only without one. Otherwise a date-time hidden in a nested record's default could
    // pass as constant and end up in a const constructor.
    for (const auto& f : s->properties.type()->fields) {
        if (const auto* entry = entries.find(f.id)) {
            if (!check(*entry, f)) return false;
        } else if (f.value && !isConstant(*f.value, layout, &f.type, depth + 1)) {
            return false;
        }
    }
    return true;
}

// A date-time is the one kind that makes the answer false, and it does so from any level: the list
// [1, date-time] is not constant, and neither is a record with such a list in a field.
bool isConstant(const Value& value, const CodeLayout& layout, const TypeDetails* type, int depth) {
    if (depth > kMaxValueDepth) return true;  // the writer reports it
    switch (value.kind()) {
        case ValueKind::dateTime: return false;
        case ValueKind::list:
            for (const auto& item : value.listValue())
                if (item && !isConstant(*item, layout, itemType(type), depth + 1)) return false;
            return true;
        case ValueKind::unitList:
            for (const auto& unit : value.unitListValue())
                if (!unitIsConstant(unit, layout, itemType(type), depth + 1)) return false;
            return true;
        case ValueKind::valueJson:
            return instanceIsConstant(layout, type, depth, value.valueJson(),
                                      [&](const std::optional<Value>& v, const TypeField& f) {
                                          return !v || isConstant(*v, layout, &f.type, depth + 1);
                                      });
        case ValueKind::unitJson:
            return instanceIsConstant(layout, type, depth, value.unitJson(), [&](const Unit& u, const TypeField& f) {
                return unitIsConstant(u, layout, &f.type, depth + 1);
            });
        default: return true;
    }
}

// Shortens an id to a suffix that helps tell equal names apart: "el42f" gives "42f", and ids of up
// to three chars come back whole.
std::string last3(const std::string& id) { return id.size() <= 3 ? id : id.substr(id.size() - 3); }

// Hands the name back after the check, so it can stand inside a longer expression. The check comes
// after any suffix is added, which means the complete identifier is tested.
std::string checkedName(std::string name, const std::string& what) {
    dart::checkMemberName(name, what + " " + inQuotes(name));
    return name;
}

// Decoding of a JSON value; `item` marks the elements of a decoded list, which
// are dynamic and are cast to their type.
std::string decode(const TypeDetails& type, const CodeLayout& layout, const std::string& x, bool item) {
    // Outside a list the expression is taken to have its basic JSON type already, so scalars need
    // at most a "!". List elements are dynamic and need a cast.
    const bool required = type.isRequired();
    if (const auto* l = type.list()) {
        // A required list of required integers read from x becomes "(x! as List<dynamic>).map((e)
        // => e as int).toList()". Nested lists reuse the name e at each level, which works because
        // the inner list is read from the outer e before the inner parameter takes over.
        const std::string each = ".map((e) => " + decode(*l->type, layout, "e", true) + ").toList()";
        if (required) return "(" + x + "! as List<dynamic>)" + each;
        return x + " != null ? (" + x + "! as List<dynamic>)" + each + " : null";
    }
    const auto* n = type.normal();
    if (!n) throw CodegenError("a function type cannot be decoded from a response");
    // Wraps conversions that cannot take null: an optional date-time read from x becomes "x !=
    // null ? DateTime.parse(x!) : null", a required one just "DateTime.parse(x!)".
    auto orNull = [&](const std::string& expr) { return required ? expr : x + " != null ? " + expr + " : null"; };
    switch (n->type) {
        case ValueType::string:
        case ValueType::integer:
        case ValueType::double_:
        case ValueType::boolean: {
            if (!item) return required ? x + "!" : x;
            // JSON decoding in Dart yields an int for a number such as 3, and casting that to
            // double would fail, so elements go through num first.
            if (n->type == ValueType::double_)
                return required ? "(" + x + " as num).toDouble()" : "(" + x + " as num?)?.toDouble()";
            return x + " as " + ValueTypeCode::basicCode(n->type) + (required ? "" : "?");
        }
        case ValueType::dateTime: return orNull("DateTime.parse(" + x + "!)");
        case ValueType::duration: return orNull("Duration(microseconds: " + x + "!)");
        case ValueType::type: return orNull(requireStructure(layout, n->structureId).name + ".fromJson(" + x + "!)");
        case ValueType::enums: {
            // The matcher's own parameter must not hide the value it matches.
            const std::string p = x == "e" ? "v" : "e";
            // Enum constants travel by name. For the enum Role and an element e the text is
            // "Role.values.firstWhere((v) => v.name == e!)"; firstWhere has no orElse here, so a
            // name the enum lacks throws when the generated program runs.
            return orNull(requireStructure(layout, n->structureId).name + ".values.firstWhere((" + p + ") => " + p +
                          ".name == " + x + "!)");
        }
        case ValueType::color: throw CodegenError("a colour cannot be decoded from a response");
        case ValueType::file: throw CodegenError("a file cannot be decoded from a response");
    }
    throw CodegenError("a type of an unknown kind");
}

}  // namespace

// The structure id matters only for records and enums, where a missing or unknown id throws; the
// other types ignore it.
GeneratedCode ValueTypeCode::code(ValueType type, const CodeLayout& layout,
                                  const std::optional<std::string>& structureId) {
    switch (type) {
        case ValueType::string: return {"String", {}};
        case ValueType::integer: return {"int", {}};
        case ValueType::double_: return {"double", {}};
        case ValueType::boolean: return {"bool", {}};
        case ValueType::dateTime: return {"DateTime", {}};
        case ValueType::duration: return {"Duration", {}};
        case ValueType::color: return {"Color", {kColorImport}};
        case ValueType::type:
        case ValueType::enums: {
            const Structure& s = requireStructure(layout, structureId);
            return {s.name, {StructureCode::path(s)}};
        }
        case ValueType::file: return {"File", {"import 'dart:io'"}};
    }
    throw CodegenError("a type of an unknown kind");
}

// Gives the type a value has in JSON, and must agree with what decode expects: a date-time is text
// for DateTime.parse, a duration is a count of microseconds, an enum is its constant's name.
std::string ValueTypeCode::basicCode(ValueType type) {
    switch (type) {
        case ValueType::string:
        case ValueType::enums:
        case ValueType::dateTime: return "String";
        case ValueType::integer:
        case ValueType::duration: return "int";
        case ValueType::double_: return "double";
        case ValueType::boolean: return "bool";
        case ValueType::type: return "Map<String, dynamic>";
        case ValueType::color: throw CodegenError("a colour has no JSON form");
        case ValueType::file: throw CodegenError("a file has no JSON form");
    }
    throw CodegenError("a type of an unknown kind");
}

// Builds the type from the inside out, passing the basic flag down to list items, return types and
// parameters. An optional list of required integers gives "List<int>?", and a required function
// type without a return type and with one text parameter gives "void Function(String name)".
GeneratedCode TypeDetailsCode::code(const TypeDetails& type, const CodeLayout& layout, bool basic) {
    GeneratedCode out;
    if (const auto* n = type.normal()) {
        if (basic) out.code = ValueTypeCode::basicCode(n->type);
        else out = ValueTypeCode::code(n->type, layout, n->structureId);
    } else if (const auto* l = type.list()) {
        auto item = code(*l->type, layout, basic);
        out.code = "List<" + item.code + ">";
        out.imports = std::move(item.imports);
    } else if (const auto* f = type.function()) {
        if (f->returnType) out = code(**f->returnType, layout, basic);
        else out.code = "void";
        out.code += " Function(";
        bool first = true;
        for (const auto& p : f->parameters) {
            dart::require(variableNameProblem(p.name), "the parameter " + inQuotes(p.name) + " of a function type");
            auto pc = code(p.type, layout, basic);
            if (!first) out.code += ", ";
            first = false;
            out.code += pc.code + " " + p.name;
            mergeImports(out, pc);
        }
        out.code += ")";
    }
    // The mark is added last so that it applies to the whole type; for a function type it lands
    // after the closing parenthesis, not on the return type.
    if (!type.isRequired()) out.code += "?";
    return out;
}

std::string TypeDetailsCode::decodedResponse(const TypeDetails& type, const CodeLayout& layout,
                                             const std::string& expression) {
    // The result is text only. A caller whose type contains a record or enum has to get the
    // imports for it elsewhere, for instance from code() for the same type.
    return decode(type, layout, expression, false);
}

std::string TypeDetailsCode::decodedItem(const TypeDetails& type, const CodeLayout& layout,
                                         const std::string& expression) {
    return decode(type, layout, expression, true);
}

GeneratedCode ValueCode::code(const Value& value, const CodeLayout& layout, const Scope& scope,
                              const TypeDetails* type) {
    return valueCode(value, layout, scope, type, 0);
}

bool ValueCode::isConstant(const Value& value, const CodeLayout& layout, const TypeDetails* type) {
    // The qualified name is needed: unqualified, it would find this member first and hide the
    // function with the depth parameter.
    return keystone::isConstant(value, layout, type, 0);
}

GeneratedCode UnitCode::code(const Unit& unit, const CodeLayout& layout, const Scope& scope, const TypeDetails* type) {
    return unitCode(unit, layout, scope, type, 0);
}

GeneratedCode VarDataCode::code(const VarData& entry, const CodeLayout& layout) {
    // The branches are chosen at compile time because each alternative has different members. An
    // alternative without a branch of its own lands in the last one and compiles only if it has a
    // variable with a name and an id.
    return std::visit(
        [&](const auto& d) -> GeneratedCode {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, ColorStyleData>) {
                const std::string styles = StringRecase::pascalCase(layout.name) + "Styles";
                dart::checkTypeName(styles, "the styles class of the layout " + inQuotes(layout.name));
                const std::string member =
                    checkedName(StringRecase::camelCase(d.colorStyle.name) + last3(d.colorStyle.id), "the colour style");
                // The text refers to a variable called context, so it can only be placed where one
                // is in reach.
                return {styles + ".colors(context)." + member, {"styles.dart"}};
            } else if constexpr (std::is_same_v<D, AnimationData>) {
                // The element's id, not its name, identifies the animation: element "el42f" gives
                // "anim42f", from which the action's track is then read.
                const std::string anim = checkedName("anim" + last3(d.elementId), "the animation");
                const std::string track =
                    checkedName(StringRecase::camelCase(d.action.name) + last3(d.action.id), "the animation track");
                return {anim + ".get(" + track + ")", {}};
            } else if constexpr (std::is_same_v<D, ElementVariableData>) {
                return {checkedName(StringRecase::camelCase(d.variable.name) + last3(d.variable.id), "the variable") +
                            ".value",
                        {}};
            } else if constexpr (std::is_same_v<D, ParameterData>) {
                // A parameter is named exactly as declared, with no id suffix and no ".value",
                // unlike the variables in the other branches.
                return {checkedName(d.parameter.name, "the parameter"), {}};
            } else {
                // The name is used here without a change of case, so a name with a blank in it is
                // refused by checkedName instead of being turned into an identifier.
                return {checkedName(d.variable.name + last3(d.variable.id), "the variable") + ".value", {}};
            }
        },
        entry.variant());
}

}  // namespace keystone
