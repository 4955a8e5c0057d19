// Pixels where colour matters: fills, gradients, outlines, clips, shadows,
// opacity; plus the snapshot tool and paint failures.
#include "preview_test_support.hpp"

#include "keystone/preview/snapshot.hpp"
#include "keystone/preview/stack_node.hpp"
#include "keystone/preview/text_node.hpp"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace fwtest::preview;

// Colours are laid out as alpha, red, green, blue. All three are opaque, so they can be compared
// exactly with what QImage::pixel returns; white is the background wherever nothing is painted.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// The tree is owned here and destroyed on return; only the image outlives the call. With loose
// limits the image takes the size the root chooses.
QImage render(NodePtr node, BoxConstraints constraints = BoxConstraints::loose({400, 400})) {
    return renderToImage(*node, constraints);
}

// The outer box forces the exact size, since a decoration without a child would otherwise have
// nothing to measure. The decoration has no padding, so a child covers the same area as the fill.
NodePtr decorated(BoxDecoration decoration, double width, double height, bool clip = false, NodePtr child = nullptr) {
    return std::make_unique<SizedBoxNode>(
        width, height, std::make_unique<DecoratedBoxNode>(std::move(decoration), QMarginsF(), clip, std::move(child)));
}

// Whether a colour is closer to red than to blue.
bool reddish(QRgb color) { return qRed(color) > qBlue(color) + 60; }
// The margin of 60 leaves room for blending near the ends of a gradient. An even mix, about 127 of
// each, counts as neither colour.
bool bluish(QRgb color) { return qBlue(color) > qRed(color) + 60; }

TEST(DecorationPaintTest, DefaultFillCoversTheBox) {
    BoxDecoration decoration;
    // QColor::fromRgba keeps the alpha byte, which the plain QRgb constructor ignores.
    decoration.fill = QColor::fromRgba(kDefaultFillColor);
    const QImage image = render(decorated(decoration, 100, 100));
    // This has to stop the test on failure, because the pixels read below must lie inside the
    // image.
    ASSERT_EQ(image.size(), QSize(100, 100));
    // The corners are included because a fill that is off by a fraction of a pixel shows there
    // first.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(50, 50), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_EQ(image.pixel(p), kDefaultFillColor) << p.x() << "," << p.y();
}

TEST(DecorationPaintTest, GradientWithoutStopsDrawsTheDefaultFill) {
    BoxDecoration decoration;
    // A gradient with an empty stop list has no colour of its own, so it falls back to the default
    // fill and not to an empty box.
    decoration.fill = GradientFill{GradientKind::radial, {}, 0};
    EXPECT_EQ(render(decorated(decoration, 20, 20)).pixel(10, 10), kDefaultFillColor);
}

TEST(DecorationPaintTest, LinearGradientRunsLeftToRightAndTurnsWithTheAngle) {
    const std::vector<GradientStop> stops{{QColor::fromRgba(kRed), 0}, {QColor::fromRgba(kBlue), 1}};
    BoxDecoration flat;
    flat.fill = GradientFill{GradientKind::linear, stops, 0};
    const QImage across = render(decorated(flat, 100, 100));
    EXPECT_TRUE(reddish(across.pixel(2, 50)));
    EXPECT_TRUE(bluish(across.pixel(97, 50)));
    // At angle 0 the colour depends on x alone, so two pixels in the same column must match
    // exactly.
    EXPECT_EQ(across.pixel(50, 2), across.pixel(50, 97));

    BoxDecoration turned;
    // The angle is in radians, here a quarter turn. As y grows downwards, the direction turns
    // clockwise, from rightwards to downwards.
    turned.fill = GradientFill{GradientKind::linear, stops, 1.5707963};
    const QImage down = render(decorated(turned, 100, 100));
    EXPECT_TRUE(reddish(down.pixel(50, 2)));
    EXPECT_TRUE(bluish(down.pixel(50, 97)));
}

