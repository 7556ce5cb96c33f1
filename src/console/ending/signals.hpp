// Signals from outside (SIGTERM, SIGHUP, SIGINT), and the suspend and
// continue of job control for a keyboard read without curses. The handlers
// only record the signal; the key-reading loops look at the record and end
// the program through the ordinary unwinding path, so the terminal is
// restored and the files are closed outside any handler, or restore the
// terminal's mode and stop.
#pragma once

namespace quorvel::console {

void install_signal_handlers();

// The signal that arrived, or 0.
int pending_signal();

// Ends the program (end_by_signal) when a signal has arrived.
void check_signals();

// Lets a recorded signal take its default action, for the very end.
[[noreturn]] void reraise(int signal_number);

// Records SIGTSTP and SIGCONT, for a reader that keeps the terminal in raw
// mode itself. A SIGTSTP that is ignored (a shell without job control) stays
// ignored.
void install_suspend_handlers();

// Whether a SIGTSTP, or a SIGCONT, arrived since the last call.
bool take_suspend_request();
bool take_continued();

// Stops the program as SIGTSTP would have, and returns once it continues.
void suspend_now();

}  // namespace quorvel::console
