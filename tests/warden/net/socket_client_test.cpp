/*
 * Runs the socket client against a local server while its timers run on a fake clock, so back-off,
 * time limits and heartbeats are checked to the millisecond. Two kinds of time meet here: network
 * steps happen in real time and are awaited with waitUntil, while client timers fire when a test
 * advances the clock. A test therefore waits for the network event that starts a timer before it
 * moves the clock. The client's local events and the server's own log supply the two sides of the
 * checks.
 */
#include "warden/net/socket_client.hpp"

#include "support/test_server.hpp"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace warden::net;
using fwtest::Json;
using fwtest::TestServer;
using fwtest::waitUntil;

namespace {

// One client against the real socket.io server, its timers on a fake clock
// and its jitter fixed at the middle (no deviation) unless a test says otherwise.
class SocketClientTest : public ::testing::Test {
protected:
    TestServer server;
    // Clients hold a pointer to this clock. They are locals of the test bodies, so they are gone
    // before the fixture is.
    sprig::FakeClock clock;
    // Shared by all clients made in one test, so the events of two clients end up mixed in one
    // list.
    std::vector<std::pair<std::string, Json>> seen;  // local events in order

    // Always installs the fake clock but keeps a random source the caller has set. The recording
    // handlers are attached before the client is returned, so nothing is missed once the test
    // connects. Each handler captures a pointer to a string literal, which stays valid for the
    // whole run.
    std::unique_ptr<SocketClient> make(const QString& path = {}, SocketOptions options = {}) {
        options.clock = &clock;
        if (!options.random) options.random = [] { return 0.5; };
        auto client = SocketClient::create(server.baseUrl() + path, std::move(options)).value();
        for (const char* name : {"connect", "disconnect", "connect_error", "error", "reconnect_attempt", "reconnect",
                                 "reconnect_failed"})
            client->on(name, [this, name](const Json& payload) { seen.emplace_back(name, payload); });
        return client;
    }
    // A null payload matches any payload, so this cannot ask for an event whose payload is null.
    // It searches everything since the last seen.clear(), which is why tests clear the list before
    // waiting for an event that has already occurred once.
    bool saw(const std::string& name, const Json& payload = Json()) {
        for (const auto& [n, p] : seen)
            if (n == name && (payload.is_null() || p == payload)) return true;
        return false;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.first);
        return out;
    }
    // Reads the server's log afresh on each call, so it can be polled from waitUntil. Clearing
    // seen does not touch this log: it still holds events from earlier connections of the same
    // test.
    Json serverEvents(const std::string& name) {
        Json out = Json::array();
        for (const auto& e : server.events())
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    void engine(const Json& settings) { server.control("POST", "/__control/engine", settings); }
    // Cuts the connection without a goodbye. The client reports "transport close" and retries,
    // whereas disconnectAll() is reported as "io server disconnect", which by default ends the
    // session for good.
    void drop() { server.control("POST", "/__control/drop", Json::object()); }
};

}  // namespace

