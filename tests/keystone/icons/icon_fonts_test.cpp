// Every glyph of every icon table is drawable with the bundled fonts.
#include "keystone/icons/icon_glyph.hpp"
#include "platform/web_fonts.hpp"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

namespace keystone {
namespace {

TEST(IconFonts, EveryGlyphIsInItsFont) {
    // Registration has to come first, because QFont can only resolve these families once they are
    // known to the application.
    ASSERT_TRUE(platform::registerBundledFonts());
    for (IconTable table : {IconTable::materialFilled, IconTable::materialSharp, IconTable::materialRounded,
                            IconTable::materialOutlined, IconTable::cupertinoFilled, IconTable::cupertinoOutlined}) {
        const IconGlyph* previous = nullptr;
        std::unique_ptr<QFontMetrics> metrics;
        for (const IconKey& key : iconTableKeys(table)) {
            // Building metrics is repeated only when the family changes, so a run of keys from one
            // font shares one object.
            if (!previous || previous->fontFamily != key.glyph->fontFamily) {
                QFont font(QString::fromUtf8(key.glyph->fontFamily.data(), key.glyph->fontFamily.size()));
                metrics = std::make_unique<QFontMetrics>(font);
                // QFont silently substitutes another family when the requested one is missing.
                // Comparing the resolved name stops the test before it measures glyphs in the
                // wrong font.
                ASSERT_EQ(QFontInfo(font).family().toStdString(), key.glyph->fontFamily);
            }
            previous = key.glyph;
            EXPECT_TRUE(metrics->inFontUcs4(key.glyph->codePoint)) << key.name;
        }
    }
}

}  // namespace
}  // namespace keystone
