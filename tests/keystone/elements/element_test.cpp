#include "element_checks.hpp"

#include "keystone/elements/element.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::errorOf;

Element make(ElementType type, std::string id = "ele_1") {
    Element e;
    e.id = std::move(id);
    e.name = "Hero";
    e.type = type;
    e.layoutId = "layout_1";
    e.usageId = "page_1";
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(defaultWidth(type), defaultHeight(type)), type);
    return e;
}

}  // namespace

TEST(ElementType, DefaultSizesAndChildren) {
    struct Case {
        ElementType type;
        std::optional<double> width, height;
        bool children;
    };
    const Case cases[] = {
        {ElementType::container, 100, 100, true}, {ElementType::text, {}, {}, false},
        {ElementType::toggle, 100, {}, false},    {ElementType::textField, 100, {}, false},
        {ElementType::slider, 100, {}, false},    {ElementType::radio, {}, {}, false},
        {ElementType::image, 100, 100, false},    {ElementType::form, 100, 100, true},
        {ElementType::animation, 100, 100, true}, {ElementType::checkbox, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(displayText(c.type));
        EXPECT_EQ(defaultWidth(c.type), c.width);
        EXPECT_EQ(defaultHeight(c.type), c.height);
        EXPECT_EQ(canHaveChildren(c.type), c.children);
    }
    EXPECT_EQ(displayText(ElementType::listView), "ElementType.listView");
}

TEST(Element, JsonKeepsKeyOrderAndWritesAbsentIdsAsNull) {
    const Element e = make(ElementType::text);
    const Json j = e.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "layoutId", "elementId", "usageId", "componentId",
                                              "children", "properties"}));
    EXPECT_TRUE(j["elementId"].is_null());
    EXPECT_TRUE(j["componentId"].is_null());
    EXPECT_EQ(j["properties"]["core"]["runtimeType"], "text");
    const Element back = Element::fromJson(sprig::parse(j.dump()));
    EXPECT_EQ(back, e);
    EXPECT_EQ(back.toJson().dump(), j.dump());

    Json missing = j;
    missing.erase("elementId");
    missing.erase("componentId");
    EXPECT_EQ(Element::fromJson(missing), e);
}

TEST(Element, IdsRoundTripByteForByteWhetherAbsentEmptyOrSet) {
    // An empty id is an id: it must not come back as none, nor none as "".
    const Json base = make(ElementType::container).toJson();
    struct Case {
        Json elementId, componentId, layoutId, usageId;
    };
    const Case cases[] = {
        {nullptr, nullptr, "layout_1", "page_1"},
        {"", "", "", ""},
        {"ele_0", "cmp_1", "layout_1", "cmp_1"},
        {"a_parent_id_much_longer_than_any_short_string", nullptr, "layout_1", "page_1"},
    };
    for (const Case& c : cases) {
        Json j = base;
        j["elementId"] = c.elementId;
        j["componentId"] = c.componentId;
        j["layoutId"] = c.layoutId;
        j["usageId"] = c.usageId;
        const std::string text = j.dump();
        SCOPED_TRACE(text);
        const Element e = Element::fromJson(sprig::parse(text));
        EXPECT_EQ(e.elementId.has_value(), c.elementId.is_string());
        EXPECT_EQ(e.componentId.has_value(), c.componentId.is_string());
        EXPECT_EQ(e.toJson().dump(), text);
        const Element copy = e;
        EXPECT_EQ(copy, e);
        EXPECT_EQ(Element::fromJson(sprig::parse(text)), e);
    }
}

TEST(Element, MalformedElementsFailTheRead) {
    const Json good = make(ElementType::container).toJson();
    std::vector<std::function<void(Json&)>> breakers = {
        [](Json& j) { j["type"] = "switch"; },
        [](Json& j) { j.erase("usageId"); },
        [](Json& j) { j["children"] = Json::array({1}); },
        [](Json& j) { j["children"] = "ele_2"; },
        [](Json& j) { j["properties"]["general"].erase("padding"); },
        [](Json& j) { j["properties"]["parent"]["position"] = nullptr; },
        [](Json& j) { j["properties"]["core"]["runtimeType"] = "switch"; },
        [](Json& j) { j["name"] = nullptr; },
    };
    for (std::size_t i = 0; i < breakers.size(); ++i) {
        Json j = good;
        breakers[i](j);
        EXPECT_NE(errorOf([&] { Element::fromJson(j); }), "<no error>") << i;
    }
}

