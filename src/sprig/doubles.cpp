/*
 * Writes doubles as their shortest exact digits and reads them back. The writer takes digits and
 * exponent from the standard library and places the decimal point itself; the reader strips the
 * sign, handles the named values and leaves the rest to the library.
 */
#include "sprig/doubles.hpp"

#include "sprig/json.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace sprig {

std::string formatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits and exponent, then laid out by magnitude.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // value = 0.digits * 10^n
    const int k = static_cast<int>(digits.size());
    // Counts the digits before the decimal point. 1234.5 arrives as "1.2345e+03", so the digits
    // are "12345", k is 5 and n is 4.
    const int n = exp10 + 1;
    // Whole numbers are padded with zeros: 1e20 has n = 21 and is written out in full, while 1e21
    // has n = 22 and falls through to the exponent form.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

double parseDouble(std::string_view text) {
    std::string_view t = text;
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    double v = 0;
    if (t == "Infinity") {
        v = HUGE_VAL;
    } else if (t == "NaN") {
        v = std::nan("");
    } else {
        // from_chars also takes "inf"/"nan" spellings; only digits are numbers here.
        bool ok = !t.empty() && (std::isdigit(static_cast<unsigned char>(t.front())) || t.front() == '.');
        if (ok) {
            auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
            // Out of range keeps the parsed infinity or zero, as a decimal reader would.
            ok = res.ptr == t.data() + t.size() &&
                 (res.ec == std::errc{} || res.ec == std::errc::result_out_of_range);
            // from_chars leaves v unchanged when out of range, so strtod supplies the value:
            // infinity for "1e999", zero for "1e-999".
            if (res.ec == std::errc::result_out_of_range) v = std::strtod(std::string(t).c_str(), nullptr);
        }
        if (!ok) throw FormatError("Invalid double \"" + std::string(text) + "\"");
    }
    // Negating last also covers "-Infinity" and keeps the sign of "-0.0".
    return negative ? -v : v;
}

bool sameDouble(double a, double b) {
    // The bit comparison matters only for NaN, which never equals itself; NaNs with different bits
    // still count as different.
    return a == b || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace sprig
