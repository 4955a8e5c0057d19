// Round trip of 1,000 acknowledged emits, one after another, through our
// socket.io client and through the npm socket.io-client, against the same
// socket.io test server in the same run. Repetitions of the two are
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kEmits = 1000;
const QString kSourceDir = QStringLiteral(FW_SOURCE_DIR);

// One line from a child, waiting at most `ms`.
QByteArray readLine(QProcess& p, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!p.canReadLine()) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            throw std::runtime_error("child process gave no answer: " + p.readAllStandardError().toStdString());
        p.waitForReadyRead(50);
    }
    return p.readLine().trimmed();
}

struct Server {
    QProcess process;
    QString url;
    Server() {
        process.setProgram("node");
        process.setArguments({kSourceDir + "/tests/server/server.js", "--port", "0", "--host", "127.0.0.1"});
        process.start();
        const QByteArray first = readLine(process);
        if (!first.startsWith("listening ")) throw std::runtime_error("test server did not start");
        url = "http://127.0.0.1:" + QString::fromLatin1(first.mid(10));
    }
    ~Server() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

Server& server() {
    static Server s;
    return s;
}

// Mean time of 1,000 round trips, one entry per repetition.
std::vector<double> oursNs;
std::vector<double> npmNs;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QCoro::Task<int> roundTrips(warden::net::SocketClient& socket, int count) {
    int acked = 0;
    for (int i = 0; i < count; ++i) {
        auto reply = co_await socket.emitWithAck("bench", i);
        if (reply) ++acked;
    }
    co_return acked;
}

void BM_OurClient(benchmark::State& state) {
    auto socket = warden::net::SocketClient::create(server().url).value();
    socket->connect();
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
        const int acked = QCoro::waitFor(roundTrips(*socket, kEmits));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (acked != kEmits) state.SkipWithError("an emit was not acknowledged");
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
    }
    oursNs.push_back(total * 1e9 / static_cast<double>(state.iterations()));
    state.counters["us_per_ack"] = oursNs.back() / 1000.0 / kEmits;
    socket->disconnect();
}
BENCHMARK(BM_OurClient)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NpmClient(benchmark::State& state) {
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", kSourceDir + "/tests/server/node_modules");
    node.setProcessEnvironment(env);
    node.setProgram("node");
    node.setArguments({kSourceDir + "/bench/socket_roundtrip_client.js", server().url});
    node.start();
    if (readLine(node) != "ready") {
        state.SkipWithError("socket.io-client did not connect");
        return;
    }
    node.write(QByteArray("run ") + QByteArray::number(kEmits) + "\n");  // warm-up (and the JIT)
    readLine(node);
    double total = 0;
    for (auto _ : state) {
        node.write(QByteArray("run ") + QByteArray::number(kEmits) + "\n");
        const double seconds = readLine(node).toDouble() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    npmNs.push_back(total * 1e9 / static_cast<double>(state.iterations()));
    state.counters["us_per_ack"] = npmNs.back() / 1000.0 / kEmits;
    node.closeWriteChannel();
    if (!node.waitForFinished(3000)) node.kill();
}
BENCHMARK(BM_NpmClient)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Defaults that the command line may override (later flags win).
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleave});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!oursNs.empty() && !npmNs.empty()) {
        const double ours = median(oursNs), npm = median(npmNs);
        std::printf("1,000 acknowledged emits, median of %zu and %zu repetitions: ours / socket.io-client = %.3f "
                    "(%.1f us vs %.1f us per round trip)\n",
                    oursNs.size(), npmNs.size(), ours / npm, ours / 1000.0 / kEmits, npm / 1000.0 / kEmits);
    }
    return 0;
}
