/*
 * Checks the JSON form of Api, ApiGroup, ApiBody and ApiValue, along with what their usage reports
 * list. The helpers at the top splice JSON text from small parts; tests parse it, and where they
 * compare dump() with the source text, key order and null fields must match to the letter. api()
 * and kBodies together supply a full document for each kind of body. Other tests edit or erase
 * keys in the parsed form, or start from empty() objects.
 */
#include "keystone/api/api.hpp"
#include "keystone/structure/structure.hpp"

#include "sprig/json.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

const std::string kString = R"({"type":"string","isRequired":true,"structureId":null,"runtimeType":"normal"})";
// struct_user is the data type id that the usage tests expect to find wherever this type is
// placed; kString has a null structureId and adds nothing.
const std::string kUserType = R"({"type":"type","isRequired":true,"structureId":"struct_user","runtimeType":"normal"})";

std::string variableJson(const char* id, const char* name, const std::string& type) {
    // Arguments go in unescaped, so they must not hold quotes or backslashes; `type` is itself a
    // JSON object.
    return std::string(R"({"id":")") + id + R"(","name":")" + name + R"(","description":null,"type":)" + type +
           R"(,"value":null})";
}

std::string specific(const char* id, const char* key, const std::string& type = kString) {
    // The value is the string "v" whatever type is passed. The changeValue test relies on that
    // mismatch.
    return std::string(R"({"id":")") + id + R"(","type":)" + type + R"(,"key":")" + key +
           R"(","value":{"value":"v","runtimeType":"string"},"description":null,"runtimeType":"specific"})";
}

std::string bound(const char* id, const char* key, const char* variableId) {
    return std::string(R"({"id":")") + id + R"(","key":")" + key + R"(","variableId":")" + variableId +
           R"(","description":"d","runtimeType":"variable"})";
}

std::string api(const char* id, const char* name, const std::string& body, const char* group = nullptr) {
    // body must be complete JSON, as it goes in unquoted. Without a group the field becomes null,
    // otherwise a quoted id. Both headers are bound to var_token so that repeated usages show up.
    return std::string(R"({"id":")") + id + R"(","name":")" + name +
           R"(","description":null,"url":"https://api.example.com/users/{id}","method":"post","apiGroupId":)" +
           (group ? "\"" + std::string(group) + "\"" : "null") + R"(,"layoutId":"layout_1","properties":{"response":)" +
           variableJson("var_r", "Response", kUserType) + R"(,"body":)" + body + R"(,"headers":[)" +
           bound("api-val_h1", "Authorization", "var_token") + "," + bound("api-val_h2", "X-Token", "var_token") +
           R"(],"queries":[)" + specific("api-val_q", "page") + R"(],"variables":[)" +
           variableJson("var_token", "token", kString) + R"(],"pathVariables":[)" + variableJson("var_id", "id", kUserType) +
           R"(],"isStreamingApi":false}})";
}

// Tests pick bodies by position: 0 none, 1 text, 2 form, 3 multipart, 4 json. The list must stay
// below kString and kUserType, which are initialised in order of definition and read here.
const std::vector<std::string> kBodies{
    R"({"runtimeType":"none"})",
    R"({"text":"hello","runtimeType":"text"})",
    R"({"values":[)" + specific("api-val_f", "name", kUserType) + R"(],"runtimeType":"form"})",
    R"({"values":[)" + bound("api-val_m", "file", "var_file") + R"(],"runtimeType":"multipart"})",
    R"({"value":{"values":[],"runtimeType":"list"},"type":{"type":)" + kUserType +
        R"(,"isRequired":true,"runtimeType":"list"},"runtimeType":"json"})",
};

}  // namespace

TEST(Api, WritesWhatItReadsForEveryBody) {
    for (const std::string& body : kBodies) {
        const std::string text = api("api_1", "createUser", body);
        const Api a = Api::fromJson(sprig::parse(text));
        EXPECT_EQ(a.toJson().dump(), text);
        EXPECT_EQ(Api::fromJson(a.toJson()), a);
    }
}

