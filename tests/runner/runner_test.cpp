/*
 * Checks how a start of the program hands its link to an instance already running, and how a run
 * ends when its window closes. Two tests hold the first-instance role themselves and start the
 * real binary as a child, which finds them through the shared runtime folder. Two others call
 * runner::run() in this process; it returns only when the run is over, so whatever closes the
 * window is queued or hooked in beforehand. The data folder is watched too: a file in it after a
 * hand-over would mean that the child had opened a store.
 */
#include "runner/runner.hpp"

#include "atrium/app/application.hpp"
#include "atrium/app/main_window.hpp"
#include "atrium/shell/router.hpp"

#include "platform/credentials.hpp"
#include "platform/single_instance.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using fwtest::waitUntil;

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && data.isValid());
        // XDG_RUNTIME_DIR is meant to be accessible to its owner alone, so the temporary folder
        // gets exactly those permissions.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FRAMEWRIGHT_DATA_DIR", data.path().toUtf8());
    }
    // The variable belongs to the whole process; left set, it would point later tests at a folder
    // that is deleted with this fixture.
    void TearDown() override { qunsetenv("FRAMEWRIGHT_DATA_DIR"); }

    // The program, as a launcher or a browser would start it.
    // `platform`: the window system it asks for; "xcb" without a display is a
    // start where no window can open.
    std::unique_ptr<QProcess> startProgram(const QStringList& arguments, const QString& platform = "offscreen") {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", platform);
        if (platform != "offscreen") {
            // Both are inherited from the desktop the tests run on, and either could still lead
            // the child to a real display.
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
        }
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("FRAMEWRIGHT_DATA_DIR", data.path());
        process->setProcessEnvironment(env);
        // The child's error output appears in the test's own, so a failed start can be diagnosed
        // from the log.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the child; callers follow up with finished() before they look
        // at the exit code.
        process->start(QStringLiteral(FW_FRAMEWRIGHT_BINARY), arguments);
        return process;
    }
    // A sanitizer build starting beside a busy parallel test run can take many seconds.
    bool finished(QProcess& process) {
        // True only says that the process is not running, not how it ended, so the tests check the
        // exit code separately.
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
};

}  // namespace

TEST(RunnerArguments, OnlyArgumentsInTheAppLinkSchemeAreLinks) {
    // The scheme matches in any letter case and needs no slashes after the colon. Web links are
    // left out even when their path is the same, and the order of the arguments is kept.
    EXPECT_EQ(runner::linksIn({"framewright", "--server-url", "http://x", "FRAMEWRIGHT-ATRIUM://h/auth/verify?token=T",
                               "framewright-atrium:x", "https://h/auth/verify?token=T"}),
              (QStringList{"FRAMEWRIGHT-ATRIUM://h/auth/verify?token=T", "framewright-atrium:x"}));
    // The list's only entry is the program's own name, which is skipped even if it looks like a
    // link.
    EXPECT_TRUE(runner::linksIn({"framewright-atrium://first-argument-is-the-program"}).isEmpty());
}

