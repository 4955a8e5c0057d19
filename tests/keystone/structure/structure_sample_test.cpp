/*
 * Checks how structuresFromSample turns a sample JSON object into structures: the given one comes
 * first with its fields replaced, followed by the types made for nested objects, which fields
 * refer to by id. Helpers make the starting structures, run the build and render a field's type as
 * short text, looking ids up in the built list. The tests go from one complete order, with its
 * save and undo steps, through the type chosen for each value and the naming rules to the samples
 * that are refused.
 */
#include "keystone/structure/structure_sample.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace keystone;

namespace {

// Each call gets a fresh id, and the layout id given here is the one the nested types are expected
// to take over.
Structure newType(std::string name) {
    Structure s = Structure::empty(StructureType::type, "layout_1");
    s.name = std::move(name);
    return s;
}

// Plays the part of a structure that is in the layout already. The id follows from the name, as in
// "struct_old_Customer", so it is the same in every run.
Structure existingType(std::string name) {
    Structure s = newType(std::move(name));
    s.id = "struct_old_" + s.name;
    return s;
}

// Throws if the structure is not of the type kind. The reference points into s, so s has to
// outlive it.
const std::vector<TypeField>& fieldsOf(const Structure& s) { return std::get<TypeProperties>(s.properties).fields; }

// "integer", "string?", "[dateTime]", "type<OrderCustomer>": compact enough for tables.
std::string describe(const TypeDetails& t, const std::vector<Structure>& built) {
    std::string out;
    if (const auto* l = t.list()) {
        // Recurses into the item type before adding the brackets, so an optional item gives
        // "[integer?]", while an optional list would give "[integer]?".
        out = "[" + describe(*l->type, built) + "]";
    } else {
        const auto* n = t.normal();
        out = std::string(kValueTypeNames.name(n->type));
        if (n->structureId) {
            // Looks only in the built list. A field that refers to a structure outside it prints
            // "missing" and the id, so a broken link shows up as a text mismatch.
            const Structure* s = findStructure(built, *n->structureId);
            out += "<" + (s ? s->name : "missing " + *n->structureId) + ">";
        }
    }
    return out + (t.isRequired() ? "" : "?");
}

std::vector<Structure> build(const std::string& sample, const std::vector<Structure>& existing = {}) {
    auto built = structuresFromSample(newType("Order"), sample, existing);
    // Not an ASSERT, which needs a function returning void. The streamed error() is evaluated only
    // if the check fails, when there is an error to read; the function then returns an empty list.
    EXPECT_TRUE(built.has_value()) << built.error();
    return built.value_or(std::vector<Structure>{});
}

}  // namespace

TEST(StructureSample, OrderExampleGivesThreeTypesInOneTransaction) {
    Structure order = newType("Order");
    order.description = "An order";
    // Set so that the checks below can tell what the top structure keeps from what the nested ones
    // must not inherit.
    order.folderId = "fol_1";
    order.properties = TypeProperties{{TypeField::empty()}};  // fields added by hand are replaced
    const auto built = structuresFromSample(
        order, R"({"id":7,"created_at":"2024-03-01T09:05:00Z","customer":{"name":"x"},"items":[{"sku":"s"}]})", {});
    ASSERT_TRUE(built.has_value()) << built.error();
    ASSERT_EQ(built->size(), 3u);
    // The given structure comes first, then the nested types in the order of their members. The
    // size was asserted before, so these indexes exist.
    const Structure &top = (*built)[0], &customer = (*built)[1], &items = (*built)[2];
    EXPECT_EQ(top.id, order.id);
    EXPECT_EQ(top.description, order.description);
    EXPECT_EQ(top.folderId, order.folderId);
    EXPECT_EQ(customer.name, "OrderCustomer");
    EXPECT_EQ(items.name, "OrderItems");
    for (const Structure* nested : {&customer, &items}) {
        EXPECT_TRUE(nested->id.starts_with("struct_"));
        EXPECT_NE(nested->id, top.id);
        EXPECT_EQ(nested->layoutId, "layout_1");
        // Neither the folder nor the description of the order is passed down.
        EXPECT_FALSE(nested->folderId || nested->description);
        EXPECT_EQ(nested->type, StructureType::type);
    }

    struct Row {
        const char* name;
        // Empty when the field name equals the key in the sample; "created_at" becomes createdAt
        // and has to remember its key.
        std::optional<std::string> jsonKey;
        std::string type;
    };
    const std::vector<Row> expected = {{"id", std::nullopt, "integer"},
                                       {"createdAt", "created_at", "dateTime"},
                                       {"customer", std::nullopt, "type<OrderCustomer>"},
                                       {"items", std::nullopt, "[type<OrderItems>]"}};
    const auto& fields = fieldsOf(top);
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].jsonKey, expected[i].jsonKey);
        EXPECT_EQ(describe(fields[i].type, *built), expected[i].type);
        EXPECT_TRUE(fields[i].id.starts_with("field_"));
        EXPECT_FALSE(fields[i].hasDefaultValue);
    }
    // The value from the sample is kept even though the field is not marked as having a default.
    EXPECT_EQ(fields[0].value, Value(IntegerValue{7}));
    EXPECT_EQ(fields[1].value, Value(DateTimeValue{sprig::DateTime::parseIso8601("2024-03-01T09:05:00Z")}));
    ASSERT_EQ(fieldsOf(customer).size(), 1u);
    EXPECT_EQ(describe(fieldsOf(customer)[0].type, *built), "string");
    ASSERT_EQ(fieldsOf(items).size(), 1u);
    EXPECT_EQ(fieldsOf(items)[0].name, "sku");

    // The undo deletes the types in the same order as they were saved, so step i undoes action i.
    const auto edit = sampleTypesEdit(*built);
    ASSERT_EQ(edit.actions.size(), 3u);
    ASSERT_EQ(edit.undo.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(edit.actions[i], ProjectDataAction((*built)[i].save()));
        EXPECT_EQ(edit.undo[i], ProjectDataAction((*built)[i].delete_()));
    }
}

