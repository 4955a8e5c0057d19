#pragma once
// Running an external program: a program found on the search path, a list of
// separate arguments (never a shell command line) and a working directory.
// The platform supplies the implementation; tests supply fakes.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sprig {

struct ProcessCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;

    bool operator==(const ProcessCommand&) const = default;
};

struct ProcessFailure {
    std::string message;  // such as "could not be started" or "exited with status 1"
    std::string output;   // what the program wrote, for the user to read

    bool operator==(const ProcessFailure&) const = default;
};

// What the program wrote (its output and error streams together), or why it failed.
using ProcessResult = std::expected<std::string, ProcessFailure>;

class ProcessRunner {
public:
    using Done = std::function<void(ProcessResult)>;
    virtual ~ProcessRunner() = default;
    // Starts the program and calls `done` once when it has ended: later on the
    // UI thread, or before returning when it cannot be started. A program that
    // cannot be found or started, or that ends with a non-zero status or by a
    // signal, is a failure.
    virtual void start(const ProcessCommand& command, Done done) = 0;
    // Whether `start` would find the program (a bare name on the search path),
    // so a caller can tell what is missing before it runs anything.
    virtual bool isAvailable(const std::string& program) const = 0;
};

}  // namespace sprig
