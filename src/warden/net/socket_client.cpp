/*
 * Keeps one Socket.IO session to a server over a WebSocket, with events, acknowledgements,
 * time-outs and reconnection. After connect(), a transport moves from Opening to Handshaking to
 * Connected, as the engine's Open packet and then the namespace's Connect packet arrive; transport
 * errors and silence meet in onClose(), which may schedule a new attempt. Events emitted while the
 * session is being set up wait in sendBuffer_. Handlers and resumed callers run synchronously and
 * may destroy the client, so code that runs them checks a weak pointer to alive_ before touching a
 * member again.
 */
#include "warden/net/socket_client.hpp"

#include "platform/clock.hpp"
#include "warden/net/socket_packet.hpp"
#include "warden/net/url.hpp"

#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace warden::net {

namespace {

using sprig::Json;
using sprig::Millis;

// Names the client raises itself; the server never sends them and we never emit them.
bool isReserved(const std::string& event) {
    static const char* const names[] = {"connect",          "connect_error",     "disconnect",       "disconnecting",
                                        "error",            "reconnect",         "reconnect_attempt", "reconnect_failed",
                                        "newListener",      "removeListener"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return event == n; });
}

SocketPacket makePacket(SocketPacketType type, const std::string& nsp, std::optional<std::int64_t> id = std::nullopt,
                    Json data = nullptr) {
    SocketPacket p;
    p.type = type;
    p.nsp = nsp;
    p.id = id;
    p.data = std::move(data);
    return p;
}

std::int64_t millisOf(sprig::TimePoint t) {
    return std::chrono::duration_cast<Millis>(t.time_since_epoch()).count();
}

}  // namespace

sprig::Result<std::unique_ptr<SocketClient>> SocketClient::create(const QString& url, SocketOptions options) {
    auto checked = checkServerUrl(url, "The socket address");
    if (!checked) return std::unexpected(checked.error());
    return std::make_unique<SocketClient>(Private{}, *checked, std::move(options));
}

SocketClient::SocketClient(Private, const QUrl& url, SocketOptions options) : url_(url), options_(std::move(options)) {
    // The address's path names the namespace, not the HTTP path, which comes from options_.path.
    // "/chat/" gives "/chat"; an empty path or "/" gives "/".
    QString path = url_.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    nsp_ = path.isEmpty() ? "/" : path.toStdString();
    if (!options_.path.endsWith(QLatin1Char('/'))) options_.path += QLatin1Char('/');
    if (!options_.random) options_.random = [] { return QRandomGenerator::global()->generateDouble(); };
}

SocketClient::~SocketClient() {
    // Expires the weak pointers first, so a method further up the stack can tell that the client
    // is gone once control returns to it.
    alive_.reset();
    reconnectTimer_.reset();
    connectTimer_.reset();
    pingTimer_.reset();
    // Waiting callers learn that no acknowledgement will come.
    while (!acks_.empty()) {
        auto state = acks_.begin()->second;
        acks_.erase(acks_.begin());
        complete(state, sprig::fail("disconnected"));
    }
    if (ws_) {
        QObject::disconnect(ws_, nullptr, &context_, nullptr);
        ws_->abort();
        // Destroyed from inside one of the socket's own signals: let it return first.
        if (callbackDepth_ > 0)
            ws_->deleteLater();
        else
            delete ws_;
        ws_ = nullptr;
    }
}

sprig::Clock& SocketClient::clock() const { return options_.clock ? *options_.clock : platform::clock(); }

SocketClient::HandlerId SocketClient::on(const std::string& event, Handler handler) {
    const HandlerId id = nextHandlerId_++;
    // Handlers are held by shared_ptr, so one that removes itself while running stays alive in the
    // copy dispatch() iterates.
    handlers_[event].push_back({id, std::make_shared<Handler>(std::move(handler)), nullptr});
    return id;
}

SocketClient::HandlerId SocketClient::take(const std::string& event, TakingHandler handler) {
    const HandlerId id = nextHandlerId_++;
    handlers_[event].push_back({id, nullptr, std::make_shared<TakingHandler>(std::move(handler))});
    return id;
}

void SocketClient::off(HandlerId id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        auto& list = it->second;
        const auto before = list.size();
        std::erase_if(list, [&](const Registered& r) { return r.id == id; });
        // Ids are unique across events, so the search ends at the first hit; returning also avoids
        // advancing an iterator that was just erased.
        if (list.size() != before) {
            if (list.empty()) handlers_.erase(it);
            return;
        }
    }
}

void SocketClient::off(const std::string& event) { handlers_.erase(event); }

