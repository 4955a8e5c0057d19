/*
 * Checks the icon table against the font glyphs it names, then the pixels that result. Code points
 * are looked up as roles and resolved to a glyph and a font, and Qt's raw font confirms that the
 * glyph exists. Painting is tested by counting pixels of the expected colour, both through the
 * paint function and through the icon widget under either theme.
 */
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QPainter>
#include <QRawFont>

#include <set>

namespace {

using namespace lumen;

using IconsTest = LumenTest;

// Every code point the screens name by number.
constexpr char32_t kNamedByScreens[] = {
    59392, 59393, 59394, 59395, 59396, 59397, 59398, 59400, 59401, 59405, 59406, 59407, 59408, 59409,
    59411, 59412, 59413, 59414, 59415, 59416, 59417, 59418, 59419, 59420, 59421, 59422, 59423, 59424,
    59426, 59427, 59428, 59429, 59430, 59431, 59432, 59433, 59434, 59435, 59436, 59437, 59438, 59439,
    59440, 59441, 59442, 59443, 59444, 59445, 59448, 59449, 59450, 59452, 59453, 59454, 59456, 59457,
    59458, 59459, 59460, 59461, 59462, 59463, 59464, 59465, 59467, 59468, 59469, 59470, 59471, 59475,
    59477, 59478, 59482, 59483, 59484, 59489, 59490, 59494, 59495, 59497, 59498, 59499, 59500, 59501,
    59502, 59503, 59504, 59505, 59506, 59507, 59508, 59509, 59510, 59511,
};

TEST_F(IconsTest, EveryCodePointResolvesToAGlyphTheBundledFontDraws) {
    for (char32_t codePoint : kNamedByScreens) EXPECT_NE(findIconRole(codePoint), nullptr) << uint(codePoint);

    // insert() reports false for a value already present, which exposes a code point listed twice.
    std::set<char32_t> seen;
    for (const IconRole& role : iconRoles()) {
        SCOPED_TRACE(uint(role.codePoint));
        EXPECT_TRUE(seen.insert(role.codePoint).second);
        EXPECT_GE(role.codePoint, 59392u);
        EXPECT_LE(role.codePoint, 59511u);
        const keystone::IconGlyph* glyph = iconGlyph(role.codePoint);
        ASSERT_NE(glyph, nullptr) << role.glyphName;
        // Goes through QRawFont to see the font really loaded. QFont may silently substitute
        // another family, which the family name check would show.
        const QRawFont raw = QRawFont::fromFont(iconFont(role.codePoint, 24));
        EXPECT_EQ(raw.familyName().toStdString(), glyph->fontFamily);
        EXPECT_TRUE(raw.supportsCharacter(uint(glyph->codePoint))) << role.glyphName;
        const QList<quint32> indexes = raw.glyphIndexesForString(iconText(role.codePoint));
        ASSERT_EQ(indexes.size(), 1);
        EXPECT_NE(indexes.first(), 0u) << role.glyphName;  // 0 is the missing-glyph box
    }
    // 59466 lies inside the range checked above but has no role, so the lookup has to be exact and
    // not a range test. 0x41 lies outside it.
    EXPECT_EQ(findIconRole(59466), nullptr);
    EXPECT_EQ(iconGlyph(0x41), nullptr);
}

// Ink of `color` drawn in a 24 x 24 image.
int inkOf(char32_t codePoint, const QColor& color) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 24, 24), codePoint, color);
    }
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Counts only opaque pixels of exactly this colour. Antialiased edges are left out, so
            // the tests ask for more than 10 and not for an exact number.
            if (pixel.alpha() == 255 && pixel.rgb() == color.rgb()) ++ink;
        }
    }
    return ink;
}

TEST_F(IconsTest, PaintIconDrawsTheGlyphInItsColourAndNothingForUnknownCodePoints) {
    EXPECT_GT(inkOf(icons::close, Lumen::lightTheme().basic.red), 10);
    EXPECT_GT(inkOf(icons::folder, Lumen::lightTheme().text.primary), 10);
    EXPECT_EQ(inkOf(59466, Qt::black), 0);
}

TEST_F(IconsTest, IconViewFollowsTheThemeAndGreysOutWhenDisabled) {
    LumenIcon view(icons::container, 24);
    // Grabs the view anew on each call, so it shows the theme and enabled state of that moment.
    const auto inkColours = [&] {
        std::set<QRgb> colours;
        const QImage image = view.grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) colours.insert(image.pixelColor(x, y).rgb());
        return colours;
    };
    EXPECT_TRUE(inkColours().contains(Lumen::lightTheme().text.primary.rgb()));
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_TRUE(inkColours().contains(Lumen::darkTheme().text.primary.rgb()));
    view.setEnabled(false);
    EXPECT_TRUE(inkColours().contains(Lumen::darkTheme().text.tertiary.rgb()));
}

}  // namespace
