/*
 * Starts child processes through QProcess and reports each run once, as collected output or as a
 * failure with its reason. `start` is the callback form: it resolves the program, connects the two
 * signals that can end a run, and returns while the child goes on. `run` wraps that in an awaiter
 * for coroutines. The signals arrive through the event loop, so the calling thread must keep one
 * running.
 */
#include "platform/process_runner.hpp"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <coroutine>
#include <memory>

namespace platform {

namespace {

// A bare name is looked up on PATH, never in the working directory.
QString executablePath(const std::string& name) {
    const QString program = QString::fromStdString(name);
    // A name with a slash is passed on unchecked, so a wrong path shows up in `start` only when
    // the process fails to start. A bare name that is not found gives an empty string, which both
    // callers test for.
    return program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
}

}  // namespace

bool QtProcessRunner::isAvailable(const std::string& program) const {
    const QString path = executablePath(program);
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

void QtProcessRunner::start(const ProcessCommand& command, Done done) {
    const QString path = executablePath(command.program);
    // No process exists yet, so the callback runs inside this very call, before `start` returns.
    if (path.isEmpty()) return done(std::unexpected(ProcessFailure{"was not found on the search path", {}}));

    QStringList arguments;
    for (const auto& a : command.arguments) arguments.append(QString::fromStdString(a));
    // Without a parent the object belongs to nobody; `end` deletes it once the run is over.
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments);
    process->setWorkingDirectory(QString::fromStdString(command.workingDirectory.string()));
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    // Called once, by whichever of the two signals ends the run.
    auto finish = std::make_shared<Done>(std::move(done));
    auto end = [process, finish](ProcessResult result) {
        if (!*finish) return;
        // The callback is moved out and the shared slot emptied before the call, so a second
        // signal finds nothing to call. Deletion is deferred because this code runs inside one of
        // the process's own signals.
        auto callback = std::move(*finish);
        *finish = nullptr;
        process->deleteLater();
        callback(std::move(result));
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, end](QProcess::ProcessError error) {
        // Other errors are followed by `finished`.
        if (error == QProcess::FailedToStart)
            end(std::unexpected(ProcessFailure{"could not be started", process->errorString().toStdString()}));
    });
    QObject::connect(process, &QProcess::finished, process, [process, end](int code, QProcess::ExitStatus status) {
        const QByteArray out = process->readAll();
        std::string output(out.constData(), static_cast<std::size_t>(out.size()));
        // After a crash the exit code means nothing, so the status is judged first.
        if (status != QProcess::NormalExit)
            return end(std::unexpected(ProcessFailure{"was stopped before it ended", std::move(output)}));
        if (code != 0)
            return end(std::unexpected(ProcessFailure{"exited with status " + std::to_string(code), std::move(output)}));
        end(std::move(output));
    });
    process->start(QIODevice::ReadOnly);
}

namespace {

// `co_await` of one run; the runner may call back before the coroutine suspends.
struct RunAwaiter {
    QtProcessRunner& runner;
    ProcessCommand command;
    struct State {
        std::optional<ProcessResult> result;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    // Returning false resumes the coroutine at once. That is the path when the callback came
    // during `start`: `waiting` was still empty then, so the callback only stored the result.
    // Otherwise the handle is stored and the later callback resumes through it.
    bool await_suspend(std::coroutine_handle<> h) {
        auto s = state;
        runner.start(command, [s](ProcessResult r) {
            s->result = std::move(r);
            if (auto w = std::exchange(s->waiting, {})) w.resume();
        });
        if (s->result) return false;
        s->waiting = h;
        return true;
    }
    ProcessResult await_resume() { return std::move(*state->result); }
};

}  // namespace

QCoro::Task<ProcessResult> QtProcessRunner::run(ProcessCommand command) {
    // A named awaiter: GCC 12 mishandles an aggregate temporary inside `co_await`.
    QtProcessRunner runner;
    RunAwaiter awaiter{runner, std::move(command)};
    ProcessResult result = co_await awaiter;
    co_return result;
}

std::optional<std::filesystem::path> downloadsFolder() {
    // A variable set to nothing counts as unset.
    const QByteArray overridden = qgetenv("FRAMEWRIGHT_DOWNLOADS_DIR");
    if (!overridden.isEmpty()) return std::filesystem::path(overridden.toStdString());
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty()) return std::nullopt;
    return std::filesystem::path(dir.toStdString());
}

}  // namespace platform
