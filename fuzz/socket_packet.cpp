// The realtime socket's frame decoders (Engine.IO and Socket.IO packets from
// the server): they answer a failure and never throw, and a packet decoded
// is encoded to a frame that decodes to the same packet.
#include "fuzz_check.hpp"
#include "warden/net/socket_packet.hpp"

using namespace warden::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame = fwfuzz::text(data, size);
    fwfuzz::mustNotThrow(
        [&] {
            const auto engine = decodeEnginePacket(frame);
            if (!engine) return 0;
            if (engine->type == EnginePacketType::Open) {
                if (const auto handshake = decodeHandshake(engine->data))
                    FW_FUZZ_CHECK(handshake->pingInterval > 0 && handshake->pingTimeout > 0);
            }
            if (engine->type != EnginePacketType::Message) return 0;
            const auto packet = decodeSocketPacket(engine->data);
            if (!packet) return 0;
            const std::string encoded = encodeSocketFrame(*packet);
            const auto again = decodeEnginePacket(encoded);
            FW_FUZZ_CHECK(again && again->type == EnginePacketType::Message);
            const auto decoded = decodeSocketPacket(again->data);
            FW_FUZZ_CHECK(decoded.has_value());
            FW_FUZZ_CHECK(*decoded == *packet);
            FW_FUZZ_CHECK(encodeSocketFrame(*decoded) == encoded);
            return 0;
        },
        "the socket decoders");
    return 0;
}
