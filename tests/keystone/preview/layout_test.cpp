// Geometry of the render tree's box layout, as numbers.
#include "preview_test_support.hpp"

#include "keystone/preview/stack_node.hpp"
#include "keystone/preview/text_node.hpp"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using namespace fwtest::preview;

// NaN compares unequal to everything, itself included, so it is used below only as an input and
// does not appear in an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each field is checked on its own first: a NaN, negative or unbounded minimum becomes 0, and a
// NaN or negative maximum becomes unbounded. Only then are the two compared, and a maximum below
// its minimum is raised to it.
TEST(BoxConstraintsTest, NormalisesLimitsFromUserData) {
    struct Case {
        BoxConstraints in;
        BoxConstraints out;
    };
    // The four numbers are minimum width, maximum width, minimum height, maximum height. In the
    // fourth row 80..20 becomes 80..80 and 90..10 becomes 90..90, so the minimum wins a conflict.
    const Case cases[] = {
        {{10, 50, 20, 60}, {10, 50, 20, 60}},
        {{kNaN, kNaN, kNaN, kNaN}, {0, kUnbounded, 0, kUnbounded}},
        {{-5, -1, -3, -2}, {0, kUnbounded, 0, kUnbounded}},
        {{80, 20, 90, 10}, {80, 80, 90, 90}},
        {{kUnbounded, 30, -kUnbounded, -kUnbounded}, {0, 30, 0, kUnbounded}},
    };
    for (const auto& c : cases) {
        const BoxConstraints got = c.in.normalised();
        // The rows share one assertion, so the input is printed to tell which of them failed.
        EXPECT_EQ(got, c.out) << c.in.minWidth << " " << c.in.maxWidth << " " << c.in.minHeight << " "
                              << c.in.maxHeight;
    }
}

TEST(BoxConstraintsTest, EnforceKeepsTheResultInsideTheOuterRange) {
    // The width is fixed at 100..100 and the height is left open. Enforcing the outer range pulls
    // both width limits down to 50, while the open height narrows to exactly 10..20.
    const BoxConstraints inner = BoxConstraints::tightFor(100, std::nullopt);
    const BoxConstraints got = inner.enforce({0, 50, 10, 20});
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(got, (BoxConstraints{50, 50, 10, 20}));
}

TEST(SingleChildLayoutTest, SizedConstrainedAndPaddedBoxes) {
    // A box 100 wide whose height follows its child, padded by 8 on every side.
    auto text = std::make_unique<TextNode>("Hello", TextStyle{});
    // Ownership moves into the padding node on the next line, so the pointer is taken first. It
    // stays valid as long as that node lives.
    auto* textNode = text.get();
    // The fixed width travels inward as a tight limit and the sizes travel back out: 100 for the
    // text, then 8 on both sides makes 116. The height is whatever the text measures, plus 16.
    PaddingNode padded(QMarginsF(8, 8, 8, 8), std::make_unique<SizedBoxNode>(100, std::nullopt, std::move(text)));
    const QSizeF size = padded.layout(BoxConstraints::loose({400, 400}));
    // The text height depends on the font, so it is only required to be positive and is then
    // reused as measured.
    EXPECT_GT(textNode->size().height(), 0);
    EXPECT_EQ(size, QSizeF(116, textNode->size().height() + 16));
    // The text reports the full width it was handed, not the width of its letters.
    EXPECT_EQ(textNode->size().width(), 100);
    EXPECT_EQ(padded.child()->offset(), QPointF(8, 8));

    // A maximum of 50 around a fixed 100 wins.
    ConstrainedBoxNode capped({0, 50, 0, kUnbounded}, box(100, 30));
    // Only the width is limited; the height of 30 passes through unchanged.
    EXPECT_EQ(capped.layout(BoxConstraints::loose({400, 400})), QSizeF(50, 30));

    // A minimum above the maximum is normalised: the maximum rises to it.
    ConstrainedBoxNode inverted({80, 20, 0, kUnbounded}, std::make_unique<EmptyNode>());
    // The empty child takes the smallest size it is allowed, which makes the raised minimum of 80
    // visible and leaves the height at 0.
    EXPECT_EQ(inverted.layout(BoxConstraints::loose({400, 400})), QSizeF(80, 0));

    // NaN or negative sizes are dropped and follow the child.
    SizedBoxNode odd(kNaN, -4, box(30, 20));
    EXPECT_EQ(odd.layout(BoxConstraints::loose({400, 400})), QSizeF(30, 20));

    // Negative and NaN padding count as zero.
    PaddingNode negative(QMarginsF(-5, kNaN, 3, 0), box(10, 10));
    // Margins are given as left, top, right, bottom. Only the right one counts here: 10 + 3 = 13
    // wide, with the height unchanged.
    EXPECT_EQ(negative.layout(BoxConstraints::loose({400, 400})), QSizeF(13, 10));
}

