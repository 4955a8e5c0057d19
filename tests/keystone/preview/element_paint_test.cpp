// Pixels of rendered containers, where colour matters: the new container's
// grey, gradients and their directions, round shapes and rounded cuts.
#include "element_test_support.hpp"

#include "keystone/preview/snapshot.hpp"

#include <numbers>

namespace {

using namespace fwtest::preview;
using namespace keystone::preview;

QImage paint(const Design& d, const Scope& scope = {}) {
    NodePtr view = renderTree(d.layout, d.tree(scope));
    if (!view) return {};
    return renderToImage(*view, BoxConstraints::loose({400, 400}));
}

bool reddish(QRgb c) { return qRed(c) > 2 * qBlue(c) && qRed(c) > 128; }
bool bluish(QRgb c) { return qBlue(c) > 2 * qRed(c) && qBlue(c) > 128; }

Design gradientBox(GradientType type, double angle, std::vector<std::pair<Unit, double>> stops) {
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    ContainerGradient gradient;
    gradient.type = type;
    gradient.angle = num(angle);
    int n = 0;
    for (auto& [color, stop] : stops)
        gradient.colors.push_back({"grad_" + std::to_string(n++), color, units::doubleLiteral(stop)});
    container(box).decoration.background = ContainerGradientBackground{gradient};
    return d;
}

TEST(ContainerPaintTest, NewContainerIsAGreyBlock) {
    Design d;
    d.add("box", std::nullopt, ElementType::container);
    const QImage image = paint(d);
    ASSERT_EQ(image.size(), QSize(100, 100));
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(50, 50)})
        EXPECT_EQ(image.pixel(p), 0xFF979797u) << p.x() << "," << p.y();
}

TEST(ContainerPaintTest, LinearGradientRunsLeftToRightTurnedByTheAngle) {
    const std::vector<std::pair<Unit, double>> stops{{colour(0xFFFF0000), 0}, {colour(0xFF0000FF), 1}};
    QImage image = paint(gradientBox(GradientType::linear, 0, stops));
    EXPECT_TRUE(reddish(image.pixel(2, 50)));
    EXPECT_TRUE(bluish(image.pixel(97, 50)));
    EXPECT_EQ(image.pixel(50, 2), image.pixel(50, 97));

    // A quarter turn clockwise runs from top to bottom.
    image = paint(gradientBox(GradientType::linear, std::numbers::pi / 2, stops));
    EXPECT_TRUE(reddish(image.pixel(50, 2)));
    EXPECT_TRUE(bluish(image.pixel(50, 97)));
}

TEST(ContainerPaintTest, SweepGradientTurnsClockwiseFromTheRight) {
    const QImage image =
        paint(gradientBox(GradientType::sweep, 0, {{colour(0xFFFF0000), 0}, {colour(0xFF0000FF), 1}}));
    // Just below the right-hand ray the sweep has barely begun; just above it, it is nearly done.
    EXPECT_TRUE(reddish(image.pixel(95, 53)));
    EXPECT_TRUE(bluish(image.pixel(95, 47)));
    // A quarter turn on, at the bottom, a quarter of the way.
    EXPECT_GT(qRed(image.pixel(50, 95)), qBlue(image.pixel(50, 95)));
}

TEST(ContainerPaintTest, RadialGradientFromTheCentre) {
    const QImage image =
        paint(gradientBox(GradientType::radial, 1.0, {{colour(0xFFFF0000), 0}, {colour(0xFF0000FF), 1}}));
    EXPECT_TRUE(reddish(image.pixel(50, 50)));
    EXPECT_TRUE(bluish(image.pixel(1, 1)));
    EXPECT_TRUE(bluish(image.pixel(98, 50)));
}

TEST(ContainerPaintTest, GradientWithoutStopsOrColoursFallsBack) {
    // Stored data may hold a gradient without stops: the default fill shows.
    QImage image = paint(gradientBox(GradientType::linear, 0, {}));
    EXPECT_EQ(image.pixel(10, 10), 0xFF979797u);
    EXPECT_EQ(image.pixel(90, 90), 0xFF979797u);

    // A stop bound to a variable that is not in scope is black.
    image = paint(gradientBox(GradientType::linear, 0,
                              {{Unit::ofVariable("var_gone", {}, ValueKind::color), 0}, {colour(0xFF000000), 1}}));
    EXPECT_EQ(image.pixel(50, 50), 0xFF000000u);
}

TEST(ContainerPaintTest, CircleStaysRoundWhateverTheRadius) {
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    container(box).decoration.shape = ContainerShape::circle;
    container(box).decoration.radius = ElementRadius::same(num(20));
    size(box).width = fixed(120);
    const QImage image = paint(d);
    ASSERT_EQ(image.size(), QSize(120, 100));
    // Centred, with the shorter side as diameter.
    EXPECT_EQ(image.pixel(60, 50), 0xFF979797u);
    EXPECT_EQ(image.pixel(60, 1), 0xFF979797u);
    EXPECT_EQ(image.pixel(11, 50), 0xFF979797u);
    EXPECT_EQ(image.pixel(5, 50), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(16, 8), 0xFFFFFFFFu);  // inside where a 20 radius corner would be filled
    EXPECT_EQ(image.pixel(98, 90), 0xFFFFFFFFu);
}

TEST(ContainerPaintTest, RoundedCornersCutChildrenUnlessABorderIsDrawn) {
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    container(box).decoration.radius = ElementRadius::same(num(30));
    Element& kid = d.add("kid", "box", ElementType::container);
    container(kid).decoration.background = ContainerColorBackground{colour(0xFFFF0000)};
    QImage image = paint(d);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);  // cut at the rounded corner
    EXPECT_EQ(image.pixel(50, 50), 0xFFFF0000u);

    // With a border the box is decorated: its fill and border stay rounded,
    // and without clip its child is not cut.
    container(d.at("box")).decoration.border = ElementBorder::empty();
    image = paint(d);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFF0000u);

    // Clip on cuts it again.
    container(d.at("box")).clip = units::boolValue(true);
    image = paint(d);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);
}

TEST(ContainerPaintTest, ColoursResolveWithTheBrightness) {
    ColorStyle style;
    style.id = "col_brand";
    style.name = "Brand";
    style.light = Color::fromArgb32(0xFFFF0000);
    style.dark = Color::fromArgb32(0xFF0000FF);
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    container(box).decoration.background =
        ContainerColorBackground{Unit::ofVariable("col_brand", {}, ValueKind::color)};
    const Scope scope{VarData::color(style)};
    for (const auto& [brightness, expected] :
         {std::pair{Brightness::light, 0xFFFF0000u}, std::pair{Brightness::dark, 0xFF0000FFu}}) {
        NodePtr view = renderTree(d.layout, d.tree(scope), {.brightness = brightness});
        EXPECT_EQ(renderToImage(*view, BoxConstraints::loose({400, 400})).pixel(50, 50), expected);
    }
}

}  // namespace
