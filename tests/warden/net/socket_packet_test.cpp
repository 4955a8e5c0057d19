/*
 * Checks the text codec for socket.io packets and engine.io frames without any network. Valid
 * packets go through a table in both directions, malformed ones must be turned down, and the
 * opening frame is read down to its heartbeat settings. The two layers are separate: encoding adds
 * the engine digit, while decoding a socket packet expects it to be gone already.
 */
#include "warden/net/socket_packet.hpp"

#include <gtest/gtest.h>

using namespace warden::net;
using sprig::Json;

namespace {
SocketPacket packet(SocketPacketType type, std::string nsp, std::optional<std::int64_t> id, Json data, int att = 0) {
    SocketPacket p;
    p.type = type;
    p.nsp = std::move(nsp);
    p.id = id;
    p.data = std::move(data);
    p.attachments = att;
    return p;
}
}  // namespace

TEST(SocketPacket, EncodesAndDecodesTheWireForms) {
    // The text is the engine digit 4, the packet type, an attachment count with "-", the namespace
    // with "," unless it is "/", the id, then the JSON. So "42/ns,7[...]" is an event in /ns with
    // id 7, and "4212[...]" is event type 2 with id 12. Null data writes nothing.
    const std::pair<SocketPacket, std::string> cases[] = {
        {packet(SocketPacketType::Connect, "/", std::nullopt, nullptr), "40"},
        {packet(SocketPacketType::Connect, "/admin", std::nullopt, nullptr), "40/admin,"},
        {packet(SocketPacketType::Connect, "/", std::nullopt, Json{{"sid", "x1"}}), R"(40{"sid":"x1"})"},
        {packet(SocketPacketType::Disconnect, "/admin", std::nullopt, nullptr), "41/admin,"},
        {packet(SocketPacketType::Event, "/", std::nullopt, Json::array({"hello", 1})), R"(42["hello",1])"},
        {packet(SocketPacketType::Event, "/", 12, Json::array({"join", "p1"})), R"(4212["join","p1"])"},
        {packet(SocketPacketType::Event, "/ns", 7, Json::array({"e", Json{{"a", nullptr}}})), R"(42/ns,7["e",{"a":null}])"},
        {packet(SocketPacketType::Ack, "/", 12, Json::array({"ok"})), R"(4312["ok"])"},
        {packet(SocketPacketType::ConnectError, "/", std::nullopt, Json{{"message", "unauthenticated"}}),
         R"(44{"message":"unauthenticated"})"},
        {packet(SocketPacketType::BinaryEvent, "/", std::nullopt,
                Json::array({"up", Json{{"_placeholder", true}, {"num", 0}}}), 1),
         R"(451-["up",{"_placeholder":true,"num":0}])"},
    };
    for (const auto& [p, wire] : cases) {
        EXPECT_EQ(encodeSocketFrame(p), wire);
        // Skips the leading 4, which belongs to the engine layer.
        const auto back = decodeSocketPacket(std::string_view(wire).substr(1));
        ASSERT_TRUE(back.has_value()) << wire;
        EXPECT_EQ(*back, p) << wire;
    }
}

TEST(SocketPacket, RefusesPayloadsThatDoNotFitTheirType) {
    // Among these, "2[]" lacks an event name, "2[{}]" has one that is not text, "3[1]" answers no
    // id, and the last carries an id of 16 digits.
    for (const char* bad : {"", "9", "2", "2{}", "2[]", "2[{}]", "3[1]", "2[\"a\"", "1[1]", "0[1]", "4[1]",
                            "5[\"a\"]", "5x-[\"a\"]", "2/ns,abc", "21234567890123456[\"e\"]"})
        EXPECT_FALSE(decodeSocketPacket(bad).has_value()) << bad;
    // A peer's event nested far too deep is refused, not parsed into a stack overflow.
    std::string deep = "2[\"e\",";
    for (int i = 0; i < 200'000; ++i) deep += R"({"a":1,"b":)";
    // Closes all 200,000 objects, so the text is well formed and its depth is the reason to refuse
    // it.
    deep += "0" + std::string(200'000, '}') + "]";
    EXPECT_FALSE(decodeSocketPacket(deep).has_value());
}

TEST(EnginePacket, ReadsTheOpenPacket) {
    const auto frame = decodeEnginePacket(R"(0{"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->type, EnginePacketType::Open);
    const auto h = decodeHandshake(frame->data);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->sid, "s1");
    EXPECT_EQ(h->pingInterval, 300);
    EXPECT_EQ(h->pingTimeout, 200);
    EXPECT_EQ(h->maxPayload, 1000);
    // A number given as text is not converted, and an interval of zero is refused.
    EXPECT_FALSE(decodeHandshake(R"({"sid":"s1","pingInterval":"300","pingTimeout":200})").has_value());
    EXPECT_FALSE(decodeHandshake(R"({"sid":"s1","pingInterval":0,"pingTimeout":200})").has_value());
    EXPECT_FALSE(decodeEnginePacket("7").has_value());
    EXPECT_EQ(decodeEnginePacket("2")->type, EnginePacketType::Ping);
}
