/*
 * Runs small Unix programs and checks how output, failures and look-ups on the search path are
 * reported. A result holds either the program's output or a ProcessFailure with a message and the
 * text the program left. run() is awaited to its end, while start() returns at once and answers
 * through a callback, so its test has to run the event loop itself.
 */
#include "platform/process_runner.hpp"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

TEST(ProcessRunner, RunsProgramsWithArgumentListsAndReportsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder may be reached through a symbolic link, while pwd can print the resolved path;
    // resolving it first keeps the two equal.
    const std::filesystem::path cwd = std::filesystem::canonical(dir.path().toStdString());
    const struct {
        ProcessCommand command;
        ProcessResult result;
    } rows[] = {
        // Arguments reach the program as they are: nothing is split, quoted or expanded.
        {{"printf", {"%s|%s", "a b", "'\"; echo $HOME `id` *"}, cwd}, std::string("a b|'\"; echo $HOME `id` *")},
        {{"pwd", {}, cwd}, cwd.string() + "\n"},
        {{"true", {}, cwd}, std::string()},
        {{"false", {}, cwd}, std::unexpected(ProcessFailure{"exited with status 1", ""})},
        {{"fw-no-such-tool", {"create"}, cwd}, std::unexpected(ProcessFailure{"was not found on the search path", ""})},
        {{"true", {}, cwd / "missing"}, std::unexpected(ProcessFailure{"could not be started", ""})},
    };
    // The last two rows fail for different reasons: one program does not exist, while `true`
    // exists but its working folder does not, and each has its own message.
    for (const auto& r : rows) {
        auto result = QCoro::waitFor(QtProcessRunner::run(r.command));
        // Start failures carry the system's reason, which differs between systems.
        if (!result && result.error().message == "could not be started") result.error().output.clear();
        EXPECT_EQ(result, r.result) << r.command.program;
    }
    // A failing program's complaint, written to its error stream, is kept for the user.
    const auto bad = QCoro::waitFor(QtProcessRunner::run({"printf", {"%d", "x"}, cwd}));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "exited with status 1");
    // The wording of the complaint differs between systems, so only the rejected argument is
    // looked for.
    EXPECT_NE(bad.error().output.find("x"), std::string::npos);
    // printf still prints 0 for a value it cannot convert, so the kept text holds the error stream
    // first and the normal output after it.
    EXPECT_TRUE(bad.error().output.ends_with("0"));
}

TEST(ProcessRunner, TellsWhichProgramsItCanFind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path bin = dir.path().toStdString();
    for (const char* name : {"fw-tool", "fw-plain-file"}) std::ofstream(bin / name) << "#!/bin/sh\nexit 0\n";
    // A stream creates files without the right to execute. Only fw-tool gets it, so that is the
    // one difference between the two files.
    std::filesystem::permissions(bin / "fw-tool", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The old path stays behind the new folder, so that sh can still be found.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    QtProcessRunner runner;
    EXPECT_TRUE(runner.isAvailable("fw-tool"));
    EXPECT_TRUE(runner.isAvailable("sh"));
    EXPECT_TRUE(runner.isAvailable((bin / "fw-tool").string()));
    // A file that cannot be run, or none at all, is not a program.
    EXPECT_FALSE(runner.isAvailable("fw-plain-file"));
    EXPECT_FALSE(runner.isAvailable("fw-no-such-tool"));
    EXPECT_FALSE(runner.isAvailable((bin / "fw-plain-file").string()));
    qputenv("PATH", path);
    // The same runner no longer finds the tool, so the search path is read at each call and not
    // kept from an earlier one.
    EXPECT_FALSE(runner.isAvailable("fw-tool"));
}

TEST(ProcessRunner, StartCallsBackOnTheEventLoopOnce) {
    QtProcessRunner runner;
    std::vector<ProcessResult> results;
    runner.start({"printf", {"one"}, std::filesystem::temp_directory_path()},
                 [&](ProcessResult r) { results.push_back(std::move(r)); });
    EXPECT_TRUE(results.empty());  // the program runs while the caller goes on
    QElapsedTimer clock;
    clock.start();
    while (results.empty() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more round of events gives a second callback the chance to arrive, which the count below
    // would then catch.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ProcessResult(std::string("one")));
}

TEST(ProcessRunner, DownloadsFolderCanBeOverridden) {
    qputenv("FRAMEWRIGHT_DOWNLOADS_DIR", "/tmp/fw-downloads");
    EXPECT_EQ(downloadsFolder(), std::filesystem::path("/tmp/fw-downloads"));
    qunsetenv("FRAMEWRIGHT_DOWNLOADS_DIR");
    // Once the variable is gone the folder must change back, so the override is not remembered.
    EXPECT_NE(downloadsFolder(), std::filesystem::path("/tmp/fw-downloads"));
}
