/*
 * Checks how data types become Dart source: records turn into freezed classes with JSON methods,
 * enums into plain Dart enums. Each test fills a Fixture with structures and passes one of them,
 * with the fixture's layout, to StructureCode::code, since a field can name another structure by
 * id. Most expectations are on the raw text, which has no indentation yet; one test sends the same
 * code through CodeFiles::dartSource to check the final layout. The last tests cover names that
 * cannot be written and compare the export's errors with those of the name classes.
 */
#include "codegen_fixture.hpp"

#include "keystone/api/api_names.hpp"
#include "keystone/codegen/api_code.hpp"
#include "keystone/codegen/code_files.hpp"
#include "keystone/codegen/structure_code.hpp"
#include "keystone/structure/structure_names.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace keystone;
using namespace codegen_fixture;

namespace {

// Success gives the text "no error", so a structure that is wrongly accepted shows up as a plain
// mismatch in the caller's comparison. Only CodegenError is caught; another exception would fail
// the test itself.
std::string errorOf(const Structure& s, const Fixture& f) {
    try {
        StructureCode::code(s, f.layout());
    } catch (const CodegenError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// The smallest record with both kinds of constructor parameter. `name` is not nullable and has no
// default, so it is `required`; `age` has the default 18, so it is optional, yet its type stays
// `int?`.
TEST(StructureCodeTest, PersonRecord) {
    Fixture f;
    f.structures = {record("struct_person", "Person",
                           {field("name", normal(ValueType::string)),
                            field("age", normal(ValueType::integer, false), IntegerValue{18}, true)})};
    // This is the text before formatting: the first parameter follows the opening brace directly
    // and nothing is indented.
    const auto code = StructureCode::code(f.structures[0], f.layout());
    EXPECT_EQ(code.code, R"(part 'person.freezed.dart';
part 'person.g.dart';
@freezed
@JsonSerializable()
class Person with _$Person {
const Person({required this.name,
this.age = 18,
});

factory Person.fromJson(Map<String, dynamic> json) => _$PersonFromJson(json);

Map<String, dynamic> toJson() => _$PersonToJson(this);

@override
final String name;

@override
final int? age;
}
)");
    // The `part` lines belong to the code, while imports are collected apart as a set.
    EXPECT_EQ(code.imports, std::set<std::string>{"import 'package:freezed_annotation/freezed_annotation.dart'"});
    EXPECT_EQ(StructureCode::path(f.structures[0]), "structures/person.dart");
}

// The two smallest bodies: an enum, which needs no imports at all, and a record without fields.
TEST(StructureCodeTest, EnumAndEmptyRecord) {
    Fixture f;
    f.structures = {enumeration("struct_status", "Status", {"Active", "Blocked"}),
                    record("struct_empty", "UserProfile", {})};
    EXPECT_EQ(StructureCode::code(f.structures[0], f.layout()),
              (GeneratedCode{"enum Status {\n\tActive,\n\tBlocked,\n}\n", {}}));
    const auto empty = StructureCode::code(f.structures[1], f.layout()).code;
    // Without fields the braces of the parameter list must go too, because Dart does not accept an
    // empty `({})`.
    EXPECT_NE(empty.find("const UserProfile();\n"), std::string::npos);
    EXPECT_EQ(empty.find("@override"), std::string::npos);
    // The file name is the type name in snake case: UserProfile becomes user_profile.
    EXPECT_EQ(StructureCode::path(f.structures[1]), "structures/user_profile.dart");
}

// The same kinds of structure as above, but run through the formatter, so indentation, one
// parameter per line and line breaks count.
TEST(StructureCodeTest, WrittenAsTheLanguageFormatterLaysItOut) {
    Fixture f;
    TypeField created = field("createdAt", normal(ValueType::dateTime));
    created.jsonKey = "created_at";
    f.structures = {
        record("struct_person", "Person",
               {field("name", normal(ValueType::string)),
                field("age", normal(ValueType::integer, false), IntegerValue{18}, true)}),
        // A name long enough that `fromJson` no longer fits its line, with a nested generic type.
        record("struct_summary", "CustomerOrderSummary",
               {created, field("totals", TypeDetails::listOf(normal(ValueType::double_), false))}),
        enumeration("struct_status", "Status", {"active", "blocked"}),
        record("struct_empty", "UserProfile", {}),
    };
    // The entries pair with `f.structures` by index, so a structure added or moved above needs the
    // same change here.
    const char* const formatted[] = {
        R"(part 'person.freezed.dart';
part 'person.g.dart';
@freezed
@JsonSerializable()
class Person with _$Person {
  const Person({
    required this.name,
    this.age = 18,
  });

  factory Person.fromJson(Map<String, dynamic> json) => _$PersonFromJson(json);

  Map<String, dynamic> toJson() => _$PersonToJson(this);

  @override
  final String name;

  @override
  final int? age;
}
)",
        R"(part 'customer_order_summary.freezed.dart';
part 'customer_order_summary.g.dart';
@freezed
@JsonSerializable()
class CustomerOrderSummary with _$CustomerOrderSummary {
  const CustomerOrderSummary({
    required this.createdAt,
    this.totals,
  });

  factory CustomerOrderSummary.fromJson(Map<String, dynamic> json) =>
      _$CustomerOrderSummaryFromJson(json);

  Map<String, dynamic> toJson() => _$CustomerOrderSummaryToJson(this);

  @override
  @JsonKey(name: 'created_at')
  final DateTime createdAt;

  @override
  final List<double>? totals;
}
)",
        "enum Status {\n  active,\n  blocked,\n}\n",
        R"(part 'user_profile.freezed.dart';
part 'user_profile.g.dart';
@freezed
@JsonSerializable()
class UserProfile with _$UserProfile {
  const UserProfile();

  factory UserProfile.fromJson(Map<String, dynamic> json) =>
      _$UserProfileFromJson(json);

  Map<String, dynamic> toJson() => _$UserProfileToJson(this);
}
)",
    };
    // The `fromJson` factory shows the 80 column limit: for Person the line takes 79 columns and
    // stays whole, for UserProfile it would take 89 and breaks after the arrow.
    for (std::size_t i = 0; i < f.structures.size(); ++i) {
        // A record's output starts with imports, so the comparison begins two characters past the
        // first "\n\n". The enum has no imports and is compared from position 0.
        const std::string out = CodeFiles::dartSource(f.name, StructureCode::code(f.structures[i], f.layout()));
        // The import lines, if any, come first, then an empty line.
        EXPECT_EQ(out.substr(out.starts_with("import ") ? out.find("\n\n") + 2 : 0), formatted[i]);
    }
}

