/*
 * Lays out picture, image, divider and progress nodes under chosen constraints, then checks the
 * returned sizes, the computed geometry and single pixels of the painted result. Nodes are laid
 * out before they are painted, because painting receives just a painter and no size. The helpers
 * build the fills, looks and pictures that go into the nodes. Running progress nodes also depend
 * on a fake clock, which the test advances by hand so that motion needs no waiting.
 */
#include "keystone/preview/kinds/content_nodes.hpp"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace keystone::preview;

// The white ground makes 0xFFFFFFFF mean "nothing painted here" in the pixel checks. The node must
// already be laid out, since this helper doesn't do it.
QImage paint(const RenderNode& node, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    node.paint(painter);
    return image;
}

ImageFill fillOf(QImage image, ImageFit fit = ImageFit::cover, QPointF alignment = {0.5, 0.5}) {
    ImageFill fill;
    fill.image = std::move(image);
    fill.fit = fit;
    fill.alignment = alignment;
    return fill;
}

ProgressLook progress(std::optional<double> value, double strokeWidth = 4) {
    ProgressLook look;
    look.color = Qt::black;
    look.strokeWidth = strokeWidth;
    look.value = value;
    return look;
}

QImage picture(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A maximum width of 100 halves 200x100 to 100x50, and a maximum height of 20 scales it by 0.2 to
// 40x20. Tight constraints win over the proportions, and an empty size stays empty.
TEST(SizeKeepingProportions, ScalesAsLittleAsPossible) {
    EXPECT_EQ(sizeKeepingProportions(BoxConstraints::loose({400, 400}), {200, 100}), QSizeF(200, 100));
    EXPECT_EQ(sizeKeepingProportions(BoxConstraints::loose({100, 400}), {200, 100}), QSizeF(100, 50));
    EXPECT_EQ(sizeKeepingProportions(BoxConstraints{0, 400, 0, 20}, {200, 100}), QSizeF(40, 20));
    EXPECT_EQ(sizeKeepingProportions(BoxConstraints::tight({30, 30}), {200, 100}), QSizeF(30, 30));
    EXPECT_EQ(sizeKeepingProportions(BoxConstraints::loose({400, 400}), {0, 0}), QSizeF(0, 0));
}

TEST(TintedPictureNode, FitsThePictureInItsBoxAndTintsEveryPaintedPixel) {
    QImage mark(20, 10, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    // The painter is a temporary, so it has finished with the image before the node receives it.
    QPainter(&mark).fillRect(0, 0, 10, 10, QColor(0xFF00FF00));  // left half painted
    TintedPictureNode node(mark, 40.0, 40.0, QColor(0xFFFF0000));
    EXPECT_EQ(node.layout(BoxConstraints::loose({100, 100})), QSizeF(40, 40));
    // The scale is the smaller of 40/20 and 40/10, so 2. That gives 40x20 and leaves 20 of height,
    // split 10 above and 10 below.
    EXPECT_EQ(node.pictureRect(), QRectF(0, 10, 40, 20));  // contain, centred
    const QImage image = paint(node, {40, 40});
    EXPECT_EQ(image.pixel(10, 20), 0xFFFF0000);  // painted: the tint
    EXPECT_EQ(image.pixel(30, 20), 0xFFFFFFFF);  // transparent stays so
    EXPECT_EQ(image.pixel(10, 5), 0xFFFFFFFF);   // outside the fitted picture

    // Without a size it takes the picture's own; while loading nothing.
    TintedPictureNode natural(mark, std::nullopt, std::nullopt, Qt::black);
    EXPECT_EQ(natural.layout(BoxConstraints::loose({100, 100})), QSizeF(20, 10));
    TintedPictureNode loading(QImage(), 30.0, std::nullopt, Qt::black);
    // An empty picture has no height of its own to offer, so the free side is 0 while the given 30
    // stands.
    EXPECT_EQ(loading.layout(BoxConstraints::loose({100, 100})), QSizeF(30, 0));
    // An infinite side takes the largest extent allowed.
    TintedPictureNode wide(mark, INFINITY, 10.0, Qt::black);
    EXPECT_EQ(wide.layout(BoxConstraints::loose({100, 100})), QSizeF(100, 10));
}

TEST(ImageNode, TakesItsOwnSizeOnAFreeSideAndKeepsItsBoxWhileLoading) {
    const ImageFill fill = fillOf(picture({50, 25}, Qt::red));
    ImageNode free(fill, std::nullopt, std::nullopt);
    EXPECT_EQ(free.layout(BoxConstraints::loose({400, 400})), QSizeF(50, 25));
    ImageNode across(fill, INFINITY, 80.0);
    EXPECT_EQ(across.layout(BoxConstraints::loose({300, 400})), QSizeF(300, 80));
    ImageNode loading(ImageFill{}, 100.0, 100.0);
    EXPECT_EQ(loading.layout(BoxConstraints::loose({400, 400})), QSizeF(100, 100));

    // Fit none with the alignment at the end corner: the image's bottom-right
    // corner sits at the box's.
    const ImageFill corner = fillOf(picture({10, 10}, Qt::blue), ImageFit::none, {1, 1});
    ImageNode node(corner, 40.0, 40.0);
    node.layout(BoxConstraints::loose({100, 100}));
    const QImage image = paint(node, {40, 40});
    // The 10x10 image covers 30 to 39 on both axes, so x 35 hits it and x 25 misses.
    EXPECT_EQ(image.pixel(35, 35), 0xFF0000FF);
    EXPECT_EQ(image.pixel(25, 35), 0xFFFFFFFF);
}

TEST(DividerNode, SpansItsLengthWithTheRuleCentred) {
    DividerNode rule(false, 2, QColor(0xFF9E9E9E));
    EXPECT_EQ(rule.layout(BoxConstraints::loose({200, 100})), QSizeF(200, 16));
    const QImage image = paint(rule, {200, 16});
    // Half of the 16 high box less the 2 thick rule is 7, so rows 7 and 8 are painted and row 6
    // stays white.
    EXPECT_EQ(image.pixel(100, 7), 0xFF9E9E9E);
    EXPECT_EQ(image.pixel(100, 8), 0xFF9E9E9E);
    EXPECT_EQ(image.pixel(100, 6), 0xFFFFFFFF);
    DividerNode vertical(true, 1, Qt::black);
    EXPECT_EQ(vertical.layout(BoxConstraints::loose({200, 100})), QSizeF(16, 100));
    // A thickness that is not a number becomes 1, and a negative one becomes 0.
    EXPECT_EQ(DividerNode(false, NAN, Qt::black).thickness(), 1);
    EXPECT_EQ(DividerNode(false, -4, Qt::black).thickness(), 0);
}

TEST(ProgressNodes, ShowTheirFractionOrRunOnTheirMotion) {
    CircularProgressNode half(progress(0.5), nullptr);
    EXPECT_EQ(half.layout(BoxConstraints::loose({100, 100})), QSizeF(36, 36));
    // Half of a full turn is 180 degrees; the pixels below show that it fills the right side
    // first.
    EXPECT_EQ(half.arc(), (std::pair<double, double>{0, 180}));
    const QImage ring = paint(half, {36, 36});
    EXPECT_EQ(ring.pixel(34, 18), 0xFF000000);  // right side: done
    EXPECT_EQ(ring.pixel(1, 18), 0xFFFFFFFF);   // left side: not yet

    sprig::FakeClock clock;
    AnimationStates states(clock);
    CircularProgressNode spinner(progress(std::nullopt), states.endless("spin"));
    const auto first = spinner.arc();
    clock.advance(sprig::Millis(400));
    // Without a value the arc follows the clock. Comparing for change alone keeps the test free of
    // the animation's exact curve.
    EXPECT_NE(spinner.arc(), first);

    LinearProgressNode bar(progress(0.25, 6), nullptr);
    EXPECT_EQ(bar.layout(BoxConstraints::loose({200, 100})), QSizeF(200, 6));
    // Under default constraints the bar takes its natural width instead of filling what it is
    // offered.
    EXPECT_EQ(bar.layout(BoxConstraints{}), QSizeF(LinearProgressNode::kNaturalWidth, 6));
    LinearProgressNode running(progress(std::nullopt), states.endless("bar"));
    const auto before = running.segments();
    clock.advance(sprig::Millis(300));
    EXPECT_NE(running.segments(), before);
}

}  // namespace
