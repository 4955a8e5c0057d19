/*
 * Pins how element kinds are stored as JSON and which variables, colours and styles they report as
 * used. Stored forms are read, written and read again, and the results compared, while broken ones
 * must raise an error. Usage checks build an element named "Box" with a helper and compare the
 * titles and id lists that come back, order included. The container tests also cover turning one
 * sort of fill into another and evening out a border. The tests share no state, only the small
 * helpers at the top.
 */
#include "element_checks.hpp"

#include "keystone/elements/element.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::errorOf;

// JSON of a unit bound to a variable rather than holding a literal. Tests put it straight into a
// stored record, or wrap it under a key for the unit readers, which take an object and a key.
Json varUnit(const std::string& id) { return {{"runtimeType", "variable"}, {"variableId", id}, {"paths", Json::array()}}; }

// The name matters: usage titles start with it, so "Box" here becomes "Box Size" or "Box Fill" in
// the expectations.
Element elementOf(ElementType type) {
    Element e;
    e.id = "ele_1";
    e.name = "Box";
    e.type = type;
    e.layoutId = "layout_1";
    e.usageId = "page_1";
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(defaultWidth(type), defaultHeight(type)), type);
    return e;
}

// Keeps order and duplicates, so comparing the result also pins the order in which usages are
// reported.
std::vector<std::string> titles(const std::vector<Usage>& usages) {
    std::vector<std::string> out;
    for (const auto& u : usages) out.push_back(u.title);
    return out;
}

}  // namespace

// The loop index is cast to the enum, so the name table must list kinds in enum order. The kindOf
// check then ties each kind to the record it holds, and comparing dumps also catches a change in
// key order.
TEST(CoreElementProperties, EveryKindRoundTripsUnderItsName) {
    for (std::size_t i = 0; i < kElementTypeNames.names.size(); ++i) {
        const auto type = static_cast<ElementType>(i);
        SCOPED_TRACE(std::string(toName(type)));
        const CoreElementProperties core = emptyCoreProperties(type);
        EXPECT_EQ(kindOf(core), type);
        const Json j = toJson(core);
        ASSERT_EQ(j.size(), 2u);
        EXPECT_EQ(j.begin().key(), "properties");
        EXPECT_EQ(j["runtimeType"], std::string(toName(type)));
        const CoreElementProperties back = coreElementPropertiesFromJson(sprig::parse(j.dump()));
        EXPECT_EQ(back, core);
        EXPECT_EQ(toJson(back).dump(), j.dump());
    }
}

// The kind and its record have different names here: the stored name is "toggle" while the C++
// type says Switch. The stored name has to stay, since "switch" is refused as a union type.
TEST(CoreElementProperties, ToggleHoldsTheSwitchRecord) {
    const CoreElementProperties core = coreElementPropertiesFromJson(toJson(emptyCoreProperties(ElementType::toggle)));
    EXPECT_TRUE(std::holds_alternative<SwitchElementProperties>(core));
    EXPECT_EQ(toJson(core)["runtimeType"], "toggle");
}

TEST(CoreElementProperties, UnionErrorsNameTheValue) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The names are case-sensitive, and a missing runtimeType gives the same message as an
    // explicit null.
    const Case cases[] = {
        {R"({"properties":{},"runtimeType":"switch"})", "Invalid union type \"switch\"!"},
        {R"({"properties":{}})", "Invalid union type \"null\"!"},
        {R"({"properties":{},"runtimeType":null})", "Invalid union type \"null\"!"},
        {R"({"properties":{},"runtimeType":"Text"})", "Invalid union type \"Text\"!"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { coreElementPropertiesFromJson(Json::parse(c.json)); }), c.message) << c.json;
    // A known kind without its properties must fail too; only the failure is pinned, not its
    // wording.
    EXPECT_NE(errorOf([] { coreElementPropertiesFromJson(Json::parse(R"({"runtimeType":"text"})")); }), "<no error>");
}

