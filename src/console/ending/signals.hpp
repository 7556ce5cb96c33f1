// Signals from outside (SIGTERM, SIGHUP, SIGINT). The handlers only record
// the signal; the key-reading loops look at the record and end the program
// through the ordinary unwinding path, so the terminal is restored and the
// files are closed outside any handler.
#pragma once

namespace quorvel::console {

void install_signal_handlers();

// The signal that arrived, or 0.
int pending_signal();

// Ends the program (end_by_signal) when a signal has arrived.
void check_signals();

// Lets a recorded signal take its default action, for the very end.
[[noreturn]] void reraise(int signal_number);

}  // namespace quorvel::console
