/*
 * Covers pages, components and the trees built from them. A page derives parameters from the
 * placeholders in its route; the tree builder then nests pages by parent id and gives each its own
 * elements by owner id. Scopes grow along the way, from path parameters of the outer pages to the
 * page's variables and the layout's colours. Components are checked for the same ownership and
 * scope rules. Most tree tests share a fixture that rebuilds its layout before each test, while
 * the others build what they need in place.
 */
#include "element_checks.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::errorOf;

// Replaces the id that Variable::empty set with a fixed one, so expectations can name it.
Variable param(std::string id, std::string name) {
    Variable v = Variable::empty(std::move(name));
    v.id = std::move(id);
    return v;
}

StateVariable state(std::string id, std::string name) {
    return StateVariable{std::move(id), std::move(name), std::nullopt, TypeDetails::empty(ValueType::integer),
                         Unit::ofValue(Value(IntegerValue{0, std::nullopt}))};
}

// Returns the result of updateParameters, so a page made from "/items/{item}" already has its
// "item" parameter. The name equals the id, which is why usage titles read "page_1 Fill".
Page page(std::string id, std::string route, std::optional<std::string> parent = std::nullopt) {
    Page p;
    p.id = std::move(id);
    p.name = p.id;
    p.route = std::move(route);
    p.layoutId = "layout_1";
    p.pageId = std::move(parent);
    p.properties.fill = units::colorValue(0xFFFFFFFF);
    return p.updateParameters();
}

// An element without a parent is a root. The owner is the id of the page or component it belongs
// to, and it is independent of the parent id, so tests can make the two disagree.
Element el(std::string id, std::optional<std::string> parent, std::string owner,
           ElementType type = ElementType::container) {
    Element e;
    e.id = std::move(id);
    e.name = e.id;
    e.type = type;
    e.layoutId = "layout_1";
    e.elementId = std::move(parent);
    e.usageId = std::move(owner);
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(100.0, 100.0), type);
    return e;
}

std::vector<std::string> names(const std::vector<Page>& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(p.name);
    return out;
}

std::vector<std::string> scopeNames(const Scope& scope) {
    std::vector<std::string> out;
    for (const auto& entry : scope) out.push_back(entry.name());
    return out;
}

// A type that refers to a record by id; this id is what usages report for a parameter of that
// type.
TypeDetails recordType(std::string structureId) {
    NormalTypeDetails t;
    t.type = ValueType::type;
    t.structureId = std::move(structureId);
    return t;
}

}  // namespace

TEST(Page, PathParameterNames) {
    struct Case {
        const char* route;
        std::vector<std::string> names;
    };
    // A placeholder counts only when it fills a whole path segment, so "/x{y}z" yields nothing.
    // Repeated names are kept: "/{a}/{a}" gives "a" twice.
    const Case cases[] = {
        {"/users/{userId}/posts/{postId}", {"userId", "postId"}},
        {"/users/{id}/edit", {"id"}},
        {"/", {}},
        {"/about", {}},
        {"/{a}/{a}", {"a", "a"}},
        {"/x{y}z", {}},
    };
    for (const auto& c : cases) {
        Page p;
        p.route = c.route;
        EXPECT_EQ(p.pathParameterNames(), c.names) << c.route;
    }
}

// Renaming a placeholder must not lose the old parameter, since other parts of a layout may still
// refer to its id. The new one goes first and the old one stays behind it untouched.
TEST(Page, UpdateParametersKeepsWhatTheRouteNoLongerNames) {
    Page p = page("page_u", "/users/{id}");
    ASSERT_EQ(p.properties.parameters.size(), 1u);
    const Variable id = p.properties.parameters[0];
    EXPECT_EQ(id.name, "id");
    EXPECT_TRUE(id.id.starts_with("var_"));
    EXPECT_EQ(id.type, TypeDetails::empty(ValueType::string));
    EXPECT_EQ(id.value, std::optional<Value>(toValue("")));
    // A second update changes nothing. If it made a fresh parameter for "id", the generated id
    // would differ and the comparison would fail.
    EXPECT_EQ(p.updateParameters(), p);

    p.route = "/users/{userId}";
    const Page renamed = p.updateParameters();
    ASSERT_EQ(renamed.properties.parameters.size(), 2u);
    EXPECT_EQ(renamed.properties.parameters[0].name, "userId");
    EXPECT_EQ(renamed.properties.parameters[1], id);
    // Of the two stored parameters, only the one the current route names counts as a path
    // parameter.
    EXPECT_EQ(renamed.pathParameters().size(), 1u);
}

