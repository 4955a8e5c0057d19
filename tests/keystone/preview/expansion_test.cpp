// The size rules of the element tree: which elements take the free space of
// a row or column, and where the editor may offer the fill mode.
#include "element_test_support.hpp"

#include "keystone/preview/expansion.hpp"

namespace {

using namespace fwtest::preview;
using keystone::preview::canHeightExpand;
using keystone::preview::canWidthExpand;
using keystone::preview::isHeightExpanded;
using keystone::preview::isWidthExpanded;

TEST(ExpansionTest, RemembersAnswersAcrossGrowthUntilCleared) {
    std::vector<keystone::ElementTree> nodes(3000);
    keystone::preview::NodeAnswers answers;
    EXPECT_EQ(answers.find(&nodes[0]), nullptr);
    auto expected = [](std::size_t i) -> signed char { return i % 3 == 0 ? 1 : -1; };
    for (std::size_t i = 0; i < nodes.size(); ++i) answers.at(&nodes[i])[i % 2] = expected(i);
    // A second answer for a node keeps its first.
    answers.at(&nodes[1])[0] = 1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto* known = answers.find(&nodes[i]);
        ASSERT_NE(known, nullptr) << i;
        EXPECT_EQ((*known)[i % 2], expected(i)) << i;
        EXPECT_EQ((*known)[1 - i % 2], i == 1 ? 1 : 0) << i;
    }
    answers.clear();
    for (const auto& node : nodes) EXPECT_EQ(answers.find(&node), nullptr);
    answers.at(&nodes[7])[1] = -1;
    ASSERT_NE(answers.find(&nodes[7]), nullptr);
    EXPECT_EQ((*answers.find(&nodes[7]))[1], -1);
    EXPECT_EQ(answers.find(&nodes[8]), nullptr);
}

// A render forgets the nodes of each repeater item it frees; every other
// answer must still be found, whatever runs of slots the erased ones sat in.
TEST(ExpansionTest, ForgettingNodesKeepsTheOthersAnswers) {
    std::vector<keystone::ElementTree> nodes(3000);
    for (const std::size_t stride : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(stride);
        keystone::preview::NodeAnswers answers;
        for (std::size_t i = 0; i < nodes.size(); ++i) answers.at(&nodes[i])[0] = i % 2 ? 1 : -1;
        for (std::size_t i = 0; i < nodes.size(); i += stride) answers.erase(&nodes[i]);
        answers.erase(&nodes[0]);  // already gone
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto* known = answers.find(&nodes[i]);
            if (i % stride == 0) {
                EXPECT_EQ(known, nullptr) << i;
            } else {
                ASSERT_NE(known, nullptr) << i;
                EXPECT_EQ((*known)[0], i % 2 ? 1 : -1) << i;
            }
        }
        EXPECT_EQ(answers.empty(), stride == 1);
        // A node made where a forgotten one was starts with nothing known.
        EXPECT_EQ(answers.at(&nodes[0])[0], 0);
    }
}

TEST(ExpansionTest, OwnLengthModesAndInputsThatStretch) {
    struct Case {
        ElementType type;
        ElementLength width;
        ElementLength height;
        bool widthExpanded;
        bool heightExpanded;
    };
    const Case cases[] = {
        {ElementType::container, fill(), fixed(10), true, false},
        {ElementType::container, fixed(10), fill(), false, true},
        {ElementType::text, fit(), fit(), false, false},
        // A fixed length without a number fits the content.
        {ElementType::container, {units::doubleValue(std::nullopt), SizingMode::fixed}, fit(), false, false},
        {ElementType::textField, fit(), fit(), true, false},
        {ElementType::slider, fit(), fit(), true, false},
        {ElementType::toggle, fit(), fit(), true, true},
        {ElementType::toggle, fixed(40), fixed(20), false, false},
    };
    for (const Case& c : cases) {
        Design d;
        Element& e = d.add("e", std::nullopt, c.type);
        size(e).width = c.width;
        size(e).height = c.height;
        const ElementTree tree = d.tree();
        EXPECT_EQ(isWidthExpanded(tree, d.layout), c.widthExpanded) << toName(c.type);
        EXPECT_EQ(isHeightExpanded(tree, d.layout), c.heightExpanded) << toName(c.type);
    }
}

