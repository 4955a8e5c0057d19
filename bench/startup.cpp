// Start to first shown window: the program's own start (single-instance check,
// fonts, composition root, window frame, router) against a minimal Qt Widgets
// program that shows one window, each a fresh process of this binary started
// the same way, in the same run. Repetitions of the two are interleaved, so a
// busy machine weighs on both alike; the ratio printed at the end is of the
// median repetition of each.
//
// Both children run offscreen, with no session (a fresh data folder), so
// start-up needs no server.
#include "runner/runner.hpp"

#include "atrium/app/application.hpp"
#include "atrium/app/main_window.hpp"
#include "platform/credentials.hpp"

#include "ratio_reporter.hpp"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

void announce() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
}

// The minimal program: one window, shown.
int minimalChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        announce();
        window.close();
    });
    return app.exec();
}

// The program as the executable starts it.
int programChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewright"));
    QApplication::setOrganizationName(QStringLiteral("Framewright"));
    runner::RunOptions options;
    options.arguments = {"framewright", "--server-url", "http://127.0.0.1:9", "--socket-url", "http://127.0.0.1:9"};
    options.adjust = [](atrium::AtriumOptions& o) {
        o.account.credentials = std::make_shared<platform::FakeCredentialStore>();
        o.account.preferences = std::make_shared<QSettings>(
            qEnvironmentVariable("FRAMEWRIGHT_DATA_DIR") + "/legacy.ini", QSettings::IniFormat);
    };
    options.started = [](atrium::Application& application) {
        QTimer::singleShot(0, &application.window(), [&application] {
            announce();
            application.window().close();
        });
    };
    return runner::run(app, options);
}

// One start of a child, in milliseconds from launch to its window shown.
double startOnce(const char* kind) {
    QTemporaryDir data, runtime;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("FRAMEWRIGHT_DATA_DIR", data.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer since;
    since.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(kind)});
    QDeadlineTimer deadline(60000);
    while (!child.canReadLine()) {
        if (deadline.hasExpired() || (child.state() == QProcess::NotRunning && !child.bytesAvailable()))
            throw std::runtime_error(std::string(kind) + " child never showed its window");
        child.waitForReadyRead(5);
    }
    const double ms = static_cast<double>(since.nsecsElapsed()) / 1e6;
    if (child.readLine().trimmed() != "shown") throw std::runtime_error("unexpected child output");
    child.waitForFinished(20000);
    return ms;
}

std::vector<double> appTimes, minimalTimes;

void BM_StartProgram(benchmark::State& state) {
    for (auto _ : state) {
        // Interleaved: one minimal start for each program start.
        minimalTimes.push_back(startOnce("minimal"));
        const double ms = startOnce("program");
        appTimes.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
void BM_StartMinimal(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = startOnce("minimal");
        minimalTimes.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartProgram)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartMinimal)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "minimal") == 0) return minimalChild(argc, argv);
        if (std::strcmp(argv[2], "program") == 0) return programChild(argc, argv);
        return 2;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fwbench::RatioReporter reporter({{"program start / minimal window start (mean)", "BM_StartProgram",
                                      "BM_StartMinimal"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("program start / minimal window start (median): %.2f\n", median(appTimes) / median(minimalTimes));
    benchmark::Shutdown();
    return 0;
}
