#pragma once
// Our socket.io client: Engine.IO 4 and Socket.IO 5 over one QWebSocket
// (WebSocket transport only), one namespace per client. It keeps the
// connection up by itself: a lost connection is re-established with
// exponential back-off and jitter on the injectable clock, always with the
// handshake headers and query of the last setHandshake().
//
// Local events, delivered to on() handlers like server events:
//   "connect"            the namespace is connected (payload null)
//   "disconnect"         the connection ended (payload: the reason text)
//   "connect_error"      an attempt failed (payload {"message", "data"?})
//   "error"              the server refused the namespace (as "connect_error")
//   "reconnect_attempt"  a new attempt starts (payload: attempt number)
//   "reconnect"          an attempt succeeded (payload: attempt number)
//   "reconnect_failed"   the attempts ran out
// Disconnect reasons: "io client disconnect", "io server disconnect",
// "transport close", "transport error", "ping timeout", "parse error". The
// client reconnects after the last four, and not after we ended the session,
// nor after the server refused the namespace. After the server ended the
// session it reconnects only with `reconnectAfterServerEnd` (socket.io leaves
// that to the application), backing off further each time the server ends a
// connection that had not yet lasted `reconnectionDelayMax`.

#include "sprig/clock.hpp"
#include "sprig/json.hpp"
#include "sprig/result.hpp"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <coroutine>
#include <expected>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWebSocket;

namespace warden::net {

struct SocketOptions {
    QString path = QStringLiteral("/socket.io");
    bool reconnection = true;
    int reconnectionAttempts = -1;  // -1: no limit
    sprig::Millis reconnectionDelay{1000};
    sprig::Millis reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;  // the delay varies by up to this share either way
    sprig::Millis timeout{20000};      // one attempt, up to the namespace's answer
    bool reconnectAfterServerEnd = false;
    sprig::Clock* clock = nullptr;     // platform::clock() when null
    std::function<double()> random;    // in [0, 1); a real generator when empty
};

// The server's acknowledgement: its first argument (null when none). A record
// rather than a bare Json, which std::expected cannot hold inside a QCoro task
// (their debug assertions compare it with a coroutine handle).
struct SocketAck {
    sprig::Json payload;
};
using AckResult = std::expected<SocketAck, sprig::Failure>;

class SocketClient {
    struct Private {};

public:
    // `url` is http(s) or ws(s); its path names the namespace ("/" when empty).
    // Refuses an address that would send the handshake token in the clear.
    static sprig::Result<std::unique_ptr<SocketClient>> create(const QString& url, SocketOptions options = {});
    SocketClient(Private, const QUrl& url, SocketOptions options);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    using Handler = std::function<void(const sprig::Json& payload)>;
    using TakingHandler = std::function<void(sprig::Json&& payload)>;
    using HandlerId = std::uint64_t;

    // Every later event of that name passes its first argument (null when it
    // has none) to each handler registered for it, in registration order.
    HandlerId on(const std::string& event, Handler handler);
    // The same for a handler that takes the argument over (after the `on`
    // handlers of the event have seen it), so a large payload can be freed
    // part by part as it is read. Only the last such handler of an event
    // takes it; one before it gets a copy.
    HandlerId take(const std::string& event, TakingHandler handler);
    void off(HandlerId id);
    void off(const std::string& event);  // every handler of that name

    // Replaces the headers and query sent with every later handshake,
    // automatic reconnections included.
    void setHandshake(std::vector<std::pair<QByteArray, QByteArray>> headers,
                      std::vector<std::pair<QString, QString>> query);

    // Connects unless already connected or connecting.
    void connect();
    // Ends the session and stops reconnecting; buffered emits are dropped.
    void disconnect();
    bool connected() const { return state_ == State::Connected; }
    bool active() const { return active_; }  // connected, or trying to be
    const std::string& id() const { return sid_; }
    const std::string& nsp() const { return nsp_; }
    QUrl handshakeUrl() const;
    // The value of a header the next handshake sends; empty when it sends none.
    QByteArray handshakeHeader(const QByteArray& name) const;

