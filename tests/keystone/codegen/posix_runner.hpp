#pragma once
// A process runner for tests: starts the program found on PATH with an argument
// list (no shell) in the working directory, collects its output and waits.

#include "keystone/codegen/process_runner.hpp"

namespace codegen_test {

class PosixRunner : public keystone::ProcessRunner {
public:
    std::expected<void, keystone::ProcessFailure> run(const keystone::ProcessCommand& command) override;
};

}  // namespace codegen_test
