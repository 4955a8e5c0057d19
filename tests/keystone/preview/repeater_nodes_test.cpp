/*
 * Checks the layout of repeated items: in a line, in a grid, in a scrolled area that starts at its
 * far end, and as a page filling its box. Each test builds items with box or boxes, calls layout,
 * then compares sizes and offsets with sums worked out by hand. Layout has to come first, since
 * offsets and boundsOf read the positions it leaves in the nodes.
 */
#include "keystone/preview/kinds/repeater_nodes.hpp"

#include "preview_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace fwtest::preview;

// Where the node with the id lies, in the root's coordinates (after layout;
// scroll offsets not counted).
std::optional<QRectF> boundsOf(const RenderNode& root, const std::string& id) {
    // The recursion starts in the matching node's own coordinates; each level on the way back adds
    // one child's offset, so the sum ends up in the root's coordinates. With duplicate ids the
    // first match, depth first, wins.
    if (root.elementId() == id) return QRectF(QPointF(), root.size());
    for (const RenderNode* child : root.children())
        if (const auto inner = boundsOf(*child, id)) return inner->translated(child->offset());
    return std::nullopt;
}

GridGeometry geometry(std::int64_t count, double ratio = 1, double mainGap = 0, double crossGap = 0) {
    GridGeometry g;
    g.crossCount = count;
    g.aspectRatio = ratio;
    g.mainGap = mainGap;
    g.crossGap = crossGap;
    return g;
}

std::vector<NodePtr> boxes(int count, double side) {
    std::vector<NodePtr> result;
    for (int i = 0; i < count; ++i) result.push_back(box(side, side, "item" + std::to_string(i)));
    return result;
}

TEST(SequenceNode, StacksItemsAcrossTheWholeBreadthAndReversedFromTheFarEnd) {
    SequenceNode list(Axis::vertical, false, boxes(3, 20));
    EXPECT_EQ(list.layout(BoxConstraints::loose({100, 500})), QSizeF(100, 60));
    EXPECT_EQ(offsets(list), (std::vector<QPointF>{{0, 0}, {0, 20}, {0, 40}}));
    EXPECT_EQ(list.children()[0]->size(), QSizeF(100, 20));  // spans the breadth

    SequenceNode reversed(Axis::horizontal, true, boxes(3, 20));
    EXPECT_EQ(reversed.layout(BoxConstraints::loose({500, 50})), QSizeF(60, 50));
    // Reversal keeps the child order and flips only the positions: item 0 ends at the far edge, 60
    // - 20 = 40.
    EXPECT_EQ(offsets(reversed), (std::vector<QPointF>{{40, 0}, {20, 0}, {0, 0}}));
}

TEST(FarEndNode, AReversedListStartsAtTheBottomOfItsBox) {
    auto scroll = std::make_unique<ScrollNode>(Axis::vertical, QMarginsF(),
                                               std::make_unique<SequenceNode>(Axis::vertical, true, boxes(3, 20)));
    // Ownership moves into the FarEndNode below, so this plain pointer is valid only while that
    // node lives.
    ScrollNode* area = scroll.get();
    FarEndNode shortList(Axis::vertical, std::move(scroll));
    EXPECT_EQ(shortList.layout(BoxConstraints::tight({100, 100})), QSizeF(100, 100));
    EXPECT_EQ(area->offset(), QPointF(0, 40));  // content of 60 against the bottom
    // item0 is last in the reversed sequence, at 40 within the content, and the area itself is
    // moved down by 40, giving 80.
    EXPECT_EQ(*boundsOf(shortList, "item0"), QRectF(0, 80, 100, 20));

    // Longer than its box: scrolled to show the far end.
    auto longScroll = std::make_unique<ScrollNode>(
        Axis::vertical, QMarginsF(), std::make_unique<SequenceNode>(Axis::vertical, true, boxes(10, 20)));
    ScrollNode* longArea = longScroll.get();
    FarEndNode longList(Axis::vertical, std::move(longScroll));
    longList.layout(BoxConstraints::tight({100, 100}));
    // Ten items of 20 make 200 of content in a box of 100, so the far end shows at 200 - 100 =
    // 100.
    EXPECT_EQ(longArea->scrollOffset(), 100);
    // Hit testing does count the scroll: y 90 in the box is 190 in the content, inside item0,
    // which spans 180 to 200.
    EXPECT_EQ(longList.hitTest({50, 90}), "item0");
}