void SocketClient::setHandshake(std::vector<std::pair<QByteArray, QByteArray>> headers,
                                std::vector<std::pair<QString, QString>> query) {
    headers_ = std::move(headers);
    query_ = std::move(query);
}

QUrl SocketClient::handshakeUrl() const {
    QUrl u;
    const QString scheme = url_.scheme().toLower();
    u.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                    : QStringLiteral("ws"));
    u.setHost(url_.host());
    u.setPort(url_.port());
    u.setPath(options_.path);
    // Encode every reserved character ourselves: a "+" or "&" inside a token
    // must reach the server as itself.
    QByteArray query;
    for (const auto& [key, value] : query_) {
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value) + '&';
    }
    // Each pair ends in "&", so this can follow directly. A "token" of "a+b&c" gives
    // "token=a%2Bb%26c&EIO=4&transport=websocket".
    query += "EIO=4&transport=websocket";
    u.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return u;
}

QByteArray SocketClient::handshakeHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers_)
        if (key == name) return value;
    return {};
}

void SocketClient::connect() {
    // active_ means a connection is wanted, so it also holds while a reconnect is pending; calling
    // again then neither restarts the wait nor resets the counters.
    if (active_) return;
    active_ = true;
    attempts_ = 0;
    serverEnds_ = 0;
    openTransport();
}

void SocketClient::disconnect() {
    const bool wasConnected = state_ == State::Connected;
    // Cleared before any caller is resumed, so an emit from there is refused instead of being
    // queued.
    active_ = false;
    reconnectTimer_.reset();
    sendBuffer_.clear();
    if (wasConnected) {
        sendFrame(encodeSocketFrame(makePacket(SocketPacketType::Disconnect, nsp_)));
        if (ws_) ws_->flush();
    }
    closeTransport();
    std::weak_ptr<bool> alive = alive_;
    while (true) {
        auto it = acks_.begin();
        if (it == acks_.end()) break;
        auto state = it->second;
        acks_.erase(it);
        complete(state, sprig::fail("disconnected"));
        if (alive.expired()) return;
    }
    if (wasConnected) dispatch("disconnect", "io client disconnect");
}

void SocketClient::openTransport() {
    closeTransport();
    state_ = State::Opening;
    ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
    // callbackDepth_ tells the destructor that a socket signal is on the stack, so it defers
    // deleting the socket. The counter is a member, hence the alive check before it is lowered.
    QObject::connect(ws_, &QWebSocket::textMessageReceived, &context_, [this](const QString& frame) {
        ++callbackDepth_;
        std::weak_ptr<bool> alive = alive_;
        onText(frame);
        if (!alive.expired()) --callbackDepth_;
    });
    QObject::connect(ws_, &QWebSocket::binaryMessageReceived, &context_, [this](const QByteArray&) { onBinary(); });
    QObject::connect(ws_, &QWebSocket::disconnected, &context_, [this] {
        ++callbackDepth_;
        std::weak_ptr<bool> alive = alive_;
        onClose("transport close", true);
        if (!alive.expired()) --callbackDepth_;
    });
    QObject::connect(ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &context_, [this](QAbstractSocket::SocketError) {
        ++callbackDepth_;
        std::weak_ptr<bool> alive = alive_;
        onClose("transport error", true);
        if (!alive.expired()) --callbackDepth_;
    });
    // One timer covers the socket opening and both handshakes; onNamespaceConnected() stops it.
    connectTimer_ = clock().schedule(options_.timeout, [this] { onClose("timeout", true); });

    QNetworkRequest request(handshakeUrl());
    for (const auto& [name, value] : headers_) request.setRawHeader(name, value);
    ws_->open(request);
}

// Drops the transport without raising events; acks, buffer and reconnection are left for the
// caller to decide.
void SocketClient::closeTransport() {
    connectTimer_.reset();
    pingTimer_.reset();
    state_ = State::Closed;
    sid_.clear();
    skipBinaryFrames_ = 0;
    if (!ws_) return;
    QWebSocket* ws = std::exchange(ws_, nullptr);
    // Detached first, so that closing does not come back through the disconnected signal as a
    // second onClose().
    QObject::disconnect(ws, nullptr, &context_, nullptr);
    if (ws->state() == QAbstractSocket::ConnectedState) {
        ws->close();
        ws->flush();
    } else {
        ws->abort();
    }
    // Often reached from one of this socket's own signals, where deleting it directly would
    // destroy the sender.
    ws->deleteLater();
}

