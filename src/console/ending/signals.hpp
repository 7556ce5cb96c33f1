// Signals from outside (SIGTERM, SIGHUP, SIGINT), and the suspend and
// continue of job control for a program that reads the terminal's keys
// itself, on the curses screen and without it. The handlers only record the
// signal; the key-reading loops look at the record and end the program
// through the ordinary unwinding path, so the terminal is restored and the
// files are closed outside any handler, or give the terminal back, stop, and
// take it again.
#pragma once

#include <functional>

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
// ignored. Installed before curses starts, it also keeps curses from
// installing a handler of its own.
void install_suspend_handlers();

// Asks for a suspend as a SIGTSTP from outside does (the suspend key, which
// raw mode reads as a key): the next follow_suspend() stops the program.
// Nothing happens where SIGTSTP is ignored.
void request_suspend();

// How the program stopped before it continued.
enum class Stopped {
    by_request,    // a SIGTSTP or request_suspend(): the terminal was given back first
    from_outside,  // SIGSTOP, which no program sees coming: the terminal was not
};

// What a terminal's key reader does around a stop: give the terminal its
// own modes back, and take the program's again once it continues.
struct SuspendSteps {
    std::function<void()> give_back;
    std::function<void(Stopped)> take_again;
};

// Called by a key reader before and after each wait: when a suspend was asked
// for, gives the terminal back, stops the program and, once it continues,
// takes the terminal again; after a stop from outside, only takes it again.
void follow_suspend(const SuspendSteps& steps);

}  // namespace quorvel::console
