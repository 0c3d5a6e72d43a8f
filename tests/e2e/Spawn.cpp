/*
 * Starts a child program and collects how it ended. spawn merges the environments, points the
 * child's output at one descriptor and returns a process id; waitFor blocks on that id and reports
 * exit status and peak memory.
 */
#include "tests/e2e/Spawn.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace e2e {

pid_t spawn(std::vector<std::string> args, std::vector<std::string> environment, int outFd) {
    for (char** e = environ; *e; ++e) {
        std::string inherited = *e;
        // Keeps the '=' in the name, so an override of PATH= does not also drop a variable such as
        // PATHS=.
        std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool overridden = false;
        for (const std::string& mine : environment)
            overridden = overridden || mine.starts_with(name);
        if (!overridden)
            environment.push_back(inherited);
    }
    // These arrays point into the strings of args and environment, so neither vector may grow from
    // here on.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Ended waitFor(pid_t pid) {
    Ended ended;
    if (pid < 0)
        return ended;
    int status = 0;
    rusage usage{};
    pid_t got;
    while ((got = ::wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (got != pid)
        return ended;
    ended.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status))
        ended.status = WEXITSTATUS(status);
    return ended;
}

} // namespace e2e
