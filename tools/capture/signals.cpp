#include "tools/capture/signals.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/capture/messages.h"
#include "tools/capture/output_file.h"

namespace capture {

// What a signal handler may touch: fixed arrays, no allocation.
static const int process_slots = 64;
static volatile pid_t processes[process_slots];
static volatile int stop_signals[process_slots];
static char working_folder[PATH_MAX];
static const int folder_passes = 3;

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

// A folder's entries (the working folder holds no folders), then the
// folder, by system calls alone: readdir may allocate.
static void remove_folder_now(const char* path)
{
    struct Entry {
        unsigned long long inode;
        long long offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Removing entries while reading may hide some from the same pass.
    for (int pass = 0; pass < folder_passes && rmdir(path) != 0; ++pass) {
        lseek(fd, 0, SEEK_SET);
        alignas(8) char buffer[4096];
        long got = 0;
        while ((got = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < got;) {
                const Entry* entry = reinterpret_cast<const Entry*>(buffer + at);
                if (std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0) {
                    unlinkat(fd, entry->name, 0);
                }
                at += entry->length;
            }
        }
    }
    close(fd);
}

void remove_on_stop(const std::string& folder)
{
    if (folder.size() < sizeof working_folder) {
        std::memcpy(working_folder, folder.c_str(), folder.size() + 1);
    }
}

void remove_working_folder()
{
    if (working_folder[0] != '\0') {
        remove_folder_now(working_folder);
        if (access(working_folder, F_OK) != 0) {
            working_folder[0] = '\0';   // else the end tries again, and says so
        }
    }
}

void clean_up_at_exit()
{
    std::string why;
    std::string left = temporaries_left(why);
    if (working_folder[0] != '\0') {
        remove_folder_now(working_folder);
        if (access(working_folder, F_OK) == 0) {
            why = std::strerror(EACCES);
            left += std::string(left.empty() ? "" : ", ") + working_folder;
        }
        working_folder[0] = '\0';
    }
    if (!left.empty()) {
        say("could not remove what it had half written: " + left + " (" + why + ")");
    }
}

void stop_now(int signal_number)
{
    end_owned_processes();
    remove_temporaries();
    if (working_folder[0] != '\0') {
        remove_folder_now(working_folder);
    }
    // The default action, now that the signal is no longer held back.
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

static void add_stop_signals(sigset_t& set)
{
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&set, s);
    }
}

void clean_up_on_signals()
{
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = stop_now;
        sigfillset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

StopsHeld::StopsHeld()
{
    sigset_t stops;
    sigemptyset(&stops);
    add_stop_signals(stops);
    sigprocmask(SIG_BLOCK, &stops, &before_);
}

StopsHeld::~StopsHeld()
{
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace capture
