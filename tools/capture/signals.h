// How a stop signal ends the capture: SIGINT, SIGTERM and SIGHUP end it as
// they would by default, but first end the processes it owns (its ffmpeg,
// its segments) and remove every temporary it holds (output_file.h).
#pragma once

#include <signal.h>

#include <string>

namespace capture {

// A process whose output the capture owns: ended when the capture is
// stopped, before the temporaries are removed; with SIGTERM if it cleans
// up after itself, else with SIGKILL.
void own_process(int pid, bool can_clean_up);
void disown_process(int pid);

// The stop signals end the capture at once, inside the handler, wherever
// it is (waiting for a process, reading a pipe, drawing): a handler that
// only noted the signal could not wake every wait it might come during.
void clean_up_on_signals();

// A folder of the capture's own (the segments' working folder): a stop
// removes it with what it holds, after the processes are ended. The
// capture's own end removes it with remove_working_folder(). One at a time.
void remove_on_stop(const std::string& folder);
void remove_working_folder();

// The capture's own end, however it ends: every temporary it still holds
// and its working folder are removed, and one line names what could not
// be (a folder made read-only meanwhile).
void clean_up_at_exit();

// Ends the processes the capture owns and waits for them.
void end_owned_processes();
[[noreturn]] void stop_now(int signal_number);

// Holds the stop signals back while it lives: between starting a process
// (or making a folder) and remembering it, a stop would miss it.
class StopsHeld {
public:
    StopsHeld();
    ~StopsHeld();
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace capture
