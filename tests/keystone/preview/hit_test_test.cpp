// Hit tests answer with the id of the innermost element under a point.
#include "preview_test_support.hpp"

#include "keystone/preview/element_index.hpp"
#include "keystone/preview/stack_node.hpp"

#include <gtest/gtest.h>

namespace {

using namespace fwtest::preview;

// The inner box of 20 with padding 10 makes "outer" 40 by 40, and the box without an id adds 10,
// so the column is 40 by 50. (15, 15) is in the inner box and (38, 38) in the padding. (5, 45)
// hits the box without an id, so the answer comes from its parent, "page". (50, 5) is within the
// constraints but beyond the shrunken width.
TEST(HitTestTest, InnermostIdOnThePathWins) {
    auto inner = box(20, 20, "inner");
    auto padded = std::make_unique<PaddingNode>(QMarginsF(10, 10, 10, 10), std::move(inner));
    padded->setElementId("outer");
    // The list is filled by moves because an initializer list would have to copy the nodes, which
    // have a single owner.
    auto column = std::make_unique<FlexNode>(FlexNode::Options{.shrinkWrap = true}, fixed([&] {
        std::vector<NodePtr> list;
        list.push_back(std::move(padded));
        list.push_back(box(40, 10));  // no id of its own
        return list;
    }()));
    column->setElementId("page");
    column->layout(BoxConstraints::loose({100, 100}));

    struct Case {
        QPointF point;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {{15, 15}, "inner"}, {{2, 2}, "outer"}, {{5, 45}, "page"}, {{38, 38}, "outer"}, {{50, 5}, std::nullopt},
        {{-1, 5}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(column->hitTest(c.point), c.id) << c.point.x() << "," << c.point.y();
}

// (15, 15) lies in both boxes, as the upper one covers 10 to 30, so order decides; (40, 40) lies
// in the lower one alone.
TEST(HitTestTest, LaterStackChildrenAreOnTop) {
    std::vector<StackChild> children;
    children.push_back({box(50, 50, "below"), {}});
    children.push_back({box(20, 20, "above"), {.left = 10, .top = 10}});
    ZStackNode stack(std::move(children));
    stack.layout(BoxConstraints::loose({100, 100}));
    EXPECT_EQ(stack.hitTest({15, 15}), "above");
    EXPECT_EQ(stack.hitTest({40, 40}), "below");
}

TEST(HitTestTest, ScrollOffsetAndRotationAreFollowed) {
    std::vector<NodePtr> items;
    items.push_back(box(50, 100, "first"));
    items.push_back(box(50, 100, "second"));
    ScrollNode area(Axis::vertical, QMarginsF(),
                    std::make_unique<FlexNode>(FlexNode::Options{.shrinkWrap = true}, fixed(std::move(items))));
    area.layout(BoxConstraints::loose({50, 100}));
    EXPECT_EQ(area.hitTest({10, 50}), "first");
    // No new layout is needed after scrolling. The point at y = 50 now falls on 50 + 60 = 110 in
    // the content, past the first item's 100.
    area.setScrollOffset(60);
    EXPECT_EQ(area.hitTest({10, 50}), "second");

    // A 100 by 20 bar turned a quarter is hit where it is drawn.
    RotationNode turned(90, box(100, 20, "bar"));
    turned.layout(BoxConstraints::loose({200, 200}));
    // Turned about its centre (50, 10), the bar covers x from 40 to 60 and y from -40 to 60. (50,
    // 50) is therefore on it though outside its unturned box, and (5, 10) is off it though inside
    // that box.
    EXPECT_EQ(turned.hitTest({50, 50}), "bar");
    EXPECT_EQ(turned.hitTest({5, 10}), std::nullopt);
}

TEST(HitTestTest, PathLeadsToTheScrollAreaUnderThePoint) {
    std::vector<NodePtr> items;
    items.push_back(box(50, 100, "first"));
    items.push_back(box(50, 100, "second"));
    auto area = std::make_unique<ScrollNode>(
        Axis::vertical, QMarginsF(),
        std::make_unique<FlexNode>(FlexNode::Options{.shrinkWrap = true}, fixed(std::move(items))));
    std::vector<NodePtr> row;
    row.push_back(box(30, 30, "side"));
    row.push_back(std::move(area));
    FlexNode page({.axis = Axis::horizontal}, fixed(std::move(row)));
    page.layout(BoxConstraints::tight({200, 100}));

    // The path runs from the root to the deepest node. Its pointers are borrowed from the tree
    // that `page` owns. The area starts at x = 30, after the side box.
    const auto path = page.hitPath({40, 50});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), &page);
    EXPECT_EQ(path.back()->elementId(), "first");
    // Later matches overwrite earlier ones, so with nested areas this would end at the innermost.
    ScrollNode* scroll = nullptr;
    for (RenderNode* node : path)
        if (auto* candidate = dynamic_cast<ScrollNode*>(node)) scroll = candidate;
    ASSERT_NE(scroll, nullptr);
    // The path holds the live node, so scrolling through it changes the next hit test: 50 + 100 =
    // 150 is in the second item.
    scroll->setScrollOffset(100);
    EXPECT_EQ(page.hitTest({40, 50}), "second");
    EXPECT_TRUE(page.hitPath({10, 50}).size() == 1);  // beside the side box: the row alone
    EXPECT_TRUE(page.hitPath({300, 50}).empty());
}

// The radius is 20 about (20, 20). (2, 2) is about 25.5 away, so it misses although it is inside
// the square bounds, and the square child does not catch it either.
TEST(HitTestTest, CircleIsHitInsideItsOutline) {
    BoxDecoration decoration;
    decoration.shape = BoxShape::circle;
    DecoratedBoxNode circle(decoration, QMarginsF(), false, box(40, 40));
    circle.setElementId("circle");
    circle.layout(BoxConstraints::loose({100, 100}));
    EXPECT_EQ(circle.hitTest({20, 20}), "circle");
    EXPECT_EQ(circle.hitTest({2, 2}), std::nullopt);
}

}  // namespace