TEST(SingleChildLayoutTest, UnboundedSideTakesWhatTheParentAllows) {
    // An unbounded size asks for all there is. The parent's limit turns that into 300, even with
    // no child to measure.
    SizedBoxNode bounded(kUnbounded, 20);
    EXPECT_EQ(bounded.layout(BoxConstraints::loose({300, 400})), QSizeF(300, 20));

    // With no bound to take, the side follows the child instead of growing without end.
    SizedBoxNode open(kUnbounded, 20, box(40, 10));
    // Default constraints have no upper limit. The width falls back to the child's 40, while the
    // fixed height of 20 still overrules the child's 10.
    EXPECT_EQ(open.layout(BoxConstraints{}), QSizeF(40, 20));
}

TEST(SingleChildLayoutTest, OpacityAndRotationKeepTheChildsLayout) {
    OpacityNode faded(0.5, box(40, 30));
    EXPECT_EQ(faded.layout(BoxConstraints::loose({100, 100})), QSizeF(40, 30));
    // Rotation affects painting alone. Turned by 45 degrees, a 40 by 30 box spans about 49.5 each
    // way, yet its neighbours are still laid out around 40 by 30.
    RotationNode turned(45, box(40, 30));
    EXPECT_EQ(turned.layout(BoxConstraints::loose({100, 100})), QSizeF(40, 30));
    EmptyNode empty;
    // With no content, the node settles on both minimums.
    EXPECT_EQ(empty.layout({5, 100, 7, 100}), QSizeF(5, 7));
    PlaceholderNode placeholder;
    // The width takes its limit of 120. The height has none, so the 400 comes from the placeholder
    // itself and not from the constraints.
    EXPECT_EQ(placeholder.layout({0, 120, 0, kUnbounded}), QSizeF(120, 400));
}

TEST(FlexLayoutTest, RowPlacesChildrenWithGapsAndTakesTheWidth) {
    FlexNode row({.axis = Axis::horizontal, .gap = 10}, fixed(nodes({{20, 5}, {30, 15}, {40, 10}})));
    // A row fills a bounded width even when its children need less, and is as high as the tallest
    // child. The second child starts at 20 + 10 = 30 and the third at 30 + 30 + 10 = 70.
    EXPECT_EQ(row.layout(BoxConstraints::loose({300, 100})), QSizeF(300, 15));
    EXPECT_EQ(offsets(row), (std::vector<QPointF>{{0, 0}, {30, 0}, {70, 0}}));

    // Shrink wrapping gives up the leftover width: 20 + 30 + 40 plus two gaps of 10 is 110.
    FlexNode fitted({.axis = Axis::horizontal, .gap = 10, .shrinkWrap = true},
                    fixed(nodes({{20, 5}, {30, 15}, {40, 10}})));
    EXPECT_EQ(fitted.layout(BoxConstraints::loose({300, 100})), QSizeF(110, 15));

    // Unbounded, a column takes what its children need.
    FlexNode column({.axis = Axis::vertical, .gap = 5}, fixed(nodes({{20, 5}, {30, 15}})));
    // With no limit there is nothing to fill, so the height is 5 + 5 + 15 = 25 without shrink
    // wrapping being asked for.
    EXPECT_EQ(column.layout(BoxConstraints{}), QSizeF(30, 25));
    EXPECT_EQ(offsets(column), (std::vector<QPointF>{{0, 0}, {0, 10}}));
}

