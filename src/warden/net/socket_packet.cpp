/*
 * Translates between the text of WebSocket frames and packet records, keeping no state of its own.
 * Reading takes two steps: decodeEnginePacket splits off the engine digit, then the remaining text
 * goes to decodeHandshake for an open packet or to decodeSocketPacket for a message. Writing takes
 * one step, because encodeSocketFrame adds the engine digit itself. Whatever a decoder refuses
 * comes back as the same failure, "parse error".
 */
#include "warden/net/socket_packet.hpp"

#include <charconv>

namespace warden::net {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at the front of `s`, consumed; absent when there are none or too many.
std::optional<std::int64_t> takeNumber(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) ++n;
    // Fifteen digits always fit in 64 bits, so from_chars below cannot overflow and its result
    // needs no check. On refusal `s` is left as it was.
    if (n == 0 || n > 15) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(s.data(), s.data() + n, value);
    s.remove_prefix(n);
    return value;
}

// The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw in the
// middle of a send.
std::string dumpJson(const sprig::Json& j) { return j.dump(-1, ' ', false, sprig::Json::error_handler_t::replace); }

}  // namespace

sprig::Result<EnginePacket> decodeEnginePacket(std::string_view frame) {
    if (frame.empty() || frame[0] < '0' || frame[0] > '6') return sprig::fail("parse error");
    return EnginePacket{static_cast<EnginePacketType>(frame[0] - '0'), frame.substr(1)};
}

sprig::Result<EngineHandshake> decodeHandshake(std::string_view data) {
    const std::optional<sprig::Json> parsed = sprig::tryParse(data);
    if (!parsed || !parsed->is_object()) return sprig::fail("parse error");
    const sprig::Json& j = *parsed;
    EngineHandshake h;
    try {
        h.sid = sprig::readString(j, "sid");
        h.pingInterval = sprig::readInt(j, "pingInterval");
        h.pingTimeout = sprig::readInt(j, "pingTimeout");
        if (auto max = sprig::readOptInt(j, "maxPayload")) h.maxPayload = *max;
    } catch (const sprig::FormatError&) {
        return sprig::fail("parse error");
    }
    // Both values are waiting times, so zero or less is refused; a missing maxPayload just keeps
    // the struct's default.
    if (h.pingInterval <= 0 || h.pingTimeout <= 0) return sprig::fail("parse error");
    return h;
}

// The order of the parts is fixed by the format: an Event with id 7 in "/chat" and data ["hi"]
// becomes 42/chat,7["hi"].
std::string encodeSocketFrame(const SocketPacket& p) {
    std::string out = "4";
    out += static_cast<char>('0' + static_cast<int>(p.type));
    if (p.type == SocketPacketType::BinaryEvent || p.type == SocketPacketType::BinaryAck)
        out += std::to_string(p.attachments) + "-";
    if (!p.nsp.empty() && p.nsp != "/") out += p.nsp + ",";
    if (p.id) out += std::to_string(*p.id);
    if (!p.data.is_null()) out += dumpJson(p.data);
    return out;
}

sprig::Result<SocketPacket> decodeSocketPacket(std::string_view s) {
    if (s.empty() || s[0] < '0' || s[0] > '6') return sprig::fail("parse error");
    SocketPacket p;
    p.type = static_cast<SocketPacketType>(s[0] - '0');
    s.remove_prefix(1);
    const bool binary = p.type == SocketPacketType::BinaryEvent || p.type == SocketPacketType::BinaryAck;
    if (binary) {
        auto n = takeNumber(s);
        // The dash is required, and the limit of 1000 also keeps the cast to int exact.
        if (!n || s.empty() || s[0] != '-' || *n > 1000) return sprig::fail("parse error");
        s.remove_prefix(1);
        p.attachments = static_cast<int>(*n);
    }
    if (!s.empty() && s[0] == '/') {
        const auto comma = s.find(',');
        // A namespace runs to its comma, or to the end of a packet without payload.
        const std::size_t end = comma == std::string_view::npos ? s.size() : comma;
        p.nsp = std::string(s.substr(0, end));
        s.remove_prefix(comma == std::string_view::npos ? end : end + 1);
    }
    // No accepted payload starts with a digit, so digits here must be the id: 212["x"] is an Event
    // with id 12.
    if (!s.empty() && isDigit(s[0])) {
        p.id = takeNumber(s);
        if (!p.id) return sprig::fail("parse error");
    }
    if (!s.empty()) {
        std::optional<sprig::Json> data = sprig::tryParse(s);
        if (!data) return sprig::fail("parse error");
        p.data = std::move(*data);
    }
    const auto& d = p.data;
    bool ok = false;
    switch (p.type) {
        case SocketPacketType::Connect: ok = d.is_null() || d.is_object(); break;
        case SocketPacketType::Disconnect: ok = d.is_null(); break;
        case SocketPacketType::Event:
        case SocketPacketType::BinaryEvent: ok = d.is_array() && !d.empty() && (d[0].is_string() || d[0].is_number_integer()); break;
        case SocketPacketType::Ack:
        // An acknowledgement without an id could not be matched to the emit waiting for it.
        case SocketPacketType::BinaryAck: ok = d.is_array() && p.id.has_value(); break;
        case SocketPacketType::ConnectError: ok = d.is_object() || d.is_string(); break;
    }
    if (!ok) return sprig::fail("parse error");
    return p;
}

}  // namespace warden::net