TEST_F(SocketClientTest, HandshakeCarriesHeadersAndQueryAndEventsFlowBothWays) {
    auto socket = make();
    // Holds characters with a meaning in a query: an unencoded "+" can be read as a space and "&"
    // ends the value. Arriving whole shows that the client encodes them.
    const std::string token = "Bearer a+b/c==&x";
    socket->setHandshake({{"authtoken", QByteArray::fromStdString(token)}}, {{"authtoken", QString::fromStdString(token)}});
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"connect"}));
    EXPECT_FALSE(socket->id().empty());
    const Json hello = serverEvents("connect").back()["handshake"];
    EXPECT_EQ(hello["headers"]["authtoken"], token);
    EXPECT_EQ(hello["query"]["authtoken"], token);
    // The client adds these two entries itself, next to the caller's query.
    EXPECT_EQ(hello["query"]["EIO"], "4");
    EXPECT_EQ(hello["query"]["transport"], "websocket");

    // Server to client: object, text and array payloads, to every handler of the name.
    std::vector<Json> got;
    socket->on("project:save", [&](const Json& p) { got.push_back(p); });
    // The returned id lets off() remove this handler alone. Wrapping the payload tells the two
    // handlers apart and shows that they run in the order they were added.
    const auto second = socket->on("project:save", [&](const Json& p) { got.push_back({{"again", p}}); });
    socket->on("asset:delete", [&](const Json& p) { got.push_back(p); });
    // The outer array is the argument list, so the handler receives the object inside it. In the
    // same way, the nested array sent further down reaches the handler as [1,2].
    server.emitEvent("project:save", Json::array({{{"id", "p1"}, {"name", "Ünïcode"}}}));
    server.emitEvent("asset:delete", Json::array({"asset_1"}));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[0], (Json{{"id", "p1"}, {"name", "Ünïcode"}}));
    EXPECT_EQ(got[1], (Json{{"again", got[0]}}));
    EXPECT_EQ(got[2], "asset_1");
    socket->off(second);
    server.emitEvent("project:save", Json::array({Json::array({1, 2})}));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 4; }));
    EXPECT_EQ(got[3], Json::array({1, 2}));

    // Client to server, with and without an acknowledgement.
    socket->emitEvent("realtime-change", Json{{"projectId", "p1"}, {"data", Json::array()}});
    EXPECT_EQ(QCoro::waitFor(socket->emitWithAck("join", "p1")).value().payload, "p1");  // the server echoes
    server.setAck("join", Json{{"ok", true}});
    EXPECT_EQ(QCoro::waitFor(socket->emitWithAck("join", "p2")).value().payload, (Json{{"ok", true}}));
    // No wait is needed: this event was sent before the two "join" requests, whose answers have
    // already arrived.
    const Json change = serverEvents("realtime-change");
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(change[0]["args"], Json::array({{{"projectId", "p1"}, {"data", Json::array()}}}));
    EXPECT_EQ(serverEvents("join").size(), 2u);

    // A new handshake replaces the old maps and applies from the next connection.
    socket->setHandshake({{"authtoken", "Bearer new"}}, {{"authtoken", "Bearer new"}});
    socket->disconnect();
    // Going down takes effect locally at once, but the server learns of it over the network, so
    // its side has to be awaited.
    EXPECT_FALSE(socket->connected());
    EXPECT_TRUE(saw("disconnect", "io client disconnect"));
    ASSERT_TRUE(waitUntil([&] { return serverEvents("disconnect").size() == 1; }));
    EXPECT_EQ(serverEvents("disconnect")[0]["args"][0], "client namespace disconnect");
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    const Json again = serverEvents("connect").back()["handshake"];
    EXPECT_EQ(again["headers"]["authtoken"], "Bearer new");
    EXPECT_EQ(again["query"]["authtoken"], "Bearer new");
}

TEST_F(SocketClientTest, ReconnectsWithBackOffAfterTheServerDropsTheConnection) {
    auto socket = make();
    socket->setHandshake({{"authtoken", "Bearer t"}}, {});
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    // The server delays in real time; 2000 ms leaves room to cut the connection before the answer
    // is due.
    server.control("POST", "/__control/ack", {{"event", "slow"}, {"reply", "late"}, {"delayMs", 2000}});
    auto pending = socket->emitWithAck("slow", 1);  // the answer would come after the drop
    // Makes sure the request has reached the server and awaits an answer, and is not still on its
    // way, when the connection goes.
    ASSERT_TRUE(waitUntil([&] { return serverEvents("slow").size() == 1; }));

    // Comes before the drop so that no retry can get through.
    engine({{"accept", false}});
    drop();
    ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
    EXPECT_TRUE(saw("disconnect", "transport close"));
    // Active means the client still intends to come back, although it is not connected.
    EXPECT_TRUE(socket->active());
    socket->emitEvent("queued", "while away");  // waits for the next connection

    // Attempts at 1 s, 2 s, 4 s, then the 5 s ceiling, each refused at the handshake.
    const std::int64_t expected[] = {1000, 2000, 4000, 5000, 5000};
    // Each round stops 1 ms short of the delay and then steps onto it: attempt 3 is absent after
    // 3999 ms and present after 4000 ms. Waiting for the connect_error matters, since the next
    // delay starts when the attempt has failed; advancing sooner would spend the time before that
    // timer exists.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const std::int64_t delay = expected[attempt - 1];
        clock.advance(std::chrono::milliseconds(delay - 1));
        EXPECT_FALSE(saw("reconnect_attempt", attempt)) << attempt;
        clock.advance(1ms);
        EXPECT_TRUE(saw("reconnect_attempt", attempt)) << attempt;
        ASSERT_TRUE(waitUntil([&] {
            return std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.first == "connect_error"; }) ==
                   attempt;
        })) << attempt;
    }
    engine({{"accept", true}});
    // The sixth delay stays at the ceiling, and "reconnect" carries the number of the attempt that
    // succeeded.
    clock.advance(5000ms);
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    EXPECT_TRUE(saw("reconnect", 6));
    // "reconnect" is reported before "connect", so "connect" is the last event in the list.
    EXPECT_EQ(names().back(), "connect");
    EXPECT_EQ(serverEvents("connect").back()["handshake"]["headers"]["authtoken"], "Bearer t");
    ASSERT_TRUE(waitUntil([&] { return serverEvents("queued").size() == 1; }));
    EXPECT_EQ(serverEvents("queued")[0]["args"], Json::array({"while away"}));

    // Unlike the queued emit, a request already sent is not carried over to the new connection: it
    // ends with an error, and its caller has to decide whether to ask again.
    ASSERT_TRUE(pending.isReady());
    EXPECT_EQ(QCoro::waitFor(pending).error().message, "disconnected");

    // The back-off starts again from the first delay after a success.
    seen.clear();
    drop();
    ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
    // Only the first delay fits into this step; a back-off that had carried on would still be
    // waiting at its 5 s ceiling.
    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    EXPECT_TRUE(saw("reconnect", 1));
}