TEST(FlexLayoutTest, MainAlignmentsShareTheFreeSpace) {
    struct Case {
        MainAlignment alignment;
        double first;
        double second;
    };
    // Two children of 20 in 100 leave 60 free. Space around gives each child 30, half on either
    // side: 15, then 15 + 20 + 30 = 65. Space evenly makes three equal parts of 20: 20, then 20 +
    // 20 + 20 = 60.
    const Case cases[] = {
        {MainAlignment::start, 0, 20},         {MainAlignment::center, 30, 50},
        {MainAlignment::end, 60, 80},          {MainAlignment::spaceBetween, 0, 80},
        {MainAlignment::spaceAround, 15, 65}, {MainAlignment::spaceEvenly, 20, 60},
    };
    for (const auto& c : cases) {
        // The row is not shrink wrapped. If it were, it would be 40 wide and the alignments would
        // have no free space to share.
        FlexNode row({.axis = Axis::horizontal, .mainAlignment = c.alignment}, fixed(nodes({{20, 10}, {20, 10}})));
        row.layout(BoxConstraints::loose({100, 100}));
        EXPECT_EQ(offsets(row), (std::vector<QPointF>{{c.first, 0}, {c.second, 0}})) << int(c.alignment);
    }
    // A single child with space between sits at the start.
    FlexNode single({.axis = Axis::horizontal, .mainAlignment = MainAlignment::spaceBetween},
                    fixed(nodes({{20, 10}})));
    // One child has no neighbour, so there is no interval to divide the free 80 by; it all stays
    // behind the child.
    single.layout(BoxConstraints::loose({100, 100}));
    EXPECT_EQ(offsets(single), (std::vector<QPointF>{{0, 0}}));
}

TEST(FlexLayoutTest, CrossAlignmentPlacesEachChildAcross) {
    struct Case {
        CrossAlignment alignment;
        double x;
    };
    // The column is as wide as its widest child, 100, and not the 200 on offer. The narrow child
    // therefore has 100 - 40 = 60 to move in, and centring puts it at 30.
    for (const auto& c : {Case{CrossAlignment::start, 0}, Case{CrossAlignment::center, 30}, Case{CrossAlignment::end, 60}}) {
        FlexNode column({.axis = Axis::vertical, .crossAlignment = c.alignment}, fixed(nodes({{40, 10}, {100, 10}})));
        EXPECT_EQ(column.layout(BoxConstraints::loose({200, 100})), QSizeF(100, 100));
        // Only the first child is compared, as the second fills the width and has nowhere to move.
        EXPECT_EQ(offsets(column).front(), QPointF(c.x, 0)) << int(c.alignment);
    }
}

TEST(FlexLayoutTest, FlexibleChildrenShareTheFreeExtent) {
    // The flag beside each node marks it as flexible. The two flexible boxes leave their width
    // open, so the row can decide it.
    std::vector<FlexChild> children;
    children.push_back({box(50, 10), false});
    children.push_back({std::make_unique<SizedBoxNode>(std::nullopt, 10), true});
    children.push_back({std::make_unique<SizedBoxNode>(std::nullopt, 10), true});
    FlexNode row({.axis = Axis::horizontal, .gap = 10}, std::move(children));
    row.layout(BoxConstraints::loose({300, 100}));
    // Fixed children and gaps are taken off first: 300 - 50 - 2 * 10 = 230, or 115 for each
    // flexible child. The last one starts at 60 + 115 + 10 = 185.
    EXPECT_EQ(offsets(row), (std::vector<QPointF>{{0, 0}, {60, 0}, {185, 0}}));
    EXPECT_EQ(row.children()[1]->size(), QSizeF(115, 10));

    // Unbounded, a flexible child keeps its own size.
    std::vector<FlexChild> open;
    // Without a limit there is no free extent to share out, so the flag has no effect.
    open.push_back({box(50, 10), true});
    FlexNode unbounded({.axis = Axis::horizontal}, std::move(open));
    EXPECT_EQ(unbounded.layout(BoxConstraints{}), QSizeF(50, 10));
}

TEST(FlexLayoutTest, MissingChildrenLeaveNoGap) {
    std::vector<FlexChild> children;
    children.push_back({box(20, 10), false});
    // A null node is accepted and dropped. It gets no entry in the offsets, and only one gap
    // remains: 20 + 7 + 20 = 47, where counting it would give 54.
    children.push_back({nullptr, false});
    children.push_back({box(20, 10), false});
    FlexNode row({.axis = Axis::horizontal, .gap = 7, .shrinkWrap = true}, std::move(children));
    EXPECT_EQ(row.layout(BoxConstraints{}), QSizeF(47, 10));
    EXPECT_EQ(offsets(row), (std::vector<QPointF>{{0, 0}, {27, 0}}));
}