TEST(ExpansionTest, FitContentContainersFollowTheirChildren) {
    struct Case {
        StackType type;
        bool wrap;
        bool scrollable;
        bool widthExpanded;
        bool heightExpanded;
    };
    // The child fills both ways.
    const Case cases[] = {
        {StackType::vertical, false, false, true, true},
        // Scrolling, the child's height is held to the page.
        {StackType::vertical, false, true, true, false},
        // A downward flow holds children that fill the width to the page.
        {StackType::vertical, true, false, false, true},
        {StackType::horizontal, false, true, false, true},
        {StackType::horizontal, true, false, true, false},
        {StackType::height, false, false, true, true},
        {StackType::none, false, false, true, true},
    };
    for (const Case& c : cases) {
        Design d;
        Element& box = d.add("box", std::nullopt, ElementType::container);
        size(box).width = fit();
        size(box).height = fit();
        container(box).stack.type = c.type;
        container(box).stack.wrap = c.wrap;
        container(box).stack.scrollable = c.scrollable;
        Element& kid = d.add("kid", "box", ElementType::container);
        size(kid).width = fill();
        size(kid).height = fill();
        const ElementTree tree = d.tree();
        EXPECT_EQ(isWidthExpanded(tree, d.layout), c.widthExpanded) << kStackTypeNames.name(c.type) << c.wrap << c.scrollable;
        EXPECT_EQ(isHeightExpanded(tree, d.layout), c.heightExpanded) << kStackTypeNames.name(c.type) << c.wrap << c.scrollable;
    }

    // A positioned child of a z-order stack takes no part.
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    size(box).width = fit();
    Element& kid = d.add("kid", "box", ElementType::container);
    size(kid).width = fill();
    kid.properties.parent.mut().position.left = num(0);
    EXPECT_FALSE(isWidthExpanded(d.tree(), d.layout));
}

// A component `id` whose root container fills its width when `fills` is set,
// and holds an instance of `inner` when given.
void addComponent(Design& d, const std::string& id, bool fills, std::optional<std::string> inner) {
    Component component;
    component.id = id;
    component.name = id;
    component.layoutId = "layout_1";
    d.layout.components.push_back(component);
    const std::string owner = d.owner;
    d.owner = id;
    Element& root = d.add(id + "_root", std::nullopt, ElementType::container);
    container(root).stack.type = StackType::vertical;
    size(root).width = fills ? fill() : fit();
    if (inner) {
        Element& instance = d.add(id + "_" + *inner, id + "_root", ElementType::component);
        instance.componentId = inner;
        size(instance).width = fit();
    }
    d.owner = owner;
}

TEST(ExpansionTest, ComponentInstancesAskTheirComponentsRoot) {
    Design d;
    addComponent(d, "cmp_wide", true, std::nullopt);
    addComponent(d, "cmp_self", false, "cmp_self");
    addComponent(d, "cmp_a", false, "cmp_b");
    addComponent(d, "cmp_b", false, "cmp_a");
    for (const auto& [componentId, expected] : std::vector<std::pair<std::string, bool>>{
             {"cmp_wide", true}, {"cmp_self", false}, {"cmp_a", false}, {"cmp_missing", false}}) {
        Design page = d;
        Element& instance = page.add("instance", std::nullopt, ElementType::component);
        instance.componentId = componentId;
        size(instance).width = fit();
        EXPECT_EQ(isWidthExpanded(page.tree(), page.layout), expected) << componentId;
        // The instance's own fixed width decides first.
        size(page.at("instance")).width = fixed(100);
        EXPECT_FALSE(isWidthExpanded(page.tree(), page.layout)) << componentId;
    }
}

// The node `id` of the design's tree.
const ElementTree& nodeOf(const ElementTree& tree, const std::string& id) {
    const ElementTree* node = tree.findById(id);
    EXPECT_TRUE(node) << id;
    return *node;
}

TEST(FillEligibilityTest, TheNearestDecidingAncestorAnswers) {
    struct Case {
        const char* name;
        std::function<void(Element& parent)> setUp;
        bool width;
        bool height;
    };
    auto stack = [](StackType type, bool scrollable, bool wrap, ElementLength width) {
        return [=](Element& parent) {
            container(parent).stack.type = type;
            container(parent).stack.scrollable = scrollable;
            container(parent).stack.wrap = wrap;
            size(parent).width = width;
            size(parent).height = fit();
        };
    };
    const Case cases[] = {
        {"column of fixed width", stack(StackType::vertical, false, false, fixed(200)), true, true},
        {"scrolling row", stack(StackType::horizontal, true, false, fixed(200)), false, true},
        // Nothing above the fit-content root decides: yes.
        {"downward flow", stack(StackType::vertical, false, true, fixed(200)), false, true},
        {"scrolling column", stack(StackType::vertical, true, false, fixed(200)), true, false},
        {"rightward flow", stack(StackType::horizontal, false, true, fixed(200)), true, false},
        {"single child scrolling sideways",
         [](Element& p) {
             container(p).stack.type = StackType::none;
             container(p).stack.scrollable = true;
             container(p).stack.vertical = false;
         },
         false, true},
        {"text", [](Element&) {}, false, false},
    };
    for (const Case& c : cases) {
        Design d;
        d.add("top", std::nullopt, ElementType::container);
        Element& parent = d.add("parent", "top", std::string(c.name) == "text" ? ElementType::text : ElementType::container);
        c.setUp(parent);
        d.add("kid", "parent", ElementType::container);
        const ElementTree tree = d.tree();
        EXPECT_EQ(canWidthExpand(nodeOf(tree, "kid"), d.layout), c.width) << c.name;
        EXPECT_EQ(canHeightExpand(nodeOf(tree, "kid"), d.layout), c.height) << c.name;
    }

    // The root may; so may a child of a fit-content column at the root, as
    // nothing above decides.
    Design d;
    Element& root = d.add("root", std::nullopt, ElementType::container);
    container(root).stack.type = StackType::vertical;
    size(root).width = fit();
    size(root).height = fit();
    d.add("kid", "root", ElementType::container);
    const ElementTree tree = d.tree();
    EXPECT_TRUE(canWidthExpand(tree, d.layout));
    EXPECT_TRUE(canHeightExpand(tree, d.layout));
    EXPECT_TRUE(canWidthExpand(nodeOf(tree, "kid"), d.layout));
    EXPECT_TRUE(canHeightExpand(nodeOf(tree, "kid"), d.layout));
}