TEST(TextStyleRecords, DefaultsAndOptionalKeys) {
    const TextElementStyleData data = TextElementStyleData::empty();
    EXPECT_EQ(data.font, Font::roboto);
    EXPECT_EQ(numericWeight(data.weight), 400);
    EXPECT_EQ(numericWeight(TextWeight::bold), 700);
    EXPECT_EQ(numericWeight(TextWeight::black), 900);
    EXPECT_EQ(TextElementStyleData::fromJson(sprig::parse(data.toJson().dump())), data);

    // An absent overflow reads the same as null, so erasing it changes nothing. A missing italic
    // is an error instead of falling back to a default.
    Json j = data.toJson();
    EXPECT_TRUE(j["overflow"].is_null());
    j.erase("overflow");
    EXPECT_EQ(TextElementStyleData::fromJson(j), data);
    j.erase("italic");
    EXPECT_NE(errorOf([&] { TextElementStyleData::fromJson(j); }), "<no error>");

    Json slot = TextElementStyle::empty().toJson();
    EXPECT_TRUE(slot["textStyleId"].is_null());
    slot.erase("textStyleId");
    EXPECT_EQ(TextElementStyle::fromJson(slot), TextElementStyle::empty());

    Json decorated = data.toJson();
    // The enumerator is double_ because double is a C++ keyword; the stored name has no underscore
    // in either direction.
    decorated["decorationStyle"] = "double";
    decorated["decoration"] = "lineThrough";
    const auto read = TextElementStyleData::fromJson(decorated);
    EXPECT_EQ(read.decorationStyle, TextElementDecorationStyle::double_);
    EXPECT_EQ(read.toJson()["decorationStyle"], "double");
    decorated["weight"] = "heavy";
    EXPECT_NE(errorOf([&] { TextElementStyleData::fromJson(decorated); }), "<no error>");
}

// Which usages a text style reports depends on its state. A bound thickness counts only once a
// decoration is set, so the list grows from Size alone to Size and Decoration Thickness. With a
// textStyleId, the reference is reported alone and the slot's own bindings drop out.
TEST(TextStyleRecords, UsagesFollowTheReferenceAndTheDecoration) {
    const Layout layout;
    Element e = elementOf(ElementType::text);
    TextElementStyle slot = TextElementStyle::empty();
    slot.styleData.decorationThickness = units::readDouble(Json{{"u", varUnit("var_thick")}}, "u");
    slot.styleData.size = units::readDouble(Json{{"u", varUnit("var_size")}}, "u");
    EXPECT_EQ(titles(slot.usages(layout, e)), (std::vector<std::string>{"Box Size"}));
    slot.styleData.decoration = TextElementDecoration::underline;
    EXPECT_EQ(titles(slot.usages(layout, e)), (std::vector<std::string>{"Box Size", "Box Decoration Thickness"}));
    slot.textStyleId = "text-sty_1";
    const auto referenced = slot.usages(layout, e);
    ASSERT_EQ(referenced.size(), 1u);
    EXPECT_EQ(referenced[0].title, "Box Style");
    EXPECT_EQ(referenced[0].idsList, (std::vector<std::string>{"text-sty_1"}));
}

TEST(TextKind, NewTextAndItsUsages) {
    const TextProperties text = TextProperties::empty();
    const Json j = text.toJson();
    // The two nested value keys are the unit's wrapper and then the typed value inside it.
    EXPECT_EQ(j["content"]["value"]["value"], "Text");
    EXPECT_EQ(j["align"], "left");
    EXPECT_TRUE(j["maxLines"]["value"].is_null());
    EXPECT_EQ(TextProperties::fromJson(j), text);
    const Layout layout;
    EXPECT_EQ(titles(text.usages(layout, elementOf(ElementType::text))),
              (std::vector<std::string>{"Box Content", "Box Max Lines", "Box Color"}));
}

// A container lists a title for each part even when nothing is bound, so an entry by itself
// doesn't mean something is used; the id list has to be looked at. The next test relies on this
// order when it picks entries 2 and 5.
TEST(ContainerKind, NewContainerReportsEveryTitle) {
    const Layout layout;
    const auto container = ContainerProperties::empty();
    EXPECT_EQ(titles(container.usages(layout, elementOf(ElementType::container))),
              (std::vector<std::string>{"Box Safe Area", "Box Gap", "Box Fill", "Box Radius", "Box Border",
                                        "Box Shadow", "Box Clip", "Box Animated"}));
    for (const auto& u : container.usages(layout, elementOf(ElementType::container))) EXPECT_TRUE(u.idsList.empty());
}