TEST(Page, JsonRoundTripAndDefaults) {
    Page p = page("page_1", "/items/{item}");
    p.description = "Items";
    p.properties.variables.push_back(state("var_count", "count"));
    const Json j = p.toJson();
    // Collected by iteration because the order of the written keys is part of what is pinned.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "name", "route", "description", "type", "layoutId", "pageId", "properties"}));
    EXPECT_TRUE(j["properties"]["pages"].is_null());
    EXPECT_EQ(Page::fromJson(sprig::parse(j.dump())), p);
    EXPECT_EQ(Page::fromJson(j).toJson().dump(), j.dump());

    Json bare = j;
    // Only the fill is left, so the lists must read as empty and the sub-page list as absent. The
    // fill can't be dropped too; a page without one is refused further down.
    bare["properties"] = {{"fill", units::write(units::colorValue(0xFF000000))}};
    bare.erase("description");
    const Page read = Page::fromJson(bare);
    EXPECT_TRUE(read.properties.parameters.empty());
    EXPECT_TRUE(read.properties.variables.empty());
    EXPECT_FALSE(read.properties.pages);
    EXPECT_FALSE(read.description);

    Json shell = j;
    shell["type"] = "shell";
    shell["properties"]["pages"] = Json::array({"page_2", "page_3"});
    EXPECT_EQ(Page::fromJson(shell).properties.pages, (std::vector<std::string>{"page_2", "page_3"}));

    // Each breaker works on a fresh copy, so each of these must fail on its own: an unknown type,
    // a missing route, a missing fill, and a parameter list that is a string.
    for (auto breaker : std::vector<std::function<void(Json&)>>{
             [](Json& x) { x["type"] = "modal"; }, [](Json& x) { x.erase("route"); },
             [](Json& x) { x["properties"].erase("fill"); }, [](Json& x) { x["properties"]["parameters"] = "p"; }}) {
        Json broken = j;
        breaker(broken);
        EXPECT_NE(errorOf([&] { Page::fromJson(broken); }), "<no error>");
    }
}

TEST(Page, UsagesDropEmptyEntries) {
    const Layout layout;
    Page p = page("page_1", "/{id}");
    p.properties.variables.push_back(state("var_n", "n"));
    // The string path parameter, the integer variable and the literal fill refer to nothing by id,
    // so no entry is left. Containers differ here, as they keep entries with empty id lists.
    EXPECT_TRUE(p.usages(layout).empty());

    Variable record = param("var_rec", "record");
    record.type = recordType("struct_user");
    p.properties.parameters.push_back(record);
    // The colour reader takes an object and a key, hence the wrapper under "u".
    p.properties.fill = units::readColor(Json{{"u", {{"runtimeType", "variable"}, {"variableId", "col_bg"}}}}, "u");
    const auto usages = p.usages(layout);
    ASSERT_EQ(usages.size(), 2u);
    EXPECT_EQ(usages[0], (Usage{"page_1 Fill", InfoPlace::page, "page_1", {"col_bg"}}));
    EXPECT_EQ(usages[1], (Usage{"page_1 record", InfoPlace::page, "page_1", {"struct_user"}}));
}

// Layout for the tree tests. It has a page without children, a chain of three pages from settings
// to avatar, and a page whose parent doesn't exist. Ids are chosen to mislead: "home" is a page
// without the usual prefix, while "page_component" is a component.
class PageTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout.pages = {page("home", "/"), page("page_settings", "/settings/{tab}"),
                        page("page_profile", "/profile/{user}", "page_settings"),
                        page("page_avatar", "/avatar/{size}", "page_profile"),
                        page("page_lost", "/lost", "page_missing")};
        // Relies on "home" being the first page in the list assigned above.
        layout.pages[0].properties.variables.push_back(state("var_count", "count"));
        layout.properties.colors.push_back(ColorStyle{"col_1", "Brand", std::nullopt, Color::fromArgb32(0xFF0000FF),
                                                      Color::fromArgb32(0xFF000080)});
        layout.components.push_back(Component{"page_component", "Card", std::nullopt, "layout_1", std::nullopt, {}});
        layout.elements = {el("h_root", std::nullopt, "home"), el("h_child", "h_root", "home", ElementType::text),
                           el("a_root", std::nullopt, "page_avatar"),
                           el("c_root", std::nullopt, "page_component"), el("l_root", std::nullopt, "page_lost")};
    }
    Layout layout;
};