TEST(StructureSample, MemberValuesGiveTypes) {
    // A null value gives an optional string. In a list, a null makes the item optional and the
    // first item that is not null decides its type: [null,1,2] gives "[integer?]", and [[],[1]]
    // stops at the empty inner list and gives "[[string]]".
    const struct {
        // Whole numbers that fit in 64 signed bits are integers; 9223372036854775808 is one too
        // large and becomes a double, as does 1e3 because of its exponent. Text is a date only if
        // the calendar has that day: 2023 has no February 29, and "12345678" would need month 56.
        const char* sample;  // the value of one member "x"
        // Written in the notation of describe(), where a trailing "?" means not required.
        const char* type;
        // Counts the types built besides Order itself. In this table such a type is called OrderX,
        // after the one member "x".
        std::size_t nestedTypes;
    } rows[] = {
        {"null", "string?", 0},
        {"[]", "[string]", 0},
        {"[null]", "[string?]", 0},
        {"[1,null]", "[integer?]", 0},
        {"[null,1,2]", "[integer?]", 0},
        {"[1,2]", "[integer]", 0},
        {"[[1]]", "[[integer]]", 0},
        {"[[],[1]]", "[[string]]", 0},
        {R"([1,{"a":1}])", "[integer]", 0},  // only the first present item counts
        {R"([null,[{"a":1}]])", "[[type<OrderX>]]", 1},  // a list item type is always required
        {"{}", "type<OrderX>", 1},
        {R"([[{"a":1}]])", "[[type<OrderX>]]", 1},
        {"true", "boolean", 0},
        {"7", "integer", 0},
        {"-0", "integer", 0},
        {"19.5", "double", 0},
        {"1e3", "double", 0},
        {"9223372036854775807", "integer", 0},
        {"-9223372036854775808", "integer", 0},
        {"9223372036854775808", "double", 0},
        {"18446744073709551616", "double", 0},
        {"-9223372036854775809", "double", 0},
        {"123456789012345678901234567890", "double", 0},
        {R"("hello")", "string", 0},
        {R"("")", "string", 0},
        {R"("2024-03-01")", "dateTime", 0},
        {R"("20240301")", "dateTime", 0},
        {R"("2024-03-01 09:05")", "dateTime", 0},
        {R"("2024-03-01T09:05:00.123456+01:00")", "dateTime", 0},
        {R"("-002024-03-01T09Z")", "dateTime", 0},
        {R"("2024.03.01")", "string", 0},
        {R"("2024-3-1")", "string", 0},
        {R"("2024-13-01")", "string", 0},
        {R"("2023-02-29")", "string", 0},
        {R"("12345678")", "string", 0},
        {R"("2024-03-01Z")", "string", 0},  // a zone needs a time
        {R"("2024-03-01T09:05:00Z trailing")", "string", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sample);
        const auto built = build(std::string(R"({"x":)") + row.sample + "}");
        // Stops the test on a wrong size, since the next lines index into the result.
        ASSERT_EQ(built.size(), 1 + row.nestedTypes);
        ASSERT_EQ(fieldsOf(built[0]).size(), 1u);
        EXPECT_EQ(describe(fieldsOf(built[0])[0].type, built), row.type);
    }
    // Samples give the fields' values, typed as the field is.
    const auto values = build(R"({"a":null,"b":[1],"c":{"d":1},"e":9223372036854775808,"f":"s"})");
    const auto& f = fieldsOf(values[0]);
    EXPECT_EQ(f[0].value, Value(StringValue{""}));
    EXPECT_EQ(f[1].value, Value(ListValue{}));
    EXPECT_EQ(f[2].value, Value(ValueJsonValue{}));
    EXPECT_EQ(f[3].value, Value(DoubleValue{9223372036854775808.0}));
    EXPECT_EQ(f[4].value, Value(StringValue{"s"}));
}