TEST(DecorationPaintTest, RadialAndSweepGradients) {
    const std::vector<GradientStop> stops{{QColor::fromRgba(kRed), 0}, {QColor::fromRgba(kBlue), 1}};
    BoxDecoration radial;
    radial.fill = GradientFill{GradientKind::radial, stops, 0};
    // The sides differ so that the radius can be told apart: it is 30, half of 60. Pixel (50, 1)
    // is 29 from the centre and (2, 30) is 48 away, well past the last stop.
    const QImage rings = render(decorated(radial, 100, 60));
    EXPECT_TRUE(reddish(rings.pixel(50, 30)));
    EXPECT_TRUE(bluish(rings.pixel(50, 1)));  // half the shorter side away
    EXPECT_TRUE(bluish(rings.pixel(2, 30)));  // beyond, the last colour continues

    // Sweep: red toward the right edge, turning clockwise to blue just before
    // coming back to it.
    BoxDecoration sweep;
    sweep.fill = GradientFill{GradientKind::sweep, stops, 0};
    const QImage turn = render(decorated(sweep, 100, 100));
    // Samples a point 40 from the centre of the 100 by 100 box. Since y grows downwards, larger
    // angles move clockwise on screen: 10 degrees gives (89, 56), just below the right edge's
    // middle.
    auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return turn.pixel(int(50 + 40 * std::cos(a)), int(50 + 40 * std::sin(a)));
    };
    EXPECT_TRUE(reddish(at(10)));   // just below the right, clockwise from the start
    EXPECT_TRUE(bluish(at(350)));   // just above the right, the end of the turn
    EXPECT_TRUE(bluish(at(270)) || !reddish(at(270)));  // three quarters round: mostly blue
    // Red should have dropped to about 191 after a quarter of the turn and 64 after three
    // quarters. A sweep running the other way would swap the two.
    EXPECT_GT(qRed(at(90)), qRed(at(270)));
}

TEST(DecorationPaintTest, CircleStaysRoundWhateverTheRadii) {
    BoxDecoration decoration;
    decoration.shape = BoxShape::circle;
    // These radii are set only to show that a circle ignores them.
    decoration.radii = {20, 20, 20, 20};
    decoration.fill = QColor::fromRgba(kRed);
    // The circle takes the shorter side as its diameter: radius 30 about (50, 30), so it spans x
    // from 20 to 80.
    const QImage image = render(decorated(decoration, 100, 60));
    EXPECT_EQ(image.pixel(50, 30), kRed);
    EXPECT_EQ(image.pixel(25, 30), kRed);     // inside the circle of diameter 60
    EXPECT_EQ(image.pixel(10, 30), kWhite);   // a rounded rectangle would fill this
    EXPECT_EQ(image.pixel(50, 2), kRed);
    // This point is 20 across and 27 up from the centre, about 33.6 away, so it lies outside the
    // circle though inside its bounding square.
    EXPECT_EQ(image.pixel(30, 3), kWhite);
}

TEST(DecorationPaintTest, ClipCutsContentToTheOutline) {
    for (bool clip : {true, false}) {
        BoxDecoration decoration;
        decoration.radii = {20, 20, 20, 20};
        decoration.fill = QColor::fromRgba(kBlue);
        const QImage image = render(decorated(decoration, 60, 60, clip, colouredBox(kRed, 60, 60)));
        // The corner arc is centred on (20, 20) with radius 20, and pixel (1, 1) is about 27 from
        // it. The unclipped child still covers that corner; the clipped one leaves the background
        // showing.
        EXPECT_EQ(image.pixel(1, 1), clip ? kWhite : kRed) << clip;
        EXPECT_EQ(image.pixel(30, 30), kRed);
    }
}

TEST(DecorationPaintTest, BorderLiesInsideTheEdge) {
    BoxDecoration decoration;
    decoration.fill = QColor::fromRgba(kBlue);
    // The widths run top, right, bottom, left. They all differ from their opposite side across the
    // box, so a swap of left and right would show.
    decoration.border = BoxBorder{QColor::fromRgba(kRed), 4, 0, 4, 8};
    const QImage image = render(decorated(decoration, 50, 50));
    EXPECT_EQ(image.pixel(25, 1), kRed);
    EXPECT_EQ(image.pixel(6, 25), kRed);     // left side is 8 wide
    EXPECT_EQ(image.pixel(10, 25), kBlue);
    // The top side is 4 wide, so row 6 already belongs to the fill.
    EXPECT_EQ(image.pixel(25, 6), kBlue);
    EXPECT_EQ(image.pixel(49, 25), kRed);    // right side of width 0 is a hairline
    EXPECT_EQ(image.pixel(47, 25), kBlue);
}

