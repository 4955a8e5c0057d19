// The records of the content, layout and animation kinds: their JSON and the
// records of new elements, reading failures, usages, and the child slots that
// deleting and inserting children change.

#include "element_checks.hpp"

#include "keystone/core/unexpected_error.hpp"
#include "keystone/elements/core_properties.hpp"
#include "keystone/elements/element.hpp"
#include "keystone/icons/cupertino_icons.hpp"
#include "keystone/icons/material_icons.hpp"
#include "keystone/layout/layout.hpp"
#include "sprig/json.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::errorOf;
using fwtest::keysOf;
using fwtest::loadFixture;

// The stored element of the content fixture with this id.
Element fixtureElement(const std::string& id) {
    // Static, so the fixture is loaded once, on the first call, and shared by all later lookups.
    static const Json fixture = loadFixture();
    for (const Json& e : fixture.at("elements"))
        if (e.at("id") == id) return Element::fromJson(e);
    // This failure does not stop the test; the caller carries on with a default element, so
    // further failures after this one may just be its result.
    ADD_FAILURE() << "no element " << id;
    return {};
}

// Builds a 100 by 100 element around the given core. The core replaces the one that empty() made
// for the type and nothing here compares the two, so callers must pass a matching pair. The id
// "el_1" is also the key under which the slot tests store the selected index.
Element elementOf(ElementType type, CoreElementProperties core) {
    Element e;
    e.id = "el_1";
    e.name = "E";
    e.type = type;
    e.layoutId = "layout_1";
    e.usageId = "page_1";
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(100.0, 100.0), type);
    e.properties.core = std::move(core);
    return e;
}

// Goes through text and back, so the test also covers what dumping and parsing do to numbers and
// strings, not just the Json object in memory.
CoreElementProperties roundTrip(const CoreElementProperties& core) {
    return coreElementPropertiesFromJson(Json::parse(toJson(core).dump()));
}

// Makes a unit that refers to a variable by id. It has a value only if the scope or layout it is
// read with defines that id.
Unit boundTo(const std::string& id, ValueKind kind) { return Unit::ofVariable(id, {}, kind); }

using Slot = std::optional<std::string>;

}  // namespace