namespace {

using namespace fwtest::preview;

// The index places each element where it is painted, scrolled or not, and
// agrees with the hit test at the centre of every box.
TEST(ElementIndexTest, BoxesAreWherePaintPutsThemThroughPaddingAndScrolling) {
    std::vector<NodePtr> items;
    items.push_back(box(50, 100, "first"));
    items.push_back(box(50, 100, "second"));
    auto area = std::make_unique<ScrollNode>(
        Axis::vertical, QMarginsF(), std::make_unique<FlexNode>(FlexNode::Options{.shrinkWrap = true}, fixed(std::move(items))));
    // Taken before the area is moved into its parent, which then owns it.
    ScrollNode* scroll = area.get();
    auto padded = std::make_unique<PaddingNode>(QMarginsF(10, 20, 10, 20), std::move(area));
    padded->setElementId("page");
    // The padding takes 20 of the width and 40 of the height, leaving a 50 by 100 view onto 200 of
    // content.
    padded->layout(BoxConstraints::loose({70, 140}));
    scroll->setScrollOffset(60);

    // The second argument is where the root's corner is placed, so it shifts the rectangles below
    // by 5.
    const ElementIndex index(*padded, QPointF(5, 5));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index.find("page")->rect, QRectF(5, 5, 70, 140));
    // The view starts at 5 + 20 = 25, and scrolling moves the items up by 60. The rectangle is not
    // cut to the view: this one begins at -35.
    EXPECT_EQ(index.find("first")->rect, QRectF(15, 25 - 60, 50, 100));
    EXPECT_EQ(index.find("second")->rect, QRectF(15, 25 + 40, 50, 100));
    EXPECT_EQ(index.find("missing"), nullptr);
    // The hit test works in the root's own coordinates, so the origin is taken off again: the
    // centre (40, 115) becomes (35, 110).
    EXPECT_EQ(padded->hitTest(index.find("second")->rect.center() - QPointF(5, 5)), "second");
}

}  // namespace