// The decoration has no fill, so whatever is seen inside the box comes from the shadow. The styles
// differ in which side of the outline they darken.
TEST(DecorationPaintTest, ShadowBlurStyles) {
    auto withShadow = [](BlurStyle style) {
        BoxDecoration decoration;
        // The two numbers are blur and spread, followed by the offset, which is zero here so that
        // the shadow lies evenly round the box.
        decoration.shadows.push_back({QColor(Qt::black), 10, 0, {}, style});
        std::vector<StackChild> children;
        // An invisible box gives the stack room for the shadow. The decorated box covers 40 to 80
        // each way, so x = 36 is 4 outside its left edge and x = 42 is 2 inside.
        children.push_back({std::make_unique<SizedBoxNode>(120, 120), {}});
        children.push_back({decorated(decoration, 40, 40), {.left = 40, .top = 40}});
        return render(std::make_unique<ZStackNode>(std::move(children)));
    };
    // Turns a pixel into 0 for white up to 255 for black, so a blurred area can be tested against
    // a threshold and not an exact colour.
    auto darkness = [](QRgb color) { return 255 - qGray(color); };
    const QImage normal = withShadow(BlurStyle::normal);
    EXPECT_GT(darkness(normal.pixel(36, 60)), 20);   // blurred outside the box
    EXPECT_GT(darkness(normal.pixel(60, 60)), 200);  // and dark inside
    EXPECT_EQ(normal.pixel(2, 2), kWhite);

    const QImage outer = withShadow(BlurStyle::outer);
    EXPECT_GT(darkness(outer.pixel(36, 60)), 20);
    // The outer style leaves the box itself empty, and without a fill the background shows
    // through.
    EXPECT_EQ(outer.pixel(60, 60), kWhite);

    const QImage inner = withShadow(BlurStyle::inner);
    // The inner style is the reverse: nothing outside, and darkness just within the edge.
    EXPECT_EQ(inner.pixel(36, 60), kWhite);
    EXPECT_GT(darkness(inner.pixel(42, 60)), 20);

    const QImage solid = withShadow(BlurStyle::solid);
    // Solid is exactly black inside, where the normal style is only required to be darker than
    // 200; outside, both are blurred.
    EXPECT_EQ(solid.pixel(60, 60), 0xFF000000);
    EXPECT_GT(darkness(solid.pixel(36, 60)), 20);
}

TEST(DecorationPaintTest, ShadowsBeyondAnyFiniteAreaAreLeftOut) {
    // Values a member may type into the shadow fields: the mask's size came
    // out NaN and was converted to int.
    const BoxShadow shadows[] = {
        {QColor(Qt::black), 1e308, 0, {}, BlurStyle::normal},
        {QColor(Qt::black), 5, 1e308, {}, BlurStyle::outer},
        {QColor(Qt::black), std::numeric_limits<double>::max(), -1e308, {10, 10}, BlurStyle::solid},
    };
    // Converting NaN to int is undefined behaviour in C++, so such a shadow has to be dropped
    // before its mask is sized. The values reach that point through the blur, the spread or both.
    for (const BoxShadow& shadow : shadows) {
        BoxDecoration decoration;
        decoration.fill = QColor::fromRgba(kBlue);
        decoration.shadows.push_back(shadow);
        std::vector<StackChild> children;
        children.push_back({std::make_unique<SizedBoxNode>(60, 60), {}});
        children.push_back({decorated(decoration, 20, 20), {.left = 20, .top = 20}});
        const QImage image = render(std::make_unique<ZStackNode>(std::move(children)));
        // Only the shadow is skipped; the fill of the same decoration is still painted.
        EXPECT_EQ(image.pixel(30, 30), kBlue) << shadow.blur << " " << shadow.spread;
        // The far corner would turn black if an enormous shadow were drawn and merely cut off at
        // the image.
        EXPECT_EQ(image.pixel(2, 2), kWhite) << shadow.blur << " " << shadow.spread;
    }
}

