// Start to first shown window: the program's own start (single-instance check,
// fonts, composition root, window frame, router, the first screen painted)
// against a minimal Qt Widgets program that shows one window, each a fresh
// process of this binary started the same way, in the same run. A start ends
// when the window's first expose has been painted, in both children alike.
// Repetitions of the two are interleaved, so a busy machine weighs on both
// alike; the printed ratio is of the median repetition of each, and should be
// at most 2.
//
// Both children run offscreen, with no session (a fresh data folder), so
// start-up needs no server.
#include "runner/runner.hpp"

#include "atrium/app/application.hpp"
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
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

void announce() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
}

// Announces once the first window exposed has been painted: the expose paints
// the window's widgets synchronously, so the announcement follows the frame.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (shown_ || event->type() != QEvent::Expose || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        static_cast<QObject*>(window)->event(event);
        if (!window->isExposed()) return true;
        shown_ = true;
        announce();
        QTimer::singleShot(0, qApp, &QApplication::closeAllWindows);
        return true;
    }

private:
    bool shown_ = false;
};

// The minimal program: one window, shown.
int minimalChild(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrame frame;
    app.installEventFilter(&frame);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

// The program as the executable starts it.
int programChild(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrame frame;
    app.installEventFilter(&frame);
    QApplication::setApplicationName(QStringLiteral("Framewright"));
    QApplication::setOrganizationName(QStringLiteral("Framewright"));
    runner::RunOptions options;
    options.arguments = {"framewright", "--server-url", "http://127.0.0.1:9", "--socket-url", "http://127.0.0.1:9"};
    options.adjust = [](atrium::AtriumOptions& o) {
        o.account.credentials = std::make_shared<platform::FakeCredentialStore>();
        o.account.preferences = std::make_shared<QSettings>(
            qEnvironmentVariable("FRAMEWRIGHT_DATA_DIR") + "/legacy.ini", QSettings::IniFormat);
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

void BM_StartProgram(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(startOnce("program") / 1000.0);
}
void BM_StartMinimal(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(startOnce("minimal") / 1000.0);
}
BENCHMARK(BM_StartProgram)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartMinimal)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "minimal") == 0) return minimalChild(argc, argv);
        if (std::strcmp(argv[2], "program") == 0) return programChild(argc, argv);
        return 2;
    }
    QCoreApplication app(argc, argv);
    return fwbench::runBenchmarks(argc, argv,
                                  {{"program start / minimal window start", "BM_StartProgram",
                                    "BM_StartMinimal", 2.0}});
}
