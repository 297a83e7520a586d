// The one way the capture starts a process of its own (ffmpeg, and the
// processes that draw its segments) and hears how it ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace capture {

struct ChildStart {
    std::vector<std::string> command;   // command[0] is looked up in PATH unless `program` names the file
    std::string program;
    int input = -1;    // its standard input; -1: /dev/null
    int output = -1;   // its standard output; -1: the capture's own
    int errors = -1;   // its standard error; -1: the capture's own
    std::vector<std::pair<int, int>> more_fds;   // (the capture's fd, the number the child sees)
    std::vector<std::string> environment;        // NAME=VALUE added to the capture's own
    // Ends cleanly on SIGTERM, removing what it half wrote; otherwise a
    // stopped capture kills it outright.
    bool cleans_up = false;
};

// Starts the process, which belongs to the capture from then on (a stop
// signal ends it). 0, or the error number of the failure.
int start_child(const ChildStart& start, int& pid);

// Waits for the process to end: its raw status, and its CPU time in seconds
// if asked. False, with errno set, if it cannot be waited for.
bool wait_child(int pid, int& status, double* cpu_seconds = nullptr);

// "ended with status 1" or "was killed by signal 9 (Killed)".
std::string how_it_ended(int status);

}  // namespace capture