TEST(GridNode, SharesTheBreadthAmongItsColumns) {
    GridNode grid(Axis::vertical, false, geometry(3, 1, 8),
                  boxes(5, 1));
    // Three columns share 300, so cells are 100 wide and, at ratio 1, 100 high. Five items need
    // two rows: 100 + 8 + 100 = 208. The items' own size of 1 plays no part.
    EXPECT_EQ(grid.layout(BoxConstraints::loose({300, 1000})), QSizeF(300, 208));
    EXPECT_EQ(offsets(grid), (std::vector<QPointF>{{0, 0}, {100, 0}, {200, 0}, {0, 108}, {100, 108}}));
    EXPECT_EQ(grid.children()[0]->size(), QSizeF(100, 100));

    // Ratio 2 makes cells of 100 by 50. Only the main axis is reversed: the first row moves to y
    // 50, while its columns still run from left to right.
    GridNode reversed(Axis::vertical, true, geometry(2, 2), boxes(3, 1));
    reversed.layout(BoxConstraints::loose({200, 1000}));
    EXPECT_EQ(offsets(reversed), (std::vector<QPointF>{{0, 50}, {100, 50}, {0, 0}}));

    // The breadth is now the height: (110 - 10) / 2 = 50 per cell, so item 1 starts at 50 + 10 =
    // 60 and item 2 opens the next column at x 50.
    GridNode horizontal(Axis::horizontal, false, geometry(2, 1, 0, 10), boxes(3, 1));
    EXPECT_EQ(horizontal.layout(BoxConstraints::loose({1000, 110})), QSizeF(100, 110));
    EXPECT_EQ(offsets(horizontal), (std::vector<QPointF>{{0, 0}, {0, 60}, {50, 0}}));
}

TEST(GridNode, HostileGeometryFallsBackToOneColumnAndASquareCell) {
    struct Case {
        GridGeometry given;
        std::int64_t count;
        double ratio;
    };
    // Count and ratio are repaired separately: a bad ratio leaves a valid count of 3 alone.
    for (const Case& c : {Case{geometry(0), 1, 1}, Case{geometry(-4, 0), 1, 1}, Case{geometry(3, -2), 3, 1},
                          Case{geometry(3, NAN), 3, 1}}) {
        const GridGeometry g = c.given.sanitised();
        EXPECT_EQ(g.crossCount, c.count);
        EXPECT_EQ(g.aspectRatio, c.ratio);
    }
    GridNode zero(Axis::vertical, false, geometry(0, 0, -5), boxes(2, 1));
    // Two square cells of 100 give exactly 200, so the gap of -5 counts as none; applied as given
    // it would make 195.
    EXPECT_EQ(zero.layout(BoxConstraints::loose({100, 1000})), QSizeF(100, 200));
    GridNode huge(Axis::vertical, false, geometry(1'000'000'000'000), boxes(2, 1));
    const QSizeF size = huge.layout(BoxConstraints::loose({100, 1000}));
    EXPECT_TRUE(std::isfinite(size.height()));
}

TEST(PageNode, FillsItsBox) {
    PageNode page(box(10, 10, "child"));
    EXPECT_EQ(page.layout(BoxConstraints::loose({100, 80})), QSizeF(100, 80));
    EXPECT_EQ(page.children()[0]->size(), QSizeF(100, 80));
    // Without bounds there is no box to fill, so the page takes its child's size.
    EXPECT_EQ(page.layout(BoxConstraints{}), QSizeF(10, 10));
}

}  // namespace
