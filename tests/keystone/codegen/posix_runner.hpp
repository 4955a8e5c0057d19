#pragma once
// A process runner for tests: starts the program found on PATH with an argument
// list (no shell) in the working directory, collects its output and waits
// before calling back.

#include "sprig/process.hpp"

namespace codegen_test {

class PosixRunner : public sprig::ProcessRunner {
public:
    static sprig::ProcessResult run(const sprig::ProcessCommand& command);
    void start(const sprig::ProcessCommand& command, Done done) override { done(run(command)); }
    // An executable file of that name in a folder on PATH, as `run` finds it.
    bool isAvailable(const std::string& program) const override;
};

}  // namespace codegen_test
