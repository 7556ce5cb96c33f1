// Reading the error report a failure ends the program with, from a
// redirected output or a terminal's screen: a line end, the error text, the
// module, a code location of two four-digit upper-case hexadecimal numbers,
// and a line end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace quorvel::testing {

// How long a test waits after the report has appeared before it types the
// key that ends the wait: past the report's pause, which throws keys away,
// with room for a loaded machine.
inline constexpr std::chrono::milliseconds kPastReportPause = 2 * console::kReportPause;

// The exit status of a run that ended with the error report.
inline constexpr int kReportStatus = 1;

// The line a run that failed on a file writes to standard error once the
// terminal is given back: the file, what was being done and the system's
// reason.
inline std::string fault_line(std::string_view file, std::string_view doing, int error_number) {
    return "quorvel: " + std::string(file) + ": " + std::string(doing) + ": " +
           std::strerror(error_number) + "\n";
}

// What follows the error text in the report, up to the code location.
inline constexpr std::string_view kReportModule = " in module QUORVEL  at address ";

// Whether `text` is a code location: two four-digit upper-case hexadecimal
// numbers separated by a colon.
inline bool is_code_location(std::string_view text) {
    constexpr std::size_t kColon = 4;
    if (text.size() != 9 || text[kColon] != ':') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i != kColon && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// The error text of the report that ends `output`, or a note saying that the
// output does not end with one.
inline std::string report_text(const std::string& output) {
    const std::string no_report = "<no report at the end of: " + output + ">";
    const std::size_t middle = output.rfind(kReportModule);
    if (middle == std::string::npos || middle < 2 || !output.ends_with("\r\n")) {
        return no_report;
    }
    const std::size_t location = middle + kReportModule.size();
    if (!is_code_location(
            std::string_view(output).substr(location, output.size() - 2 - location))) {
        return no_report;
    }
    const std::size_t line_end = output.rfind("\r\n", middle - 1);
    if (line_end == std::string::npos) {
        return no_report;
    }
    const std::string text = output.substr(line_end + 2, middle - line_end - 2);
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos) {
        return no_report;
    }
    return text;
}

// Whether `output` is the report of `error` and nothing else.
inline bool is_only_report(const std::string& output, std::string_view error) {
    return output.starts_with("\r\n") && output.find("\r\n", 2) == output.size() - 2 &&
           report_text(output) == error;
}

// The error text of the report line on a terminal's screen, or an empty
// string when no row holds one.
inline std::string report_on_screen(const std::vector<std::string>& rows) {
    for (std::string row : rows) {
        while (!row.empty() && row.back() == ' ') {
            row.pop_back();
        }
        const std::size_t middle = row.find(kReportModule);
        if (middle != std::string::npos && middle > 0 &&
            is_code_location(std::string_view(row).substr(middle + kReportModule.size()))) {
            return row.substr(0, middle);
        }
    }
    return "";
}

}  // namespace quorvel::testing