TEST(WrapLayoutTest, StartsNewRunsWhenTheWidthRunsOut) {
    WrapNode wrap({.direction = Axis::horizontal, .spacing = 5, .runSpacing = 4},
                  nodes({{30, 10}, {30, 10}, {30, 10}, {30, 10}, {30, 10}}));
    // Three children need 30 + 5 + 30 + 5 + 30 = 100, so an exact fit still stays in the run. The
    // fourth would need 135 and starts the next run at 10 + 4 = 14.
    EXPECT_EQ(wrap.layout(BoxConstraints::loose({100, 200})), QSizeF(100, 24));
    EXPECT_EQ(offsets(wrap), (std::vector<QPointF>{{0, 0}, {35, 0}, {70, 0}, {0, 14}, {35, 14}}));

    WrapNode column({.direction = Axis::vertical, .spacing = 5, .runSpacing = 4},
                    nodes({{10, 30}, {10, 30}, {10, 30}}));
    // Two children take 65 of the 70 allowed and a third would need 100. The height is that of the
    // longest run, not the limit, and the second run starts at 10 + 4 = 14 across.
    EXPECT_EQ(column.layout(BoxConstraints::loose({200, 70})), QSizeF(24, 65));
    EXPECT_EQ(offsets(column), (std::vector<QPointF>{{0, 0}, {0, 35}, {14, 0}}));
}

TEST(WrapLayoutTest, AlignsChildrenInRunsAndRunsAcross) {
    WrapNode wrap({.direction = Axis::horizontal,
                   .alignment = MainAlignment::center,
                   .runAlignment = MainAlignment::end,
                   .crossAlignment = CrossAlignment::center,
                   .spacing = 5},
                  nodes({{30, 10}, {30, 20}, {30, 10}, {30, 10}, {30, 10}}));
    // Tight, so there is free space across for the runs.
    wrap.layout(BoxConstraints::tight({100, 100}));
    // Runs are 20 and 10 high: 70 free, all before them.
    EXPECT_EQ(offsets(wrap), (std::vector<QPointF>{{0, 75}, {35, 70}, {70, 75}, {17.5, 90}, {52.5, 90}}));
}

TEST(WrapLayoutTest, UnboundedKeepsOneRun) {
    WrapNode wrap({.direction = Axis::horizontal, .spacing = 5}, nodes({{30, 10}, {30, 10}, {30, 10}}));
    // With no width limit a run cannot overflow, so the result is 3 * 30 + 2 * 5 = 100.
    EXPECT_EQ(wrap.layout(BoxConstraints{}), QSizeF(100, 10));
}

TEST(ZStackLayoutTest, UnpositionedChildrenSitTopLeftAndSizeTheStack) {
    std::vector<StackChild> children;
    children.push_back({box(40, 20), {}});
    children.push_back({box(20, 50), {}});
    ZStackNode stack(std::move(children));
    // Width and height are maximums taken separately: 40 comes from the first child and 50 from
    // the second.
    EXPECT_EQ(stack.layout(BoxConstraints::loose({300, 300})), QSizeF(40, 50));
    EXPECT_EQ(offsets(stack), (std::vector<QPointF>{{0, 0}, {0, 0}}));
}

TEST(ZStackLayoutTest, PositionedChildrenFollowTheirSides) {
    std::vector<StackChild> children;
    children.push_back({box(100, 80), {}});
    children.push_back({box(10, 10), {.left = 20, .top = 10}});
    // Right and bottom count from the far edges of the stack: 100 - 5 - 10 = 85 and 80 - 15 - 10 =
    // 55. The stack's size must therefore be known before such a child is placed.
    children.push_back({box(10, 10), {.right = 5, .bottom = 15}});
    // Opposite sides together fix the width: 100 - 10 - 30 = 60. The box leaves its own width open
    // so that this can be seen in its size.
    children.push_back({std::make_unique<SizedBoxNode>(std::nullopt, 10), {.left = 10, .top = 0, .right = 30}});
    children.push_back({box(10, 10), {.left = kNaN, .top = kUnbounded}});  // unusable sides are left free
    ZStackNode stack(std::move(children));
    EXPECT_EQ(stack.layout(BoxConstraints::loose({300, 300})), QSizeF(100, 80));
    EXPECT_EQ(offsets(stack), (std::vector<QPointF>{{0, 0}, {20, 10}, {85, 55}, {10, 0}, {0, 0}}));
    EXPECT_EQ(stack.children()[3]->size(), QSizeF(60, 10));

    // Only positioned children: the stack takes the largest size it may.
    std::vector<StackChild> floating;
    floating.push_back({box(10, 10), {.left = 5}});
    ZStackNode open(std::move(floating));
    // The width has a limit of 120 to take. The height has no largest value, so it stays at the
    // minimum of 0 and does not follow the positioned child.
    EXPECT_EQ(open.layout({0, 120, 0, kUnbounded}), QSizeF(120, 0));
}