// Covers how a constructor parameter is chosen: a constant value with the default flag gives
// `this.x = value`, otherwise a nullable field gives plain `this.x`, and what remains is `required
// this.x`.
TEST(StructureCodeTest, DefaultsRequiredFlagsAndImports) {
    Fixture f;
    // Used by two fields, once inside a nullable list and once directly, so its import is asked
    // for twice.
    const TypeDetails address = normal(ValueType::type, true, "struct_address");
    f.structures = {
        record("struct_address", "Address", {field("street", normal(ValueType::string))}),
        enumeration("struct_status", "Status", {"active", "blocked"}),
        record("struct_user", "User",
               {field("nick", normal(ValueType::string), toValue("anon"), true),
                field("state", normal(ValueType::enums, true, "struct_status"), toValue("enum-val_blocked"), true),
                // A default that is not constant (a date-time) is left out.
                field("joined", normal(ValueType::dateTime), DateTimeValue{}, true),
                // A value without the default flag is not a default.
                field("score", normal(ValueType::integer), IntegerValue{3}, false),
                field("homes", listOf(address, false)),
                field("work", address)}),
    };
    // Traced by field: `nick` and `state` keep their defaults, and the stored id enum-val_blocked
    // is written as Status.blocked. `joined` and `score` lose theirs and become required, `homes`
    // is nullable and so optional, and `work` is required.
    const auto code = StructureCode::code(f.structures[2], f.layout());
    EXPECT_NE(code.code.find("const User({this.nick = 'anon',\nthis.state = Status.blocked,\nrequired this.joined,\n"
                             "required this.score,\nthis.homes,\nrequired this.work,\n});"),
              std::string::npos)
        << code.code;
    EXPECT_NE(code.code.find("final List<Address>? homes;"), std::string::npos);
    // Other data types are listed by their file path, while the package import is a whole
    // statement. The set holds address.dart once although two fields use it.
    EXPECT_EQ(code.imports, (std::set<std::string>{"import 'package:freezed_annotation/freezed_annotation.dart'",
                                                   "structures/address.dart", "structures/status.dart"}));
}

