// Geometry of rendered elements, as numbers: the element's own box, padding,
// opacity and rotation, and the stack layout of containers.
#include "element_test_support.hpp"

#include "keystone/preview/stack_node.hpp"
#include "keystone/preview/text_node.hpp"

namespace {

using namespace fwtest::preview;
using namespace keystone::preview;


// Searches depth first, the root included, and returns the first node of type T or null. The
// pointer belongs to the tree, so it is good only as long as the view lives.
template <typename T>
const T* findNode(const RenderNode& root) {
    if (const auto* found = dynamic_cast<const T*>(&root)) return found;
    for (const RenderNode* child : root.children())
        if (const T* found = findNode<T>(*child)) return found;
    return nullptr;
}

// The fixed width applies to the text itself and the padding is added around it, so the rendered
// element is wider than its width property.
TEST(ElementBoxTest, TextWithWidthAndPaddingAndLimits) {
    Design d;
    Element& t = d.add("t", std::nullopt, ElementType::text);
    size(t).width = fixed(100);
    pad(t, 8);
    NodePtr view = renderTree(d.layout, d.tree());
    ASSERT_TRUE(view);
    const QSizeF got = view->layout(kLoose);
    const auto* textNode = findNode<TextNode>(*view);
    ASSERT_TRUE(textNode);
    EXPECT_GT(textNode->size().height(), 0);
    // The width is 100 plus 8 on each side, so 116. The height comes from the font, so it is read
    // from the text node instead of being written as a number.
    EXPECT_EQ(got, QSizeF(116, textNode->size().height() + 16));
    EXPECT_EQ(textNode->size().width(), 100);

    // A maximum of 50 beats the fixed 100; the padding stays outside.
    size(d.at("t")).maxWidth = fixed(50);
    // The nodes were built from the old properties, so a changed design has to be rendered again.
    // Assigning the new view frees the old tree, and textNode must not be used after this.
    view = renderTree(d.layout, d.tree());
    // The limit brings the width down to 50, and 16 of padding makes 66.
    EXPECT_EQ(view->layout(kLoose).width(), 66);
}

// The fixed width of 60 lies between the limits of the first row, so a result of 80 shows that the
// minimum won. In the other rows 60 must come through unchanged.
TEST(ElementBoxTest, SizeLimitsFromDataAreNormalised) {
    struct Case {
        double minWidth;
        double maxWidth;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {80, 20, 80},     // a minimum above the maximum raises the maximum
        {nan, -5, 60},    // NaN and negatives are dropped: the fixed width stands
        {-10, nan, 60},
        {0, kInf, 60},
    };
    for (const Case& c : cases) {
        Design d;
        Element& box = d.add("box", std::nullopt, ElementType::container);
        size(box).width = fixed(60);
        size(box).minWidth = {num(c.minWidth), SizingMode::fitContent};
        size(box).maxWidth = {num(c.maxWidth), SizingMode::fitContent};
        NodePtr view = renderTree(d.layout, d.tree());
        // The limits are printed on failure, because the rows share this one check.
        EXPECT_EQ(view->layout(kLoose).width(), c.expected) << c.minWidth << " " << c.maxWidth;
    }
}

// A container takes the padding into its own box instead of being wrapped in it. Were it applied
// again outside, the size would grow from 100 to 120 and the child would move from 10 to 20.
TEST(ElementBoxTest, PaddingIsNotAppliedTwiceByKindsThatOwnIt) {
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    pad(box, 10);
    d.add("child", "box", ElementType::text);
    NodePtr view = renderTree(d.layout, d.tree());
    EXPECT_EQ(view->layout(kLoose), QSizeF(100, 100));
    EXPECT_EQ(boundsOf(*view, "child")->topLeft(), QPointF(10, 10));

    // List views and grids put the padding inside their own area.
    for (ElementType type : {ElementType::listView, ElementType::grid}) {
        Design list;
        pad(list.add("list", std::nullopt, type), 10);
        NodePtr listView = renderTree(list.layout, list.tree());
        // The lists have no children, so an unchanged outer size is what shows that the padding
        // did not add to it.
        EXPECT_EQ(listView->layout(kLoose), QSizeF(100, 100)) << toName(type);
    }
}

// Full opacity needs no layer, so 1.0 must not create an opacity node. Rotation is judged by
// whether it is set, not by its value, so 0 still creates a node.
TEST(ElementBoxTest, OpacityLayerAndRotationOnlyWhenSet) {
    struct Case {
        std::optional<double> opacity;
        std::optional<double> rotation;
        bool layer;
        bool rotated;
    };
    const Case cases[] = {
        {1.0, std::nullopt, false, false},
        {0.5, std::nullopt, true, false},
        {std::nullopt, 0.0, false, true},  // a rotation of 0 is applied, with no visible change
        {1.0, 45.0, false, true},
    };
    for (const Case& c : cases) {
        Design d;
        Element& t = d.add("t", std::nullopt, ElementType::text);
        t.properties.general.mut().transform.opacity = units::doubleValue(c.opacity);
        t.properties.general.mut().transform.rotation = units::doubleValue(c.rotation);
        NodePtr view = renderTree(d.layout, d.tree());
        EXPECT_EQ(findNode<OpacityNode>(*view) != nullptr, c.layer);
        EXPECT_EQ(findNode<RotationNode>(*view) != nullptr, c.rotated);
        // The rotation leaves the element's layout alone.
        const QSizeF plain = TextNode("Text", TextStyle{}).layout(kLoose);
        // A bare text node gives the expected size. If the 45 degree turn took part in layout, its
        // bounding box would differ from this.
        EXPECT_EQ(view->layout(kLoose), plain);
    }
}

// A column container of fixed size, or fit content along its main axis.
Design stackOf(StackType type, std::optional<double> width, std::optional<double> height) {
    // The id "box" is fixed because child() attaches to it by that name. A missing side becomes
    // fit content, which lets the children decide it.
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    container(box).stack.type = type;
    size(box).width = width ? fixed(*width) : fit();
    size(box).height = height ? fixed(*height) : fit();
    return d;
}

// The tests finish with the returned reference before they add the next element, and fetch the
// container again through at("box") when they need it later.
Element& child(Design& d, std::string id, ElementLength width, ElementLength height) {
    Element& c = d.add(std::move(id), "box", ElementType::container);
    size(c).width = width;
    size(c).height = height;
    return c;
}

// StackType::height layers its children on top of each other. A child with no resolved position
// goes to the top left and takes no room from the others.
TEST(StackLayoutTest, ZStackPlacesUnpositionedChildrenTopLeftAndOthersByPosition) {
    Design d = stackOf(StackType::height, 200, 200);
    child(d, "a", fixed(30), fixed(30));
    Element& b = child(d, "b", fixed(20), fixed(20));
    b.properties.parent.mut().position.top = num(10);
    // The left side is bound to a variable, which gets its value of 20 from the scope passed to
    // tree() below. The top is a literal, so both sources meet in one position.
    b.properties.parent.mut().position.left = var("var_left");
    Element& c = child(d, "c", fixed(40), fixed(10));
    // Four value units without a value: not positioned.
    c.properties.parent.mut().position = ElementPosition::empty();
    NodePtr view = renderTree(d.layout, d.tree({doubleVariable("var_left", 20)}));
    view->layout(kLoose);
    EXPECT_EQ(*boundsOf(*view, "a"), QRectF(0, 0, 30, 30));
    EXPECT_EQ(*boundsOf(*view, "b"), QRectF(20, 10, 20, 20));
    EXPECT_EQ(*boundsOf(*view, "c"), QRectF(0, 0, 40, 10));
}

// The two fixed children use 100 of the 300, so the expanding one gets 200 and the last starts at
// 250.
TEST(StackLayoutTest, ColumnSharesFreeHeightWithExpandingChildren) {
    Design d = stackOf(StackType::vertical, 100, 300);
    child(d, "a", fixed(50), fixed(50));
    child(d, "b", fixed(50), fill());
    child(d, "c", fixed(50), fixed(50));
    NodePtr view = renderTree(d.layout, d.tree());
    view->layout(kLoose);
    EXPECT_EQ(*boundsOf(*view, "b"), QRectF(0, 50, 50, 200));
    EXPECT_EQ(*boundsOf(*view, "c"), QRectF(0, 250, 50, 50));

    // Scrolling, the expanding child is at most as tall as the page.
    container(d.at("box")).stack.scrollable = true;
    // A scrolling column has no fixed free height to share out, so the page height of 600 takes
    // its place.
    view = renderTree(d.layout, d.tree(), {.pageSize = {390, 600}});
    view->layout(kLoose);
    EXPECT_EQ(boundsOf(*view, "b")->height(), 600);
    // The content is 50 + 600 + 50 = 700, longer than the 300 high box, which is what there is to
    // scroll.
    EXPECT_EQ(findNode<ScrollNode>(*view)->contentExtent(), 700);
}

// The row mirrors the column: 300 less the fixed 50 leaves 250. When it scrolls, the cap is the
// page's width of 390, not its height.
TEST(StackLayoutTest, RowSharesFreeWidthOrCapsAtThePageWhenScrolling) {
    Design d = stackOf(StackType::horizontal, 300, 50);
    child(d, "a", fixed(50), fixed(50));
    child(d, "b", fill(), fixed(50));
    NodePtr view = renderTree(d.layout, d.tree());
    view->layout(kLoose);
    EXPECT_EQ(*boundsOf(*view, "b"), QRectF(50, 0, 250, 50));

    container(d.at("box")).stack.scrollable = true;
    view = renderTree(d.layout, d.tree(), {.pageSize = {390, 800}});
    view->layout(kLoose);
    EXPECT_EQ(boundsOf(*view, "b")->width(), 390);
}

TEST(StackLayoutTest, FitContentStacksShrinkToTheirChildrenWithGaps) {
    Design d = stackOf(StackType::vertical, 100, std::nullopt);
    container(d.at("box")).stack.gap = {num(10), num(99)};  // the cross gap plays no part without wrapping
    child(d, "a", fixed(50), fixed(50));
    child(d, "b", fixed(50), fixed(50));
    NodePtr view = renderTree(d.layout, d.tree());
    // The height is 50 + 10 + 50 = 110, and the second child starts after the first child and the
    // gap, at 60. A cross gap of 99 leaking in would show at once.
    EXPECT_EQ(view->layout(kLoose), QSizeF(100, 110));
    EXPECT_EQ(boundsOf(*view, "b")->topLeft(), QPointF(0, 60));
}

TEST(StackLayoutTest, ChildThatRendersNothingLeavesNoGap) {
    PreviewKinds kinds = PreviewKinds::standard();
    // Replaces the divider's builder with one that returns null, which stands for a child that
    // renders nothing. The table is passed by address, so it has to outlive the rendering.
    kinds[ElementType::divider].build = [](ElementRenderer&, const ElementTree&) -> NodePtr { return nullptr; };
    Design d = stackOf(StackType::vertical, 100, std::nullopt);
    container(d.at("box")).stack.gap.main = num(10);
    child(d, "a", fixed(20), fixed(20));
    d.add("nothing", "box", ElementType::divider);  // no size of its own: nothing at all
    child(d, "b", fixed(20), fixed(20));
    NodePtr view = renderTree(d.layout, d.tree(), {.kinds = &kinds});
    // Two children of 20 and one gap of 10 make 50. If the absent child still counted, a second
    // gap would make it 60 and push "b" down to 40.
    EXPECT_EQ(view->layout(kLoose).height(), 50);
    EXPECT_EQ(boundsOf(*view, "b")->top(), 30);
    EXPECT_FALSE(findElement(*view, "nothing"));
}

// Wrapping uses the main gap between children of a run and the cross gap between runs.
TEST(StackLayoutTest, WrapsStartNewRunsWithGaps) {
    // A row flow 100 wide: two children of 40 with a gap of 10 fit, the third starts a new row.
    Design row = stackOf(StackType::horizontal, 100, std::nullopt);
    container(row.at("box")).stack.wrap = true;
    container(row.at("box")).stack.gap = {num(10), num(5)};
    for (const char* id : {"a", "b", "c"}) child(row, id, fixed(40), fixed(20));
    NodePtr view = renderTree(row.layout, row.tree());
    // Two children need 40 + 10 + 40 = 90 of the 100, and a third would need 140. Two rows of 20
    // with the cross gap of 5 make 45, so the second row starts at 25.
    EXPECT_EQ(view->layout(kLoose), QSizeF(100, 45));
    EXPECT_EQ(boundsOf(*view, "b")->topLeft(), QPointF(50, 0));
    EXPECT_EQ(boundsOf(*view, "c")->topLeft(), QPointF(0, 25));

    // The column flow is its mirror; centred runs put the run's children in its middle.
    Design column = stackOf(StackType::vertical, std::nullopt, 100);
    auto& stack = container(column.at("box")).stack;
    stack.wrap = true;
    stack.gap = {num(10), num(5)};
    stack.wrapAlignment = keystone::MainAlignment::center;
    for (const char* id : {"a", "b", "c"}) child(column, id, fixed(20), fixed(40));
    view = renderTree(column.layout, column.tree());
    EXPECT_EQ(view->layout(kLoose), QSizeF(45, 100));
    // The first run uses 90 of 100, and half of the spare 10 puts "a" at 5. The second run holds
    // "c" alone, with 60 to spare, so it starts at 30; its left is 20 + 5 = 25.
    EXPECT_EQ(boundsOf(*view, "a")->topLeft(), QPointF(0, 5));
    EXPECT_EQ(boundsOf(*view, "c")->topLeft(), QPointF(25, 30));
}

// Wrapping turns the scroll axis, because new runs are added across the stack's own direction: a
// wrapping column scrolls sideways and a wrapping row scrolls down. The vertical flag decides the
// axis for a stack of type none, while the rows of type horizontal leave it true and still scroll
// by their type.
TEST(StackLayoutTest, ScrollDirectionsAndBehaviours) {
    struct Case {
        StackType type;
        bool wrap;
        bool vertical;
        ScrollType scrollType;
        Axis axis;
        ScrollPhysics physics;
    };
    const Case cases[] = {
        {StackType::none, false, true, ScrollType::clamp, Axis::vertical, ScrollPhysics::clamp},
        {StackType::none, false, false, ScrollType::bounce, Axis::horizontal, ScrollPhysics::bounce},
        {StackType::vertical, false, true, ScrollType::never, Axis::vertical, ScrollPhysics::never},
        {StackType::vertical, true, true, ScrollType::always, Axis::horizontal, ScrollPhysics::always},
        // A row keeps the platform's behaviour whatever the scroll type says.
        {StackType::horizontal, false, true, ScrollType::never, Axis::horizontal, ScrollPhysics::platform},
        {StackType::horizontal, true, true, ScrollType::clamp, Axis::vertical, ScrollPhysics::platform},
    };
    for (const Case& c : cases) {
        Design d = stackOf(c.type, 100, 100);
        auto& stack = container(d.at("box")).stack;
        stack.scrollable = true;
        stack.wrap = c.wrap;
        stack.vertical = c.vertical;
        stack.scrollType = c.scrollType;
        child(d, "a", fixed(20), fixed(20));
        NodePtr view = renderTree(d.layout, d.tree());
        const auto* scroll = findNode<ScrollNode>(*view);
        const auto name = kStackTypeNames.name(c.type);
        // Stops the test at the first case without a scroll node, since the checks below read
        // through the pointer.
        ASSERT_TRUE(scroll) << name;
        EXPECT_EQ(scroll->axis(), c.axis) << name << " wrap " << c.wrap;
        EXPECT_EQ(scroll->physics(), c.physics) << name << " wrap " << c.wrap;
    }

    // A z-order stack never scrolls.
    Design d = stackOf(StackType::height, 100, 100);
    container(d.at("box")).stack.scrollable = true;
    child(d, "a", fixed(20), fixed(20));
    // The rendered tree is a temporary that is gone after this statement, so the result is only
    // tested for null.
    EXPECT_FALSE(findNode<ScrollNode>(*renderTree(d.layout, d.tree())));
}

// Both kinds put the child at 16,16 inside an unchanged 200x200 box, but by different means. The
// scrolling column hands the padding to its scroll node, so that it belongs to the scrolled
// content; the z-order stack has no scroll node even with scrolling turned on.
TEST(StackLayoutTest, PaddingGoesInsideTheScrollAreaOrOnTheBox) {
    for (StackType type : {StackType::vertical, StackType::height}) {
        Design d = stackOf(type, 200, 200);
        auto& stack = container(d.at("box")).stack;
        stack.scrollable = true;
        pad(d.at("box"), 16);
        child(d, "a", fixed(50), fixed(50));
        NodePtr view = renderTree(d.layout, d.tree());
        EXPECT_EQ(view->layout(kLoose), QSizeF(200, 200));
        EXPECT_EQ(boundsOf(*view, "a")->topLeft(), QPointF(16, 16)) << kStackTypeNames.name(type);
        const auto* scroll = findNode<ScrollNode>(*view);
        EXPECT_EQ(scroll != nullptr, type == StackType::vertical);
        if (scroll) {
            EXPECT_EQ(scroll->padding(), QMarginsF(16, 16, 16, 16));
        }
    }
}

TEST(StackLayoutTest, BorderWidthsAddToThePadding) {
    Design d = stackOf(StackType::height, 200, 200);
    pad(d.at("box"), 16);
    container(d.at("box")).decoration.border = ElementBorder::empty();
    container(d.at("box")).decoration.border->top = num(2);
    // Only the top was given a width, and makeSame carries it to the other sides. The left side
    // depends on this for the check below.
    container(d.at("box")).decoration.border = container(d.at("box")).decoration.border->makeSame();
    child(d, "a", fixed(50), fixed(50));
    NodePtr view = renderTree(d.layout, d.tree());
    view->layout(kLoose);
    // Padding of 16 and a border of 2 move the child in by 18 on both axes, so the border never
    // covers it.
    EXPECT_EQ(boundsOf(*view, "a")->topLeft(), QPointF(18, 18));
}

// The first child in the design renders nothing and must not use up the single place. "a" is then
// shown and "b" is dropped.
TEST(StackLayoutTest, SingleChildStackShowsOnlyTheFirstRenderedChild) {
    PreviewKinds kinds = PreviewKinds::standard();
    kinds[ElementType::divider].build = [](ElementRenderer&, const ElementTree&) -> NodePtr { return nullptr; };
    Design d = stackOf(StackType::none, 100, 100);
    d.add("nothing", "box", ElementType::divider);
    child(d, "a", fixed(20), fixed(20));
    child(d, "b", fixed(20), fixed(20));
    NodePtr view = renderTree(d.layout, d.tree(), {.kinds = &kinds});
    view->layout(kLoose);
    EXPECT_TRUE(findElement(*view, "a"));
    EXPECT_FALSE(findElement(*view, "b"));

    // With no child that renders, the container is an empty box of its own size.
    Design empty = stackOf(StackType::none, 100, 100);
    empty.add("nothing", "box", ElementType::divider);
    view = renderTree(empty.layout, empty.tree(), {.kinds = &kinds});
    // The fixed size holds without a child, so an empty container still takes its room in the
    // layout.
    EXPECT_EQ(view->layout(kLoose), QSizeF(100, 100));
}

}  // namespace
