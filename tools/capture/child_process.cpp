/*
 * Starts helper processes with posix_spawn, waits for them and describes how they ended.
 * start_child wires the child's standard streams and extra descriptors, resets its signal
 * dispositions and mask, and gives it the capture's environment plus any added entries. With stop
 * signals held, the new child is registered through own_process. wait_child later disowns it, so
 * each pid that start_child returns should eventually be passed to wait_child.
 */
#include "tools/capture/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/capture/signals.h"

extern char** environ;

namespace capture {

// The pointers borrow from the strings, so `words` must outlive the list and stay unchanged; the
// trailing null ends the argv or envp array.
static std::vector<char*> pointers(const std::vector<std::string>& words)
{
    std::vector<char*> list;
    for (const std::string& word : words) {
        list.push_back(const_cast<char*>(word.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

// The capture ignores SIGPIPE (to hear of a dead reader as an error) and
// handles the stop signals itself; the child gets the usual dispositions.
static void default_signals(posix_spawnattr_t& attributes)
{
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, s);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Nor does it inherit the stop signals held back while it starts.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

int start_child(const ChildStart& start, int& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, start.input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (start.output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, start.output, STDOUT_FILENO);
    }
    if (start.errors >= 0) {
        posix_spawn_file_actions_adddup2(&actions, start.errors, STDERR_FILENO);
    }
    for (const auto& [ours, theirs] : start.more_fds) {
        posix_spawn_file_actions_adddup2(&actions, ours, theirs);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    default_signals(attributes);

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    // Added NAME=VALUE entries follow the inherited ones rather than replacing them.
    environment.insert(environment.end(), start.environment.begin(), start.environment.end());
    std::vector<char*> argv = pointers(start.command);
    std::vector<char*> envp = pointers(environment);
    pid_t child = -1;
    const StopsHeld held;   // started and owned, or neither, when a stop comes
    // An empty `program` means command[0] is searched for in PATH, so `command` must not be empty.
    const int result =
        start.program.empty()
            ? posix_spawnp(&child, start.command.front().c_str(), &actions, &attributes, argv.data(), envp.data())
            : posix_spawn(&child, start.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno; on failure the child is not
    // owned and `pid` is left untouched.
    if (result != 0) {
        return result;
    }
    own_process(child, start.cleans_up);
    pid = child;
    return 0;
}

bool wait_child(int pid, int& status, double* cpu_seconds)
{
    pid_t waited = -1;
    rusage usage;
    // Retried on EINTR so that a signal handled during the wait does not count as a failure.
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    // errno is saved first so that disown_process cannot change what the caller sees.
    const int failure = errno;
    // Disowned whether or not the wait succeeded.
    disown_process(pid);
    if (waited != pid) {
        errno = failure;
        return false;
    }
    // User and system time are summed; for example ru_utime {1, 400000} and ru_stime {0, 700000}
    // give 1 + 1.1 = 2.1 seconds.
    if (cpu_seconds != nullptr) {
        *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return true;
}

std::string how_it_ended(int status)
{
    if (WIFEXITED(status)) {
        return "ended with status " + std::to_string(WEXITSTATUS(status));
    }
    // Any status that is not a normal exit is read as a death by signal; wait4 is called without
    // WUNTRACED, so stopped statuses do not reach here.
    const int signal_number = WTERMSIG(status);
    return "was killed by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")";
}

}  // namespace capture
