/*
 * Checks how shortcut keys turn into text and how they are drawn, as a plain line by
 * LumenShortcuts or as a single key cap by LumenShortcut. The drawing tests size a widget to its
 * hint, render it over a known background and compare pixels with the theme's colours. Glyph
 * colours are judged by which of two theme colours the strongest ink is closer to, because the
 * smoothed edges of text blend with what lies behind them.
 */
#include "lumen/lumen.hpp"
#include "lumen/shortcut.hpp"
#include "lumen_fixture.hpp"

namespace {

using namespace lumen;

using ShortcutTest = LumenTest;

TEST_F(ShortcutTest, GlyphsAndTextForms) {
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::a), "A");
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::z), "Z");
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::digit0), "0");
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::digit9), "9");
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::add), "+");
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::shift), QStringLiteral("\u21E7"));
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::enter), QStringLiteral("\u21B5"));
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::cmd), "Ctrl");  // the command key off macOS
    EXPECT_EQ(shortcutGlyph(ShortcutLetter::option), "Alt");
    // toString gives the enumerator's name and not its glyph, so cmd keeps its name here even
    // though it is drawn as "Ctrl".
    EXPECT_EQ(toString(ShortcutLetter::cmd), "ShortcutLetter.cmd");
    EXPECT_EQ(toString(ShortcutLetter::digit3), "ShortcutLetter.digit3");
    EXPECT_EQ(toString(ShortcutLetter::enter), "ShortcutLetter.enter");
}

TEST_F(ShortcutTest, ASequenceIsOneTertiaryLineJoinedBySpaces) {
    LumenShortcuts sequence({ShortcutLetter::cmd, ShortcutLetter::add});
    EXPECT_EQ(sequence.text(), "Ctrl +");
    EXPECT_EQ(shortcutText({ShortcutLetter::shift, ShortcutLetter::backspace}), QStringLiteral("\u21E7 \u232B"));
    // An empty sequence gives empty text, with no stray separator.
    EXPECT_EQ(shortcutText({}), "");

    sequence.resize(sequence.sizeHint());
    const LumenColors& c = Lumen::lightTheme();
    const QImage image = render(sequence, c.background);
    const QColor ink = strongestInk(image, c.background, image.rect());
    EXPECT_LT(distance(ink, c.text.tertiary), distance(ink, c.text.primary));
}

// Whether the glyph's ink is nearer `expected` than `other`.
bool inkIs(const QImage& image, const QColor& backdrop, const QColor& expected, const QColor& other) {
    // Trimming 3 pixels from each side keeps the cap's frame out of the sample; a 24 by 24 cap
    // leaves the inner 18 by 18.
    const QColor ink = LumenTest::strongestInk(image, backdrop, image.rect().adjusted(3, 3, -3, -3));
    return LumenTest::distance(ink, expected) < LumenTest::distance(ink, other);
}

TEST_F(ShortcutTest, KeyCapsColourTheirGlyphAndFrameByDimmedAndFilled) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        Theme::instance().setMode(mode);
        // Read again after each mode change, so that the expected colours belong to the theme the
        // caps are drawn in.
        const LumenColors& c = Lumen::colors(Theme::instance().brightness());
        SCOPED_TRACE(toString(mode).toStdString());

        LumenShortcut plain(ShortcutLetter::l);
        plain.resize(plain.sizeHint());
        EXPECT_EQ(plain.size(), QSize(24, 24));
        QImage image = render(plain, c.background);
        EXPECT_EQ(image.pixelColor(12, 0), c.border.base);  // the 1-pixel frame, mid top edge
        EXPECT_EQ(image.pixelColor(12, 1), c.background);   // and no fill inside it
        EXPECT_TRUE(inkIs(image, c.background, c.text.primary, c.text.tertiary));

        LumenShortcut dimmed(ShortcutLetter::l, /*dimmed=*/true);
        dimmed.resize(dimmed.sizeHint());
        image = render(dimmed, c.background);
        EXPECT_TRUE(inkIs(image, c.background, c.text.tertiary, c.text.primary));

        LumenShortcut filled(ShortcutLetter::l, false, /*filled=*/true);
        filled.resize(filled.sizeHint());
        image = render(filled, c.background);
        EXPECT_EQ(image.pixelColor(12, 0), c.widget.disabled);  // filled to the edge: no border
        EXPECT_EQ(image.pixelColor(12, 2), c.widget.disabled);
        // The glyph lies on the fill here, so ink is measured against the fill colour and not the
        // page background.
        EXPECT_TRUE(inkIs(image, c.widget.disabled, c.text.primary, c.text.tertiary));
    }
}

TEST_F(ShortcutTest, CapsGrowToFitWordsAndSymbolsComeFromARealFont) {
    LumenShortcut ctrl(ShortcutLetter::cmd);
    EXPECT_EQ(ctrl.sizeHint().height(), 24);
    EXPECT_GT(ctrl.sizeHint().width(), 24);
    const QFontMetricsF metrics(lumenFont(12, 400));
    // The cap must hold the whole word at 12 pixels plus at least 4 to spare, while its height
    // stays 24.
    EXPECT_GE(ctrl.sizeHint().width(), metrics.horizontalAdvance("Ctrl") + 4);

    // Poppins has no key symbols; they fall back to DejaVu Sans, never to a missing-glyph box.
    for (ShortcutLetter letter : {ShortcutLetter::shift, ShortcutLetter::backspace, ShortcutLetter::enter}) {
        // A single symbol keeps the square cap even when its glyph comes from the fallback font.
        EXPECT_EQ(LumenShortcut(letter).sizeHint(), QSize(24, 24));
        // The lookup takes a whole code point, hence the conversion to UCS-4 before the first one
        // is used.
        EXPECT_TRUE(QFontMetrics(QFont("DejaVu Sans")).inFontUcs4(shortcutGlyph(letter).toUcs4().first()));
    }
}

}  // namespace