TEST(FillEligibilityTest, UndecidedAncestorsPassTheQuestionUp) {
    // A fit-content column inside a scrolling row: the row decides the width.
    Design d;
    Element& row = d.add("row", std::nullopt, ElementType::container);
    container(row).stack.type = StackType::horizontal;
    container(row).stack.scrollable = true;
    Element& column = d.add("column", "row", ElementType::container);
    container(column).stack.type = StackType::vertical;
    size(column).width = fit();
    size(column).height = fit();
    d.add("kid", "column", ElementType::container);
    ElementTree tree = d.tree();
    EXPECT_FALSE(canWidthExpand(nodeOf(tree, "kid"), d.layout));

    // A maximum of fixed mode bounds the column: it decides first.
    size(d.at("column")).maxWidth = fixed(300);
    tree = d.tree();
    EXPECT_TRUE(canWidthExpand(nodeOf(tree, "kid"), d.layout));
}

TEST(FillEligibilityTest, ZStackChildrenPinnedToBothSidesMayFill) {
    // Inside a scrolling row, a z-order stack pinned left and right lets its
    // children fill the width; unpinned, the row says no.
    Design d;
    Element& row = d.add("row", std::nullopt, ElementType::container);
    container(row).stack.type = StackType::horizontal;
    container(row).stack.scrollable = true;
    Element& layered = d.add("layered", "row", ElementType::container);
    size(layered).width = fit();
    size(layered).height = fit();
    layered.properties.parent.mut().position.left = num(0);
    layered.properties.parent.mut().position.right = var("var_right");
    d.add("kid", "layered", ElementType::container);
    // The sides resolve in the scope of the node that was asked.
    ElementTree tree = d.tree({doubleVariable("var_right", 8)});
    EXPECT_TRUE(canWidthExpand(nodeOf(tree, "kid"), d.layout));
    tree = d.tree();
    EXPECT_FALSE(canWidthExpand(nodeOf(tree, "kid"), d.layout));
    EXPECT_TRUE(canHeightExpand(nodeOf(tree, "kid"), d.layout));
}

TEST(FillEligibilityTest, ListViewsAndGridsByTheirScrollDirection) {
    struct Case {
        ElementType type;
        bool vertical;
        bool width;
        bool height;
    };
    // Their own 100 by 100 bounds them.
    const Case cases[] = {
        {ElementType::listView, true, true, false},
        {ElementType::listView, false, false, true},
        {ElementType::grid, true, true, true},
        {ElementType::grid, false, true, true},
    };
    for (const Case& c : cases) {
        Design d;
        Element& list = d.add("list", std::nullopt, c.type);
        // The records keep their stored JSON until their own fields exist.
        auto setVertical = [](auto& record, bool vertical) {
            if constexpr (requires { record.vertical; }) record.vertical = vertical;
            else record.raw["vertical"] = vertical;
        };
        if (c.type == ElementType::listView)
            setVertical(std::get<ListViewElementProperties>(list.properties.core).mutableRecord(), c.vertical);
        else
            setVertical(std::get<GridElementProperties>(list.properties.core).mutableRecord(), c.vertical);
        d.add("kid", "list", ElementType::container);
        const ElementTree tree = d.tree();
        EXPECT_EQ(canWidthExpand(nodeOf(tree, "kid"), d.layout), c.width) << toName(c.type) << c.vertical;
        EXPECT_EQ(canHeightExpand(nodeOf(tree, "kid"), d.layout), c.height) << toName(c.type) << c.vertical;
    }
}

}  // namespace
