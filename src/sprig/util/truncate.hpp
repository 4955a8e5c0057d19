#pragma once
// Number texts and snapping of real numbers to steps.

#include <string>

namespace sprig {

// A whole number as the text of the equal integer ("2"), any other number as
// its shortest round-trip decimal text ("2.5", "1e-7"); "NaN", "Infinity" and
// "-Infinity" for the non-finite values.
std::string truncateString(double value);

// floor((value + step / 2) / step) * step, computed in exact decimal arithmetic
// on the texts of value, step / 2 and step, so halves go up and binary
// representation error does not shift the result. A step of zero or less, and
// any non-finite input, gives the value unchanged.
double roundToNearestMultiple(double value, double step);

}  // namespace sprig
