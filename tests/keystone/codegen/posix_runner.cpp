/*
 * Runs a child process and turns its exit into a result: the collected output on status 0,
 * otherwise a failure whose message tells a failed start from a bad exit status or a signal.
 * Standard output and standard error share one pipe, so the text keeps the order in which the
 * child wrote it. The pipe is read to its end before the wait, because a child blocked on a full
 * pipe would never exit.
 */
#include "posix_runner.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace codegen_test {

bool PosixRunner::isAvailable(const std::string& program) const {
    const char* path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // With PATH "/bin::/usr/bin" the loop tries /bin, passes over the empty middle entry and
        // goes on to /usr/bin.
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (std::filesystem::is_regular_file(candidate) && access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

sprig::ProcessResult PosixRunner::run(const sprig::ProcessCommand& command) {
    std::vector<std::string> args{command.program};
    args.insert(args.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
    // null ends the list.
    argv.push_back(nullptr);

    int pipefd[2];
    if (pipe(pipefd) != 0) return std::unexpected(sprig::ProcessFailure{"could not be started", std::strerror(errno)});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, command.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to close before the read loop, or `read` would wait for it
    // and never report the end.
    close(pipefd[1]);
    std::string output;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
    }
    close(pipefd[0]);
    // posix_spawnp returns the error number itself, so the text comes from `rc` and not from
    // `errno`.
    if (rc != 0) return std::unexpected(sprig::ProcessFailure{"could not be started", std::strerror(rc)});
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return output;
    const std::string why = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                              : "was stopped by a signal";
    return std::unexpected(sprig::ProcessFailure{why, output});
}

}  // namespace codegen_test