TEST_F(RunnerTest, ASecondStartHandsItsLinkToTheRunningInstanceAndEndsWithZero) {
    // This test plays the running instance, with the program's own instance name.
    platform::SingleInstance first(runner::instanceName(), runtime.path());
    // Being first shows that no other instance holds the name in this folder, so the children
    // started below must meet this one.
    ASSERT_EQ(first.start({}), platform::SingleInstance::Role::first);
    QStringList received;
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    QObject::connect(&first, &platform::SingleInstance::activated, [&] { ++activations; });

    const QString link = "framewright-atrium://app.example.com/auth/verify?token=" + QString(64, 'a');
    auto second = startProgram({"--server-url", "http://127.0.0.1:9", link});
    ASSERT_TRUE(finished(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The child's exit does not prove that its link has been delivered here yet, so wait before
    // comparing.
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{link});

    // Without a link it only brings the running window forward.
    auto third = startProgram({});
    ASSERT_TRUE(finished(*third));
    EXPECT_EQ(third->exitCode(), 0);
    // Two activations: one came with the link of the second start, one from this start without a
    // link, which adds nothing to received.
    EXPECT_TRUE(waitUntil([&] { return activations == 2; }));
    EXPECT_EQ(received.size(), 1);

    // Neither opened a store of the running instance.
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RunnerTest, ALinkStartedWithoutADisplayStillReachesTheRunningInstance) {
    platform::SingleInstance first(runner::instanceName(), runtime.path());
    ASSERT_EQ(first.start({}), platform::SingleInstance::Role::first);
    QStringList received;
    QObject::connect(&first, &platform::SingleInstance::linkReceived, [&](const QString& l) { received << l; });

    const QString link = "framewright-atrium://app.example.com/auth/verify?token=" + QString(64, 'b');
    auto second = startProgram({link}, "xcb");
    ASSERT_TRUE(finished(*second));
    // Qt aborts a program whose QApplication cannot open its platform, so a normal exit shows that
    // the link was handed over without needing a display.
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{link});
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RunnerTest, AWindowClosedWhileItStartsEndsTheRunWithZeroWithoutTheScreens) {
    // The fake store and the settings file in the temporary folder keep the run away from the
    // user's own credentials and preferences.
    auto credentials = std::make_shared<platform::FakeCredentialStore>();
    auto preferences = std::make_shared<QSettings>(data.filePath("preferences.ini"), QSettings::IniFormat);
    runner::RunOptions options;
    options.arguments = {"framewright", "--server-url", "http://127.0.0.1:9", "--socket-url", "http://127.0.0.1:9"};
    options.instanceFolder = runtime.path();
    options.adjust = [&](atrium::AtriumOptions& o) {
        o.account.credentials = credentials;
        o.account.preferences = preferences;
    };
    bool started = false;
    options.started = [&](atrium::Application&) { started = true; };
    // The splash is up while the stores open: closed then, as its close button would.
    int closed = 0;
    // Queued before run() is called, so it fires once the run's event loop turns, while the splash
    // is the visible window.
    QTimer::singleShot(0, qApp, [&closed] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->close()) ++closed;
    });
    EXPECT_EQ(runner::run(*qApp, options), 0);
    // close() returns true only if the window accepted it, so 1 means that exactly one visible
    // window was up and let itself be closed.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(started);
}

TEST_F(RunnerTest, ALinkGivenAtStartOpensOnceTheSplashIsLeftAndClosingTheWindowEndsWithZero) {
    // Unlike the test above, this one needs a server that answers, since the run has to get past
    // the splash.
    fwtest::TestServer server(fwtest::TestServer::Mode::Stateful);
    auto credentials = std::make_shared<platform::FakeCredentialStore>();
    auto preferences = std::make_shared<QSettings>(data.filePath("preferences.ini"), QSettings::IniFormat);
    std::string shownAfterStart;
    bool wasVisible = false;

    runner::RunOptions options;
    options.arguments = {"framewright", "--server-url", server.baseUrl(), "--socket-url", server.baseUrl(),
                         "--web-domain", "https://app.example.com",
                         "framewright-atrium://app.example.com/auth/verify?token=T1"};
    options.instanceFolder = runtime.path();
    options.adjust = [&](atrium::AtriumOptions& o) {
        o.account.credentials = credentials;
        o.account.preferences = preferences;
    };
    options.started = [&](atrium::Application& app) {
        // Only recorded here and checked after run() returns, together with the other results.
        wasVisible = app.window().isVisible();
        // Once the waiting link has been taken, close the window as its close button would.
        QTimer::singleShot(0, &app.window(), [&app, &shownAfterStart] {
            // The outcome of the wait is deliberately not tested: if the route never comes up, the
            // window still closes, run() returns and the location check fails instead of the test
            // hanging.
            waitUntil([&] { return app.atrium().router->current().name == "VerificationRoute"; });
            // Copied into a string of the test before the window closes, because the application
            // is not available once run() has returned.
            shownAfterStart = app.atrium().router->location();
            app.window().close();
        });
    };
    const int code = runner::run(*qApp, options);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(wasVisible);
    // The router sees only path and query: the link's scheme and host are dropped.
    EXPECT_EQ(shownAfterStart, "/auth/verify?token=T1");
}