TEST_F(PageTreeTest, PagesNestByParentWithTheirAncestors) {
    const auto trees = PageTree::build(layout.pages, layout);
    // Five pages give two top-level trees: home and settings. Profile and avatar nest below
    // settings, and the page with the unknown parent is dropped rather than raised to the top.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].page.id, "home");
    EXPECT_TRUE(trees[0].pages.empty());
    const PageTree& settings = trees[1];
    ASSERT_EQ(settings.pages.size(), 1u);
    const PageTree& avatar = settings.pages[0].pages.at(0);
    // Ancestors come nearest first, while the pages below come from the top down.
    EXPECT_EQ(names(avatar.parents()), (std::vector<std::string>{"page_profile", "page_settings"}));
    EXPECT_EQ(names(settings.allSubPages()), (std::vector<std::string>{"page_profile", "page_avatar"}));

    // The result points into trees rather than to a copy, so it is valid only while trees lives
    // and isn't changed.
    EXPECT_EQ(findById(trees, "page_avatar"), &avatar);
    EXPECT_EQ(findById(trees, "page_lost"), nullptr);  // its parent does not exist
    EXPECT_EQ(findById(trees, "nope"), nullptr);

    // The walk visits the starting page itself first, unlike allSubPages, which leaves it out.
    std::vector<std::string> order;
    settings.forEachLevelOrder([&](const PageTree& t) { order.push_back(t.page.id); });
    EXPECT_EQ(order, (std::vector<std::string>{"page_settings", "page_profile", "page_avatar"}));
}

TEST_F(PageTreeTest, ScopesHoldPathParametersVariablesAndColours) {
    const auto trees = PageTree::build(layout.pages, layout);
    const PageTree& avatar = *findById(trees, "page_avatar");
    // Outer pages come first, the reverse of parents(): "tab" from settings, "user" from profile,
    // then the page's own "size".
    EXPECT_EQ(scopeNames(avatar.parameters()), (std::vector<std::string>{"tab", "user", "size"}));
    ASSERT_TRUE(avatar.child);
    EXPECT_EQ(scopeNames(avatar.child->variables()), (std::vector<std::string>{"tab", "user", "size", "Brand"}));

    const PageTree& home = trees[0];
    ASSERT_TRUE(home.child);
    EXPECT_EQ(scopeNames(home.child->variables()), (std::vector<std::string>{"count", "Brand"}));
    // The root adds nothing of its own: the child sees the same scope.
    EXPECT_EQ(home.child->children.at(0).variables(), home.child->variables());
    EXPECT_FALSE(findById(trees, "page_profile")->child);  // a page without elements
}

TEST_F(PageTreeTest, ElementsBelongToThePageTheirOwnerIdNames) {
    const auto trees = PageTree::build(layout.pages, layout);
    // "home" has no "page" prefix and still gets its elements; the component
    // whose id has the prefix keeps its elements out of every page.
    ASSERT_TRUE(trees[0].child);
    EXPECT_EQ(trees[0].child->element->id, "h_root");
    // The walk also covers nested pages, which is how a_root is found. The component's root and
    // the element of the dropped page must not appear.
    std::vector<std::string> all;
    for (const auto& t : trees)
        t.forEachLevelOrder([&](const PageTree& p) {
            if (p.child)
                for (const auto& e : p.child->elements()) all.push_back(e.id);
        });
    EXPECT_EQ(all, (std::vector<std::string>{"h_root", "h_child", "a_root"}));
}

