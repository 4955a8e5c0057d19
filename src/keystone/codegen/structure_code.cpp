/*
 * Writes the Dart source of one data type, either an enum or a freezed record class.
 * StructureCode::code checks the type's name first, picks the writer by the structure's type and
 * puts the data type's name in front of an error from either. The record writer goes over the
 * fields twice, once for the constructor parameters with their defaults and once for the final
 * fields with their types, and gathers the imports of both in one set.
 */
#include "keystone/codegen/structure_code.hpp"

#include "keystone/codegen/dart_text.hpp"
#include "keystone/codegen/value_code.hpp"
#include "sprig/text/recase.hpp"

#include <set>

namespace keystone {
namespace {

using dart::inQuotes;

GeneratedCode enumCode(const Structure& s) {
    const auto* e = s.properties.enums();
    if (!e) throw CodegenError("an enum holds fields instead of values");
    if (e->values.empty()) throw CodegenError("an enum needs at least one value");
    std::set<std::string> seen;
    std::string code = "enum " + s.name + " {\n";
    for (const auto& v : e->values) {
        const std::string what = "the value " + inQuotes(v.name);
        dart::require(enumValueNameProblem(v.name), what);
        if (!seen.insert(v.name).second) throw CodegenError(what + " is used twice");
        code += "\t" + v.name + ",\n";
    }
    code += "}\n";
    return {code, {}};
}

GeneratedCode recordCode(const Structure& s, const CodeLayout& layout) {
    const auto* t = s.properties.type();
    if (!t) throw CodegenError("a record type holds enum values instead of fields");
    const std::string& name = s.name;
    // The part files take the same snake-case name that path() gives the source file; change one
    // without the other and the part lines no longer match the file they stand in.
    const std::string snake = sprig::StringRecase::snakeCase(name);
    GeneratedCode out{{}, {"import 'package:freezed_annotation/freezed_annotation.dart'"}};
    std::string& c = out.code;
    c += "part '" + snake + ".freezed.dart';\n";
    c += "part '" + snake + ".g.dart';\n";
    c += "@freezed\n@JsonSerializable()\n";
    c += "class " + name + " with _$" + name + " {\n";
    c += "const " + name + "(";
    // Dart refuses an empty pair of braces in a parameter list, so a record without fields gets
    // "const Name();".
    if (!t->fields.empty()) c += "{";
    std::set<std::string> seen;
    for (const auto& f : t->fields) {
        const std::string what = "the field " + inQuotes(f.name);
        dart::require(fieldNameProblem(f.name), what);
        if (!seen.insert(f.name).second) throw CodegenError(what + " is used twice");
        // A default must be constant; one that is not (a date-time) is left
        // out, so the field is then passed like one without a default.
        const bool writeDefault =
            f.hasDefaultValue && f.value && ValueCode::isConstant(*f.value, layout, &f.type);
        // A required field needs the keyword or a default: without a default it becomes "required
        // this.age,", with the default 5 "this.age = 5,". An optional field without a default is
        // just "this.age," and is null when not passed.
        if (f.type.isRequired() && !writeDefault) c += "required ";
        c += "this." + f.name;
        if (writeDefault) {
            try {
                // The scope is empty, so a default bound to a variable ends in an error instead of
                // naming something the constructor cannot reach.
                auto v = ValueCode::code(*f.value, layout, {}, &f.type);
                c += " = " + v.code;
                out.imports.insert(v.imports.begin(), v.imports.end());
            } catch (const CodegenError& e) {
                throw CodegenError("the default of the field " + inQuotes(f.name) + ": " + e.what());
            }
        }
        c += ",\n";
    }
    if (!t->fields.empty()) c += "}";
    c += ");\n";
    c += "\nfactory " + name + ".fromJson(Map<String, dynamic> json) => _$" + name + "FromJson(json);\n";
    c += "\nMap<String, dynamic> toJson() => _$" + name + "ToJson(this);\n";
    // The first loop has already checked the names and refused duplicates, so only the types can
    // fail here.
    for (const auto& f : t->fields) {
        GeneratedCode type;
        try {
            type = TypeDetailsCode::code(f.type, layout);
        } catch (const CodegenError& e) {
            throw CodegenError("the type of the field " + inQuotes(f.name) + ": " + e.what());
        }
        c += "\n@override\n";
        // Fields built from sample JSON keep the reply's own key ("created_at" for createdAt).
        if (f.jsonKey && *f.jsonKey != f.name) c += "@JsonKey(name: " + dart::stringLiteral(*f.jsonKey) + ")\n";
        c += "final " + type.code + " " + f.name + ";\n";
        out.imports.insert(type.imports.begin(), type.imports.end());
    }
    c += "}\n";
    return out;
}

}  // namespace

std::string StructureCode::path(const Structure& structure) {
    return "structures/" + sprig::StringRecase::snakeCase(structure.name) + ".dart";
}

GeneratedCode StructureCode::code(const Structure& structure, const CodeLayout& layout) {
    try {
        dart::require(structureNameProblem(structure.name));
        return structure.type == StructureType::enums ? enumCode(structure) : recordCode(structure, layout);
    } catch (const CodegenError& e) {
        throw CodegenError("Data type " + inQuotes(structure.name) + ": " + e.what());
    }
}

}  // namespace keystone