TEST(Element, NewTextDefaults) {
    const Element e = make(ElementType::text);
    const auto& general = *e.properties.general;
    EXPECT_EQ(general.padding, ElementPadding::symmetric(units::doubleValue(0.0), units::doubleValue(0.0)));
    EXPECT_EQ(general.alignment, ElementAlignment::topLeft());
    EXPECT_EQ(general.transform.opacity, units::doubleValue(1.0));
    EXPECT_FALSE(units::holdsValue(general.transform.rotation));
    EXPECT_EQ(general.size.width.mode, SizingMode::fitContent);
    EXPECT_EQ(e.properties.parent->position, ElementPosition::empty());
    EXPECT_EQ(std::get<TextElementProperties>(e.properties.core).record(), TextProperties::empty());

    ElementPosition at = ElementPosition::empty();
    at.top = units::doubleValue(12.0);
    EXPECT_EQ(ElementProperties::empty(at, ElementSize::fromSides(1.0, 1.0), ElementType::text).parent->position, at);
}

TEST(Element, UpdateSizeLeavesTheRestAlone) {
    const Element e = make(ElementType::container);
    const ElementProperties p = e.properties.updateSize(240.0, std::nullopt);
    EXPECT_EQ(p.general->size.width, ElementLength::empty(240.0));
    EXPECT_EQ(p.general->size.height, e.properties.general->size.height);
    EXPECT_EQ(p.core, e.properties.core);
    EXPECT_EQ(p.general->padding, e.properties.general->padding);
}

// Each part of the properties is shared between copies until one of them changes it.
TEST(Element, CopiesShareTheirPropertiesUntilOneChangesThem) {
    const Element original = make(ElementType::text);
    Element copy = original;
    EXPECT_EQ(recordAddress(copy.properties.core), recordAddress(original.properties.core));

    std::get<TextElementProperties>(copy.properties.core).mutableRecord().content = units::stringValue("Changed");
    EXPECT_NE(recordAddress(copy.properties.core), recordAddress(original.properties.core));
    EXPECT_EQ(std::get<TextElementProperties>(original.properties.core).record(), TextProperties::empty());
    EXPECT_NE(copy, original);
    EXPECT_EQ(&*copy.properties.general, &*original.properties.general);
    copy.properties.general.mut().padding.left = units::doubleValue(3.0);
    EXPECT_EQ(original.properties.general->padding, make(ElementType::text).properties.general->padding);

    // A record owned alone is changed in place.
    const void* owned = recordAddress(copy.properties.core);
    std::get<TextElementProperties>(copy.properties.core).mutableRecord().content = units::stringValue("Again");
    EXPECT_EQ(recordAddress(copy.properties.core), owned);

    // Equal records held apart compare equal, and an empty box holds the default record.
    Element rebuilt = original;
    rebuilt.properties.core = TextElementProperties{TextProperties::empty()};
    EXPECT_EQ(rebuilt, original);
    EXPECT_EQ(Element{}.properties.core, CoreElementProperties{});
    Element moved = original;
    const Element taken = std::move(moved);
    EXPECT_EQ(taken, original);
    EXPECT_EQ(taken.toJson(), original.toJson());
}

// The form inputs' kind records and the parent part without a position are
// held apart and shared: a change through one element reaches that element
// only, and each reads back as it was written.
TEST(Element, SharedKindRecordsAndParentsChangeAlone) {
    const Element field = make(ElementType::textField);
    Element labelled = field;
    std::get<TextFieldElementProperties>(labelled.properties.core).mutableRecord().label =
        units::stringValue("Name");
    EXPECT_EQ(std::get<TextFieldElementProperties>(field.properties.core).record(), TextFieldProperties::empty());
    EXPECT_NE(labelled, field);

    Element placed = make(ElementType::text, "ele_2");
    const Element unplaced = make(ElementType::text, "ele_3");
    placed.properties.parent.mut().position.top = units::doubleValue(4.0);
    EXPECT_TRUE(placed.properties.parent->position.show());
    EXPECT_FALSE(unplaced.properties.parent->position.show());
    EXPECT_FALSE(make(ElementType::text).properties.parent->position.show());

    for (const Element& e : {field, labelled, placed, unplaced}) {
        const Json j = e.toJson();
        const Element back = Element::fromJson(sprig::parse(j.dump()));
        EXPECT_EQ(back, e) << e.id;
        EXPECT_EQ(back.toJson().dump(), j.dump()) << e.id;
    }
}

