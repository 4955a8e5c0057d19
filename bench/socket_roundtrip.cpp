// Round trip of 1,000 acknowledged emits, one after another, through our
// socket.io client and through the npm socket.io-client, against the same
// socket.io test server in the same run. Nine repetitions of the two are
// interleaved at random, so a busy machine weighs on both alike; the ratio
// printed at the end is of the median repetition of each.
#include "warden/net/socket_client.hpp"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// Both clients send this many emits per timed iteration. us_per_ack divides by it and the
// acknowledgement check compares with it, so the two sides stay comparable only while they share
// it.
constexpr int kEmits = 1000;
// FW_SOURCE_DIR must expand to a string literal, since QStringLiteral does not take a runtime
// value.
const QString kSourceDir = QStringLiteral(FW_SOURCE_DIR);

// One line from a child, waiting at most `ms`.
QByteArray readLine(QProcess& p, int ms = 30000) {
    // The loop looks for a complete line before it checks the child's state, so a line already
    // buffered is still returned after the child has exited.
    QDeadlineTimer deadline(ms);
    while (!p.canReadLine()) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            throw std::runtime_error("child process gave no answer: " + p.readAllStandardError().toStdString());
        // Waits in short slices so that the deadline and the child's state are checked again about
        // every 50 ms.
        p.waitForReadyRead(50);
    }
    return p.readLine().trimmed();
}

struct Server {
    QProcess process;
    QString url;
    Server() {
        process.setProgram("node");
        // Port 0 lets the system pick a free port, so the real one has to be read back from the
        // server's first line.
        process.setArguments({kSourceDir + "/server/server.js", "--port", "0", "--host", "127.0.0.1", "--test-control"});
        process.start();
        const QByteArray first = readLine(process);
        if (!first.startsWith("listening ")) throw std::runtime_error("test server did not start");
        // The prefix "listening " is 10 characters long, so "listening 41234" leaves "41234" for
        // the URL.
        url = "http://127.0.0.1:" + QString::fromLatin1(first.mid(10));
    }
    ~Server() {
        // Closes the server's standard input and gives it three seconds to exit before it is
        // killed.
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

Server& server() {
    // Started by whichever benchmark asks first and then shared, so both clients talk to the same
    // process.
    static Server s;
    return s;
}

QCoro::Task<int> roundTrips(warden::net::SocketClient& socket, int count) {
    int acked = 0;
    for (int i = 0; i < count; ++i) {
        // Each reply is awaited before the next emit goes out, so the loop measures latency one
        // message at a time, not throughput.
        auto reply = co_await socket.emitWithAck("bench", i);
        if (reply) ++acked;
    }
    co_return acked;
}

void BM_OurClient(benchmark::State& state) {
    auto socket = warden::net::SocketClient::create(server().url).value();
    socket->connect();
    // The connection needs events to be handled, so the loop below pumps them in turns of up to 10
    // ms until the socket connects or 10 seconds pass.
    QDeadlineTimer deadline(10000);
    while (!socket->connected() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!socket->connected()) {
        state.SkipWithError("our client did not connect");
        return;
    }
    QCoro::waitFor(roundTrips(*socket, kEmits));  // warm-up
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // waitFor runs an event loop until the coroutine ends, which lets replies arrive while
        // this function blocks.
        const int acked = QCoro::waitFor(roundTrips(*socket, kEmits));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (acked != kEmits) state.SkipWithError("an emit was not acknowledged");
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
    }
    // Mean microseconds per emit: 1 second in total over 5 iterations gives 1e6 / 5 / 1000 = 200.
    state.counters["us_per_ack"] = total * 1e6 / static_cast<double>(state.iterations()) / kEmits;
    socket->disconnect();
}
BENCHMARK(BM_OurClient)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NpmClient(benchmark::State& state) {
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    // The script lies in bench/, and Node's lookup through parent folders would not reach
    // server/node_modules without this.
    env.insert("NODE_PATH", kSourceDir + "/server/node_modules");
    node.setProcessEnvironment(env);
    node.setProgram("node");
    node.setArguments({kSourceDir + "/bench/socket_roundtrip_client.js", server().url});
    node.start();
    if (readLine(node) != "ready") {
        state.SkipWithError("socket.io-client did not connect");
        return;
    }
    node.write(QByteArray("run ") + QByteArray::number(kEmits) + "\n");  // warm-up (and the JIT)
    // The warm-up's answer must be consumed here, or the first timed iteration would read it as
    // its own.
    readLine(node);
    double total = 0;
    for (auto _ : state) {
        node.write(QByteArray("run ") + QByteArray::number(kEmits) + "\n");
        // The child answers each run with one number in nanoseconds, so 250000000 becomes 0.25 s.
        // The time is the child's own figure and not taken around the pipe.
        const double seconds = readLine(node).toDouble() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["us_per_ack"] = total * 1e6 / static_cast<double>(state.iterations()) / kEmits;
    node.closeWriteChannel();
    if (!node.waitForFinished(3000)) node.kill();
}
BENCHMARK(BM_NpmClient)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return fwbench::runBenchmarks(argc, argv, {{"1,000 acknowledged emits: ours / socket.io-client", "BM_OurClient",
                                                "BM_NpmClient"}},
                                  9);
}
