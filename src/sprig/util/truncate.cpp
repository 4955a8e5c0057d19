/*
 * Writes doubles as short decimal texts and snaps them to multiples of a step without binary error
 * in between. Snapping passes value, step and half step through truncateString, parses the texts
 * into digit vectors, calculates there, and converts back to double once at the end. The digit
 * helpers rely on one rule: magnitudes carry no leading zeros, so an empty vector is zero and a
 * longer vector is a larger number.
 */
#include "sprig/util/truncate.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace sprig {

std::string truncateString(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[400];
    if (value == std::trunc(value)) {
        // The limit lies just below 2^63, so the cast cannot overflow. Negative zero becomes "0"
        // here.
        if (std::fabs(value) < 9.2e18) return std::to_string(static_cast<std::int64_t>(value));
        // Beyond 64-bit integers: the shortest round-trip digits, padded with
        // zeros to an integer text.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t e = text.find('e');
        int exponent = 0;
        // from_chars accepts no plus sign, so reading starts after it.
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
        std::string out;
        for (char c : text.substr(0, e)) {
            if (c != '.') out.push_back(c);
        }
        const std::size_t digits = out.size() - (value < 0 ? 1 : 0);
        // For 1.5e+20 the digits are "15" and the exponent is 20, so 20 + 1 - 2 = 19 zeros follow.
        // The count cannot go negative: shortest digits number at most 17, and the exponent is at
        // least 18 here.
        out.append(static_cast<std::size_t>(exponent) + 1 - digits, '0');
        return out;
    }
    if (std::fabs(value) >= 1e-6) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    // Very small numbers in exponent form, without padding of the exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-"));
    // Turns "07" into "7", so 1e-07 reads "1e-7"; the min keeps at least one digit.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e) + (negative ? "e-" : "e") + exponent;
}

namespace {

// An exact decimal: (-1)^negative * digits * 10^exponent, digits most
// significant first without leading zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::vector<std::uint8_t> digits;
    int exponent = 0;
};

void stripLeadingZeros(std::vector<std::uint8_t>& d) {
    const auto first = std::find_if(d.begin(), d.end(), [](std::uint8_t x) { return x != 0; });
    d.erase(d.begin(), first);
}

// Expects the text of a finite number, as truncateString writes it, and does not check the
// characters. "-2.5" gives digits 2 5 with exponent -1; "1.5e-7" gives 1 5 with exponent -7 - 1 =
// -8.
Decimal parseDecimal(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int fractionDigits = 0;
    bool inFraction = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        d.digits.push_back(static_cast<std::uint8_t>(text[i] - '0'));
        if (inFraction) ++fractionDigits;
    }
    int exponent = 0;
    if (i < text.size()) {
        const std::string_view e = text.substr(i + 1);
        const char* begin = e.data() + (!e.empty() && e[0] == '+' ? 1 : 0);
        std::from_chars(begin, e.data() + e.size(), exponent);
    }
    d.exponent = exponent - fractionDigits;
    stripLeadingZeros(d.digits);
    // Zero carries no sign, so it has a single form.
    if (d.digits.empty()) d.negative = false;
    return d;
}

// Magnitudes at the same exponent, as equal-length digit vectors.
int compareMagnitude(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Comparing lengths first is right only because neither side has leading zeros.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::vector<std::uint8_t> addMagnitude(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // One place more than the longer input, for a last carry: 95 + 7 needs three digits. Without a
    // carry the spare zero is stripped.
    std::vector<std::uint8_t> out(std::max(a.size(), b.size()) + 1, 0);
    int carry = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        int s = carry;
        if (k < a.size()) s += a[a.size() - 1 - k];
        if (k < b.size()) s += b[b.size() - 1 - k];
        out[out.size() - 1 - k] = static_cast<std::uint8_t>(s % 10);
        carry = s / 10;
    }
    stripLeadingZeros(out);
    return out;
}