// Elements read from the JSON a new element writes share one general part and
// one kind record per kind; a document that differs from it in any byte that
// the record keeps (a value, the sign of a zero, an integer for a double) is
// read on its own. Either way the element writes what its parts' own readers
// would have written.
TEST(Element, NewPartsAreSharedAndReadBackAsWritten) {
    for (const ElementType type : {ElementType::container, ElementType::text, ElementType::textField,
                                   ElementType::listView, ElementType::slider}) {
        const std::string text = make(type).toJson().dump();
        const Element a = Element::fromJson(sprig::parse(text));
        const Element b = Element::fromJson(sprig::parse(text));
        EXPECT_EQ(&*a.properties.general, &*b.properties.general) << text;
        EXPECT_EQ(recordAddress(a.properties.core), recordAddress(b.properties.core)) << text;
        EXPECT_EQ(recordAddress(a.properties.core), recordAddress(make(type).properties.core)) << text;
        EXPECT_EQ(a.toJson().dump(), text);
    }
    // A new animation draws ids of its own for its first action, so new
    // animations share no kind record.
    EXPECT_NE(make(ElementType::animation).toJson()["properties"]["core"],
              make(ElementType::animation).toJson()["properties"]["core"]);
    EXPECT_EQ(&*make(ElementType::animation).properties.general, &*make(ElementType::animation).properties.general);

    const Json fresh = make(ElementType::text).toJson();
    const Element reference = Element::fromJson(fresh);
    const std::vector<std::function<void(Json&)>> changes = {
        [](Json& p) { p["general"]["padding"]["left"]["value"]["value"] = "-0.0"; },
        [](Json& p) { p["general"]["padding"]["left"]["value"]["value"] = "0"; },
        [](Json& p) { p["general"]["padding"]["left"]["value"]["value"] = "2.5"; },
        [](Json& p) {
            Json transform = p["general"]["transform"];
            p["general"].erase("transform");
            p["general"]["transform"] = transform;
        },
        [](Json& p) { p["core"]["properties"]["content"]["value"]["value"] = "Hello"; },
        [](Json& p) { p["core"]["properties"]["maxLines"]["value"] = Json{{"value", 2.0}, {"runtimeType", "integer"}}; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Json j = fresh;
        changes[i](j["properties"]);
        const Element e = Element::fromJson(j);
        const Json& p = j["properties"];
        const Json written = e.toJson()["properties"];
        EXPECT_EQ(written["general"].dump(), GeneralElementProperties::fromJson(p["general"]).toJson().dump()) << i;
        EXPECT_EQ(written["core"].dump(), toJson(coreElementPropertiesFromJson(p["core"])).dump()) << i;
        const bool sameGeneral = &*e.properties.general == &*reference.properties.general;
        const bool sameCore = recordAddress(e.properties.core) == recordAddress(reference.properties.core);
        EXPECT_FALSE(sameGeneral && sameCore) << i;
        // The part that was not touched is still shared.
        EXPECT_TRUE(sameGeneral || sameCore) << i;
    }
}

TEST(Element, ReplaceElementIdDropsEveryOccurrence) {
    Element e = make(ElementType::container);
    e.children = {"a", "b", "a"};
    const Element out = e.replaceElementId("a");
    EXPECT_EQ(out.children, (std::vector<std::string>{"b"}));
    EXPECT_EQ(out.properties, e.properties);
    EXPECT_EQ(e.replaceElementId("zzz"), e);
}

TEST(Element, AddChildAppendsTheId) {
    Element e = make(ElementType::container);
    e.children = {"a"};
    const Element out = e.addChild("b", {});
    EXPECT_EQ(out.children, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(out.properties, e.properties);
}

TEST(Element, UsagesComeInPropertyOrder) {
    const Layout layout;
    Element e = make(ElementType::component);
    e.componentId = "cmp_1";
    const auto usages = e.usages(layout);
    ASSERT_FALSE(usages.empty());
    EXPECT_EQ(usages[0].title, "Hero Component");
    EXPECT_EQ(usages[0].idsList, (std::vector<std::string>{"cmp_1"}));
    EXPECT_EQ(usages[0].place, InfoPlace::element);
    EXPECT_EQ(usages[0].fileId, "page_1 ele_1");

    std::vector<std::string> titles;
    for (const auto& u : make(ElementType::text).usages(layout)) titles.push_back(u.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Hero Opacity", "Hero Rotation", "Hero Scale", "Hero Offset",
                                                "Hero Origin", "Hero Width", "Hero Height", "Hero Min Width",
                                                "Hero Max Width", "Hero Min Height", "Hero Max Height",
                                                "Hero Padding", "Hero Alignment", "Hero Content", "Hero Max Lines",
                                                "Hero Color", "Hero Position"}));

    Element bound = make(ElementType::text);
    bound.properties.general.mut().padding.left = units::readDouble(
        Json{{"u", {{"runtimeType", "variable"}, {"variableId", "var_pad"}, {"paths", Json::array()}}}}, "u");
    int paddings = 0;
    for (const auto& u : bound.usages(layout)) {
        if (u.title != "Hero Padding") continue;
        ++paddings;
        EXPECT_EQ(u.idsList, (std::vector<std::string>{"var_pad"}));
    }
    EXPECT_EQ(paddings, 1);
}