TEST(Api, GroupRoundTripAndMissingApis) {
    const std::string text = R"({"id":"api-grp_1","name":"User","description":"users","layoutId":"layout_1",)"
                             R"("properties":{"headers":[)" + bound("api-val_g", "Auth", "var_g") +
                             R"(],"variables":[)" + variableJson("var_g", "key", kString) + R"(]},"apis":[)" +
                             api("api_2", "getUser", kBodies[0], "api-grp_1") + "]}";
    const ApiGroup g = ApiGroup::fromJson(sprig::parse(text));
    EXPECT_EQ(g.toJson().dump(), text);
    // A missing apis key and an explicit null both read as an empty list. The text has no
    // description either, which is also allowed.
    for (const char* apis : {"", R"(,"apis":null)"}) {
        const ApiGroup empty = ApiGroup::fromJson(sprig::parse(
            std::string(R"({"id":"g","name":"G","layoutId":"l","properties":{"headers":[],"variables":[]})") + apis + "}"));
        EXPECT_TRUE(empty.apis.empty());
        EXPECT_FALSE(empty.description);
    }
}

TEST(Api, WithoutGroupWritesNull) {
    Json j = sprig::parse(api("api_1", "a", kBodies[0]));
    j.erase("apiGroupId");
    j.erase("description");
    const Api a = Api::fromJson(j);
    EXPECT_FALSE(a.apiGroupId);
    EXPECT_TRUE(a.toJson().contains("apiGroupId"));
    EXPECT_TRUE(a.toJson()["apiGroupId"].is_null());
}

TEST(Api, RefusesBrokenDocuments) {
    const Json base = sprig::parse(api("api_1", "a", kBodies[2]));
    const auto message = [](const Json& j) -> std::string {
        try {
            Api::fromJson(j);
        } catch (const sprig::FormatError& e) {
            return e.what();
        }
        // Stands for "no error", so cases whose exact text does not matter compare against "read".
        return "read";
    };
    Json j = base;
    j["properties"]["body"]["runtimeType"] = "xml";
    EXPECT_EQ(message(j), R"(Invalid union type "xml"!)");
    // Each case starts again from base, so that one broken key is tested at a time.
    j = base;
    j["properties"]["headers"][0].erase("runtimeType");
    EXPECT_EQ(message(j), R"(Invalid union type "null"!)");
    j = base;
    j["method"] = "head";
    EXPECT_NE(message(j), "read");
    j = base;
    j.erase("method");
    EXPECT_NE(message(j), "read");
    // Each key within properties is required; an empty list must be written out, not left off.
    for (const char* key : {"response", "body", "headers", "queries", "variables", "pathVariables", "isStreamingApi"}) {
        j = base;
        j["properties"].erase(key);
        EXPECT_NE(message(j), "read") << key;
    }
    j = base;
    j["properties"]["headers"][0]["variableId"] = 3;
    EXPECT_NE(message(j), "read");
}

TEST(Api, EmptyAndDuplicate) {
    const Api a = Api::empty("layout_1");
    EXPECT_TRUE(a.id.starts_with("api_"));
    EXPECT_EQ(a.method, ApiMethod::get);
    EXPECT_EQ(a.properties.response.name, "Response");
    EXPECT_TRUE(a.properties.response.id.starts_with("var_"));
    EXPECT_EQ(a.properties.body, ApiBody(NoApiBody{}));
    EXPECT_TRUE(a.usages().empty());  // a string reply refers to no data type

    const Api source = Api::fromJson(sprig::parse(api("api_1", "createUser", kBodies[2], "api-grp_1")));
    const Api copy = source.duplicate();
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.properties, source.properties);  // entry and variable ids kept
    EXPECT_EQ(copy.apiGroupId, source.apiGroupId);

    const ApiGroup g = ApiGroup::empty("layout_1");
    EXPECT_TRUE(g.id.starts_with("api-grp_"));
    EXPECT_TRUE(g.apis.empty());
    const ApiValue v = ApiValue::empty();
    EXPECT_TRUE(v.id().starts_with("api-val_"));
    EXPECT_EQ(v.specific()->value, toValue(""));
}