// The exact JSON of each new record whose defaults hold no fresh ids.
TEST(ContentKinds, NewRecordsAreWrittenExactly) {
    const std::string noValue = R"({"runtimeType":"value","value":null})";
    // The value is pasted in as raw JSON, so a string needs its own quotes. Integers and booleans
    // are stored bare, as in literal("3", "integer"), while doubles and colors are stored as
    // quoted text, as in "1.0".
    const auto literal = [](const std::string& value, const std::string& kind) {
        return R"({"runtimeType":"value","value":{"value":)" + value + R"(,"runtimeType":")" + kind + R"("}})";
    };
    const std::string string = R"({"type":"string","isRequired":true,"structureId":null,"runtimeType":"normal"})";
    const std::string alwaysFalse = literal("false", "boolean");
    struct Case {
        ElementType type;
        std::string json;
    };
    // The expected text is compared character by character, so the order of the keys counts.
    // Moving, renaming or adding a key in a writer breaks the matching row.
    const Case cases[] = {
        {ElementType::breakpoint, R"({"mobile":null,"tablet":null,"desktop":null})"},
        {ElementType::condition, R"({"conditions":[],"elseChildId":null})"},
        {ElementType::component, R"({"values":[]})"},
        {ElementType::listView,
         R"({"type":)" + string + R"(,"list":{"runtimeType":"value","value":{"values":[],"runtimeType":"unitList"}},)" +
             R"("varName":"Value","scrollType":"always","reverse":)" + alwaysFalse +
             R"(,"vertical":true,"childId":null,"separatorId":null})"},
        {ElementType::grid,
         R"({"type":null,"list":null,"childId":null,"varName":"Value","vertical":true,"scrollType":"always","reverse":)" +
             alwaysFalse + R"(,"crossAxisCount":)" + literal("3", "integer") + R"(,"childAspectRatio":)" +
             literal(R"("1.0")", "double") + R"(,"gap":{"main":)" + literal(R"("0.0")", "double") + R"(,"cross":)" +
             literal(R"("0.0")", "double") + "}}"},
        {ElementType::pageView,
         R"({"type":null,"list":null,"varName":"Value","scrollType":"always","reverse":)" + alwaysFalse +
             R"(,"clip":)" + alwaysFalse + R"(,"pageSnapping":)" + literal("true", "boolean") +
             R"(,"onPageChanged":null,"vertical":true,"pageChild":[null],"childId":null})"},
        {ElementType::divider,
         R"({"vertical":false,"color":)" + literal(R"("#FF9E9E9E")", "color") + R"(,"thickness":)" +
             literal(R"("1.0")", "double") + "}"},
        {ElementType::loading,
         R"({"type":"circular","color":)" + literal(R"("#FF000000")", "color") + R"(,"backgroundColor":)" +
             literal("null", "color") + R"(,"strokeWidth":)" + literal(R"("4.0")", "double") + R"(,"value":)" +
             noValue + R"(,"strokeCap":"butt"})"},
        {ElementType::icon,
         R"({"iconData":{"icon":)" + literal(R"("home_outlined")", "string") +
             R"(,"family":"material","type":"outlined"},"color":)" + literal(R"("#FF000000")", "color") + "}"},
        {ElementType::image,
         R"({"imageData":{"type":"network","image":)" +
             literal("\"" + std::string(kPlaceholderImageUrl) + "\"", "string") + R"(},"fit":"cover","alignment":{"x":)" +
             literal(R"("50.0")", "double") + R"(,"y":)" + literal(R"("50.0")", "double") + R"(},"repeat":"noRepeat"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toName(c.type)));
        const CoreElementProperties core = emptyCoreProperties(c.type);
        const Json j = toJson(core);
        // Only the inner object is compared as text; the name of the kind sits beside it under
        // runtimeType and is checked on the next line.
        EXPECT_EQ(j["properties"].dump(), c.json);
        EXPECT_EQ(j["runtimeType"], std::string(toName(c.type)));
        EXPECT_EQ(roundTrip(core), core);
    }
}

// A new animation carries generated ids, so its JSON cannot be compared as one string like the
// records above. The test checks id prefixes, key order and the text of the parts that stay the
// same.
TEST(ContentKinds, NewAnimationHasOneDefaultDoubleTrack) {
    const AnimationProperties animation = AnimationProperties::empty();
    EXPECT_EQ(animation.initialControl, AnimationControlType::play);
    ASSERT_EQ(animation.actions.size(), 1u);
    const Action& action = animation.actions[0];
    EXPECT_TRUE(action.id.starts_with("act_")) << action.id;
    EXPECT_EQ(action.name, "action");
    EXPECT_EQ(action.type, AnimationValueType::double_);
    ASSERT_EQ(action.keys.size(), 1u);
    const AnimationKey& key = action.keys[0];
    EXPECT_TRUE(key.id.starts_with("key_")) << key.id;
    // The one keyframe of a new animation is marked as the default, unlike a key made by
    // AnimationKey::empty without its second argument, as checked further down.
    EXPECT_TRUE(key.defaultValue);
    EXPECT_EQ(key.curve, AnimationCurve(PresetAnimationCurve{AnimationCurvePresets::linear}));
    const Json j = key.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "time", "value", "curve", "defaultValue"}));
    EXPECT_EQ(j["time"].dump(),
              R"({"runtimeType":"value","value":{"value":{"duration":0,"unit":"milliseconds"},"runtimeType":"duration"}})");
    EXPECT_EQ(j["value"].dump(), R"({"runtimeType":"value","value":{"value":"0.0","runtimeType":"double"}})");
    EXPECT_EQ(j["curve"].dump(), R"({"preset":"linear","runtimeType":"preset"})");
    EXPECT_EQ(keysOf(toJson(CoreElementProperties{AnimationElementProperties{animation}})["properties"]),
              (std::vector<std::string>{"initialControl", "actions"}));
    EXPECT_EQ(keysOf(action.toJson()), (std::vector<std::string>{"id", "name", "type", "keys"}));
    const Layout layout;
    // The single keyframe lies at time 0, so the length is 0 although a track exists.
    EXPECT_EQ(animation.length(layout, {}), 0);
    EXPECT_EQ(roundTrip(AnimationElementProperties{animation}), CoreElementProperties{AnimationElementProperties{animation}});

    // Fresh ids every time; the zero of each value type.
    EXPECT_NE(Action::empty(AnimationValueType::double_).id, action.id);
    // A keyframe needs a start value that fits its track: integer 0 here, 0.0 for a double and
    // opaque black for a color.
    EXPECT_EQ(AnimationKey::empty(AnimationValueType::integer).value.getValue(layout, {}),
              std::optional<Value>(IntegerValue{0}));
    EXPECT_FALSE(AnimationKey::empty(AnimationValueType::integer).defaultValue);
    EXPECT_EQ(AnimationKey::empty(AnimationValueType::color).value.getColor(layout, {}, Brightness::light),
              Color::fromArgb32(0xFF000000));
}

TEST(ContentKinds, AnimationLengthsAndDefaultKeys) {
    const Layout layout;
    // Times are given in microseconds, and the unit passed along does not scale them: 300'000 with
    // milliseconds as the unit is 300 ms, not 300 s.
    const auto keyAt = [](std::int64_t micros, double value, bool isDefault) {
        AnimationKey key = AnimationKey::empty(AnimationValueType::double_, isDefault);
        key.time = toUnit(DurationData{micros, DurationUnit::milliseconds});
        key.value = Unit::ofValue(DoubleValue{value});
        return key;
    };
    Action shortTrack = Action::empty(AnimationValueType::double_);
    shortTrack.keys = {keyAt(0, 0, false), keyAt(300'000, 1, false)};
    Action longTrack = Action::empty(AnimationValueType::double_);
    longTrack.keys = {keyAt(0, 0, false), keyAt(1'200'000, 1, true)};
    const AnimationProperties animation{AnimationControlType::loop, {shortTrack, longTrack}};
    // The longest track decides: the tracks last 300 ms and 1200 ms, so the animation lasts 1200
    // and not their sum of 1500.
    EXPECT_EQ(animation.length(layout, {}), 1200);
    EXPECT_EQ(shortTrack.length(layout, {}), 300);
    // Offsets are whole milliseconds and the rest is cut off, not rounded: 1999 microseconds give
    // 1.
    EXPECT_EQ(keyAt(1999, 0, false).offset(layout, {}), 1);
    // A time bound to nothing in scope counts as 0.
    AnimationKey unbound = keyAt(0, 0, false);
    unbound.time = boundTo("var_delay", ValueKind::duration);
    EXPECT_EQ(unbound.offset(layout, {}), 0);
    // A track without keyframes and an animation without tracks both have length 0, so the length
    // can be asked for without checking for empty lists first.
    EXPECT_EQ(Action{}.length(layout, {}), 0);
    EXPECT_EQ(AnimationProperties{}.length(layout, {}), 0);

    // The marked keyframe, else the first; a property bound to the track sees it.
    EXPECT_EQ(&longTrack.defaultKey(), &longTrack.keys[1]);
    EXPECT_EQ(&shortTrack.defaultKey(), &shortTrack.keys[0]);
    ElementTree node;
    node.element = elementOf(ElementType::animation, AnimationElementProperties{});
    // variables() puts each track into the scope under the track's id, which is how a property can
    // be bound to it. The value seen is that of the default keyframe, here the second one with
    // 1.0.
    const Scope scope = AnimationProperties{AnimationControlType::play, {longTrack}}.variables(layout, node);
    EXPECT_EQ(boundTo(longTrack.id, ValueKind::double_).getDouble(layout, scope), 1.0);
    // The track holds doubles, so reading the same id as a color gives no value and does not
    // throw.
    EXPECT_EQ(boundTo(longTrack.id, ValueKind::color).getColor(layout, scope, Brightness::light), std::nullopt);
}

TEST(ContentKinds, EveryRequiredKeyIsRequired) {
    struct Case {
        const char* elementId;                   // a full record of the fixture
        std::vector<std::string> optionalKeys;   // may be missing or null
    };
    // Each row lists the keys that may be missing or null; all others found in the record count as
    // required. A newly added property is therefore expected to be required until it is named
    // here.
    const Case cases[] = {
        {"ele_breakpoint", {"mobile", "tablet", "desktop"}},
        {"ele_listView", {"childId", "separatorId"}},
        {"ele_grid", {"type", "list", "childId"}},
        {"ele_pageView", {"type", "list", "onPageChanged", "childId"}},
        {"ele_condition", {"elseChildId"}},
        {"ele_divider", {}},
        {"ele_loading", {}},
        {"ele_icon", {}},
        {"ele_image", {}},
        {"ele_component", {}},
        {"ele_animation", {}},
    };
    for (const auto& c : cases) {
        const Element element = fixtureElement(c.elementId);
        const Json full = toJson(element.properties.core);
        // The keys come from what the writer produces, so the test follows the record without a
        // second list of names.
        const std::vector<std::string> keys = keysOf(full["properties"]);
        // Without this check a record with no keys would skip the inner loop and pass without
        // testing anything.
        ASSERT_FALSE(keys.empty()) << c.elementId;
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(c.elementId) + "." + key);
            const bool optional = std::ranges::find(c.optionalKeys, key) != c.optionalKeys.end();
            // Two rounds per key: first the key is removed, then it is present but null. Both must
            // be treated alike.
            for (const bool erase : {true, false}) {
                // Each round starts from a new copy of the full record, so exactly one key is
                // spoiled at a time and a failure can be traced to it.
                Json changed = full;
                if (erase)
                    changed["properties"].erase(key);
                else
                    changed["properties"][key] = nullptr;
                if (optional) {
                    // A missing optional key comes back as an explicit null in its usual place, so
                    // the written record has the same keys in the same order whichever way the
                    // value was absent.
                    const Json written = toJson(coreElementPropertiesFromJson(changed))["properties"];
                    EXPECT_EQ(keysOf(written), keys);
                    EXPECT_TRUE(written[key].is_null());
                } else {
                    EXPECT_THROW(coreElementPropertiesFromJson(changed), sprig::FormatError);
                }
            }
            Json wrongType = full;
            // The number 7 fits none of these properties, optional ones included: an optional key
            // may be absent, but if it is present its type is still checked.
            wrongType["properties"][key] = 7;
            EXPECT_THROW(coreElementPropertiesFromJson(wrongType), sprig::FormatError);
        }
    }
}

TEST(ContentKinds, NestedRecordsFailOnBadNamesAndShapes) {
    struct Case {
        const char* elementId;
        // Receives the properties object of a full, valid record and damages one spot in it. Rows
        // that index into arrays need the fixture to hold that entry; the condition element, for
        // example, needs two branches.
        std::function<void(Json&)> spoil;
    };
    // Some rows are well formed but wrong for their place. The list of the list view is replaced
    // by a valid string value, and it must still be refused because a list is expected there.
    const Case cases[] = {
        {"ele_listView", [](Json& p) { p["scrollType"] = "fling"; }},
        {"ele_listView", [](Json& p) { p["list"] = Json::parse(R"({"runtimeType":"value","value":{"value":"a","runtimeType":"string"}})"); }},
        {"ele_grid", [](Json& p) { p["gap"].erase("cross"); }},
        {"ele_pageView", [](Json& p) { p["pageChild"] = Json::array({"ele_1", 2}); }},
        {"ele_pageView", [](Json& p) { p["onPageChanged"] = Json::parse(R"({"name":"f"})"); }},
        {"ele_condition", [](Json& p) { p["conditions"][0]["condition"] = "always"; }},
        {"ele_condition", [](Json& p) { p["conditions"][1]["condition"]["conditionalType"] = "like"; }},
        {"ele_loading", [](Json& p) { p["strokeCap"] = "pointed"; }},
        {"ele_loading", [](Json& p) { p["type"] = "dots"; }},
        {"ele_icon", [](Json& p) { p["iconData"]["family"] = "fontAwesome"; }},
        {"ele_icon", [](Json& p) { p["iconData"]["type"] = "duotone"; }},
        {"ele_icon", [](Json& p) { p["iconData"].erase("icon"); }},
        {"ele_image", [](Json& p) { p["fit"] = "stretch"; }},
        {"ele_image", [](Json& p) { p["imageData"]["type"] = "file"; }},
        {"ele_component", [](Json& p) { p["values"] = Json::array({"var_title"}); }},
        {"ele_animation", [](Json& p) { p["initialControl"] = "pause"; }},
        {"ele_animation", [](Json& p) { p["actions"][0]["type"] = "string"; }},
        {"ele_animation", [](Json& p) { p["actions"][0]["keys"][0].erase("curve"); }},
        {"ele_animation", [](Json& p) { p["actions"][0]["keys"][0]["defaultValue"] = "yes"; }},
        {"ele_divider", [](Json& p) { p["vertical"] = "no"; }},
    };
    for (const auto& c : cases) {
        // The record is written again for every row, so damage from one case cannot reach the
        // next.
        Json j = toJson(fixtureElement(c.elementId).properties.core);
        c.spoil(j["properties"]);
        EXPECT_THROW(coreElementPropertiesFromJson(j), sprig::FormatError) << c.elementId << " " << j["properties"].dump();
    }
}

TEST(ContentKinds, ConditionalsKeepTheirKeyOrderAndNameBadUnionTypes) {
    // Stands for "1 >= var_count": an integer literal on the left and a variable on the right. It
    // serves as the leaf of the nested condition and later as the record that loses a key.
    const Conditional basic = BasicConditional{ConditionalType::gte, TypeDetails::empty(ValueType::integer),
                                               Unit::ofValue(IntegerValue{1}), Unit::ofVariable("var_count")};
    EXPECT_EQ(keysOf(basic.toJson()), (std::vector<std::string>{"conditionalType", "type", "value1", "value2", "runtimeType"}));
    // Three levels deep, not(or(basic, basic)), so the round trip has to recurse through both a
    // one-operand and a two-operand kind.
    const Conditional nested = NotConditional{Box<Conditional>(OrConditional{basic, basic})};
    const Json j = nested.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"condition", "runtimeType"}));
    EXPECT_EQ(keysOf(j["condition"]), (std::vector<std::string>{"condition1", "condition2", "runtimeType"}));
    EXPECT_EQ(Conditional::fromJson(Json::parse(j.dump())), nested);

    struct Case {
        std::string json;
        std::string message;
    };
    // A missing runtimeType is reported as "null". In the last row the outer "not" is valid and
    // the message names the inner "nand", so the error comes from the level where reading failed.
    const Case cases[] = {
        {R"({"condition":{},"runtimeType":"xor"})", "Invalid union type \"xor\"!"},
        {R"({"condition":{}})", "Invalid union type \"null\"!"},
        {R"({"condition":{"runtimeType":"nand"},"runtimeType":"not"})", "Invalid union type \"nand\"!"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { Conditional::fromJson(Json::parse(c.json)); }), c.message) << c.json;
    Json missing = basic.toJson();
    // A known kind that lacks an operand is a format error too, not a condition with an empty
    // side.
    missing.erase("value2");
    EXPECT_THROW(Conditional::fromJson(missing), sprig::FormatError);
}

