// Recording signals in a flag that the program's loops read.
#include "console/ending/signals.hpp"

#include <csignal>
#include <cstdlib>

#include "console/ending/ending.hpp"

namespace quorvel::console {

namespace {

volatile std::sig_atomic_t g_pending_signal = 0;
volatile std::sig_atomic_t g_suspend_requested = 0;
volatile std::sig_atomic_t g_continued = 0;

extern "C" void record_signal(int signal_number) {
    g_pending_signal = signal_number;
}

extern "C" void record_suspend(int /*signal_number*/) {
    g_suspend_requested = 1;
}

extern "C" void record_continue(int /*signal_number*/) {
    g_continued = 1;
}

// Installs `handler` without SA_RESTART, so that a blocking read returns
// EINTR and its loop sees the flag.
void record_with(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

// Whether `flag` was set since the last look, clearing it.
bool take_flag(volatile std::sig_atomic_t& flag) {
    const bool set = flag != 0;
    flag = 0;
    return set;
}

// Stops the program as SIGTSTP would have, and returns once it continues.
void suspend_now() {
    struct sigaction own {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &own);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    // The default action stops the process here; it goes on at SIGCONT.
    std::raise(SIGTSTP);
    sigaction(SIGTSTP, &own, nullptr);
}

}  // namespace

void install_signal_handlers() {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        record_with(signal_number, record_signal);
    }
    // A closed pipe on standard output shows up as a failed write instead,
    // and a file-size limit as a write that fails with EFBIG ("Disk full").
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int pending_signal() {
    return g_pending_signal;
}

void check_signals() {
    if (const int signal_number = g_pending_signal; signal_number != 0) {
        end_by_signal(signal_number);
    }
}

void install_suspend_handlers() {
    struct sigaction current {};
    if (sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        return;
    }
    record_with(SIGTSTP, record_suspend);
    record_with(SIGCONT, record_continue);
}

void request_suspend() {
    // Through the signal, so that an ignored SIGTSTP stays without effect
    // and the installed handler records it as one from outside.
    std::raise(SIGTSTP);
}

void follow_suspend(const SuspendSteps& steps) {
    if (take_flag(g_suspend_requested)) {
        steps.give_back();
        suspend_now();
        take_flag(g_continued);
        steps.take_again(Stopped::by_request);
        return;
    }
    if (take_flag(g_continued)) {
        steps.take_again(Stopped::from_outside);
    }
}

void reraise(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    std::_Exit(128 + signal_number);
}

}  // namespace quorvel::console
