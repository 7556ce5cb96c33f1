// Throwing the program's endings, and the report line of a failure.
#include "console/ending/ending.hpp"

#include <cstdio>
#include <cstring>

#include "console/ending/errors.hpp"
#include "console/fnv1a.hpp"
#include "console/screen/utf8.hpp"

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

void fail_on_file(int error_number, const std::filesystem::path& file, std::string_view doing,
                  std::string_view reason, const char* source, int line) {
    try {
        fail_with_errno(error_number, source, line);
    } catch (Ending& ending) {
        ending.fault = {file.lexically_normal().string(), doing,
                        reason.empty() ? std::strerror(error_number) : std::string(reason)};
        throw;
    }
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

std::string fault_line(const Ending& ending) {
    if (ending.kind != EndingKind::failure || ending.fault.file.empty()) {
        return {};
    }
    return "quorvel: " + utf8::printable_file_name(ending.fault.file) + ": " +
           std::string(ending.fault.doing) + ": " + ending.fault.reason;
}

int exit_status(const Ending& ending) {
    constexpr int kFailureStatus = 1;
    return ending.kind == EndingKind::failure ? kFailureStatus : 0;
}

}  // namespace quorvel::console
