// How a stop signal ends the capture: SIGINT, SIGTERM and SIGHUP end it as
// they would by default, but first end the processes it owns (its ffmpeg,
// its segments) and remove every temporary it holds (output_file.h).
#pragma once

namespace capture {

// A process whose output the capture owns: ended when the capture is
// stopped, before the temporaries are removed; with SIGTERM if it cleans
// up after itself, else with SIGKILL.
void own_process(int pid, bool can_clean_up);
void disown_process(int pid);

// Stops the capture at once, inside the signal handler, or, when `at_once`
// is false, where the capture next asks stop_requested() and calls
// stop_now().
void clean_up_on_signals(bool at_once);
// The signal that asked the capture to stop, or 0.
int stop_requested();
// Ends the processes the capture owns and waits for them.
void end_owned_processes();
[[noreturn]] void stop_now(int signal_number);

}  // namespace capture
