// How the program ends. Every ending -- Exit, a launch, a failure, a break
// typed in a field, a signal from outside -- is an `Ending` thrown up to the
// entry point, so the stack unwinds, every file closes through its destructor
// and the terminal is restored exactly once on the way out. The errno values
// the file calls of posix_io return go no further than the caller that
// decides what they mean: it ends the program through here (fail_with_errno)
// or reports them as a tool's failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::console {

enum class EndingKind {
    normal,      // end_program(): Exit, a launch, the end of redirected input
    failure,     // fail(): the error report, then the wait for a key
    user_break,  // Ctrl-C or Ctrl-Break in a field: "*Break*", then the wait
    signal,      // SIGTERM, SIGHUP or SIGINT from outside
};

// The file operation a failure came from, for the line that names it once
// the terminal is given back: the file, what was being done ("cannot
// open") and the system's error number. No file for a failure of another
// kind.
struct FileFault {
    std::string file;
    std::string_view doing;
    std::string reason;  // the system's text for the error number, or the program's own
};

struct Ending {
    EndingKind kind = EndingKind::normal;
    std::string text;  // the error text of a failure
    FileFault fault;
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

// Ends the program with the error report for an errno value met while
// `doing` something to `file`, as fail_with_errno(), and keeps what happened
// for fault_line(): the system's reason for the error number, unless
// `reason` says it better (a FIFO is "not a regular file").
[[noreturn]] void fail_on_file(int error_number, const std::filesystem::path& file,
                               std::string_view doing, std::string_view reason = {},
                               const char* source = __builtin_FILE(), int line = __builtin_LINE());

// What is being done to a file, as fault_line() says it.
inline constexpr std::string_view kOpening = "cannot open";
inline constexpr std::string_view kReading = "cannot read";
inline constexpr std::string_view kWriting = "cannot write";
inline constexpr std::string_view kLocking = "cannot lock";
inline constexpr std::string_view kFlushing = "cannot flush to the disk";
inline constexpr std::string_view kClosing = "cannot close";

// Ends the program because a signal arrived from outside.
[[noreturn]] void end_by_signal(int signal_number);

// The report line of a failure, without its leading and trailing line ends:
// "<text> in module QUORVEL  at address SSSS:OOOO".
std::string error_report_line(const Ending& ending);

// The line for standard error after a failure of a file operation, without
// its line end: "quorvel: categ.dat: cannot open: Is a directory"; empty
// for any other ending.
std::string fault_line(const Ending& ending);

// The program's exit status for an ending: 1 after the error report, 0 for
// Exit, a launch and a break typed in a field (a signal is raised again
// instead).
int exit_status(const Ending& ending);

}  // namespace quorvel::console