TEST(StructureSample, NestedTypesAreNamedByPathAndNumbered) {
    // OrderCustomer and OrderCustomer1 are taken, so the first customer becomes OrderCustomer2,
    // and its address builds on that final name. The member "Customer" asks for the same base name
    // and gets 3. Objects inside a list are named after the member that holds the list.
    const auto built = build(R"({"customer":{"address":{"city":"c"}},"Customer":{},"items":[{"tags":[{"t":1}]}]})",
                             {existingType("OrderCustomer"), existingType("OrderCustomer1")});
    std::vector<std::string> names;
    for (const auto& s : built) names.push_back(s.name);
    // Depth first in member order; the second "customer" is numbered against this run's names too.
    EXPECT_EQ(names, (std::vector<std::string>{"Order", "OrderCustomer2", "OrderCustomer2Address", "OrderCustomer3",
                                               "OrderItems", "OrderItemsTags"}));
    EXPECT_EQ(describe(fieldsOf(built[1])[0].type, built), "type<OrderCustomer2Address>");
}

TEST(StructureSample, FieldNamesAreCamelCaseAndCollisionsNumberedKeepingTheKey) {
    // "user_id" takes userId first. The key "userId" then has to become userId1, and the key
    // "userId1" finds that name taken and gets its own number, userId11. Each changed name keeps
    // its original key, while "email" needs none.
    const auto built = build(R"({"user_id":1,"userId":2,"userId1":3,"email":"e","first-name":"f","Customer":"c"})");
    struct Row {
        const char* name;
        std::optional<std::string> jsonKey;
    };
    const std::vector<Row> expected = {{"userId", "user_id"}, {"userId1", "userId"}, {"userId11", "userId1"},
                                       {"email", std::nullopt}, {"firstName", "first-name"}, {"customer", "Customer"}};
    const auto& fields = fieldsOf(built[0]);
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].jsonKey, expected[i].jsonKey) << expected[i].name;
    }
}

TEST(StructureSample, RefusedSamplesSayWhy) {
    // nested(3) gives {"a":{"a":{}}}: two wrapping objects around the empty one.
    auto nested = [](int levels) {  // an object holding objects, `levels` deep in all
        std::string text;
        for (int i = 1; i < levels; ++i) text += R"({"a":)";
        text += "{}";
        text.append(levels - 1, '}');
        return text;
    };
    // The outer object counts as a level, so lists(3) holds just two brackets: {"a":[[]]}.
    auto lists = [](int levels) { return R"({"a":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}"; };
    // The text inside the quotes alone reaches the limit, and the characters around it push the
    // sample over.
    const std::string big = R"({"a":")" + std::string(kMaxSampleBytes, 'x') + R"("})";

    // Exactly 32 levels are still accepted; the table below refuses 33 of either kind.
    EXPECT_TRUE(structuresFromSample(newType("Order"), nested(32), {}).has_value());
    EXPECT_TRUE(structuresFromSample(newType("Order"), lists(32), {}).has_value());
    // Brackets inside a string are not nesting. The escaped quote near the end must not be taken
    // for the end of the string, or the bracket after it would be counted.
    EXPECT_TRUE(structuresFromSample(newType("Order"), R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"["})", {}).has_value());

    // Positions in the messages count from 1: empty text fails at character 1, and in {"a":} the
    // closing brace is the sixth. The rows with a bad name use the valid sample {}, so the name
    // alone is at fault.
    const struct {
        std::string name;
        std::string sample;
        std::string message;
    } rows[] = {
        {"Order", "[1,2]", "Sample data must be a JSON object"},
        {"Order", R"("text")", "Sample data must be a JSON object"},
        {"Order", "7", "Sample data must be a JSON object"},
        {"Order", "", "Sample data is not valid JSON (at character 1)"},
        {"Order", R"({"a":})", "Sample data is not valid JSON (at character 6)"},
        {"Order", R"({"a":1e999})", "Sample data holds a number out of range"},
        {"Order", R"({"ok":1,"_":2})", R"(The key "_" gives no field name)"},
        {"Order", R"({"c":{"-":1}})", R"(The key "-" gives no field name)"},
        {"Order", nested(33), "Sample data is nested deeper than 32 levels"},
        {"Order", lists(33), "Sample data is nested deeper than 32 levels"},
        {"Order", std::string(100000, '[') + std::string(100000, ']'), "Sample data is nested deeper than 32 levels"},
        {"Order", big, "Sample data is larger than 8 MiB"},
        {"productOrder", "{}", "Structure name must be in PascalCase"},
        {"", "{}", "Enter a structure name"},
        {"Customer", "{}", "Structure with this name already exists"},
    };
    for (const auto& row : rows) {
        // Cut to 40 characters, because one of the samples is larger than 8 MiB.
        SCOPED_TRACE(row.sample.substr(0, 40));
        // Every row runs with a Customer in the layout, but only the last one asks for that name.
        const auto built = structuresFromSample(newType(row.name), row.sample, {existingType("Customer")});
        ASSERT_FALSE(built.has_value());
        EXPECT_EQ(built.error(), row.message);
    }
}
