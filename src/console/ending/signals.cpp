// Recording signals in a flag that the program's loops read.
#include "console/ending/signals.hpp"

#include <csignal>
#include <cstdlib>

#include "console/ending/ending.hpp"

namespace quorvel::console {

namespace {

volatile std::sig_atomic_t g_pending_signal = 0;

extern "C" void record_signal(int signal_number) {
    g_pending_signal = signal_number;
}

}  // namespace

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns EINTR, so a loop sees the flag.
    action.sa_flags = 0;
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(signal_number, &action, nullptr);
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

void reraise(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    std::_Exit(128 + signal_number);
}

}  // namespace quorvel::console
