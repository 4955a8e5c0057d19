#pragma once
// Text form of doubles shared by the stored JSON and the generated source:
// the shortest text that reads back exactly, a whole number keeps ".0", very
// large and very small magnitudes use exponent notation, and the special
// values are "Infinity", "-Infinity" and "NaN".

#include <string>
#include <string_view>

namespace sprig {

std::string formatDouble(double value);

// Reads the text written by formatDouble (and any decimal or exponent form);
// throws FormatError when the text is no number.
double parseDouble(std::string_view text);

// Numerically equal, or the same bits (so NaN equals itself; 0.0 equals -0.0).
bool sameDouble(double a, double b);

}  // namespace sprig
