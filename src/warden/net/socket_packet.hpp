#pragma once
// The text packets of Engine.IO 4 and Socket.IO 5 as they travel in WebSocket
// text frames: "<engine type>[payload]", where a message (engine type 4)
// carries "<type>[<attachments>-][<namespace>,][<ack id>][JSON]".

#include "sprig/json.hpp"
#include "sprig/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace warden::net {

enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
    EnginePacketType type;
    std::string_view data;  // a view into the frame it was read from
};

sprig::Result<EnginePacket> decodeEnginePacket(std::string_view frame);

// The server's open packet.
struct EngineHandshake {
    std::string sid;
    std::int64_t pingInterval = 25000;
    std::int64_t pingTimeout = 20000;
    std::int64_t maxPayload = 1000000;
};

sprig::Result<EngineHandshake> decodeHandshake(std::string_view data);

enum class SocketPacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

struct SocketPacket {
    SocketPacketType type = SocketPacketType::Event;
    std::string nsp = "/";
    std::optional<std::int64_t> id;  // acknowledgement id
    sprig::Json data;                // null when the packet has no payload
    int attachments = 0;             // binary packets only
    bool operator==(const SocketPacket&) const = default;
};

// The whole WebSocket frame for a packet, engine prefix "4" included.
std::string encodeSocketFrame(const SocketPacket& packet);

// A message payload (the frame after its engine prefix). Refuses packets
// whose payload does not have the shape of their type.
sprig::Result<SocketPacket> decodeSocketPacket(std::string_view message);

}  // namespace warden::net
