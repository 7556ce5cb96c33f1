// How the program ends. Every ending -- Exit, a launch, a failure, a break
// typed in a field, a signal from outside -- is an `Ending` thrown up to the
// entry point, so the stack unwinds, every file closes through its destructor
// and the terminal is restored exactly once on the way out. The errno values
// the file calls of posix_io return go no further than the caller that
// decides what they mean: it ends the program through here (fail_with_errno)
// or reports them as a tool's failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::console {

enum class EndingKind {
    normal,      // end_program(): Exit, a launch, the end of redirected input
    failure,     // fail(): the error report, then the wait for a key
    user_break,  // Ctrl-C or Ctrl-Break in a field: "*Break*", then the wait
    signal,      // SIGTERM, SIGHUP or SIGINT from outside
};

struct Ending {
    EndingKind kind = EndingKind::normal;
    std::string text;           // the error text of a failure
    std::uint16_t segment = 0;  // where the failure was raised, for the report
    std::uint16_t offset = 0;
    int signal_number = 0;
};

// Ends the program normally: files closed, terminal restored, exit code 0.
[[noreturn]] void end_program();

// Ends the program with the error report for `text`, one of the error texts.
// The report's code location names the place that raised the failure.
// (The builtins, which both GCC and Clang have, stand in for
// std::source_location, which not every standard library here provides.)
[[noreturn]] void fail(std::string_view text, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE());

// Ends the program with the error report for an errno value met by a file
// operation (errors::text_for_errno), located like fail().
[[noreturn]] void fail_with_errno(int error_number, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE());

// Ends the program because a signal arrived from outside.
[[noreturn]] void end_by_signal(int signal_number);

// The report line of a failure, without its leading and trailing line ends:
// "<text> in module QUORVEL  at address SSSS:OOOO".
std::string error_report_line(const Ending& ending);

}  // namespace quorvel::console