void SocketClient::onText(const QString& frame) {
    lastTraffic_ = clock().now();
    const QByteArray utf8 = frame.toUtf8();
    const auto packet = decodeEnginePacket(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!packet) {
        onClose("parse error", true);
        return;
    }
    switch (packet->type) {
        case EnginePacketType::Open: {
            if (state_ != State::Opening) return;
            const auto handshake = decodeHandshake(packet->data);
            if (!handshake) {
                onClose("parse error", true);
                return;
            }
            // An interval of 25000 and a time-out of 20000 allow 45000 ms of silence.
            pingDeadlineMs_ = handshake->pingInterval + handshake->pingTimeout;
            armPingCheck(Millis{pingDeadlineMs_});
            state_ = State::Handshaking;
            sendFrame(encodeSocketFrame(makePacket(SocketPacketType::Connect, nsp_)));
            return;
        }
        case EnginePacketType::Ping:
            // A pong is "3" followed by the ping's own data: "probe" is answered with "3probe".
            sendFrame("3" + std::string(packet->data));
            return;
        case EnginePacketType::Close:
            onClose("transport close", true);
            return;
        case EnginePacketType::Message:
            if (state_ == State::Handshaking || state_ == State::Connected) onSocketPacket(packet->data);
            return;
        default:
            return;
    }
}

void SocketClient::onBinary() {
    lastTraffic_ = clock().now();
    // Attachments of binary packets, which this client does not take.
    if (skipBinaryFrames_ > 0) --skipBinaryFrames_;
}

void SocketClient::onSocketPacket(std::string_view message) {
    auto decoded = decodeSocketPacket(message);
    if (!decoded) {
        onClose("parse error", true);
        return;
    }
    SocketPacket& p = *decoded;
    if (p.nsp != nsp_) return;
    switch (p.type) {
        case SocketPacketType::Connect:
            if (state_ != State::Handshaking) return;
            if (!p.data.is_object() || !p.data.contains("sid") || !p.data["sid"].is_string()) {
                onClose("parse error", true);
                return;
            }
            onNamespaceConnected(p.data);
            return;
        case SocketPacketType::ConnectError: {
            // Gives handlers one shape: a bare string "denied" arrives as an object whose message
            // is "denied", and data without a message gets "connect error".
            Json error = Json::object();
            if (p.data.is_string()) {
                error["message"] = p.data;
            } else {
                error["message"] = p.data.contains("message") ? p.data["message"] : Json("connect error");
                if (p.data.contains("data")) error["data"] = p.data["data"];
            }
            // Refused: stay disconnected until asked again.
            active_ = false;
            reconnectTimer_.reset();
            sendBuffer_.clear();
            closeTransport();
            std::weak_ptr<bool> alive = alive_;
            // The buffer is gone, so requests still waiting in it fail along with the sent ones.
            failAcks(false);
            if (alive.expired()) return;
            if (!dispatch("connect_error", error)) return;
            dispatch("error", error);
            return;
        }
        case SocketPacketType::Disconnect: {
            const bool comeBack = options_.reconnectAfterServerEnd;
            if (comeBack) {
                // A server that keeps ending fresh sessions is asked less and less often.
                if (clock().now() - connectedAt_ >= options_.reconnectionDelayMax) serverEnds_ = 0;
                // Seeds the backoff, since a successful connect zeroes attempts_. With a base
                // delay of 1000 ms, quick successive ends wait 1000, 2000, then 4000 ms before
                // jitter, up to the maximum.
                attempts_ = serverEnds_++;
            }
            onClose("io server disconnect", comeBack);
            return;
        }
        case SocketPacketType::Event: {
            if (state_ != State::Connected) return;
            const Json& name = p.data[0];
            // Copied before the payload is moved out of the same array. A name that is not a
            // string is matched by its JSON text; arguments after the first are not delivered.
            const std::string event = name.is_string() ? name.get<std::string>() : name.dump();
            dispatchTaking(event, p.data.size() > 1 ? std::move(p.data[1]) : Json());
            return;
        }
        case SocketPacketType::Ack: {
            auto it = acks_.find(*p.id);
            // An id that is not listed, for example after a time-out, is ignored.
            if (it == acks_.end()) return;
            auto state = it->second;
            acks_.erase(it);
            complete(state, SocketAck{p.data.empty() ? Json() : p.data[0]});
            return;
        }
        case SocketPacketType::BinaryEvent:
        case SocketPacketType::BinaryAck:
            skipBinaryFrames_ = p.attachments;
            return;
    }
}