TEST_F(SocketClientTest, JitterSpreadsTheDelayWithinItsFactor) {
    // Both figures fit a 1000 ms delay spread by half either way, 1000 * (1 + 0.5 * (2r - 1)): r =
    // 0.0 gives 500 and r = 0.999 gives 1499. The fixture's 0.5 gives exactly 1000.
    for (const auto& [random, delay] : std::vector<std::pair<double, std::int64_t>>{{0.0, 500}, {0.999, 1499}}) {
        seen.clear();
        SocketOptions options;
        // Copies the value under a new name, because a structured binding could not be captured
        // directly before C++20.
        options.random = [r = random] { return r; };
        auto socket = make({}, options);
        socket->connect();
        ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
        drop();
        ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
        clock.advance(std::chrono::milliseconds(delay - 1));
        EXPECT_FALSE(saw("reconnect_attempt")) << random;
        clock.advance(1ms);
        EXPECT_TRUE(saw("reconnect_attempt", 1)) << random;
        ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    }
}

TEST_F(SocketClientTest, ARefusedConnectIsReportedAndNotRetried) {
    server.refuseConnections("unauthenticated");
    auto socket = make();
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return saw("error"); }));
    // Comparing the whole list fixes the order of the two events and shows that no
    // "reconnect_attempt" came with them.
    EXPECT_EQ(names(), (std::vector<std::string>{"connect_error", "error"}));
    EXPECT_EQ(seen[0].second, (Json{{"message", "unauthenticated"}}));
    EXPECT_FALSE(socket->active());
    // With no timer left, nothing can start another attempt later.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // A request made while the client is down and not retrying ends with an error instead of
    // waiting in a queue.
    EXPECT_EQ(QCoro::waitFor(socket->emitWithAck("join", "p1")).error().message, "disconnected");

    // Connecting by hand after the server accepts again.
    server.refuseConnections({});
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));

    // A namespace the server does not have is refused the same way.
    seen.clear();
    // The path of the address names the namespace. The first client stays connected and quiet, so
    // the first entry in seen belongs to this one.
    auto other = make("/admin");
    other->connect();
    ASSERT_TRUE(waitUntil([&] { return saw("error"); }));
    EXPECT_EQ(seen[0].second["message"], "Invalid namespace");
}

TEST_F(SocketClientTest, StaysDownWhenReconnectionIsOffOrTheServerEndedTheSession) {
    SocketOptions options;
    options.reconnection = false;
    auto socket = make({}, options);
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    drop();
    ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
    EXPECT_FALSE(socket->active());
    clock.advance(60s);
    EXPECT_FALSE(saw("reconnect_attempt"));
    socket->emitEvent("lost", 1);  // dropped, not buffered
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));

    // With reconnection on, a disconnect by the server is final too.
    seen.clear();
    auto kept = make();
    kept->connect();
    ASSERT_TRUE(waitUntil([&] { return kept->connected(); }));
    server.disconnectAll();
    // Both clients are connected and both get ended. Their events share one list, so the check for
    // retries below covers the two of them.
    ASSERT_TRUE(waitUntil([&] { return !kept->connected() && !socket->connected(); }));
    EXPECT_TRUE(saw("disconnect", "io server disconnect"));
    EXPECT_FALSE(kept->active());
    clock.advance(60s);
    EXPECT_FALSE(saw("reconnect_attempt"));
    // Checked after a later connection has come and gone, which would have delivered the emit had
    // it been kept.
    EXPECT_TRUE(serverEvents("lost").empty());
}

