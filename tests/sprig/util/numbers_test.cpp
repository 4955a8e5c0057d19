/*
 * Checks two number helpers against tables of exact results: turning a double into its shortest
 * plain text, and rounding a value to a multiple of a step. Results are compared with no
 * tolerance, so a last-bit error fails.
 */
#include "sprig/util/truncate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using sprig::roundToNearestMultiple;
using sprig::truncateString;

// Negative zero loses its sign, and exponents appear only for tiny values: 1e-6 is written out,
// 1.5e-7 is not.
TEST(TruncateString, WholeNumbersWithoutFractionOthersShortest) {
    const struct {
        double in;
        const char* out;
    } rows[] = {
        {2.0, "2"},        {2.5, "2.5"},         {0.1, "0.1"},       {-0.0, "0"},          {-3.0, "-3"},
        {0.3, "0.3"},      {1.0 / 3, "0.3333333333333333"},          {1e-6, "0.000001"},   {1.5e-7, "1.5e-7"},
        {-2e-10, "-2e-10"}, {1e20, "100000000000000000000"},         {123456789012.5, "123456789012.5"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(truncateString(r.in), r.out) << r.in;
    }
    // Large values are the shortest digits padded with zeros, not the double's exact binary value.
    EXPECT_EQ(truncateString(1e300), "1" + std::string(300, '0'));
    EXPECT_EQ(truncateString(-1.25e25), "-125" + std::string(23, '0'));
    EXPECT_EQ(std::stod(truncateString(-1.25e25)), -1.25e25);
    EXPECT_EQ(truncateString(std::nan("")), "NaN");
    EXPECT_EQ(truncateString(INFINITY), "Infinity");
    EXPECT_EQ(truncateString(-INFINITY), "-Infinity");
    // The literal is 2^53 + 1, which no double holds, so it is already ...992 before the call.
    EXPECT_EQ(truncateString(9007199254740993.0), "9007199254740992");
}

// Halves go towards positive infinity: -17.5 / 5 is -3.5, which becomes -3 and gives -15.
TEST(RoundToNearestMultiple, ExactDecimalWithHalvesUp) {
    const struct {
        double value;
        double step;
        double out;
    } rows[] = {
        {0.25, 0.5, 0.5},   {0.24, 0.5, 0.0},  {-0.25, 0.5, 0.0}, {-0.26, 0.5, -0.5}, {0.3, 0.1, 0.3},
        {0.7, 0.1, 0.7},    {1.15, 0.1, 1.2},  {17, 5, 15},       {17.5, 5, 20},      {-17.5, 5, -15},
        {0.35, 0.1, 0.4},   {1e20, 3, 1e20 + 2}, {123.456, 0.001, 123.456}, {5e-324, 5e-324, 5e-324},
    };
    for (const auto& r : rows) {
        // Exact equality: the result must be the double nearest the decimal answer.
        EXPECT_EQ(roundToNearestMultiple(r.value, r.step), r.out) << r.value << " step " << r.step;
    }
    // In binary, 0.1 * 3 is 0.30000000000000004; the exact answer is 0.3.
    EXPECT_NE(std::floor((0.3 + 0.05) / 0.1) * 0.1, 0.3);
}

TEST(RoundToNearestMultiple, StepOfZeroOrLessAndNonFiniteInputsLeaveTheValue) {
    EXPECT_EQ(roundToNearestMultiple(1.3, 0), 1.3);
    EXPECT_EQ(roundToNearestMultiple(1.3, -0.5), 1.3);
    EXPECT_EQ(roundToNearestMultiple(1.3, std::nan("")), 1.3);
    EXPECT_EQ(roundToNearestMultiple(1.3, INFINITY), 1.3);
    EXPECT_EQ(roundToNearestMultiple(INFINITY, 0.5), INFINITY);
    EXPECT_TRUE(std::isnan(roundToNearestMultiple(std::nan(""), 0.5)));
}

TEST(RoundToNearestMultiple, ExtremeMagnitudesStayExact) {
    // The quotient would be 1e600, beyond a double, so the result cannot come from dividing in
    // doubles.
    EXPECT_EQ(roundToNearestMultiple(1e300, 1e-300), 1e300);
    EXPECT_EQ(roundToNearestMultiple(std::numeric_limits<double>::max(), 1), std::numeric_limits<double>::max());
    EXPECT_EQ(roundToNearestMultiple(1e-300, 1e300), 0.0);
}
