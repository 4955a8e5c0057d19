/*
 * Pins the design tokens to exact values: the colours of both themes, the type styles and their
 * font faces, and the paddings and corner radii for each size. Lookups that depend on the
 * brightness are given a plain widget and must follow the mode of the shared theme, while the
 * fixed tokens are compared directly. Corner radii are also tested as shapes, by asking whether
 * points near the corners lie inside the path.
 */
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QFontInfo>
#include <QRawFont>

namespace {

using namespace lumen;

// fromRgba keeps the alpha byte, which the QColor constructor for a QRgb ignores, so opacity is
// compared too.
QColor argb(QRgb v) { return QColor::fromRgba(v); }

using TokensTest = LumenTest;

TEST_F(TokensTest, ColorsFollowTheBrightnessAndAnythingNotLightIsDark) {
    QWidget widget;
    // The addresses are compared because the lookup returns a reference to one of two shared sets
    // and not a copy.
    EXPECT_EQ(&Lumen::colors(&widget), &Lumen::lightTheme());
    EXPECT_EQ(Lumen::colors(&widget).background, argb(0xFFFAFAFA));

    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(&Lumen::colors(&widget), &Lumen::darkTheme());
    EXPECT_EQ(Lumen::colors(&widget).surface, argb(0xFF111111));
    EXPECT_EQ(Lumen::colors(&widget).text.onPrimary, argb(0xFF0A0A0A));

    // A system theme that reads as dark gives the dark set as well.
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_EQ(Theme::brightnessOf(dark), Brightness::dark);
    EXPECT_EQ(&Lumen::colors(Theme::brightnessOf(dark)), &Lumen::darkTheme());
    // This palette is derived from a single white button colour, and its window and text colours
    // must read as light.
    EXPECT_EQ(Theme::brightnessOf(QPalette(Qt::white)), Brightness::light);
}

TEST_F(TokensTest, SecondaryTextAndBasicColoursAreSharedByBothSets) {
    EXPECT_EQ(Lumen::lightTheme().basic, Lumen::darkTheme().basic);
    EXPECT_EQ(Lumen::lightTheme().text.secondary, argb(0xFF999999));
    EXPECT_EQ(Lumen::darkTheme().text.secondary, argb(0xFF999999));
    EXPECT_EQ(Lumen::darkTheme().basic.red, argb(0xFFF94144));
    // Tertiary text is the counterexample, as it has a colour of its own in each set.
    EXPECT_NE(Lumen::lightTheme().text.tertiary, Lumen::darkTheme().text.tertiary);
}

TEST_F(TokensTest, TypographyUsesTheBundledPoppinsFaces) {
    struct Case {
        // A pointer to member lets one row read the same style from both the light and the dark
        // typography.
        TextStyle LumenTypography::*style;
        int size;
        int weight;
        const char* face;
    };
    const Case cases[] = {
        {&LumenTypography::heading, 32, 600, "SemiBold"},   {&LumenTypography::title, 32, 500, "Medium"},
        {&LumenTypography::subtitle, 20, 500, "Medium"},    {&LumenTypography::textLarge, 16, 400, "Regular"},
        {&LumenTypography::textMedium, 14, 400, "Regular"}, {&LumenTypography::textSmall, 12, 400, "Regular"},
        {&LumenTypography::textTiny, 10, 400, "Regular"},   {&LumenTypography::labelLarge, 16, 500, "Medium"},
        {&LumenTypography::labelMedium, 14, 500, "Medium"}, {&LumenTypography::labelSmall, 12, 500, "Medium"},
        {&LumenTypography::labelTiny, 10, 500, "Medium"},
    };
    const LumenTypography light = LumenTypography::basic(Brightness::light);
    const LumenTypography dark = LumenTypography::basic(Brightness::dark);
    for (const Case& c : cases) {
        const TextStyle& style = light.*c.style;
        // The trace joins size and weight: 32600 is the heading, 32 px at weight 600.
        SCOPED_TRACE(c.size * 1000 + c.weight);
        EXPECT_EQ(style.pixelSize(), c.size);
        EXPECT_EQ(style.weight(), c.weight);
        EXPECT_EQ(style.color, argb(0xFF242424));
        EXPECT_EQ((dark.*c.style).color, argb(0xFFEDEDED));
        // The real face of that weight, not a faked one.
        const QRawFont raw = QRawFont::fromFont(style.font);
        EXPECT_EQ(raw.familyName(), "Poppins");
        EXPECT_EQ(raw.styleName(), c.face);
    }
}

TEST_F(TokensTest, TableHeaderIsSmallMediumGreyUnderBothThemes) {
    QWidget widget;
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        Theme::instance().setMode(mode);
        const TextStyle header = Lumen::tableHeader(&widget);
        EXPECT_EQ(header.pixelSize(), 12);
        EXPECT_EQ(header.weight(), 500);
        // The grey is the same in both modes and equals the secondary text colour.
        EXPECT_EQ(header.color, argb(0xFF999999));
    }
}

