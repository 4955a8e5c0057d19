#pragma once
// External programs run as child processes: the program is looked up on the
// search path and started with its arguments as a list, never through a shell.

#include "sprig/process.hpp"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>

namespace platform {

using sprig::ProcessCommand;
using sprig::ProcessFailure;
using sprig::ProcessResult;
using sprig::ProcessRunner;

class QtProcessRunner final : public ProcessRunner {
public:
    // Runs the program to its end on the event loop; the output and error
    // streams are collected together.
    static QCoro::Task<ProcessResult> run(ProcessCommand command);
    void start(const ProcessCommand& command, Done done) override;
    bool isAvailable(const std::string& program) const override;
};

// The user's Downloads folder; FRAMEWRIGHT_DOWNLOADS_DIR, when set, wins (tests).
// None when the platform names none.
std::optional<std::filesystem::path> downloadsFolder();

}  // namespace platform