TEST_F(SocketClientTest, WhenAskedItComesBackAfterTheServerEndsTheSessionBackingOffWhileItKeepsEndingThem) {
    SocketOptions options;
    options.reconnectAfterServerEnd = true;
    auto socket = make({}, options);
    socket->setHandshake({{"authtoken", "Bearer t"}}, {});
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));

    // Each session ended as soon as it began: 1 s, 2 s, then 4 s before the next attempt.
    for (const std::int64_t delay : {1000, 2000, 4000}) {
        // The connections in between succeed, yet the delay keeps doubling: no fake time passes
        // while they are up, so none of them counts as having lasted.
        seen.clear();
        server.disconnectAll();
        ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); })) << delay;
        EXPECT_TRUE(saw("disconnect", "io server disconnect"));
        EXPECT_TRUE(socket->active());
        clock.advance(std::chrono::milliseconds(delay - 1));
        EXPECT_FALSE(saw("reconnect_attempt")) << delay;
        clock.advance(1ms);
        EXPECT_TRUE(saw("reconnect_attempt")) << delay;
        ASSERT_TRUE(waitUntil([&] { return socket->connected(); })) << delay;
    }
    EXPECT_EQ(serverEvents("connect").back()["handshake"]["headers"]["authtoken"], "Bearer t");

    // A session that lasted starts the back-off over.
    clock.advance(5000ms);
    seen.clear();
    server.disconnectAll();
    ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
    // After delays of 1, 2 and 4 s a continued back-off would need longer than this, so connecting
    // after 1000 ms shows that it was reset.
    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));

    // Ended here, it stays down.
    socket->disconnect();
    clock.advance(60s);
    EXPECT_FALSE(socket->active());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SocketClientTest, VolatileEmitsGoOutOnlyWhileConnectedAndAreNeverKeptForLater) {
    auto socket = make();
    socket->emitVolatile("early", 1);
    socket->connect();
    socket->emitVolatile("early", 2);  // still connecting
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    socket->emitVolatile("live", 3);
    ASSERT_TRUE(waitUntil([&] { return serverEvents("live").size() == 1; }));

    engine({{"accept", false}});
    drop();
    ASSERT_TRUE(waitUntil([&] { return saw("disconnect"); }));
    // The emits below are made while a retry is pending, the state in which ordinary emits are
    // buffered and volatile ones are discarded.
    ASSERT_TRUE(socket->active());
    socket->emitVolatile("stale", 4);
    socket->emitEvent("kept", 5);  // an ordinary emit waits for the next connection
    engine({{"accept", true}});
    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    socket->emitVolatile("live", 6);
    // The server takes a connection's events in order: had "stale" been kept, it would be in by now.
    ASSERT_TRUE(waitUntil([&] { return serverEvents("live").size() == 2; }));
    // Exactly one: the buffer is sent once and not replayed.
    EXPECT_EQ(serverEvents("kept").size(), 1u);
    EXPECT_TRUE(serverEvents("early").empty());
    EXPECT_TRUE(serverEvents("stale").empty());
    EXPECT_EQ(serverEvents("live")[1]["args"], Json::array({6}));
}