// An annotation is written only where the JSON key differs from the field name. The `tint` field
// also shows that a colour counts as a constant default.
TEST(StructureCodeTest, JsonKeysAndTheColourImport) {
    Fixture f;
    TypeField created = field("createdAt", normal(ValueType::dateTime));
    created.jsonKey = "created_at";
    TypeField name = field("name", normal(ValueType::string));
    name.jsonKey = "name";  // the same as the name: no annotation
    TypeField odd = field("price", normal(ValueType::double_, false));
    // The apostrophe would end the Dart string and the dollar sign would start an interpolation,
    // so both must be escaped in the annotation.
    odd.jsonKey = "it's $price";
    TypeField tint = field("tint", normal(ValueType::color), ColorValue{Color::fromArgb32(0xFF112233)}, true);
    f.structures = {record("struct_order", "Order", {created, name, odd, tint})};
    const auto code = StructureCode::code(f.structures[0], f.layout());
    EXPECT_NE(code.code.find("@override\n@JsonKey(name: 'created_at')\nfinal DateTime createdAt;\n"), std::string::npos)
        << code.code;
    EXPECT_NE(code.code.find("@override\nfinal String name;\n"), std::string::npos) << code.code;
    EXPECT_NE(code.code.find("@JsonKey(name: 'it\\'s \\$price')\nfinal double? price;"), std::string::npos) << code.code;
    EXPECT_EQ(code.code.find("@JsonKey(name: 'name')"), std::string::npos);
    // A colour field, and its default, need the colour type's import.
    EXPECT_NE(code.code.find("this.tint = Color(0xFF112233),"), std::string::npos) << code.code;
    // One import serves both the type of `tint` and its default value.
    EXPECT_EQ(code.imports, (std::set<std::string>{"import 'package:freezed_annotation/freezed_annotation.dart'",
                                                   "import 'dart:ui'"}));
}

// Each row breaks one rule, and the message must lead to the culprit: first the data type, then
// the field or value if that is where the fault lies, then the rule.
TEST(StructureCodeTest, NamesThatCannotReachSourceFailNamingTheRecord) {
    Fixture f;
    // The record name is a good one here, so the field name alone can cause the failure.
    auto withField = [](std::string name) { return record("struct_a", "Account", {field(std::move(name), normal(ValueType::string))}); };
    // `message` is only the beginning of the expected text, which lets a row stop before the rest
    // of a long rule.
    const struct {
        Structure s;
        std::string message;
    } rows[] = {
        {record("struct_a", "class", {}), "Data type \"class\": Structure name must be in PascalCase"},
        {record("struct_a", "Bad Name", {}), "Data type \"Bad Name\": Structure name must be in PascalCase"},
        {record("struct_a", "Evil(){}", {}), "Data type \"Evil(){}\": Structure name can hold only letters"},
        {record("struct_a", "String", {}), "Data type \"String\": Structure name cannot be \"String\", a type"},
        {withField("switch"), "Data type \"Account\": the field \"switch\": Field name cannot be \"switch\", a reserved word"},
        {withField("_secret"), "Data type \"Account\": the field \"_secret\": Field name must be in camelCase"},
        {withField("a'); print('x"), "Data type \"Account\": the field \"a'); print('x\": Field name must be in camelCase"},
        {withField("toJson"), "Data type \"Account\": the field \"toJson\": Field name cannot be \"toJson\", a member"},
        {record("struct_a", "Account", {field("id", normal(ValueType::string)), field("id", normal(ValueType::integer))}),
         "Data type \"Account\": the field \"id\" is used twice"},
        {enumeration("struct_e", "Mode", {"on", "null"}),
         "Data type \"Mode\": the value \"null\": Value name cannot be \"null\", a reserved word"},
        {enumeration("struct_e", "Mode", {"values"}), "Data type \"Mode\": the value \"values\": Value name cannot be"},
        {enumeration("struct_e", "Mode", {"on", "on"}), "Data type \"Mode\": the value \"on\" is used twice"},
        {enumeration("struct_e", "Mode", {}), "Data type \"Mode\": an enum needs at least one value"},
        {record("struct_a", "Account", {field("x", normal(ValueType::type, true, "struct_gone"))}),
         "Data type \"Account\": the type of the field \"x\": a type names the data type \"struct_gone\""},
    };
    // `rfind` with position 0 can match only at the start, so this tests for a prefix. The "no
    // error" text matches no row, so an accepted name fails as well.
    for (const auto& r : rows) EXPECT_EQ(errorOf(r.s, f).rfind(r.message, 0), 0u) << errorOf(r.s, f);

    // A body that does not match the kind cannot be written.
    Structure mixed = enumeration("struct_m", "Mixed", {"a"});
    // The body still holds enum values while the kind now says record. The two are set separately,
    // so the generator has to compare them.
    mixed.type = StructureType::type;
    EXPECT_EQ(errorOf(mixed, f), "Data type \"Mixed\": a record type holds enum values instead of fields");
}

