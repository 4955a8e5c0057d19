#pragma once
// Starts server/server.js (with its control routes) on a free loopback port for one test, scripts
// its replies and reads back what it received. All calls block on a nested
// event loop, so they suit test bodies, not coroutines in flight.

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <memory>

namespace fwtest {

using Json = nlohmann::ordered_json;

class TestServer {
public:
    enum class Mode { Scripted, Stateful };
    // With a data folder, a stateful server keeps its state there, so that it
    // can be restarted; without one it keeps it in memory.
    explicit TestServer(Mode mode = Mode::Scripted, QString dataDir = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    quint16 port() const { return port_; }
    QString baseUrl() const;  // "http://127.0.0.1:<port>"

    // Scripts the reply to `method path`: a JSON body, or a string sent as text/plain.
    void script(const QString& method, const QString& path, int status, const Json& body = nullptr);
    void scriptJson(const Json& script);  // the full script record (headers, times, delayMs, json)
    Json requests();                      // every HTTP request received, oldest first
    Json events();                        // every socket event received, oldest first
    void emitEvent(const QString& event, const Json& args, const QString& room = {});
    void setAck(const QString& event, const Json& reply);
    void refuseConnections(const QString& message);  // empty accepts again
    void disconnectAll();
    void reset();
    // Kills the server as a crash would (SIGKILL); `start` brings it back on
    // the same port and data folder. Only with a data folder; the control
    // state (scripts, logs) starts empty again.
    void kill();
    void start();

    // Any control call: method and path under the server, JSON body and reply.
    Json control(const QByteArray& method, const QString& path, const Json& body = nullptr);

private:
    Mode mode_;
    QString dataDir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

// The checkout's root, as CTest passes it in FW_SOURCE_DIR. An environment
// variable rather than a compiled-in path, so objects build alike in every checkout.
std::filesystem::path sourceDir();
// Runs the event loop until `done` returns true or `timeoutMs` passes; returns done().
// The default is generous: it only bounds a failing wait, and a sanitized
// build on a loaded machine has taken over five seconds to open a popup.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

}  // namespace fwtest