TEST(ContentKinds, IconGlyphsComeFromTheTableOfTheirFamilyAndStyle) {
    IconDataProperties data = IconDataProperties::empty();
    // The addresses must match, so getIconData() returns the entry of the glyph table itself and
    // not a copy.
    EXPECT_EQ(&data.getIconData(), &getMaterialIconOutlined("home_outlined"));
    data = {units::stringValue("share_solid"), IconFamily::cupertino, IconType::filled};
    EXPECT_EQ(&data.getIconData(), &getCupertinoIcon("share_solid"));
    // The name is unchanged and was found a moment ago as filled. The style takes part in the
    // lookup, so the same name throws once the type is outlined.
    data.type = IconType::outlined;
    EXPECT_THROW(data.getIconData(), UnexpectedError);
    data = {units::stringValue("share"), IconFamily::cupertino, IconType::rounded};
    EXPECT_THROW(data.getIconData(), UnexpectedError);
    // A network icon has no glyph in a table, so asking for one throws; callers need to look at
    // the family first.
    data = {units::stringValue("https://example.com/a.svg"), IconFamily::network, IconType::outlined};
    EXPECT_THROW(data.getIconData(), UnexpectedError);
    // getIconData() takes no layout or scope, so a bound name cannot be resolved. That and a null
    // name give TypeMismatchError, which sets "no name to look up" apart from "name not found".
    data = {boundTo("var_icon", ValueKind::string), IconFamily::material, IconType::filled};
    EXPECT_THROW(data.getIconData(), TypeMismatchError);
    data.icon = units::stringValue(std::nullopt);
    EXPECT_THROW(data.getIconData(), TypeMismatchError);
}