// A name that the editor accepts is one the export writes, and a name it
// refuses fails the export with the message shown under the field.
TEST(StructureCodeTest, TheEditorsAndTheExportShareOneRulePerName) {
    // Every loop compares two optional texts: the export's error and the name class's failure with
    // the export's prefix. Both are empty for an accepted name. The lists mix good and bad names
    // without marking them, since what is tested is agreement, not which names pass.
    Fixture f;
    auto apiNamed = [](std::string name, std::string varName) {
        // Everything but the two names is fixed, so a difference between names comes from the name
        // under test.
        Api a;
        a.id = "api_1";
        a.name = std::move(name);
        a.url = "https://x.io";
        a.properties.response = variable("response", normal(ValueType::string));
        a.properties.variables = {variable(std::move(varName), normal(ValueType::string))};
        return a;
    };
    // Unlike `errorOf`, success gives nullopt here, so that the result compares directly with
    // `failure()`.
    auto exportError = [&](const std::function<void()>& generate) -> std::optional<std::string> {
        try {
            generate();
        } catch (const CodegenError& e) {
            return e.what();
        }
        return std::nullopt;
    };
    auto withPrefix = [](std::string prefix, std::optional<std::string> failure) -> std::optional<std::string> {
        // An empty failure must stay empty: with a prefix added, an accepted name would be
        // expected to fail.
        if (!failure) return std::nullopt;
        return prefix + *failure;
    };
    for (const char* name : {"Person", "String", "Map", "Function", "Bad Name", "class", "X9", "9X"}) {
        // A record without fields, so the type name is all there is to refuse.
        const Structure s = record("struct_a", name, {});
        EXPECT_EQ(exportError([&] { StructureCode::code(s, f.layout()); }),
                  withPrefix("Data type \"" + std::string(name) + "\": ", StructureName(name).failure()))
            << name;
    }
    for (const char* name : {"createdAt", "default", "class", "toJson", "hashCode", "_x", "dynamic", "first name"}) {
        // The error names two levels, the record and then the field, so the expected prefix holds
        // both.
        const Structure s = record("struct_a", "Account", {field(name, normal(ValueType::string))});
        EXPECT_EQ(exportError([&] { StructureCode::code(s, f.layout()); }),
                  withPrefix("Data type \"Account\": the field \"" + std::string(name) + "\": ", FieldName(name).failure()))
            << name;
    }
    for (const char* name : {"active", "default", "in-stock", "values", "index", "ACTIVE_now"}) {
        // `values` and `index` are in the list because Dart enums already have members with these
        // names.
        const Structure s = enumeration("struct_e", "Mode", {name});
        EXPECT_EQ(exportError([&] { StructureCode::code(s, f.layout()); }),
                  withPrefix("Data type \"Mode\": the value \"" + std::string(name) + "\": ", ValueName(name).failure()))
            << name;
    }
    for (const char* name : {"getUsers", "class", "default", "GetUsers", "get_users"}) {
        // The variable keeps the name "id" while the API's own name changes; the next loop does
        // the reverse.
        EXPECT_EQ(exportError([&] { ApiCode::code(apiNamed(name, "id"), f.layout()); }),
                  withPrefix("API \"" + std::string(name) + "\": ", ApiName(name).failure()))
            << name;
    }
    for (const char* name : {"userId", "class", "default", "yield", "UserId"}) {
        // With the API name fixed, the variable's failure comes after the API prefix, in the same
        // two levels as a record and its field.
        EXPECT_EQ(exportError([&] { ApiCode::code(apiNamed("getUsers", name), f.layout()); }),
                  withPrefix("API \"getUsers\": the variable \"" + std::string(name) + "\": ", VariableName(name).failure()))
            << name;
    }
    for (const char* name : {"Auth", "Class", "auth", "Map"}) {
        // The group's lists are empty, so its name is the only part that varies.
        const ApiGroup g{"api-grp_1", name, std::nullopt, "layout_1", {}, {}};
        EXPECT_EQ(exportError([&] { ApiGroupCode::code(g, f.layout()); }),
                  withPrefix("API group \"" + std::string(name) + "\": ", ApiGroupName(name).failure()))
            << name;
    }
}