TEST_F(TokensTest, MediumAndLargeShareThePaddingButNotRadiusOrText) {
    QWidget widget;
    EXPECT_EQ(padding(WidgetSize::medium), padding(WidgetSize::large));
    // The margins run left, top, right, bottom, so this is 16 at the sides and 12 above and below.
    EXPECT_EQ(padding(WidgetSize::medium), QMarginsF(16, 12, 16, 12));
    EXPECT_EQ(padding(WidgetSize::small), QMarginsF(8, 8, 8, 8));
    EXPECT_EQ(radius(WidgetSize::medium), CornerRadii::all(4));
    EXPECT_EQ(radius(WidgetSize::large), CornerRadii::all(8));
    EXPECT_EQ(textStyle(WidgetSize::medium, &widget).pixelSize(), 14);
    EXPECT_EQ(textStyle(WidgetSize::large, &widget).pixelSize(), 16);
    EXPECT_EQ(labelTextStyle(WidgetSize::large, &widget).weight(), 500);
    for (WidgetSize size : {WidgetSize::small, WidgetSize::medium, WidgetSize::large}) {
        // Property rows use one padding for all three sizes, unlike the padding checked above.
        EXPECT_EQ(propertyPadding(size), QMarginsF(8, 5.5, 8, 5.5));
    }
    EXPECT_EQ(toString(WidgetSize::small), "WidgetSize.small");
    EXPECT_EQ(toString(WidgetSize::large), "WidgetSize.large");
}

// Whether the corner of a 40 x 40 rect with these radii is cut off: a point
// 1 px in from the corner lies outside a rounded corner of 4 or more.
struct Corners {
    // The flags run clockwise from the top left, the order in which rounded() fills them and the
    // expected values below are written.
    bool topLeft, topRight, bottomRight, bottomLeft;
    bool operator==(const Corners&) const = default;
};
Corners rounded(const CornerRadii& radii) {
    // For a radius of 4 the corner's arc is centred on (4, 4), and (1, 1) is about 4.24 away, so
    // it falls outside. With a radius of 3 it would be 2.83 from (3, 3), inside the arc, and the
    // corner would count as square.
    const QPainterPath path = radii.path(QRectF(0, 0, 40, 40));
    return {!path.contains(QPointF(1, 1)), !path.contains(QPointF(39, 1)), !path.contains(QPointF(39, 39)),
            !path.contains(QPointF(1, 39))};
}

TEST_F(TokensTest, SideRadiiRoundOnlyTheirCorners) {
    // The right-hand radii leave both left corners square, and the left-hand ones below are the
    // mirror image.
    EXPECT_EQ(rounded(LumenRadius::rXS()), (Corners{false, true, true, false}));
    EXPECT_EQ(rounded(LumenRadius::lXS()), (Corners{true, false, false, true}));
    EXPECT_EQ(rounded(LumenRadius::tS()), (Corners{true, true, false, false}));
    EXPECT_EQ(rounded(LumenRadius::m()), (Corners{true, true, true, true}));
    // Radii larger than half the rect still give a closed, well-formed shape.
    const QPainterPath pill = LumenRadius::xxl().path(QRectF(0, 0, 40, 10));
    // A rect 10 high has room for a radius of 5 at most. The centre must still be filled, and the
    // exact bounding rect shows that no curve runs past the edges.
    EXPECT_TRUE(pill.contains(QPointF(20, 5)));
    EXPECT_EQ(pill.boundingRect(), QRectF(0, 0, 40, 10));
}

}  // namespace
