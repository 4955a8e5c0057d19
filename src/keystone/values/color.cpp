/*
 * Converts colours between four channels from 0 to 1, a packed 32-bit ARGB integer and hexadecimal
 * text. Both the integer and the text are made through channelByte, so they round and clamp alike.
 * Parsing goes the other way in two steps: the digits build the integer first, and fromArgb32 then
 * splits it into channels.
 */
#include "keystone/values/color.hpp"

#include "sprig/json.hpp"

#include <algorithm>
#include <cmath>

namespace keystone {

namespace {

std::uint32_t channelByte(double channel) {
    // A channel of 0.5 gives 127.5 and so 128; one above 1 ends at 255.
    double v = std::round(channel * 255.0);
    if (!(v >= 0)) return 0;  // NaN and negatives
    return static_cast<std::uint32_t>(std::min(v, 255.0));
}

}  // namespace

Color Color::fromArgb32(std::uint32_t argb) {
    return Color{((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                 (argb & 0xFF) / 255.0};
}

std::uint32_t Color::toArgb32() const {
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

std::string toHex(const Color& color, bool includeAlpha, bool leadingHashSign) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    if (leadingHashSign) out.push_back('#');
    auto put = [&](double channel) {
        std::uint32_t v = channelByte(channel);
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 0xF]);
    };
    if (includeAlpha) put(color.a);
    put(color.r);
    put(color.g);
    put(color.b);
    return out;
}

Color fromHex(std::string_view text) {
    std::string s(text);
    // The opaque alpha goes in front before the hash sign is removed, so "#112233" becomes
    // "ff#112233" and then "ff112233". Shorter text gets no alpha: "#FFF" reads as 0x00000FFF,
    // with alpha and red 0.
    if (s.size() == 6 || s.size() == 7) s = "ff" + s;
    if (auto hash = s.find('#'); hash != std::string::npos) s.erase(hash, 1);
    // Reached by empty text and by a lone hash sign.
    if (s.empty()) throw sprig::FormatError("Invalid colour \"" + std::string(text) + "\"");
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw sprig::FormatError("Invalid colour \"" + std::string(text) + "\"");
        v = v * 16 + static_cast<std::uint64_t>(d);
        // Digits beyond 32 bits would lose the colour; refuse them rather than wrap.
        if (v > 0xFFFFFFFFull) throw sprig::FormatError("Colour out of range \"" + std::string(text) + "\"");
    }
    return Color::fromArgb32(static_cast<std::uint32_t>(v));
}

}  // namespace keystone
