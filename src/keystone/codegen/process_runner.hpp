#pragma once
// Running an external program: a program found on the search path, a list of
// separate arguments (never a shell command line) and a working directory. The
// application supplies the implementation; tests supply fakes.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace keystone {

struct ProcessCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;

    bool operator==(const ProcessCommand&) const = default;
};

struct ProcessFailure {
    std::string message;  // such as "could not be started" or "exited with status 1"
    std::string output;   // what the program wrote, for the user to read
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs the program to its end. Failing to start it, or a non-zero exit
    // status, is a failure.
    virtual std::expected<void, ProcessFailure> run(const ProcessCommand& command) = 0;
};

}  // namespace keystone
