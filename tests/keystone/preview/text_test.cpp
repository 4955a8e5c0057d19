// Text layout: wrapping, sizes, line limits, spacing; colour in pixels.
#include "preview_test_support.hpp"

#include "keystone/preview/snapshot.hpp"
#include "keystone/preview/text_node.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace fwtest::preview;

const QString kLong = QStringLiteral("The quick brown fox jumps over the lazy dog again and again and again");

TEST(TextLayoutTest, ShrinksToItsLineAndWrapsAtTheWidth) {
    TextNode single("Hello", TextStyle{});
    const QSizeF natural = single.layout(BoxConstraints{});
    EXPECT_GT(natural.width(), 10);
    EXPECT_GT(natural.height(), 10);
    EXPECT_EQ(single.lineCount(), 1);

    TextNode tight("Hello", TextStyle{});
    EXPECT_EQ(tight.layout(BoxConstraints::tightFor(100, std::nullopt)), QSizeF(100, natural.height()));

    TextNode wrapped(kLong, TextStyle{});
    const QSizeF size = wrapped.layout(BoxConstraints::loose({100, 1000}));
    EXPECT_LE(size.width(), 100);
    EXPECT_GT(wrapped.lineCount(), 3);
    EXPECT_NEAR(size.height(), natural.height() * wrapped.lineCount(), 1.0);
    EXPECT_FALSE(wrapped.didOverflow());

    // Hard line breaks start new lines.
    TextNode lines("a\nb\nc", TextStyle{});
    lines.layout(BoxConstraints{});
    EXPECT_EQ(lines.lineCount(), 3);
}

TEST(TextLayoutTest, MaxLinesAndEllipsisCutTheText) {
    TextNode limited(kLong, TextStyle{}, TextAlign::left, 2, TextOverflow::ellipsis);
    TextNode one(kLong, TextStyle{}, TextAlign::left, 1);
    const double lineHeight = one.layout(BoxConstraints::loose({100, 1000})).height();
    EXPECT_EQ(limited.layout(BoxConstraints::loose({100, 1000})).height(), 2 * lineHeight);
    EXPECT_EQ(limited.lineCount(), 2);
    EXPECT_TRUE(limited.didOverflow());

    // Ellipsis without a line limit ends at the first line that had to wrap.
    TextNode ellipsis(kLong, TextStyle{}, TextAlign::left, std::nullopt, TextOverflow::ellipsis);
    ellipsis.layout(BoxConstraints::loose({100, 1000}));
    EXPECT_EQ(ellipsis.lineCount(), 1);
    TextNode broken("one\ntwo\n" + kLong, TextStyle{}, TextAlign::left, std::nullopt, TextOverflow::ellipsis);
    broken.layout(BoxConstraints::loose({100, 1000}));
    EXPECT_EQ(broken.lineCount(), 3);

    // A line limit of zero or less means no limit.
    TextNode zero(kLong, TextStyle{}, TextAlign::left, 0);
    zero.layout(BoxConstraints::loose({100, 1000}));
    EXPECT_GT(zero.lineCount(), 3);
}

TEST(TextLayoutTest, StyleChangesTheMeasure) {
    const QString word = QStringLiteral("abcdef");
    TextNode plain(word, TextStyle{});
    const QSizeF base = plain.layout(BoxConstraints{});

    TextStyle spaced;
    spaced.letterSpacing = 5;
    TextNode wide(word, spaced);
    EXPECT_NEAR(wide.layout(BoxConstraints{}).width(), base.width() + 30, 2);

    TextStyle tall;
    tall.height = 2;
    TextNode twice(word, tall);
    EXPECT_EQ(twice.layout(BoxConstraints{}).height(), 28);

    TextStyle big;
    big.size = 28;
    TextNode large(word, big);
    EXPECT_NEAR(large.layout(BoxConstraints{}).width(), 2 * base.width(), 3);

    // Unusable sizes fall back to the default.
    TextStyle broken;
    broken.size = std::numeric_limits<double>::quiet_NaN();
    TextNode fallback(word, broken);
    EXPECT_EQ(fallback.layout(BoxConstraints{}), base);
}

// Columns of the image holding any pixel darker than the background.
std::pair<int, int> inkColumns(const QImage& image) {
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 200 || qGreen(image.pixel(x, y)) < 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The base style, then the base with one edit, for each edit in turn.
template <typename... Edits>
std::vector<TextStyle> eachChangedAlone(const TextStyle& base, Edits... edits) {
    std::vector<TextStyle> styles;
    auto add = [&](auto edit) {
        TextStyle style = base;
        edit(style);
        styles.push_back(base);
        styles.push_back(style);
    };
    (add(edits), ...);
    return styles;
}

TEST(TextLayoutTest, SharedFontsMeasureAsTheirOwn) {
    // Every field a font is made from, changed one at a time, with the base
    // look again in between: a node never gets the font of another look.
    const QString text = QStringLiteral("Wide words here");
    const std::vector<TextStyle> looks = eachChangedAlone(
        TextStyle{}, [](TextStyle& s) { s.size = 22; }, [](TextStyle& s) { s.weight = 800; },
        [](TextStyle& s) { s.italic = true; }, [](TextStyle& s) { s.letterSpacing = 3; },
        [](TextStyle& s) { s.wordSpacing = 12; }, [](TextStyle& s) { s.family = QStringLiteral("Monospace"); });
    TextFonts fonts;
    TextFonts nodeFonts;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(fonts.font(looks[i]).toString().toStdString(), fontFor(looks[i]).toString().toStdString()) << i;
        TextNode shared(text, looks[i], TextAlign::left, std::nullopt, TextOverflow::clip, &nodeFonts);
        TextNode own(text, looks[i]);
        EXPECT_EQ(shared.layout(BoxConstraints{}), own.layout(BoxConstraints{})) << i;
    }
}