TEST(DecorationPaintTest, ImageFillFitsAlignsAndRepeats) {
    QImage tile(10, 10, QImage::Format_ARGB32);
    tile.fill(QColor::fromRgba(kRed));
    // The tile keeps its own 10 by 10 size and starts at the top left. Unrepeated, it ends at 10
    // and the rest of the box stays unpainted; repeated, it reaches (35, 35).
    for (ImageRepeat repeat : {ImageRepeat::noRepeat, ImageRepeat::repeat}) {
        BoxDecoration decoration;
        decoration.fill = ImageFill{tile, ImageFit::none, {0, 0}, repeat};
        const QImage image = render(decorated(decoration, 40, 40));
        EXPECT_EQ(image.pixel(5, 5), kRed);
        EXPECT_EQ(image.pixel(35, 35), repeat == ImageRepeat::repeat ? kRed : kWhite);
    }
    BoxDecoration centred;
    // An alignment of 0.5 splits the free space evenly: (40 - 10) / 2 = 15, so the tile covers 15
    // to 25 each way.
    centred.fill = ImageFill{tile, ImageFit::none, {0.5, 0.5}, ImageRepeat::noRepeat};
    const QImage image = render(decorated(centred, 40, 40));
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(5, 5), kWhite);

    BoxDecoration covered;
    // Cover scales by the larger ratio, 40 / 10 = 4, and lets the excess height be cut. Scaled to
    // fit inside instead, the tile would be 20 wide and centred, leaving (2, 2) white.
    covered.fill = ImageFill{tile, ImageFit::cover, {0.5, 0.5}, ImageRepeat::noRepeat};
    EXPECT_EQ(render(decorated(covered, 40, 20)).pixel(2, 2), kRed);
}

TEST(LayerPaintTest, OpacityComposesTheChildAsOneLayer) {
    // Two overlapping opaque boxes at half opacity: the overlap is no darker.
    std::vector<StackChild> children;
    children.push_back({colouredBox(kRed, 40, 40), {}});
    children.push_back({colouredBox(kRed, 40, 40), {.left = 20}});
    // The fixed 60 by 40 box is needed because the second child is positioned and does not widen
    // the stack, which would otherwise be 40 wide. The children overlap from x = 20 to 40.
    auto faded = std::make_unique<OpacityNode>(0.5, std::make_unique<SizedBoxNode>(
                                                        60, 40, std::make_unique<ZStackNode>(std::move(children))));
    const QImage image = render(std::move(faded));
    EXPECT_EQ(image.pixel(10, 10), image.pixel(30, 10));
    // Half of red over white leaves green at about 128. Fading each box separately would bring the
    // overlap down to about 64. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(qGreen(image.pixel(30, 10)), 128, 2);
    // Red and white both have full red, so this channel must stay at 255 whatever the opacity.
    EXPECT_EQ(qRed(image.pixel(30, 10)), 255);
}

TEST(LayerPaintTest, RotationTurnsThePaintAboutTheCentre) {
    // A 100 by 20 bar turned a quarter stands upright about the same centre.
    auto bar = std::make_unique<RotationNode>(90, colouredBox(kRed, 100, 20));
    std::vector<StackChild> children;
    children.push_back({std::make_unique<SizedBoxNode>(100, 100), {}});
    // Placed at y = 40, the bar is centred on (50, 50). Turned, it spans x from 40 to 60 over the
    // full height, so (50, 10) is covered and (10, 50), which the unturned bar would cover, is
    // not.
    children.push_back({std::move(bar), {.left = 0, .top = 40}});
    const QImage image = render(std::make_unique<ZStackNode>(std::move(children)));
    EXPECT_EQ(image.pixel(50, 10), kRed);
    EXPECT_EQ(image.pixel(10, 50), kWhite);
}

TEST(LayerPaintTest, ZStackClipsChildrenThatReachOutside) {
    for (bool clip : {true, false}) {
        // The stack is 50 wide, sized by its unpositioned child. The red box runs from 40 to 80,
        // so 30 of it reaches past the stack's edge.
        std::vector<StackChild> inside;
        inside.push_back({std::make_unique<SizedBoxNode>(50, 50), {}});
        inside.push_back({colouredBox(kRed, 40, 40), {.left = 40}});
        std::vector<FlexChild> row;
        row.push_back({std::make_unique<ZStackNode>(std::move(inside), clip), false});
        // This box paints nothing, so at x = 70 whatever spills out of the stack beside it stays
        // visible.
        row.push_back({box(50, 50), false});
        const QImage image =
            render(std::make_unique<FlexNode>(FlexNode::Options{.axis = Axis::horizontal}, std::move(row)));
        EXPECT_EQ(image.pixel(45, 10), kRed);
        EXPECT_EQ(image.pixel(70, 10), clip ? kWhite : kRed) << clip;
    }
}

