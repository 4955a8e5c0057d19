/*
 * Runs sample texts through the validated name types and compares the one message each gives, or
 * none if the text is accepted. The failureOf template wraps making a name and reading its failure
 * in a plain function, so that rows for different name types fit in one table and one loop checks
 * them all. A second test looks at accepted values, where LayoutName gives its text back trimmed.
 */
#include "keystone/api/api_names.hpp"
#include "keystone/layout/layout_name.hpp"
#include "keystone/structure/structure_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace keystone;

namespace {

// An empty result means the text was accepted. The name type cannot be deduced from the argument,
// so each row spells it out: failureOf<FieldName>("") gives "Enter a field name".
template <typename N>
std::optional<std::string> failureOf(const char* text) {
    return N(text).failure();
}

}  // namespace

TEST(ValidatedNames, FirstFailingRuleGivesTheMessage) {
    // Left empty on purpose: it marks the rows whose text must be accepted.
    const std::optional<std::string> ok;
    // When a text breaks several rules, the earliest one decides. "Product Order" breaks both the
    // casing rule and the character rule and gets the casing message, while "Café" passes the
    // casing rule and reaches the character rule. "default" is good camelCase and is stopped by
    // the reserved words.
    const struct {
        // Each instantiation of failureOf has this same signature, whatever its name type, so a
        // plain function pointer is enough.
        std::optional<std::string> (*check)(const char*);
        // Blanks count: three spaces are not an empty structure name and fail on casing, but for a
        // layout name they are the same as no text.
        const char* text;
        // Compared as a whole, so a change to the wording of a message has to be made here too.
        // The refusals depend on the kind of name: "toJson" is refused for a field as a member of
        // the generated class, "values" for an enum value, while "dynamic" is a good field name.
        std::optional<std::string> failure;
    } rows[] = {
        {failureOf<StructureName>, "ProductOrder", ok},
        {failureOf<StructureName>, "", "Enter a structure name"},
        {failureOf<StructureName>, "   ", "Structure name must be in PascalCase"},
        {failureOf<StructureName>, "productOrder", "Structure name must be in PascalCase"},
        {failureOf<StructureName>, "Product Order", "Structure name must be in PascalCase"},
        {failureOf<FieldName>, "firstName", ok},
        {failureOf<FieldName>, "", "Enter a field name"},
        {failureOf<FieldName>, "FirstName", "Field name must be in camelCase"},
        {failureOf<FieldName>, "first_name", "Field name must be in camelCase"},
        {failureOf<ValueName>, "ACTIVE_now", ok},
        {failureOf<ValueName>, "", "Enter a value name"},
        {failureOf<ValueName>, "in stock", "Value name cannot contain spaces"},
        {failureOf<ValueName>, " ", "Value name cannot contain spaces"},
        {failureOf<ApiName>, "getUser", ok},
        {failureOf<ApiName>, "", "Enter a API name"},
        {failureOf<ApiName>, "GetUser", "API name must be in camelCase"},
        {failureOf<ApiGroupName>, "User", ok},
        {failureOf<ApiGroupName>, "", "Enter a API Group name"},
        {failureOf<ApiGroupName>, "user", "API Group name must be in PascalCase"},
        {failureOf<VariableName>, "itemCount", ok},
        {failureOf<VariableName>, "", "Enter a variable name"},
        {failureOf<VariableName>, "ItemCount", "Variable name must be in camelCase"},
        {failureOf<VariableName>, "item_count", "Variable name must be in camelCase"},
        {failureOf<VariableName>, "item count", "Variable name must be in camelCase"},
        {failureOf<VariableName>, "   ", "Variable name must be in camelCase"},
        // The rules of the export: names it could not write are refused as typed.
        {failureOf<StructureName>, "String", "Structure name cannot be \"String\", a type that the generated code uses"},
        {failureOf<StructureName>, "Map", "Structure name cannot be \"Map\", a type that the generated code uses"},
        {failureOf<StructureName>, "Function", "Structure name cannot be \"Function\", a reserved word"},
        {failureOf<StructureName>, "Café", "Structure name can hold only letters, digits and underscores, and cannot start with a digit"},
        {failureOf<FieldName>, "default", "Field name cannot be \"default\", a reserved word"},
        {failureOf<FieldName>, "await", "Field name cannot be \"await\", a reserved word"},
        {failureOf<FieldName>, "toJson", "Field name cannot be \"toJson\", a member of the generated class"},
        {failureOf<FieldName>, "dynamic", ok},
        {failureOf<ValueName>, "class", "Value name cannot be \"class\", a reserved word"},
        {failureOf<ValueName>, "in-stock", "Value name can hold only letters, digits and underscores, and cannot start with a digit"},
        {failureOf<ValueName>, "2xl", "Value name can hold only letters, digits and underscores, and cannot start with a digit"},
        {failureOf<ValueName>, "_hidden", "Value name cannot start with an underscore"},
        {failureOf<ValueName>, "values", "Value name cannot be \"values\", a member of every enum"},
        {failureOf<ApiName>, "switch", "API name cannot be \"switch\", a reserved word"},
        {failureOf<ApiGroupName>, "Auth", ok},
        {failureOf<VariableName>, "class", "Variable name cannot be \"class\", a reserved word"},
        {failureOf<VariableName>, "yield", "Variable name cannot be \"yield\", a reserved word"},
        {failureOf<LayoutName>, "", "Enter a layout name"},
        {failureOf<LayoutName>, "   ", "Enter a layout name"},
        {failureOf<LayoutName>, "any name / at all!", ok},
    };
    // The quotes around the text make blank inputs such as "   " visible when a row fails.
    for (const auto& r : rows) EXPECT_EQ(r.check(r.text), r.failure) << '"' << r.text << '"';
}

TEST(ValidatedNames, ValuesAreTheTextAsTypedOrTrimmed) {
    // Only the ends are trimmed; the table above accepts a layout name with spaces inside it.
    EXPECT_EQ(LayoutName("  Shop  ").getOrCrash(), "Shop");
    EXPECT_EQ(StructureName("User").getOrCrash(), "User");
    EXPECT_EQ(FieldName("id").getOrCrash(), "id");
}