TEST(TextLayoutTest, SharedLooksKeepEachStyle) {
    // Texts of one style share a look; a field that only painting reads,
    // changed between texts, still gives each text its own style.
    const TextStyle base;
    const std::vector<TextStyle> styles = eachChangedAlone(
        base, [](TextStyle& s) { s.color = QColor(Qt::red); },
        [](TextStyle& s) { s.decoration = TextDecorationLine::underline; },
        [](TextStyle& s) { s.decorationStyle = TextDecorationStyle::wavy; },
        [](TextStyle& s) { s.decorationThickness = 3; }, [](TextStyle& s) { s.height = 2; });
    TextFonts fonts;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        TextNode node(QStringLiteral("Hi"), styles[i], TextAlign::left, std::nullopt, TextOverflow::clip, &fonts);
        EXPECT_TRUE(node.style() == styles[i]) << i;
    }
    EXPECT_EQ(fonts.look(base), fonts.look(base));
    EXPECT_NE(fonts.look(base), fonts.look(styles[1]));

    // A size that cannot be drawn is the default one, shared or not.
    TextStyle unsized;
    unsized.size = std::numeric_limits<double>::quiet_NaN();
    TextNode shared(QStringLiteral("Hi"), unsized, TextAlign::left, std::nullopt, TextOverflow::clip, &fonts);
    TextNode own(QStringLiteral("Hi"), unsized);
    EXPECT_EQ(shared.style().size, 14);
    EXPECT_EQ(own.style().size, 14);
    EXPECT_EQ(shared.layout(BoxConstraints{}), own.layout(BoxConstraints{}));
}

TEST(TextPaintTest, ColourAndAlignmentShowInPixels) {
    TextStyle red;
    red.color = QColor(Qt::red);
    red.size = 20;
    TextNode text("Hi", red);
    const QImage image = renderToImage(text, BoxConstraints{});
    bool anyRed = false;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            anyRed = anyRed || (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60);
        }
    EXPECT_TRUE(anyRed);

    auto columns = [](TextAlign align) {
        TextNode node("Hi", TextStyle{}, align);
        return inkColumns(renderToImage(node, BoxConstraints::tightFor(200, std::nullopt)));
    };
    const auto left = columns(TextAlign::left);
    const auto centre = columns(TextAlign::center);
    const auto right = columns(TextAlign::right);
    EXPECT_LT(left.first, 5);
    EXPECT_GT(right.second, 190);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 100, 4);
}

TEST(TextPaintTest, UnderlineDrawsBelowTheText) {
    TextStyle underlined;
    underlined.decoration = TextDecorationLine::underline;
    TextNode plain("oooo", TextStyle{});
    TextNode line("oooo", underlined);
    auto bottomInk = [](TextNode& node) {
        const QImage image = renderToImage(node, BoxConstraints{});
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) bottom = y;
        return bottom;
    };
    EXPECT_GT(bottomInk(line), bottomInk(plain));
}

TEST(TextPaintTest, ShrunkTextPaintsAsTextLaidOutOnceAtItsWidth) {
    // A text narrower than its room is laid out again at its own width; its
    // paint must match a text given exactly that width, and stay the same.
    // Also paragraphs, and runs of other scripts and directions, which the
    // text's layout splits into runs of their own.
    const QString texts[] = {kLong, QStringLiteral("one\ntwo words\n") + kLong,
                             QString::fromUtf8("Hello \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and "
                                               "\u0645\u0631\u062D\u0628\u0627 again, 123 ") +
                                 kLong};
    TextStyle underlined;
    underlined.decoration = TextDecorationLine::underline;
    for (const QString& text : texts)
        for (TextAlign align : {TextAlign::left, TextAlign::center, TextAlign::right, TextAlign::justify}) {
            SCOPED_TRACE(text.left(12).toStdString() + " " + std::to_string(int(align)));
            const BoxConstraints room = BoxConstraints::loose({150, 400});
            TextNode shrunk(text, underlined, align);
            const QImage first = renderToImage(shrunk, room);
            ASSERT_LT(first.width(), 150);
            ASSERT_GT(shrunk.lineCount(), 2);
            TextNode exact(text, underlined, align);
            const QImage once = renderToImage(exact, BoxConstraints::tightFor(first.width(), std::nullopt));
            EXPECT_EQ(exact.lineCount(), shrunk.lineCount());
            EXPECT_EQ(first, once);
            EXPECT_EQ(renderToImage(shrunk, room), first);
            bool ink = false;
            for (int y = 0; y < first.height() && !ink; ++y)
                for (int x = 0; x < first.width() && !ink; ++x) ink = qGray(first.pixel(x, y)) < 128;
            EXPECT_TRUE(ink);
        }
}

}  // namespace
