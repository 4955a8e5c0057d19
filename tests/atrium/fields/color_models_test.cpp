#include "atrium/fields/color_input.hpp"
#include "atrium/fields/color_models.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using atrium::HslColor;
using atrium::HsvColor;

TEST(ColorModels, HsvToArgbFollowsTheHexcone) {
    struct Case {
        HsvColor hsv;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {{1, 0, 1, 1}, 0xFFFF0000},   {{1, 60, 1, 1}, 0xFFFFFF00},  {{1, 120, 1, 1}, 0xFF00FF00},
        {{1, 180, 1, 1}, 0xFF00FFFF}, {{1, 240, 1, 1}, 0xFF0000FF}, {{1, 300, 1, 1}, 0xFFFF00FF},
        {{1, 360, 1, 1}, 0xFFFF0000}, {{1, 359, 1, 1}, 0xFFFF0004}, {{1, 240, 1, 0.5}, 0xFF000080},
        {{0.5, 0, 0, 1}, 0x80FFFFFF}, {{1, 77, 0, 0}, 0xFF000000},  {{0, 210, 0.5, 0.8}, 0x0066 << 16 | 0x99 << 8 | 0xCC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hsv.toArgb(), c.argb) << c.hsv.hue << " " << c.hsv.saturation << " " << c.hsv.value;
}

TEST(ColorModels, ArgbToHsvGivesGreysHueZeroAndRoundTrips) {
    EXPECT_EQ(HsvColor::fromArgb(0xFF000000), (HsvColor{1, 0, 0, 0}));
    const HsvColor grey = HsvColor::fromArgb(0x80808080);
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0);
    EXPECT_NEAR(grey.alpha, 128 / 255.0, 1e-9);
    const HsvColor blue = HsvColor::fromArgb(0xFF3366CC);
    EXPECT_NEAR(blue.hue, 220, 1e-9);
    for (std::uint32_t argb : {0xFF3366CCu, 0x00000000u, 0xFFFFFFFFu, 0x7FAB1234u, 0xFF00FF01u, 0x01FEFDFCu})
        EXPECT_EQ(HsvColor::fromArgb(argb).toArgb(), argb) << std::hex << argb;
}

TEST(ColorModels, HslBothWays) {
    struct Case {
        std::uint32_t argb;
        HslColor hsl;
    };
    const Case cases[] = {
        {0xFF000000, {1, 0, 1, 0}},        // black: saturation undefined, shown as 1
        {0xFFFFFFFF, {1, 0, 0, 1}},        // white
        {0xFFFF0000, {1, 0, 1, 0.5}},
        {0xFF808080, {1, 0, 0, 128 / 255.0}},
        {0x80336699, {128 / 255.0, 210, 0.5, 0.4}},
    };
    for (const auto& c : cases) {
        const HslColor got = HslColor::fromArgb(c.argb);
        EXPECT_NEAR(got.hue, c.hsl.hue, 1e-9) << std::hex << c.argb;
        EXPECT_NEAR(got.saturation, c.hsl.saturation, 1e-9) << std::hex << c.argb;
        EXPECT_NEAR(got.lightness, c.hsl.lightness, 1e-9) << std::hex << c.argb;
        EXPECT_EQ(c.hsl.toArgb(), c.argb) << std::hex << c.argb;
    }
}

TEST(ColorEntries, ReadersCorrectWhatTheyCannotRead) {
    using atrium::readAlphaEntry;
    using atrium::readChannelEntry;
    using atrium::readHueEntry;
    using atrium::readPercentEntry;
    struct Case {
        const char* what;
        atrium::EntryReading got;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {"alpha rounds", readAlphaEntry("50.6", 10), 51, "51%"},
        {"alpha clamps", readAlphaEntry("150%", 10), 100, "100%"},
        {"alpha below", readAlphaEntry(" -3 % ", 10), 0, "0%"},
        {"alpha unreadable", readAlphaEntry("abc", 42), 42, "42%"},
        {"alpha infinite", readAlphaEntry("inf", 42), 42, "42%"},
        {"alpha undefined", readAlphaEntry("nan", 42), 42, "42%"},
        {"red above", readChannelEntry("300", 7), 255, "255"},
        {"red below", readChannelEntry("-5", 7), 0, "0"},
        {"red unreadable", readChannelEntry("abc", 7), 7, "7"},
        {"red decimal", readChannelEntry("1.5", 7), 7, "7"},
        {"hue 360", readHueEntry("360", 5), 0, "0"},
        {"hue 400", readHueEntry("400", 5), 0, "0"},
        {"hue negative", readHueEntry("-10", 5), 0, "0"},
        {"hue 359", readHueEntry(" 359 ", 5), 359, "359"},
        {"hue unreadable", readHueEntry("x", 5), 5, "5"},
        {"saturation above", readPercentEntry("150", 3), 100, "100"},
        {"huge number", readChannelEntry("99999999999999999999", 7), 7, "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.number, c.number) << c.what;
        EXPECT_EQ(c.got.text, QString::fromLatin1(c.text)) << c.what;
    }
}

TEST(ColorEntries, HexExpandsOneToSixDigitsAndResetsTheRest) {
    const QString current = QStringLiteral("#102030");
    struct Case {
        const char* typed;
        const char* text;
        const char* digits;
    };
    const Case cases[] = {
        {"abc", "#aabbcc", "aabbcc"},   {"#abc", "#aabbcc", "aabbcc"}, {"12345", "#112233", "112233"},
        {"1234", "#112233", "112233"},  {"f", "#ffffff", "ffffff"},    {"12", "#121212", "121212"},
        {"AbCdEf", "#AbCdEf", "AbCdEf"}, {"1234567", "#102030", "102030"}, {"xyz", "#102030", "102030"},
        {"", "#102030", "102030"},       {" # 0a0 ", "#00aa00", "00aa00"},
    };
    for (const auto& c : cases) {
        const auto got = atrium::readHexEntry(QString::fromLatin1(c.typed), current);
        EXPECT_EQ(got.text, QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(got.digits, QString::fromLatin1(c.digits)) << c.typed;
    }
    EXPECT_EQ(atrium::hexText(0x80aabbcc), QStringLiteral("#AABBCC"));
}

}  // namespace