void SocketClient::onNamespaceConnected(const Json& data) {
    connectTimer_.reset();
    state_ = State::Connected;
    sid_ = data["sid"].get<std::string>();
    connectedAt_ = clock().now();
    // Remembers how many tries it took for the "reconnect" event; 0, on a first direct connect,
    // raises none.
    const int attempt = std::exchange(attempts_, 0);
    // Buffered frames go out before handlers run, so events queued earlier precede those emitted
    // by a "connect" handler. Their acks then count as sent.
    for (auto& frame : std::exchange(sendBuffer_, {})) sendFrame(frame);
    for (auto& [id, state] : acks_) state->sent = true;
    if (attempt > 0 && !dispatch("reconnect", attempt)) return;
    dispatch("connect", nullptr);
}

void SocketClient::onClose(const std::string& reason, bool mayReconnect) {
    if (state_ == State::Closed && !ws_) return;
    const bool wasConnected = state_ == State::Connected;
    closeTransport();
    if (!mayReconnect || !options_.reconnection) active_ = false;
    if (!active_) sendBuffer_.clear();
    std::weak_ptr<bool> alive = alive_;
    // When a reconnect may follow, only requests already sent fail, as their answers are lost with
    // the connection; unsent ones keep waiting with their buffered frames.
    failAcks(active_);
    if (alive.expired()) return;
    if (wasConnected) {
        if (!dispatch("disconnect", reason)) return;
    } else {
        if (!dispatch("connect_error", Json{{"message", reason}})) return;
    }
    // Handlers may have called disconnect() or connect() meanwhile, so the state is checked
    // afresh.
    if (active_ && state_ == State::Closed && !reconnectTimer_) scheduleReconnect();
}

void SocketClient::scheduleReconnect() {
    // A negative limit means no limit. With a limit of 2, tries start at counts 0 and 1, and the
    // next failure gives up.
    if (options_.reconnectionAttempts >= 0 && attempts_ >= options_.reconnectionAttempts) {
        active_ = false;
        sendBuffer_.clear();
        std::weak_ptr<bool> alive = alive_;
        failAcks(false);
        if (alive.expired()) return;
        dispatch("reconnect_failed", nullptr);
        return;
    }
    const Millis delay = nextDelay();
    ++attempts_;
    reconnectTimer_ = clock().schedule(delay, [this] {
        // onClose() schedules only while this is empty; left set, it would block the retry after
        // this one.
        reconnectTimer_.reset();
        if (!active_ || state_ != State::Closed) return;
        if (!dispatch("reconnect_attempt", attempts_)) return;
        if (active_ && state_ == State::Closed) openTransport();
    });
}

Millis SocketClient::nextDelay() {
    const double base = static_cast<double>(options_.reconnectionDelay.count());
    const double max = static_cast<double>(options_.reconnectionDelayMax.count());
    double ms = std::min(max, base * std::pow(2.0, std::min(attempts_, 30)));
    const double factor = std::clamp(options_.randomizationFactor, 0.0, 1.0);
    if (factor > 0) ms *= 1.0 + factor * (2.0 * options_.random() - 1.0);
    return Millis{static_cast<std::int64_t>(std::clamp(ms, 0.0, max))};
}

void SocketClient::armPingCheck(Millis in) {
    pingTimer_ = clock().schedule(in, [this] { checkPing(); });
}

void SocketClient::checkPing() {
    // Any frame from the server proves it alive; only silence for a whole
    // interval plus time-out ends the connection.
    const std::int64_t silent = millisOf(clock().now()) - millisOf(lastTraffic_);
    if (silent >= pingDeadlineMs_) {
        onClose("ping timeout", true);
        return;
    }
    // The timer is not restarted per frame. If 45000 ms are allowed and the last frame came 10000
    // ms ago, the next check is due in 35000.
    armPingCheck(Millis{pingDeadlineMs_ - silent});
}

void SocketClient::sendFrame(const std::string& frame) {
    if (!ws_) return;
    ws_->sendTextMessage(QString::fromUtf8(frame.data(), static_cast<qsizetype>(frame.size())));
}

// The sent mark decides in failAcks() whether a request survives a lost connection: a buffered one
// can, as its frame is still to go.
void SocketClient::sendPacket(std::string frame, const std::shared_ptr<AckState>& ack) {
    if (state_ == State::Connected) {
        sendFrame(frame);
        if (ack) ack->sent = true;
    } else {
        sendBuffer_.push_back(std::move(frame));
    }
}

void SocketClient::emitEvent(const std::string& event, const Json& payload) {
    if (isReserved(event)) {
        qWarning() << "socket: refused to emit the reserved event" << QString::fromStdString(event);
        return;
    }
    // Without a wanted connection the event is dropped, not buffered; while one is being made it
    // is queued.
    if (!active_) return;
    sendPacket(encodeSocketFrame(makePacket(SocketPacketType::Event, nsp_, std::nullopt, Json::array({event, payload}))),
               nullptr);
}