TEST_F(SocketClientTest, AnswersPingsAndDetectsASilentServer) {
    // A short heartbeat: without our pongs the server would close within 150 ms.
    engine({{"pingInterval", 50}, {"pingTimeout", 100}});
    auto socket = make();
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    // The condition is false on purpose: this just keeps the event loop running for 600 ms, four
    // times the 150 ms limit. The server's pings arrive in real time, while the client's own
    // silence timer stands still on the fake clock.
    waitUntil([] { return false; }, 600);
    EXPECT_TRUE(socket->connected());
    EXPECT_TRUE(serverEvents("disconnect").empty());
    // The heartbeat settings reach the client in the opening handshake, so changing them takes a
    // new connection.
    socket->disconnect();

    // With the default heartbeat (25 s + 20 s) and no ping on the fake clock,
    // the client gives up after 45 s of silence and reconnects.
    engine({{"pingInterval", 25000}, {"pingTimeout", 20000}});
    seen.clear();
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    // The clock jumps at once, long before the server would send a real ping. At 44999 ms the
    // connection still holds; the next millisecond completes 25000 + 20000.
    clock.advance(44999ms);
    EXPECT_TRUE(socket->connected());
    clock.advance(1ms);
    EXPECT_FALSE(socket->connected());
    EXPECT_TRUE(saw("disconnect", "ping timeout"));
    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    EXPECT_TRUE(saw("reconnect", 1));
}

TEST_F(SocketClientTest, AcknowledgementsTimeOutOnTheClock) {
    auto socket = make();
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return socket->connected(); }));
    // The answer is delayed by 200 ms of real time while the 100 ms limit runs on the fake clock,
    // so the steps up to the timeout must finish before the real answer arrives.
    server.control("POST", "/__control/ack", {{"event", "slow"}, {"reply", "late"}, {"delayMs", 200}});
    auto task = socket->emitWithAck("slow", 1, 100ms);
    ASSERT_TRUE(waitUntil([&] { return serverEvents("slow").size() == 1; }));
    clock.advance(99ms);
    EXPECT_FALSE(task.isReady());
    clock.advance(1ms);
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(task).error().message, "timeout");
    // The late answer for the timed-out id is ignored; a timely one still arrives.
    auto timely = socket->emitWithAck("slow", 2, 10s);
    // The fake clock no longer moves, so the 10 s limit cannot fire, however long the real answer
    // takes.
    EXPECT_EQ(QCoro::waitFor(timely).value().payload, "late");
    // An answer to an id nobody waits for any more must not be treated as a protocol error that
    // closes the connection.
    EXPECT_TRUE(socket->connected());
}

TEST(SocketClientTimeout, GivesUpOnAnAttemptThatHangsAndTriesAgain) {
    QTcpServer silent;  // accepts the connection, never answers the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    sprig::FakeClock clock;
    SocketOptions options;
    options.clock = &clock;
    options.random = [] { return 0.5; };
    options.timeout = 3000ms;
    auto socket = SocketClient::create(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), options).value();
    std::vector<Json> errors;
    int attempts = 0;
    socket->on("connect_error", [&](const Json& e) { errors.push_back(e); });
    socket->on("reconnect_attempt", [&](const Json&) { ++attempts; });
    socket->connect();
    // Waits until the TCP connection exists, so the attempt is stuck in the handshake and not
    // merely still dialling.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    clock.advance(2999ms);
    EXPECT_TRUE(errors.empty());
    clock.advance(1ms);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "timeout");
    // A timed-out attempt is retried with the usual first delay.
    clock.advance(1000ms);
    EXPECT_EQ(attempts, 1);
    // The second attempt is hanging by now, so disconnecting has to cancel its time limit as well
    // as any retry: 60 s later the count is unchanged and no timer remains.
    socket->disconnect();
    clock.advance(60s);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(SocketClientCreate, RefusesAddressesThatWouldLeakTheToken) {
    EXPECT_FALSE(SocketClient::create("http://rt.example.com").has_value());
    // The scheme is checked too: a loopback host does not make ftp acceptable.
    EXPECT_FALSE(SocketClient::create("ftp://127.0.0.1").has_value());
    auto secure = SocketClient::create("https://rt.example.com/ns");
    ASSERT_TRUE(secure.has_value());
    EXPECT_EQ((*secure)->nsp(), "/ns");
    (*secure)->setHandshake({}, {{"authtoken", "Bearer a+b&c d"}});
    // The scheme turns into wss, and "+", "&" and the space are encoded as %2B, %26 and %20. The
    // namespace is absent from this address, whose path is the fixed /socket.io/.
    EXPECT_EQ((*secure)->handshakeUrl().toString(QUrl::FullyEncoded).toStdString(),
              "wss://rt.example.com/socket.io/?authtoken=Bearer%20a%2Bb%26c%20d&EIO=4&transport=websocket");
}
