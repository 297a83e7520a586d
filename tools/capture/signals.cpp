#include "tools/capture/signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/capture/output_file.h"

namespace capture {

// What a signal handler may touch: fixed arrays, no allocation.
static const int process_slots = 64;
static volatile pid_t processes[process_slots];
static volatile int stop_signals[process_slots];
static volatile sig_atomic_t stop_signal = 0;

void own_process(int pid, bool can_clean_up)
{
    for (int i = 0; i < process_slots; ++i) {
        if (processes[i] == 0) {
            // ffmpeg would finish the file it writes (and wait for the rest
            // of its input first): it is killed outright.
            stop_signals[i] = can_clean_up ? SIGTERM : SIGKILL;
            processes[i] = pid;
            return;
        }
    }
}

void disown_process(int pid)
{
    for (int i = 0; i < process_slots; ++i) {
        if (processes[i] == pid) {
            processes[i] = 0;
        }
    }
}

// Only what a signal handler may call. The processes the capture owns are
// ended and waited for first, so that each segment has removed its own
// temporaries before the folder goes.
void end_owned_processes()
{
    for (int i = 0; i < process_slots; ++i) {
        if (processes[i] > 0) {
            kill(processes[i], stop_signals[i]);
        }
    }
    for (int i = 0; i < process_slots; ++i) {
        if (processes[i] > 0) {
            while (waitpid(processes[i], nullptr, 0) < 0 && errno == EINTR) {
            }
            processes[i] = 0;
        }
    }
}

void stop_now(int signal_number)
{
    end_owned_processes();
    remove_temporaries();
    // The default action, now that the signal is no longer held back.
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

static void note_stop(int signal_number)
{
    stop_signal = signal_number;
}

int stop_requested()
{
    return stop_signal;
}

void clean_up_on_signals(bool at_once)
{
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = at_once ? stop_now : note_stop;
        sigfillset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

}  // namespace capture