// a - b for a >= b.
std::vector<std::uint8_t> subtractMagnitude(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<std::uint8_t> out(a);
    int borrow = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        // In 102 - 7 the last place gives -5, stored as 5 with a borrow; the next gives -1, stored
        // as 9 with a borrow; the first becomes 0 and is stripped, leaving 95.
        int s = out[out.size() - 1 - k] - borrow - (k < b.size() ? b[b.size() - 1 - k] : 0);
        borrow = s < 0 ? 1 : 0;
        out[out.size() - 1 - k] = static_cast<std::uint8_t>(s + 10 * borrow);
    }
    stripLeadingZeros(out);
    return out;
}

// Both to the smaller exponent, so their digits count the same unit.
void align(Decimal& a, Decimal& b) {
    const int e = std::min(a.exponent, b.exponent);
    // Zero stays empty, since padding it would create leading zeros. Aligning 2.5 and 1 turns the
    // 1 into digits 1 0 at exponent -1.
    if (!a.digits.empty()) a.digits.resize(a.digits.size() + static_cast<std::size_t>(a.exponent - e), 0);
    if (!b.digits.empty()) b.digits.resize(b.digits.size() + static_cast<std::size_t>(b.exponent - e), 0);
    a.exponent = b.exponent = e;
}

Decimal add(Decimal a, Decimal b) {
    align(a, b);
    Decimal out;
    out.exponent = a.exponent;
    if (a.negative == b.negative) {
        out.digits = addMagnitude(a.digits, b.digits);
        out.negative = a.negative;
    } else if (compareMagnitude(a.digits, b.digits) >= 0) {
        out.digits = subtractMagnitude(a.digits, b.digits);
        out.negative = a.negative;
    } else {
        out.digits = subtractMagnitude(b.digits, a.digits);
        out.negative = b.negative;
    }
    if (out.digits.empty()) out.negative = false;
    return out;
}

Decimal negate(Decimal d) {
    if (!d.digits.empty()) d.negative = !d.negative;
    return d;
}

// a mod m for m > 0, never negative (long division, one digit at a time).
Decimal modulo(Decimal a, Decimal m) {
    align(a, m);
    std::vector<std::uint8_t> r;
    // The remainder is below m before each digit, so at most nine subtractions follow. m must not
    // be zero, or the inner loop would never end; the caller's test of step ensures this.
    for (std::uint8_t digit : a.digits) {
        if (!r.empty() || digit != 0) r.push_back(digit);
        while (compareMagnitude(r, m.digits) >= 0) r = subtractMagnitude(r, m.digits);
    }
    Decimal out{.negative = false, .digits = std::move(r), .exponent = a.exponent};
    // For -7 mod 5 the digits leave 2, and 5 - 2 = 3 is the result, so subtracting it from -7
    // reaches -10, the multiple below.
    if (a.negative && !out.digits.empty()) out = add(m, negate(out));
    return out;
}

double toDouble(const Decimal& d) {
    if (d.digits.empty()) return 0.0;
    std::string text = d.negative ? "-" : "";
    for (std::uint8_t x : d.digits) text.push_back(static_cast<char>('0' + x));
    // The digits and exponent go to from_chars as one text, so rounding to a double happens once.
    text += "e" + std::to_string(d.exponent);
    double out = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    if (r.ec == std::errc::result_out_of_range) return d.negative ? -HUGE_VAL : HUGE_VAL;
    return out;
}

}  // namespace

double roundToNearestMultiple(double value, double step) {
    // Written as !(step > 0) so that a NaN step is caught too.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(value)) return value;
    const Decimal exactStep = parseDecimal(truncateString(step));
    const Decimal sum = add(parseDecimal(truncateString(value)), parseDecimal(truncateString(step / 2)));
    // The sum less its remainder is the multiple at or below it. With step 1, 2.5 becomes 3 and
    // -2.5 becomes -2. With step 0.1, 0.3 gives 0.35 - 0.05 = 0.3.
    return toDouble(add(sum, negate(modulo(sum, exactStep))));
}

}  // namespace sprig