TEST(ScrollLayoutTest, VerticalAndHorizontalAreasClampTheirOffset) {
    auto column = std::make_unique<FlexNode>(FlexNode::Options{.axis = Axis::vertical, .shrinkWrap = true},
                                             fixed(nodes({{50, 100}, {50, 100}, {50, 100}})));
    ScrollNode vertical(Axis::vertical, QMarginsF(10, 10, 10, 10), std::move(column));
    // Across the axis the area hugs its content, 50 + 2 * 10 = 70. Along it, the viewport stops at
    // the limit of 150.
    EXPECT_EQ(vertical.layout(BoxConstraints::loose({200, 150})), QSizeF(70, 150));
    EXPECT_EQ(vertical.contentExtent(), 320);
    // The padding scrolls with the content: 300 + 20 = 320, less the viewport of 150, leaves 170.
    EXPECT_EQ(vertical.maxScrollOffset(), 170);
    EXPECT_EQ(vertical.child()->offset(), QPointF(10, 10));
    // Offsets are clamped to 0..170 and not rejected. The range comes from the layout, so layout
    // has to run before an offset is set.
    vertical.setScrollOffset(500);
    EXPECT_EQ(vertical.scrollOffset(), 170);
    vertical.setScrollOffset(-3);
    EXPECT_EQ(vertical.scrollOffset(), 0);

    auto row = std::make_unique<FlexNode>(FlexNode::Options{.axis = Axis::horizontal, .shrinkWrap = true},
                                          fixed(nodes({{100, 20}, {100, 20}})));
    ScrollNode horizontal(Axis::horizontal, QMarginsF(), std::move(row), ScrollPhysics::never);
    EXPECT_EQ(horizontal.layout(BoxConstraints::loose({150, 200})), QSizeF(150, 20));
    // The range is still measured when the physics is never: 200 of content in 150 leaves 50.
    EXPECT_EQ(horizontal.maxScrollOffset(), 50);

    // Content that fits does not scroll.
    ScrollNode fits(Axis::vertical, QMarginsF(), box(20, 20));
    fits.layout(BoxConstraints::loose({100, 100}));
    // The range is 0 when the content fits, so any offset collapses to 0.
    fits.setScrollOffset(10);
    EXPECT_EQ(fits.scrollOffset(), 0);
}

TEST(ScrollLayoutTest, ScrollAreaLetsItsChildGrowAlongTheAxis) {
    // A flexible child inside a scrolling column cannot flex: it keeps its size.
    std::vector<FlexChild> children;
    children.push_back({box(10, 400), true});
    auto column = std::make_unique<FlexNode>(FlexNode::Options{.axis = Axis::vertical}, std::move(children));
    ScrollNode area(Axis::vertical, QMarginsF(), std::move(column));
    // The area obeys its tight height of 200, but offers its child an unbounded height, so the
    // content extent can be the full 400.
    EXPECT_EQ(area.layout(BoxConstraints::tight({100, 200})), QSizeF(100, 200));
    EXPECT_EQ(area.contentExtent(), 400);
}

TEST(DecoratedLayoutTest, ChildIsInsetByPaddingAndBorder) {
    BoxDecoration decoration;
    decoration.border = BoxBorder{Qt::black, 2, 2, 2, 2};
    // The decoration is copied here, as it is used again below for the box without a fixed size.
    auto decorated = std::make_unique<DecoratedBoxNode>(decoration, QMarginsF(16, 16, 16, 16), false, box(10, 10));
    auto* node = decorated.get();
    SizedBoxNode sized(100, 100, std::move(decorated));
    EXPECT_EQ(sized.layout(BoxConstraints::loose({400, 400})), QSizeF(100, 100));
    // Border and padding add up on each side: 2 + 16 = 18. The fixed outer size of 100 does not
    // change this.
    EXPECT_EQ(node->child()->offset(), QPointF(18, 18));

    DecoratedBoxNode fitted(decoration, QMarginsF(16, 16, 16, 16), false, box(10, 10));
    // Left to follow its child, the box measures 10 + 2 * 18 = 46.
    EXPECT_EQ(fitted.layout(BoxConstraints::loose({400, 400})), QSizeF(46, 46));
}

}  // namespace
