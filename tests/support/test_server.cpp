/*
 * Runs a Node server as a child process and drives it over HTTP, so that a test can set its
 * replies and look at what it received. The constructor calls start, which launches the process,
 * waits for its first output line and takes the port from it; the control helpers then all go
 * through control, which builds its URL from that port. The port outlives the process, so a start
 * after kill asks for the same one again. start waits on the process itself, while control and
 * waitUntil keep the Qt event loop running, so client code under test goes on working meanwhile.
 */
#include "support/test_server.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace fwtest {

namespace {

QString serverDir() {
    const QByteArray dir = qgetenv("FW_TEST_SERVER_DIR");
    if (dir.isEmpty()) throw std::runtime_error("FW_TEST_SERVER_DIR is not set");
    return QString::fromUtf8(dir);
}

}  // namespace

std::filesystem::path sourceDir() {
    const QByteArray dir = qgetenv("FW_SOURCE_DIR");
    if (dir.isEmpty()) throw std::runtime_error("FW_SOURCE_DIR is not set");
    return std::filesystem::path(dir.toStdString());
}

// The condition is checked before the deadline, so it is tried at least once even with a timeout
// of 0, and once more after the last round of events. processEvents returns early when nothing is
// pending; the short sleep keeps the loop from spinning at full speed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(200);
    }
    return true;
}

TestServer::TestServer(Mode mode, QString dataDir) : mode_(mode), dataDir_(std::move(dataDir)) { start(); }

void TestServer::start() {
    if (process_ && process_->state() != QProcess::NotRunning) throw std::logic_error("the test server is running");
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QStringLiteral("node"));
    // port_ is 0 on the first start, which lets the system pick a free port; on a restart it holds
    // the number reported before.
    QStringList args{serverDir() + "/server.js", "--port", QString::number(port_), "--host", "127.0.0.1", "--mode",
                     mode_ == Mode::Stateful ? "stateful" : "scripted", "--test-control"};
    if (!dataDir_.isEmpty()) args << "--data" << dataDir_;
    process_->setArguments(args);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setReadChannel(QProcess::StandardOutput);
    process_->start();
    if (!process_->waitForStarted(10000)) throw std::runtime_error("node did not start");
    QByteArray line;
    QDeadlineTimer deadline(20000);
    // Output may arrive in pieces, so it is gathered until a whole line is there. Each wait lasts
    // at most 100 ms, so that an early exit or the 20 s limit is noticed soon.
    while (!line.contains('\n')) {
        if (deadline.hasExpired() || process_->state() == QProcess::NotRunning)
            throw std::runtime_error("test server did not start: " + process_->readAllStandardError().toStdString());
        process_->waitForReadyRead(100);
        line += process_->readAllStandardOutput();
    }
    const QByteArray first = line.left(line.indexOf('\n')).trimmed();
    if (!first.startsWith("listening ")) throw std::runtime_error("unexpected test server output: " + first.toStdString());
    // The prefix "listening " is ten characters long, so "listening 40123" leaves "40123".
    port_ = static_cast<quint16>(first.mid(10).toUInt());
}

void TestServer::kill() {
    if (dataDir_.isEmpty()) throw std::logic_error("only a server with a data folder can be restarted");
    process_->kill();
    // start refuses to run until the process has ended, so its end is awaited here.
    process_->waitForFinished(5000);
}

TestServer::~TestServer() {
    process_->closeWriteChannel();  // the server exits when its stdin ends
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

QString TestServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

Json TestServer::control(const QByteArray& method, const QString& path, const Json& body) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A null body sends an empty payload, while an empty object sends "{}".
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = nam.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop ends on the reply or after 10 s, whichever is first; isFinished below tells which
    // it was.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) throw std::runtime_error("test server control call timed out: " + path.toStdString());
    const QByteArray text = reply->readAll();
    reply->deleteLater();
    // With exceptions turned off, a reply that is not JSON gives a discarded value instead of a
    // throw.
    return Json::parse(text.toStdString(), nullptr, false);
}

void TestServer::script(const QString& method, const QString& path, int status, const Json& body) {
    scriptJson({{"method", method.toStdString()}, {"path", path.toStdString()}, {"status", status}, {"body", body}});
}

void TestServer::scriptJson(const Json& s) { control("POST", "/__control/script", s); }
Json TestServer::requests() { return control("GET", "/__control/requests"); }
Json TestServer::events() { return control("GET", "/__control/events"); }
void TestServer::reset() { control("POST", "/__control/reset", Json::object()); }
void TestServer::disconnectAll() { control("POST", "/__control/disconnect", Json::object()); }

void TestServer::emitEvent(const QString& event, const Json& args, const QString& room) {
    Json b = {{"event", event.toStdString()}, {"args", args}};
    if (!room.isEmpty()) b["room"] = room.toStdString();
    control("POST", "/__control/emit", b);
}

void TestServer::setAck(const QString& event, const Json& reply) {
    control("POST", "/__control/ack", {{"event", event.toStdString()}, {"reply", reply}});
}

void TestServer::refuseConnections(const QString& message) {
    control("POST", "/__control/refuse", {{"message", message.isEmpty() ? Json(nullptr) : Json(message.toStdString())}});
}

}  // namespace fwtest