    // Sends an event with one payload. While the client is trying to connect
    // the packet waits in a buffer and goes out once connected; while it is
    // disconnected on purpose the packet is dropped.
    void emitEvent(const std::string& event, const sprig::Json& payload);
    // Sends an event only while connected; at any other time it is dropped,
    // never kept for a later connection (for messages that would be stale by then).
    void emitVolatile(const std::string& event, const sprig::Json& payload);
    // The same, waiting for the server's acknowledgement, or a failure:
    // "disconnected" when the connection ends first or the client is not
    // active, "timeout" after `timeout` (zero waits as long as the connection lasts).
    QCoro::Task<AckResult> emitWithAck(std::string event, sprig::Json payload,
                                                        sprig::Millis timeout = sprig::Millis{0});

private:
    enum class State { Closed, Opening, Handshaking, Connected };
    struct AckState {
        std::optional<AckResult> result;
        std::coroutine_handle<> waiter;
        std::unique_ptr<sprig::TimerHandle> timer;
        bool sent = false;
    };
    // Holds a plain pointer: g++ 12 mishandles the destruction of temporaries
    // with owning members inside a co_await expression.
    struct AckAwaiter {
        AckState* state;
        bool await_ready() const noexcept { return state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        AckResult await_resume() { return std::move(*state->result); }
    };

    sprig::Clock& clock() const;
    void openTransport();
    void closeTransport();
    void onText(const QString& frame);
    void onBinary();
    void onSocketPacket(std::string_view message);
    void onNamespaceConnected(const sprig::Json& data);
    void onClose(const std::string& reason, bool mayReconnect);
    void scheduleReconnect();
    sprig::Millis nextDelay();
    void armPingCheck(sprig::Millis in);
    void checkPing();
    void sendFrame(const std::string& frame);
    void sendPacket(std::string frame, const std::shared_ptr<AckState>& ack);
    void failAcks(bool sentOnly);
    static void complete(const std::shared_ptr<AckState>& ack, AckResult result);
    // Calls the handlers of `event`; false when a handler destroyed the client.
    bool dispatch(const std::string& event, const sprig::Json& payload);
    // An event's argument, which taking handlers may take over.
    bool dispatchTaking(const std::string& event, sprig::Json&& payload);

    QUrl url_;
    std::string nsp_;
    SocketOptions options_;
    std::vector<std::pair<QByteArray, QByteArray>> headers_;
    std::vector<std::pair<QString, QString>> query_;

    State state_ = State::Closed;
    bool active_ = false;
    std::string sid_;
    QWebSocket* ws_ = nullptr;
    QObject context_;  // receiver of the socket's signals, so one disconnect() detaches them all
    int skipBinaryFrames_ = 0;

    std::int64_t pingDeadlineMs_ = 0;
    sprig::TimePoint lastTraffic_{};
    std::unique_ptr<sprig::TimerHandle> pingTimer_;
    std::unique_ptr<sprig::TimerHandle> connectTimer_;
    std::unique_ptr<sprig::TimerHandle> reconnectTimer_;
    int attempts_ = 0;  // failed attempts since the last connection
    int serverEnds_ = 0;  // sessions the server ended in a row, each soon after it began
    sprig::TimePoint connectedAt_{};

    std::vector<std::string> sendBuffer_;
    std::int64_t nextAckId_ = 0;
    std::map<std::int64_t, std::shared_ptr<AckState>> acks_;

    struct Registered {
        HandlerId id;
        std::shared_ptr<Handler> fn;
        std::shared_ptr<TakingHandler> take;  // instead of fn
    };
    std::map<std::string, std::vector<Registered>> handlers_;
    HandlerId nextHandlerId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int callbackDepth_ = 0;
};

}  // namespace warden::net