TEST(ContainerKind, OptionalPartsAndBoundFills) {
    Json j = ContainerProperties::empty().toJson();
    EXPECT_TRUE(j["animated"].is_null());
    EXPECT_TRUE(j["decoration"]["border"].is_null());
    // Erased keys read as no value, and writing brings the key back as null.
    j["decoration"].erase("background");
    j.erase("animated");
    const ContainerProperties noFill = ContainerProperties::fromJson(j);
    EXPECT_FALSE(noFill.decoration.background);
    EXPECT_TRUE(noFill.toJson()["decoration"]["background"].is_null());

    // The duration holds a null value, yet the animation still counts as present because the
    // object itself isn't null.
    j["animated"] = Json::parse(R"({"duration":{"runtimeType":"value","value":null},
                                    "curve":{"preset":"easeIn","runtimeType":"preset"}})");
    j["decoration"]["background"] = {{"color", varUnit("col_brand")}, {"runtimeType", "color"}};
    // The shadow list has to be in place before its first entry can have its blur replaced on the
    // next line.
    j["decoration"]["shadow"] = Json::array({ContainerShadow::empty().toJson()});
    j["decoration"]["shadow"][0]["blur"] = varUnit("var_blur");
    const ContainerProperties bound = ContainerProperties::fromJson(j);
    EXPECT_TRUE(bound.animated);
    EXPECT_EQ(ContainerProperties::fromJson(bound.toJson()), bound);
    const Layout layout;
    // Ids bound deep inside a part surface under that part's title: the blur of the first shadow
    // appears under "Box Shadow".
    const auto usages = bound.usages(layout, elementOf(ElementType::container));
    EXPECT_EQ(usages[2].title, "Box Fill");
    EXPECT_EQ(usages[2].idsList, (std::vector<std::string>{"col_brand"}));
    EXPECT_EQ(usages[5].title, "Box Shadow");
    EXPECT_EQ(usages[5].idsList, (std::vector<std::string>{"var_blur"}));

    j["decoration"]["background"]["runtimeType"] = "pattern";
    EXPECT_EQ(errorOf([&] { ContainerProperties::fromJson(j); }), "Invalid union type \"pattern\"!");
}

TEST(ContainerKind, FillConversions) {
    const Unit blue = units::colorValue(0xFF2196F3);
    const ContainerBackground colour = ContainerColorBackground{blue};
    const ContainerBackground gradient = toGradient(colour);
    // Refers into gradient, which therefore has to stay alive and unchanged while g is used.
    const auto& g = std::get<ContainerGradientBackground>(gradient).gradient;
    EXPECT_EQ(g.type, GradientType::linear);
    EXPECT_EQ(g.angle, units::doubleValue(0.0));
    // A plain colour becomes a fade from itself at stop 0 to fully transparent at stop 1.
    ASSERT_EQ(g.colors.size(), 2u);
    EXPECT_EQ(g.colors[0].color, blue);
    EXPECT_EQ(g.colors[1].color, units::colorValue(0x00000000));
    EXPECT_EQ(g.colors[0].stop, units::doubleLiteral(0.0));
    EXPECT_EQ(g.colors[1].stop, units::doubleLiteral(1.0));
    // Stop ids are generated, so only the prefix and their being different can be checked.
    EXPECT_TRUE(g.colors[0].id.starts_with("grad_"));
    EXPECT_NE(g.colors[0].id, g.colors[1].id);

    // Converting to the kind a fill already has must return it unchanged, stop ids included. Going
    // back to a colour yields blue, the colour at stop 0, while an image has no colour to give and
    // yields the default grey.
    EXPECT_EQ(toGradient(gradient), gradient);
    EXPECT_EQ(toColor(gradient), colour);
    const ContainerBackground image = toImage(colour);
    EXPECT_EQ(std::get<ContainerImageBackground>(image).image, ContainerImage::empty());
    EXPECT_EQ(toImage(image), image);
    EXPECT_EQ(toColor(image), ContainerBackground(ContainerColorBackground{units::colorValue(0xFF979797)}));
    // A gradient without stops only comes from stored data; it falls back to the default fill.
    ContainerGradient bare = g;
    bare.colors.clear();
    EXPECT_EQ(toColor(ContainerGradientBackground{bare}),
              ContainerBackground(ContainerColorBackground{units::colorValue(0xFF979797)}));
    EXPECT_EQ(ContainerGradient::fromJson(g.toJson()), g);
}

TEST(ContainerKind, BorderSameness) {
    ElementBorder border = ElementBorder::empty();
    EXPECT_TRUE(border.same());
    border.top = units::doubleValue(3.0);
    border.left = units::doubleValue(2.0);
    EXPECT_FALSE(border.same());
    // With top at 3 and left at 2, the evened border has left at 3, and the colour is carried
    // over.
    const ElementBorder same = border.makeSame();
    EXPECT_TRUE(same.same());
    EXPECT_EQ(same.left, units::doubleValue(3.0));
    EXPECT_EQ(same.color, border.color);
    const ContainerShadow shadow = ContainerShadow::empty();
    EXPECT_EQ(shadow.blur, units::doubleValue(100.0));
    EXPECT_EQ(shadow.offset.y, units::doubleValue(48.0));
}