TEST(LayerPaintTest, ScrollOffsetMovesTheContent) {
    std::vector<FlexChild> items;
    items.push_back({colouredBox(kRed, 50, 100), false});
    items.push_back({colouredBox(kBlue, 50, 100), false});
    auto column = std::make_unique<FlexNode>(FlexNode::Options{.shrinkWrap = true}, std::move(items));
    ScrollNode area(Axis::vertical, QMarginsF(), std::move(column));
    // The offset is clamped to the range found by layout, so layout comes first. The content is
    // 200 high in a viewport of 100, which makes 100 the largest offset and brings the blue half
    // into view.
    area.layout(BoxConstraints::loose({50, 100}));
    area.setScrollOffset(100);
    QImage image(50, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    area.paint(painter);
    // Painting is finished before the pixels are read.
    painter.end();
    EXPECT_EQ(image.pixel(25, 50), kBlue);
}

// Lays out normally and fails only when painted, so it keeps its 10 by 10 place in the row. The
// base class reaches both overrides through its public layout and paint calls.
class ThrowingNode final : public RenderNode {
protected:
    QSizeF performLayout(const BoxConstraints&) override { return {10, 10}; }
    void performPaint(QPainter&) const override { throw std::runtime_error("broken"); }
};

TEST(LayerPaintTest, AFailingNodeLeavesTheRestPainted) {
    std::vector<FlexChild> row;
    row.push_back({std::make_unique<ThrowingNode>(), false});
    // This sibling comes after the failing one, so it appears only if the exception is stopped
    // before it ends the row's painting.
    row.push_back({colouredBox(kRed, 10, 10), false});
    auto node = std::make_unique<FlexNode>(FlexNode::Options{.axis = Axis::horizontal}, std::move(row));
    QImage image;
    // The image is declared outside the macro so that the result can still be inspected after the
    // call.
    EXPECT_NO_THROW(image = renderToImage(*node, BoxConstraints::loose({20, 10})));
    EXPECT_EQ(image.pixel(15, 5), kRed);
}

TEST(SnapshotTest, WritesTheTreeAsAPng) {
    // The directory and everything in it are removed when this object is destroyed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.png");
    auto node = colouredBox(kBlue, 30, 20);
    // The last argument scales the output, not the layout: 30 by 20 units become 60 by 40 pixels.
    // PNG is lossless, so the colour can be compared exactly after reading it back.
    ASSERT_TRUE(renderToPng(*node, BoxConstraints::loose({100, 100}), path, 2.0));
    const QImage read(path);
    ASSERT_EQ(read.size(), QSize(60, 40));
    EXPECT_EQ(read.pixel(30, 20), kBlue);
    // A missing folder is not created; the failure is reported as false. The same tree can be
    // rendered a second time.
    EXPECT_FALSE(renderToPng(*node, BoxConstraints::loose({100, 100}), dir.filePath("missing/page.png")));
}

// A page that uses every node kind. Set FW_PREVIEW_SNAPSHOT_DIR to keep the
// PNG and look at it.
NodePtr samplePage() {
    // Builds a text node from the few properties that vary on the page; the other style fields
    // keep their defaults.
    auto text = [](QString content, double size, QRgb color, int weight = 400) {
        TextStyle style;
        style.size = size;
        style.color = QColor::fromRgba(color);
        style.weight = weight;
        return std::make_unique<TextNode>(std::move(content), style);
    };
    // The text helper is captured by reference, which holds because the card helper is not used
    // outside this function. Padding of 8 leaves a label 84 by 64, and clipping keeps it within
    // rounded and circular outlines.
    auto card = [&](BoxDecoration decoration, QString label) {
        return std::make_unique<SizedBoxNode>(
            100, 80,
            std::make_unique<DecoratedBoxNode>(std::move(decoration), QMarginsF(8, 8, 8, 8), true,
                                               text(std::move(label), 12, 0xFF000000)));
    };
    const std::vector<GradientStop> stops{{QColor(Qt::red), 0}, {QColor(Qt::blue), 1}};
    std::vector<NodePtr> cards;
    BoxDecoration plain;
    plain.fill = QColor::fromRgba(kDefaultFillColor);
    cards.push_back(card(plain, "colour"));
    // std::pair deduces const char* for each name, whatever its length, so the three pairs have
    // one type and can form a list.
    for (auto [kind, name] : {std::pair{GradientKind::linear, "linear"}, std::pair{GradientKind::radial, "radial"},
                              std::pair{GradientKind::sweep, "sweep"}}) {
        BoxDecoration d;
        d.fill = GradientFill{kind, stops, 0.3};
        d.radii = {12, 12, 12, 12};
        cards.push_back(card(d, name));
    }
    BoxDecoration round;
    round.shape = BoxShape::circle;
    round.fill = QColor(Qt::yellow);
    round.border = BoxBorder{QColor(Qt::darkGreen), 3, 3, 3, 3};
    cards.push_back(card(round, "circle"));
    BoxDecoration shadowed;
    shadowed.fill = QColor(Qt::white);
    shadowed.radii = {8, 8, 8, 8};
    // The colour's alpha of 0x80 makes the shadow about half transparent, and the offset moves it
    // 6 down.
    shadowed.shadows.push_back({QColor(0x26, 0x11, 0x0C, 0x80), 12, 0, {0, 6}, BlurStyle::normal});
    cards.push_back(card(shadowed, "shadow"));
    // Three cards side by side need 3 * 100 + 2 * 16 = 332 and four need 448, while a page 390
    // wide with padding of 16 on both sides offers 358.
    auto wrap = std::make_unique<WrapNode>(
        WrapNode::Options{.alignment = MainAlignment::center, .spacing = 16, .runSpacing = 16}, std::move(cards));

    std::vector<FlexChild> row;
    row.push_back({colouredBox(0xFF4CAF50, 40, 40), false});
    // This is the row's only flexible child, so it receives the width left over by the other two
    // and the gaps.
    row.push_back({std::make_unique<OpacityNode>(0.4, colouredBox(0xFF2196F3, 40, 40)), true});
    // Turned by 30 degrees, the square spans about 54.6 but still takes only 40 in the row, so its
    // corners reach beyond its slot.
    row.push_back({std::make_unique<RotationNode>(30, colouredBox(0xFFFF9800, 40, 40)), false});

    std::vector<StackChild> layers;
    layers.push_back({colouredBox(0xFFE0E0E0, 360, 60), {}});
    // The label is positioned from the right and bottom, so the grey backdrop alone decides the
    // stack's size.
    layers.push_back({text("Positioned", 16, 0xFF6200EE, 700), {.right = 10, .bottom = 8}});

    TextStyle body;
    body.size = 14;
    body.decoration = TextDecorationLine::underline;
    body.decorationStyle = TextDecorationStyle::wavy;
    // This QColor constructor ignores the alpha byte and gives an opaque colour.
    body.color = QColor(0xFF333333);

    std::vector<FlexChild> column;
    column.push_back({text("Preview sample", 24, 0xFF000000, 700), false});
    column.push_back({std::move(wrap), false});
    column.push_back({std::make_unique<FlexNode>(
                          FlexNode::Options{.axis = Axis::horizontal,
                                            .crossAlignment = CrossAlignment::center,
                                            .gap = 12},
                          std::move(row)),
                      false});
    column.push_back({std::make_unique<ZStackNode>(std::move(layers)), false});
    column.push_back({std::make_unique<TextNode>(
                          "A long paragraph that wraps over several lines and is cut after two with an "
                          "ellipsis at the end of the second line, as the exported app would show it.",
                          body, TextAlign::justify, 2, TextOverflow::ellipsis),
                      false});
    // The scroll area gives the column no height limit, so a page longer than the viewport keeps
    // its full length.
    return std::make_unique<ScrollNode>(
        Axis::vertical, QMarginsF(16, 16, 16, 16),
        std::make_unique<FlexNode>(FlexNode::Options{.gap = 16, .shrinkWrap = true}, std::move(column)));
}

TEST(SnapshotTest, RendersASamplePage) {
    // Created even when the variable names another folder. It must outlive the read below, since
    // its files go with it.
    QTemporaryDir temporary;
    // A folder named by the variable has to exist already, as the renderer does not create one.
    const QString dir = qEnvironmentVariableIsSet("FW_PREVIEW_SNAPSHOT_DIR")
                            ? qEnvironmentVariable("FW_PREVIEW_SNAPSHOT_DIR")
                            : temporary.path();
    auto page = samplePage();
    const QString path = QDir(dir).filePath("sample_page.png");
    // Tight limits make the page exactly 390 by 600 whatever its content needs, and the scale of 2
    // turns that into 780 by 1200 pixels.
    ASSERT_TRUE(renderToPng(*page, BoxConstraints::tight({390, 600}), path, 2.0));
    const QImage read(path);
    EXPECT_EQ(read.size(), QSize(780, 1200));
    // The first card, below the title, shows the default fill.
    EXPECT_EQ(read.pixel(100, 200), kDefaultFillColor);
}

}  // namespace
