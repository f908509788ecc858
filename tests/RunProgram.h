#pragma once
// Test helper: runs a program to its end while the Qt event loop goes on (a program under test
// may call back into the test process), keeping what it writes to standard error. Started with
// posix_spawn: ThreadSanitizer's runtime of clang 14 stops on the clone() that QProcess uses.
#include "SpinEventLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace lodgeview::test {

struct ProgramRun {
    bool finished = false; // false: killed at the time limit
    int exitCode = -1;     // -1 unless it exited normally
    std::string standardError;
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    ::fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    if (error != 0) {
        ::close(errorPipe[0]);
        throw std::runtime_error("cannot start " + program);
    }

    ProgramRun run;
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(errorPipe[0], buffer, sizeof buffer)) > 0;)
            run.standardError.append(buffer, std::size_t(n));
    };
    int status = 0;
    bool ended = false; // collected: waitpid must not be asked again
    run.finished = SpinUntil(
        [&] {
            drain();
            if (!ended)
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
            return ended;
        },
        limit);
    if (!run.finished) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    drain();
    ::close(errorPipe[0]);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace lodgeview::test
