/*
 * Checks how a Structure is read, written and refused as JSON, and what its other operations give.
 * Small helpers assemble JSON text for a record with three fields, and a second constant holds an
 * enum with two values. The tests parse these documents and compare the text written back, remove
 * or spoil one key at a time, or use them as input for usages, duplication and default values. Key
 * order in the helpers has to match the order that toJson writes, since the round trip compares
 * text.
 */
#include "keystone/structure/structure.hpp"

#include "sprig/json.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

// A null pointer writes a bare null, and any other id is put in quotes: normalType("type",
// "struct_s") ends in "structureId":"struct_s","runtimeType":"normal"}.
std::string normalType(const char* valueType, const char* structureId = nullptr) {
    return std::string(R"({"type":")") + valueType + R"(","isRequired":true,"structureId":)" +
           (structureId ? "\"" + std::string(structureId) + "\"" : "null") + R"(,"runtimeType":"normal"})";
}

// The type and value are pasted in as raw JSON, so text has to bring its own quotes. The default
// is the JSON null, not the word.
std::string field(const char* id, const char* name, const std::string& type, const char* value = "null") {
    return std::string(R"({"id":")") + id + R"(","name":")" + name + R"(","jsonKey":null,"description":null,"type":)" +
           type + R"(,"hasDefaultValue":false,"value":)" + value + "}";
}

// The second field refers to struct_s through its list item and the third to struct_t directly;
// the usages test relies on both.
const std::string kRecord =
    R"({"id":"struct_a","name":"Order","description":null,"type":"type","folderId":null,"layoutId":"layout_1",)"
    R"("properties":{"fields":[)" +
    field("field_1", "title", normalType("string"), R"({"value":"","runtimeType":"string"})") + "," +
    field("field_2", "items", R"({"type":)" + normalType("type", "struct_s") + R"(,"isRequired":true,"runtimeType":"list"})") + "," +
    field("field_3", "status", normalType("enums", "struct_t")) + R"(],"runtimeType":"type"}})";

// The two values differ only in case, which is allowed.
const std::string kEnum =
    R"({"id":"struct_e","name":"Status","description":"State of an order","type":"enums","folderId":"fol_1",)"
    R"("layoutId":"layout_1","properties":{"values":[{"id":"enum-val_1","name":"Active","description":null},)"
    R"({"id":"enum-val_2","name":"active","description":"lower"}],"runtimeType":"enums"}})";

}  // namespace

TEST(Structure, WritesWhatItReadsKeyForKey) {
    for (const std::string& text : {kRecord, kEnum}) {
        const Structure s = Structure::fromJson(sprig::parse(text));
        // Compares text, so a key that moves, disappears or is added fails here even if the values
        // are equal.
        EXPECT_EQ(s.toJson().dump(), text);
        EXPECT_EQ(Structure::fromJson(s.toJson()), s);
    }
}

TEST(Structure, OptionalKeysMayBeMissing) {
    // Leaves out the description and folder of the structure, and the description and JSON key of
    // its field. What was missing on reading is written back as null.
    const Structure s = Structure::fromJson(sprig::parse(
        R"({"id":"s","name":"A","type":"type","layoutId":"l","properties":{"fields":[{"id":"f","name":"x","type":)" +
        normalType("string") + R"(,"hasDefaultValue":true,"value":null}],"runtimeType":"type"}})"));
    EXPECT_FALSE(s.description);
    EXPECT_FALSE(s.folderId);
    EXPECT_TRUE(s.toJson()["description"].is_null());
    EXPECT_TRUE(s.toJson()["folderId"].is_null());
    const TypeField& f = s.properties.type()->fields.at(0);
    // A field may be marked as having a default while its value is null; reading keeps both as
    // they are.
    EXPECT_TRUE(f.hasDefaultValue);
    EXPECT_FALSE(f.value);
    EXPECT_FALSE(f.jsonKey);
}

TEST(Structure, RefusesBrokenDocuments) {
    const Json base = sprig::parse(kEnum);
    // Only a FormatError counts as a refusal; any other exception escapes and fails the test. The
    // message is compared only when one is given.
    auto fails = [](const Json& j, const char* message = nullptr) {
        try {
            Structure::fromJson(j);
            ADD_FAILURE() << "read " << j.dump();
        } catch (const sprig::FormatError& e) {
            if (message) {
                EXPECT_EQ(std::string(e.what()), message);
            }
        }
    };
    Json j = base;
    j["properties"]["runtimeType"] = "record";
    fails(j, R"(Invalid union type "record"!)");
    // Starts again from the intact document before each change, so every refusal has a single
    // cause.
    j = base;
    j["properties"].erase("runtimeType");
    fails(j, R"(Invalid union type "null"!)");
    j = base;
    j["type"] = "class";
    fails(j);
    // These are the required keys of a structure; description and folderId are not among them
    // because they may be missing.
    for (const char* key : {"id", "name", "type", "layoutId", "properties"}) {
        j = base;
        j.erase(key);
        fails(j);
    }
    j = base;
    j["properties"]["values"][0].erase("name");
    fails(j);
    // Changes to the record document, since an enum has no fields to spoil.
    j = sprig::parse(kRecord);
    j["properties"]["fields"][0].erase("hasDefaultValue");
    fails(j);
}

TEST(Structure, UsagesFollowFieldTypesInOrder) {
    const Structure record = Structure::fromJson(sprig::parse(kRecord));
    // The title joins the names of the structure and the field, as in "Order items". The plain
    // string field refers to no structure and gives no entry, while for the list the id is found
    // in its item type.
    const std::vector<Usage> expected{
        Usage{.title = "Order items", .place = InfoPlace::structure, .fileId = "struct_a", .idsList = {"struct_s"}},
        Usage{.title = "Order status", .place = InfoPlace::structure, .fileId = "struct_a", .idsList = {"struct_t"}},
    };
    EXPECT_EQ(record.usages(), expected);
    EXPECT_TRUE(Structure::fromJson(sprig::parse(kEnum)).usages().empty());
}

TEST(Structure, ValidValuesOrFields) {
    const auto enumOf = [](std::vector<std::string> names) {
        EnumProperties e;
        // All values share the id "v", so the uniqueness checks below can depend only on the
        // names.
        for (auto& n : names) e.values.push_back(EnumValue{.id = "v", .name = n, .description = std::nullopt});
        return StructureProperties(e);
    };
    // A type without fields is valid, but an enum without values is not.
    EXPECT_EQ(StructureProperties(TypeProperties{}).validValuesOrFields(), std::nullopt);
    EXPECT_EQ(enumOf({}).validValuesOrFields(), "Enter at least one value");
    // Names are compared exactly: case and a trailing space make them different, and two empty
    // names count as duplicates.
    EXPECT_EQ(enumOf({"Active", "active"}).validValuesOrFields(), std::nullopt);
    EXPECT_EQ(enumOf({"A", "B", "A"}).validValuesOrFields(), "Values must be unique");
    EXPECT_EQ(enumOf({"", ""}).validValuesOrFields(), "Values must be unique");
    EXPECT_EQ(enumOf({"A ", "A"}).validValuesOrFields(), std::nullopt);
}

TEST(Structure, FactoriesAndDuplicate) {
    const Structure record = Structure::empty(StructureType::type, "layout_1");
    EXPECT_TRUE(record.id.starts_with("struct_"));
    // The kind passed to empty() decides which properties the new structure holds, here fields and
    // below enum values.
    EXPECT_EQ(record.properties, StructureProperties(TypeProperties{}));
    EXPECT_EQ(record.layoutId, "layout_1");
    const Structure e = Structure::empty(StructureType::enums, "layout_1");
    EXPECT_EQ(e.properties, StructureProperties(EnumProperties{}));

    const Structure source = Structure::fromJson(sprig::parse(kEnum));
    const Structure copy = source.duplicate();
    EXPECT_NE(copy.id, source.id);
    EXPECT_TRUE(copy.id.starts_with("struct_"));
    // Giving the copy the old id must make it equal to the source, which shows that nothing else
    // changed, the name included.
    Structure sameId = copy;
    sameId.id = source.id;
    EXPECT_EQ(sameId, source);

    const TypeField f = TypeField::empty();
    EXPECT_TRUE(f.id.starts_with("field_"));
    EXPECT_EQ(f.type, TypeDetails::empty(ValueType::string));
    // A new field starts with empty text as its value, yet is not marked as having a default.
    EXPECT_EQ(f.value, toValue(""));
    EXPECT_FALSE(f.hasDefaultValue);
    EXPECT_TRUE(EnumValue::empty().id.starts_with("enum-val_"));
}

TEST(Structure, ChangeValueUsesTheFirstEnumValue) {
    const std::vector<Structure> structures{Structure::fromJson(sprig::parse(kEnum))};
    TypeField f = TypeField::empty();
    f.type = TypeDetails::fromJson(sprig::parse(normalType("enums", "struct_e")));
    // The default refers to the enum value by its id, "enum-val_1", not by its name "Active". The
    // enum is found in the list through the structure id in the field's type.
    EXPECT_EQ(f.changeValue(structures).value, toValue("enum-val_1"));
    f.type = TypeDetails::empty(ValueType::integer);
    const Json raw = 42;
    // A given raw value replaces the default and is read according to the field's type, so 42
    // becomes an integer value.
    const TypeField changed = f.changeValue(structures, &raw);
    EXPECT_EQ(keystone::toJson(changed.value).dump(), R"({"value":42,"runtimeType":"integer"})");
}
