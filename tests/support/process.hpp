// Running a program for a test: its working directory, the bytes of its
// standard input, and what it wrote and how it ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::testing {

// The status of a command that cannot be found or run: what a shell and the
// start script exit with then, and what run_process reports when its exec
// fails.
inline constexpr int kNotFoundStatus = 127;

struct ProcessResult {
    std::string output;   // standard output
    std::string errors;   // standard error
    bool exited = false;  // ended by exit (not a signal)
    int exit_code = -1;
    int signal = 0;
    bool timed_out = false;
};

struct ProcessOptions {
    std::filesystem::path directory;
    std::string input;                     // fed to standard input, then end of input
    std::vector<std::string> environment;  // extra NAME=value entries
    std::chrono::milliseconds timeout{10000};
};

// Runs argv[0] (a path, or a name looked up on PATH) with its arguments.
// Unless `options` name them, HOME is a fresh folder removed after the run
// and XDG_STATE_HOME is empty, so that nothing is written to the home of
// the user running the tests.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// Runs the built program.
ProcessResult run_program(const ProcessOptions& options);

// The path of the built program.
std::string program_path();

}  // namespace quorvel::testing
