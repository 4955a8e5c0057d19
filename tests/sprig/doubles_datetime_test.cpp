/*
 * Pins down the text forms of doubles and of dates, mostly by writing a value, comparing the exact
 * text and reading it back. Doubles must survive the trip bit for bit apart from NaN, and dates
 * keep microseconds and their UTC flag. Text that is no number or no date must raise FormatError,
 * so bad input never turns into a default value.
 */
#include "sprig/datetime.hpp"
#include "sprig/doubles.hpp"
#include "sprig/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Doubles, ShortestTextReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows sit on both sides of the switch to exponent form: 1e20 is written out in full and
    // 1e21 is not, 0.000001 stays plain and 1.5e-7 does not. Whole numbers keep a ".0", so the
    // text still shows a double.
    const Case cases[] = {
        {2.0, "2.0"},          {0.1, "0.1"},          {1e21, "1e+21"},           {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"}, {123456.789, "123456.789"}, {-0.0, "-0.0"},      {1e20, "100000000000000000000.0"},
        {-2.5, "-2.5"},        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sprig::formatDouble(c.value), c.text);
        double back = sprig::parseDouble(c.text);
        EXPECT_TRUE(sprig::sameDouble(back, c.value)) << c.text;
        // sameDouble counts 0.0 and -0.0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
    }
    // NaN stands apart from the table because its sign bit carries no meaning to compare.
    EXPECT_EQ(sprig::formatDouble(std::nan("")), "NaN");
    EXPECT_TRUE(std::isnan(sprig::parseDouble("NaN")));
}

TEST(Doubles, ReadingRefusesNonNumbers) {
    // Several of these pass a C-style reader such as strtod, which skips leading blanks, takes
    // "inf", "nan" and hex, and stops quietly at trailing letters.
    for (const char* bad : {"", "abc", "1.5x", "inf", "nan", "0x10", "--1", " 1"})
        EXPECT_THROW(sprig::parseDouble(bad), sprig::FormatError) << bad;
    EXPECT_EQ(sprig::parseDouble("1e3"), 1000.0);
    EXPECT_EQ(sprig::parseDouble(".5"), 0.5);
}

TEST(Doubles, SameDoubleTreatsNaNAndZerosAsEqual) {
    EXPECT_TRUE(sprig::sameDouble(std::nan(""), std::nan("")));
    EXPECT_TRUE(sprig::sameDouble(0.0, -0.0));
    // The second number is the very next double above 1.0, so the comparison allows no tolerance.
    EXPECT_FALSE(sprig::sameDouble(1.0, 1.0000000000000002));
}

TEST(DateTime, WritesMillisecondsAndMicrosecondsOnlyWhenSet) {
    using sprig::CivilTime;
    using sprig::DateTime;
    // The last field counts microseconds. Three digits are written when it is a whole number of
    // milliseconds, even zero, and six otherwise: 999000 gives .999 and 123456 gives .123456.
    EXPECT_EQ(DateTime::fromCivil(CivilTime{2024, 3, 1, 9, 5, 0, 0}, false).toIso8601(), "2024-03-01T09:05:00.000");
    EXPECT_EQ(DateTime::fromCivil(CivilTime{2024, 3, 1, 9, 5, 0, 0}, true).toIso8601(), "2024-03-01T09:05:00.000Z");
    EXPECT_EQ(DateTime::fromCivil(CivilTime{2024, 3, 1, 9, 5, 7, 123456}, true).toIso8601(),
              "2024-03-01T09:05:07.123456Z");
    // One millisecond before 1970 gives a negative count of microseconds, which must be split by
    // rounding down; rounding towards zero would spill into 1970.
    EXPECT_EQ(DateTime::fromCivil(CivilTime{1969, 12, 31, 23, 59, 59, 999000}, false).toIso8601(),
              "1969-12-31T23:59:59.999");
    // Years that do not fit four digits get a sign and six digits.
    EXPECT_EQ(DateTime::fromCivil(CivilTime{12345, 1, 2, 0, 0, 0, 0}, true).toIso8601(), "+012345-01-02T00:00:00.000Z");
    EXPECT_EQ(DateTime::fromCivil(CivilTime{-1, 1, 2, 0, 0, 0, 0}, true).toIso8601(), "-000001-01-02T00:00:00.000Z");
}

TEST(DateTime, ReadsZonesAsUtcAndKeepsLocalWallClock) {
    using sprig::DateTime;
    DateTime offset = DateTime::parseIso8601("2024-03-01T12:00:00+02:00");
    EXPECT_TRUE(offset.isUtc);
    // 12:00 at two hours ahead of UTC is 10:00 UTC; the original offset is not kept.
    EXPECT_EQ(offset.toIso8601(), "2024-03-01T10:00:00.000Z");
    DateTime local = DateTime::parseIso8601("2024-03-01 09:05");
    EXPECT_FALSE(local.isUtc);
    EXPECT_EQ(local.toIso8601(), "2024-03-01T09:05:00.000");
    EXPECT_EQ(DateTime::parseIso8601("2024-03-01").toIso8601(), "2024-03-01T00:00:00.000");
    EXPECT_EQ(DateTime::parseIso8601("20240301T090500.5Z").toIso8601(), "2024-03-01T09:05:00.500Z");
    // The seventh fraction digit is cut off, not rounded: .1234567 becomes .123456 rather than
    // .123457.
    EXPECT_EQ(DateTime::parseIso8601("2024-03-01T09:05:00.1234567Z").toIso8601(), "2024-03-01T09:05:00.123456Z");
    EXPECT_EQ(DateTime::parseIso8601("-000001-01-02T00:00:00.000Z").civil().year, -1);
    for (const auto& text : {"2024-03-01T09:05:00.000001", "+012345-01-02T00:00:00.000Z", "2024-02-29T23:59:59.999Z"})
        EXPECT_EQ(DateTime::parseIso8601(text).toIso8601(), text);
}

TEST(DateTime, RefusesTextThatIsNoDate) {
    // 2023 is no leap year, hence no 29 February. The last entry is midnight on the final allowed
    // day, but its offset of minus one minute makes it 00:01 UTC, so the range has to be checked
    // after the offset is applied.
    for (const char* bad : {"", "yesterday", "2024-13-01", "2023-02-29", "2024-03-01T25:00", "2024-03-01T09:05Zx",
                            "2024-3-1", "2024-03-01T09:05:00.", "2024-03-01T",
                            // beyond 100,000,000 days of 1970: would not fit 64 bits of microseconds
                            "+999999-12-31T23:59:59.999Z", "-999999-01-01", "+275760-09-13T00:00:00.001Z",
                            "+275760-09-13T00:00:00-00:01"})
        EXPECT_THROW(sprig::DateTime::parseIso8601(bad), sprig::FormatError) << bad;
    // The edges of the range read and write back.
    for (const char* edge : {"+275760-09-13T00:00:00.000Z", "-271821-04-20T00:00:00.000Z"})
        EXPECT_EQ(sprig::DateTime::parseIso8601(edge).toIso8601(), edge);
}

}  // namespace
