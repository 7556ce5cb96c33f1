// Throwing the program's endings, and the report line of a failure.
#include "console/ending/ending.hpp"

#include <cstdio>

#include "console/ending/errors.hpp"
#include "console/fnv1a.hpp"

namespace quorvel::console {

namespace {

// The code location shown in the error report: a number for the source file
// and the line that raised the failure, so a report points at its cause.
// Only the file's own name counts, so the number is the same wherever the
// sources were built; the hash's four 16-bit parts are folded into one.
std::uint16_t file_number(std::string_view file) {
    const auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    std::uint64_t hash = fnv1a(file);
    hash ^= hash >> 32;
    hash ^= hash >> 16;
    return static_cast<std::uint16_t>(hash);
}

}  // namespace

void end_program() {
    throw Ending{};
}

void fail(std::string_view text, const char* file, int line) {
    Ending ending;
    ending.kind = EndingKind::failure;
    ending.text = std::string(text);
    ending.segment = file_number(file);
    ending.offset = static_cast<std::uint16_t>(line);
    throw ending;
}

void fail_with_errno(int error_number, const char* file, int line) {
    fail(errors::text_for_errno(error_number), file, line);
}

void end_by_signal(int signal_number) {
    Ending ending;
    ending.kind = EndingKind::signal;
    ending.signal_number = signal_number;
    throw ending;
}

std::string error_report_line(const Ending& ending) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(ending.segment),
                  static_cast<unsigned>(ending.offset));
    return ending.text + " in module QUORVEL  at address " + address;
}

}  // namespace quorvel::console