// Elements of several owners lying interleaved, children stored before their
// parents and ids shared between pages: each page's tree is the one its own
// elements build alone.
TEST(PageTree, EachPageBuildsTheTreeOfItsOwnElements) {
    Layout layout;
    layout.pages = {page("page_a", "/a"), page("page_b", "/b")};
    layout.components.push_back(Component{"cmp_x", "X", std::nullopt, "layout_1", std::nullopt, {}});
    // Three owners each have an element called "root", so matching parents by id alone would mix
    // their trees. "stray" names a parent that doesn't exist and has to vanish from the result.
    layout.elements = {el("kid", "root", "page_a", ElementType::text), el("root", std::nullopt, "page_b"),
                       el("root", std::nullopt, "cmp_x"),
                       el("mid", "root", "page_a"),
                       el("root", std::nullopt, "page_a"),
                       el("kid", "mid", "page_b", ElementType::text),
                       el("mid", "root", "page_b"),
                       el("leaf", "mid", "page_a", ElementType::text),
                       el("stray", "nowhere", "page_a")};
    // Index 4 is the root of page_a. Its child list puts "mid" before "kid" although "kid" is
    // stored first, and the expected order below follows the list.
    layout.elements[4].children = {"mid", "kid"};
    const auto trees = PageTree::build(layout.pages, layout);
    ASSERT_EQ(trees.size(), 2u);
    for (const PageTree& tree : trees) {
        std::vector<Element> own;
        for (const Element& e : layout.elements)
            if (e.usageId == tree.page.id) own.push_back(e);
        // Builds the reference tree from the page's own elements only, with the same page as
        // context, so any difference from the tree inside the page comes from elements of other
        // owners.
        const auto alone = ElementTree::build(own, layout, &tree, nullptr);
        ASSERT_TRUE(tree.child && alone) << tree.page.id;
        EXPECT_EQ(*tree.child, *alone) << tree.page.id;
    }
    // Each entry is "id<parent", with nothing after the sign for a root. "leaf" comes before "kid"
    // because a branch is finished before its sibling starts. "leaf" also appears though its
    // parent's child list doesn't mention it.
    std::vector<std::string> a;
    for (const Element& e : trees[0].child->elements()) a.push_back(e.id + "<" + e.elementId.value_or(""));
    EXPECT_EQ(a, (std::vector<std::string>{"root<", "mid<root", "leaf<mid", "kid<root"}));
    std::vector<std::string> b;
    for (const Element& e : trees[1].child->elements()) b.push_back(e.id + "<" + e.elementId.value_or(""));
    EXPECT_EQ(b, (std::vector<std::string>{"root<", "mid<root", "kid<mid"}));
}

TEST(Component, JsonWithEmptyProperties) {
    const Json j = Json::parse(R"({"id":"cmp_1","name":"Card","layoutId":"layout_1","properties":{}})");
    const Component c = Component::fromJson(j);
    EXPECT_TRUE(c.properties.parameters.empty());
    // Keys absent on reading are written out in full: null for the description and folder, empty
    // lists for parameters and variables.
    EXPECT_EQ(c.toJson().dump(),
              R"({"id":"cmp_1","name":"Card","description":null,"layoutId":"layout_1","folderId":null,"properties":{"parameters":[],"variables":[]}})");
    EXPECT_EQ(Component::fromJson(c.toJson()), c);
    // The layoutId is left out here, and unlike the description it is required.
    EXPECT_NE(errorOf([] { Component::fromJson(Json::parse(R"({"id":"c","name":"n","properties":{}})")); }), "<no error>");
}

TEST(Component, ChildTakesOnlyItsOwnElementsAndScope) {
    Layout layout;
    Component c{"cmp_1", "Card", std::nullopt, "layout_1", std::nullopt, {}};
    c.properties.parameters.push_back(param("var_title", "title"));
    c.properties.variables.push_back(state("var_open", "open"));
    layout.components.push_back(c);
    // "y" names "r" as its parent but belongs to a page, so it must stay out of the component's
    // tree: the owner decides before the parent does.
    layout.elements = {el("x", std::nullopt, "cmp_2"), el("r", std::nullopt, "cmp_1"), el("k", "r", "cmp_1"),
                       el("y", "r", "page_1")};
    const auto tree = c.child(layout);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->element->id, "r");
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].element->id, "k");
    // Parameters come before state variables in the scope.
    EXPECT_EQ(scopeNames(tree->variables()), (std::vector<std::string>{"title", "open"}));
    // A component that owns no elements has no tree at all, rather than an empty one.
    EXPECT_FALSE((Component{"cmp_9", "None", std::nullopt, "layout_1", std::nullopt, {}}.child(layout)));
}

TEST(Component, UsagesListRecordTypes) {
    Component c{"cmp_1", "Card", std::nullopt, "layout_1", std::nullopt, {}};
    c.properties.parameters.push_back(param("var_title", "title"));
    EXPECT_TRUE(c.usages().empty());
    Variable user = param("var_user", "user");
    // The record sits inside a list type, so the usage is found only if the item type is searched
    // as well. The plain string parameter adds no entry.
    user.type = TypeDetails::listOf(recordType("struct_user"));
    c.properties.parameters.push_back(user);
    EXPECT_EQ(c.usages(), (std::vector<Usage>{{"Card user", InfoPlace::component, "cmp_1", {"struct_user"}}}));
}