TEST(Api, UsagesInOrderWithRepeatsAndEmptyOnesLeftOut) {
    const Api a = Api::fromJson(sprig::parse(api("api_1", "createUser", kBodies[4])));
    // Queries and variables are missing from the list, as both hold string types and refer to
    // nothing. var_token appears twice, once for each header, because repeats are kept.
    const std::vector<Usage> expected{
        {"createUser Response", InfoPlace::api, "api_1", {"struct_user"}},
        {"createUser Body", InfoPlace::api, "api_1", {"struct_user"}},
        {"createUser Headers", InfoPlace::api, "api_1", {"var_token", "var_token"}},
        {"createUser Path Variables", InfoPlace::api, "api_1", {"struct_user"}},
    };
    EXPECT_EQ(a.usages(), expected);

    ApiGroup g = ApiGroup::fromJson(sprig::parse(
        R"({"id":"g","name":"User","layoutId":"l","properties":{"headers":[)" + bound("h", "k", "var_g") +
        R"(],"variables":[)" + variableJson("var_g", "v", kUserType) + "]}}"));
    g.apis.push_back(a);
    const auto report = g.usages();
    // Two entries of the group, headers and variables, then the four of its API make six.
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0], (Usage{"User Headers", InfoPlace::apiGroup, "g", {"var_g"}}));
    EXPECT_EQ(report[1], (Usage{"User Variables", InfoPlace::apiGroup, "g", {"struct_user"}}));
    EXPECT_EQ(report[2], expected[0]);
}

TEST(Api, BodyUsages) {
    const auto body = [](const std::string& text) { return ApiBody::fromJson(sprig::parse(text)).usages(); };
    EXPECT_TRUE(body(kBodies[0]).empty());
    EXPECT_TRUE(body(kBodies[1]).empty());
    // A fixed entry reports the data type it is declared with, a bound one the id of its variable.
    EXPECT_EQ(body(kBodies[2]), std::vector<std::string>{"struct_user"});
    EXPECT_EQ(body(kBodies[3]), std::vector<std::string>{"var_file"});
    EXPECT_EQ(body(kBodies[4]), std::vector<std::string>{"struct_user"});
}

TEST(Api, DisplayValuesAndChangeValue) {
    const ApiValue fixed = ApiValue::fromJson(sprig::parse(specific("a", "k")));
    EXPECT_EQ(fixed.getDisplayValue({}, {}), "v");
    const ApiValue boundValue = ApiValue::fromJson(sprig::parse(bound("b", "k", "var_x")));
    // With no variables to search, a bound value shows the text "null" rather than failing.
    EXPECT_EQ(boundValue.getDisplayValue({}, {}), "null");
    Variable x = Variable::empty("x");
    // Variables are matched by id, so the fresh one must take var_x, the id boundValue refers to.
    x.id = "var_x";
    x.value = toValue("shown");
    EXPECT_EQ(boundValue.getDisplayValue({}, {x}), "shown");

    // The type is integer but the value is the string "v"; changeValue({}) puts a value of the
    // declared type in its place, here 0.
    ApiValue changed = ApiValue::fromJson(sprig::parse(specific("a", "k", R"({"type":"integer","isRequired":true,"structureId":null,"runtimeType":"normal"})")));
    changed = changed.changeValue({});
    EXPECT_EQ(keystone::toJson(changed.specific()->value).dump(), R"({"value":0,"runtimeType":"integer"})");

    // The same holds for a json body: the string "x" under a boolean type becomes false.
    const ApiBody json = ApiBody::fromJson(sprig::parse(R"({"value":{"value":"x","runtimeType":"string"},"type":{"type":"boolean","isRequired":true,"structureId":null,"runtimeType":"normal"},"runtimeType":"json"})"));
    EXPECT_EQ(keystone::toJson(std::get<JsonApiBody>(json.changeValue({}).variant()).value).dump(),
              R"({"value":false,"runtimeType":"boolean"})");
}