TEST(ContentKinds, UsagesOfFullRecords) {
    using Titled = std::vector<std::pair<std::string, std::vector<std::string>>>;
    struct Case {
        const char* elementId;
        Titled expected;
    };
    // Each row lists the titles and ids in the order they are reported. A property with a literal
    // value still gets an entry with an empty id list, so the number of entries does not show how
    // many variables are used. The animation repeats the "fade" titles because that track has two
    // keyframes, each reporting its time and its value.
    const Case cases[] = {
        {"ele_breakpoint", {}},
        // A literal list and a plain text type refer to nothing: only "Reverse".
        {"ele_listView", {{"Reverse", {}}}},
        {"ele_grid",
         {{"List", {"var_names"}}, {"Reverse", {}}, {"Cross Axis Count", {}}, {"Child Aspect Ratio", {}}, {"Gap", {"var_gap"}}}},
        // The page-change chain refers to var_count but is not reported.
        {"ele_pageView", {{"Reverse", {}}, {"Clip", {}}, {"Page Snapping", {}}}},
        {"ele_condition", {{"Condition", {"var_count", "var_title"}}}},
        {"ele_divider", {{"Color", {"col_brand"}}, {"Thickness", {}}}},
        {"ele_loading", {{"Color", {}}, {"Background Color", {}}, {"Stroke Width", {}}, {"Value", {}}}},
        {"ele_icon", {{"Icon", {}}, {"Color", {"col_brand"}}}},
        {"ele_image", {{"Image", {"asset_logo"}}, {"Alignment", {}}}},
        {"ele_component", {{"Value", {"var_count"}}}},
        {"ele_animation",
         {{"fade Key Time", {}},
          {"fade Key Value", {}},
          {"fade Key Time", {}},
          {"fade Key Value", {}},
          {"tint Key Time", {"var_delay"}},
          {"tint Key Value", {}}}},
    };
    // The layout is default-constructed, so ids such as var_count are taken from the bindings in
    // the record.
    const Layout layout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elementId);
        const Element element = fixtureElement(c.elementId);
        Titled got;
        for (const Usage& u : keystone::usages(element.properties.core, layout, element)) {
            EXPECT_EQ(u.fileId, "page_home " + element.id);
            // Stops the test before the next line cuts the element name and a space off the title,
            // since substr() throws when the start lies past the end.
            ASSERT_TRUE(u.title.starts_with(element.name + " ")) << u.title;
            got.emplace_back(u.title.substr(element.name.size() + 1), u.idsList);
        }
        EXPECT_EQ(got, c.expected);
    }
    // The instance's component is the element's own usage, before its arguments.
    const Element instance = fixtureElement("ele_component");
    const auto all = instance.usages(layout);
    // The test must stop here on an empty list, because the next lines read the first entry.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].title, instance.name + " Component");
    EXPECT_EQ(all[0].idsList, std::vector<std::string>{"cmp_card"});
}