void SocketClient::emitVolatile(const std::string& event, const Json& payload) {
    if (isReserved(event)) {
        qWarning() << "socket: refused to emit the reserved event" << QString::fromStdString(event);
        return;
    }
    // Not queued: an event raised before the session is up is lost.
    if (state_ != State::Connected) return;
    sendFrame(encodeSocketFrame(makePacket(SocketPacketType::Event, nsp_, std::nullopt, Json::array({event, payload}))));
}

QCoro::Task<AckResult> SocketClient::emitWithAck(std::string event, Json payload, Millis timeout) {
    // Shared between this coroutine's frame and acks_, so it can outlive its map entry and the
    // client itself.
    auto state = std::make_shared<AckState>();
    if (isReserved(event)) {
        complete(state, sprig::fail("reserved event"));
    } else if (!active_) {
        complete(state, sprig::fail("disconnected"));
    } else {
        const std::int64_t id = nextAckId_++;
        // Listed before sending. Ids are not reused, so a late answer cannot reach another
        // request.
        acks_[id] = state;
        // Zero or a negative time-out waits until an answer or a disconnect. Time spent in the
        // send buffer counts too.
        if (timeout > Millis{0}) {
            state->timer = clock().schedule(timeout, [this, id] {
                auto it = acks_.find(id);
                if (it == acks_.end()) return;
                auto s = it->second;
                acks_.erase(it);
                complete(s, sprig::fail("timeout"));
            });
        }
        sendPacket(encodeSocketFrame(makePacket(SocketPacketType::Event, nsp_, id, Json::array({event, payload}))),
                   state);
    }
    // Nothing of `this` is touched after this point: the client may be gone.
    AckResult result = co_await AckAwaiter{state.get()};
    co_return result;
}

// Searches from the start each round, since complete() resumes a caller that may add or remove
// entries.
void SocketClient::failAcks(bool sentOnly) {
    std::weak_ptr<bool> alive = alive_;
    while (true) {
        auto it = std::find_if(acks_.begin(), acks_.end(), [&](const auto& a) { return !sentOnly || a.second->sent; });
        if (it == acks_.end()) return;
        auto state = it->second;
        acks_.erase(it);
        complete(state, sprig::fail("disconnected"));
        if (alive.expired()) return;
    }
}

// The first result wins. Resuming comes last because it runs the waiting caller at once, and that
// may destroy the client. Callers pass their own copy of the pointer, not the map entry they
// erase.
void SocketClient::complete(const std::shared_ptr<AckState>& ack, AckResult result) {
    if (ack->result) return;
    ack->result = std::move(result);
    ack->timer.reset();
    if (auto waiter = std::exchange(ack->waiter, {})) waiter.resume();
}

// Returns false only when a handler destroyed the client; the caller must then return without
// touching a member. A std::exception from a handler is logged and the rest still run.
bool SocketClient::dispatch(const std::string& event, const Json& payload) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return true;
    const auto handlers = it->second;  // a handler may add or remove handlers
    std::weak_ptr<bool> alive = alive_;
    for (const auto& h : handlers) {
        try {
            if (h.fn) (*h.fn)(payload);
            else (*h.take)(Json(payload));
        } catch (const std::exception& e) {
            qWarning() << "socket: handler of" << QString::fromStdString(event) << "failed:" << e.what();
        }
        if (alive.expired()) return false;
    }
    return true;
}

bool SocketClient::dispatchTaking(const std::string& event, Json&& payload) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return true;
    const auto handlers = it->second;  // a handler may add or remove handlers
    // Equals the list size when nobody takes. With a taker A, a plain handler B and a taker C, B
    // reads the payload, A gets a copy and C the original.
    std::size_t lastTaker = handlers.size();
    for (std::size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i].take) lastTaker = i;
    std::weak_ptr<bool> alive = alive_;
    // The plain handlers see it first, then the takers; the last takes it over.
    for (const bool taking : {false, true})
        for (std::size_t i = 0; i < handlers.size(); ++i) {
            const auto& h = handlers[i];
            if (bool(h.take) != taking) continue;
            try {
                if (!taking) (*h.fn)(payload);
                else if (i == lastTaker) (*h.take)(std::move(payload));
                else (*h.take)(Json(payload));
            } catch (const std::exception& e) {
                qWarning() << "socket: handler of" << QString::fromStdString(event) << "failed:" << e.what();
            }
            if (alive.expired()) return false;
        }
    return true;
}

}  // namespace warden::net
