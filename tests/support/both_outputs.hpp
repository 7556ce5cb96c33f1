// For end-to-end tests that run the program under tmux twice: with the
// screen on the terminal (curses), and with standard output redirected to a
// file while the keys still come from the terminal.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/temp_dir.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {

enum class Output { terminal, file };

struct OutputCase {
    const char* label;
    Output output;
};

inline void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.label;
}

// Where a redirected output goes, in the session's directory.
inline constexpr const char* kOutputFile = "out.txt";

// The shell command `run` with its standard output redirected for
// Output::file.
inline std::string with_output(std::string run, Output output) {
    if (output == Output::file) {
        run += std::string(" > ") + kOutputFile;
    }
    return run;
}

// Waits until the program shows `text`: on the terminal, or in the file in
// `dir` its output goes to.
inline bool wait_for_output(TmuxSession& tmux, Output output, const TempDir& dir,
                            const std::string& text) {
    return output == Output::terminal
               ? tmux.wait_for_text(text)
               : TmuxSession::wait_for_file_text(dir.path() / kOutputFile, text);
}

// The two cases, for INSTANTIATE_TEST_SUITE_P.
inline auto both_outputs() {
    return ::testing::Values(OutputCase{"ScreenOnTheTerminal", Output::terminal},
                             OutputCase{"RedirectedToAFile", Output::file});
}

}  // namespace quorvel::testing