TEST(ContentKinds, SourcesReportTheirAssetOrBinding) {
    const Layout layout;
    struct Case {
        IconDataProperties data;
        std::vector<std::string> ids;
    };
    // For an asset the literal text is itself an id and is reported; for a material name or a
    // network address it is not. A bound source reports its variable whatever the family, and a
    // null asset reports nothing.
    const Case cases[] = {
        {{units::stringValue("home"), IconFamily::material, IconType::filled}, {}},
        {{units::stringValue("asset_arrow"), IconFamily::asset, IconType::filled}, {"asset_arrow"}},
        {{units::stringValue(std::nullopt), IconFamily::asset, IconType::filled}, {}},
        {{boundTo("var_asset", ValueKind::string), IconFamily::asset, IconType::filled}, {"var_asset"}},
        {{boundTo("var_url", ValueKind::string), IconFamily::network, IconType::filled}, {"var_url"}},
        {{units::stringValue("https://example.com/a.svg"), IconFamily::network, IconType::filled}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.data.usages(layout), c.ids) << c.data.toJson().dump();

    ImageProperties image = ImageProperties::empty();
    image.imageData = {ImageType::network, boundTo("var_url", ValueKind::string)};
    // Only x is bound and y keeps its literal, so the alignment entry lists var_x alone. The two
    // entries come in the order image, then alignment.
    image.alignment.x = boundTo("var_x", ValueKind::double_);
    const auto usages = image.usages(layout, elementOf(ElementType::image, ImageElementProperties{image}));
    ASSERT_EQ(usages.size(), 2u);
    EXPECT_EQ(usages[0].idsList, std::vector<std::string>{"var_url"});
    EXPECT_EQ(usages[1].idsList, std::vector<std::string>{"var_x"});
}

// Deleting a child empties every slot that holds it; inserting one lets the
// kinds with slots adopt it. Kinds without slots are never changed.
TEST(ContentKinds, ChildSlotsOnDeleteAndInsert) {
    // Compares true with true. What it says does not matter here; a branch needs some condition,
    // and using the same one everywhere leaves the slots as the only difference between records.
    const Conditional always = BasicConditional{ConditionalType::eq, TypeDetails::empty(ValueType::boolean),
                                                Unit::ofValue(BooleanValue{true}), Unit::ofValue(BooleanValue{true})};
    const auto condition = [&](std::vector<Slot> branches, Slot otherwise) {
        // Builds the record from its branch slots and its else slot. With {"a", {}} there are two
        // branches, the second without a child.
        ConditionProperties c;
        for (auto& b : branches) c.conditions.push_back({std::move(b), always});
        c.elseChildId = std::move(otherwise);
        return CoreElementProperties{ConditionElementProperties{c}};
    };
    const auto breakpoint = [](Slot m, Slot t, Slot d) {
        return CoreElementProperties{BreakpointElementProperties{BreakpointProperties{std::move(m), std::move(t), std::move(d)}}};
    };
    const auto listView = [](Slot child, Slot separator) {
        ListViewProperties l = ListViewProperties::empty();
        l.childId = std::move(child);
        l.separatorId = std::move(separator);
        return CoreElementProperties{ListViewElementProperties{l}};
    };
    // The flag sets an item type, which marks the grid as bound to a list. An untyped grid takes
    // no template in the insert cases below.
    const auto grid = [](bool typed, Slot child) {
        GridProperties g = GridProperties::empty();
        if (typed) g.type = TypeDetails::empty(ValueType::string);
        g.childId = std::move(child);
        return CoreElementProperties{GridElementProperties{g}};
    };
    // Without a type the view is in page mode and children belong in pageChild, one slot per page.
    // With a type it is bound to a list and childId holds the template.
    const auto pageView = [](bool typed, std::vector<Slot> slots, Slot child) {
        PageViewProperties p = PageViewProperties::empty();
        if (typed) p.type = TypeDetails::empty(ValueType::string);
        p.pageChild = std::move(slots);
        p.childId = std::move(child);
        return CoreElementProperties{PageViewElementProperties{p}};
    };

    struct Deleted {
        const char* what;
        CoreElementProperties before;
        CoreElementProperties after;
    };
    // The deleted id is "a" in every row, often in several slots at once. Slots are emptied and
    // not removed: {"b", "a", "c"} becomes {"b", {}, "c"}, so the later pages and branches keep
    // the index that the preview state refers to.
    const Deleted deleted[] = {
        {"breakpoint", breakpoint("a", "b", "a"), breakpoint({}, "b", {})},
        {"condition keeps its branches", condition({"a", "b", "a"}, "a"), condition({{}, "b", {}}, {})},
        {"page view keeps its slots", pageView(true, {"b", "a", "c"}, "a"), pageView(true, {"b", {}, "c"}, {})},
        {"grid template", grid(true, "a"), grid(true, {})},
        {"list view template", listView("a", "b"), listView({}, "b")},
        {"list view separator", listView("b", "a"), listView("b", {})},
        {"other ids stay", listView("b", "c"), listView("b", "c")},
    };
    for (const auto& c : deleted) EXPECT_EQ(replaceElementId(c.before, "a"), c.after) << c.what;

    struct Inserted {
        const char* what;
        CoreElementProperties before;
        // Maps an element id to the index shown for it in the preview, as text. The key
        // "breakpoint" holds the name of the screen class instead.
        UiState state;
        CoreElementProperties after;
    };
    // The inserted id is "new" and the parent is "el_1". A slot that is already filled is never
    // overwritten, and the child is not passed on to the next free slot. The kinds differ on a bad
    // index: with two pages, "2" falls back to the first page, while a condition sends "5" or
    // "one" to its else slot and changes nothing for "-1".
    const Inserted inserted[] = {
        {"list view takes a first template", listView({}, {}), {}, listView("new", {})},
        {"list view keeps its template", listView("old", {}), {}, listView("old", {})},
        {"untyped grid", grid(false, {}), {}, grid(false, {})},
        {"typed grid", grid(true, {}), {}, grid(true, "new")},
        {"typed grid with a template", grid(true, "old"), {}, grid(true, "old")},
        {"page mode fills the first page", pageView(false, {{}, {}}, {}), {}, pageView(false, {"new", {}}, {})},
        {"page mode fills the page shown", pageView(false, {{}, {}}, {}), {{"el_1", "1"}},
         pageView(false, {{}, "new"}, {})},
        {"page shown past the end: the first", pageView(false, {{}, {}}, {}), {{"el_1", "2"}},
         pageView(false, {"new", {}}, {})},
        {"filled page shown", pageView(false, {"old", {}}, {}), {}, pageView(false, {"old", {}}, {})},
        {"page view without pages", pageView(false, {}, {}), {}, pageView(false, {}, {})},
        {"list-bound page view", pageView(true, {{}}, {}), {}, pageView(true, {{}}, "new")},
        {"first child of a new condition", condition({}, {}), {}, condition({}, "new")},
        {"second child of a new condition", condition({}, "old"), {}, condition({}, "old")},
        {"no entry fills branch 0", condition({{}, {}}, {}), {}, condition({"new", {}}, {})},
        {"entry 1", condition({{}, {}}, {}), {{"el_1", "1"}}, condition({{}, "new"}, {})},
        {"entry that is no number", condition({{}, {}}, {}), {{"el_1", "one"}}, condition({{}, {}}, "new")},
        {"entry past the branches", condition({{}, {}}, {}), {{"el_1", "5"}}, condition({{}, {}}, "new")},
        {"negative entry", condition({{}, {}}, {}), {{"el_1", "-1"}}, condition({{}, {}}, {})},
        {"filled branch", condition({"old", {}}, {}), {}, condition({"old", {}}, {})},
        {"another element's entry", condition({{}, {}}, {}), {{"el_2", "1"}}, condition({"new", {}}, {})},
        {"breakpoint without entry", breakpoint({}, {}, {}), {}, breakpoint("new", {}, {})},
        {"breakpoint tablet", breakpoint("m", {}, {}), {{"breakpoint", "tablet"}}, breakpoint("m", "new", {})},
        {"breakpoint desktop", breakpoint({}, {}, {}), {{"breakpoint", "desktop"}}, breakpoint({}, {}, "new")},
        {"filled breakpoint slot", breakpoint("m", {}, {}), {}, breakpoint("m", {}, {})},
        {"unknown screen class", breakpoint({}, {}, {}), {{"breakpoint", "watch"}}, breakpoint({}, {}, {})},
    };
    // The state is looked up under the parent's id, so the row with an entry for "el_2" acts as if
    // there were no entry and fills branch 0.
    for (const auto& c : inserted) EXPECT_EQ(addChild(c.before, "new", "el_1", c.state), c.after) << c.what;

    // Every other kind, also with children, is copied unchanged.
    for (const ElementType type : {ElementType::container, ElementType::text, ElementType::divider,
                                   ElementType::loading, ElementType::icon, ElementType::image, ElementType::component,
                                   ElementType::animation, ElementType::form}) {
        const CoreElementProperties core = emptyCoreProperties(type);
        EXPECT_EQ(replaceElementId(core, "a"), core) << toName(type);
        EXPECT_EQ(addChild(core, "new", "el_1", {}), core) << toName(type);
    }

    // On the element, the id also leaves or joins `children`.
    Element parent = elementOf(ElementType::listView, listView("a", "b"));
    // The helper builds an element without children, so the list is set by hand to agree with the
    // two slots.
    parent.children = {"a", "b"};
    // Deleting "a" has to change the list of children and the slot together; if one were missed,
    // the element would still refer to a child that is gone.
    const Element afterDelete = parent.replaceElementId("a");
    EXPECT_EQ(afterDelete.children, std::vector<std::string>{"b"});
    EXPECT_EQ(afterDelete.properties.core, listView({}, "b"));
    // The template slot was freed by the deletion, so "c" moves into it, while the separator "b"
    // stays. In the list of children the new id goes to the end.
    const Element afterInsert = afterDelete.addChild("c", {});
    EXPECT_EQ(afterInsert.children, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(afterInsert.properties.core, listView("c", "b"));
}

TEST(ContentKinds, PreviewIndicesAndScreenClasses) {
    // Blanks around the number and a single sign are accepted. A negative index is returned as it
    // is, so callers have to deal with it themselves.
    EXPECT_EQ(parseUiIndex("2"), 2);
    EXPECT_EQ(parseUiIndex(" 7 "), 7);
    EXPECT_EQ(parseUiIndex("+3"), 3);
    EXPECT_EQ(parseUiIndex("-1"), -1);
    // The whole text must be a number: "2a" and "1.5" are refused instead of being read up to the
    // first bad character. The last entry is too large for 64 bits and gives no value either.
    for (const char* bad : {"", "x", "1.5", "2a", "+-1", "99999999999999999999"}) EXPECT_EQ(parseUiIndex(bad), std::nullopt) << bad;

    const BreakpointProperties slots{"m", "t", std::nullopt};
    EXPECT_EQ(slots.slotFor({}), Slot("m"));
    EXPECT_EQ(slots.slotFor({{"breakpoint", "tablet"}}), Slot("t"));
    // The desktop slot is empty and stays empty in the answer; it does not borrow the child of
    // another class.
    EXPECT_EQ(slots.slotFor({{"breakpoint", "desktop"}}), Slot());
    // An unknown class reads the mobile slot. Inserting is stricter: the "watch" row in the insert
    // cases fills no slot at all.
    EXPECT_EQ(slots.slotFor({{"breakpoint", "watch"}}), Slot("m"));

    ConditionProperties two;
    two.conditions.resize(2, {std::nullopt, BasicConditional{}});
    EXPECT_EQ(two.selectedIndex("el_1", {}), 0);
    // With two branches the valid indices are 0 and 1, so 2 stands for the else branch. This
    // matches the insert case in which an entry that is no number puts the child into the else
    // slot.
    EXPECT_EQ(two.selectedIndex("el_1", {{"el_1", "nope"}}), 2);
}
