// Running a program through a wrapper command, and the wrapper that limits
// the size of every file the program writes, to stand in for a full disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {

// Runs `command` in `dir` through a wrapper (argv before the command).
inline ProcessResult run_wrapped(const TempDir& dir, const std::vector<std::string>& wrapper,
                                 const std::vector<std::string>& command,
                                 const std::string& input) {
    std::vector<std::string> argv = wrapper;
    argv.insert(argv.end(), command.begin(), command.end());
    ProcessOptions options;
    options.directory = dir.path();
    options.input = input;
    return run_process(argv, options);
}

// A limit of 512 bytes on the size of any file the program writes.
inline constexpr std::uintmax_t kSizeLimit = 512;

// The wrapper that sets the limit (the program ignores the limit's signal,
// so the write fails instead); empty when no way to set it works here.
// Probed in `scratch`, where it leaves a file "probe".
inline std::vector<std::string> size_limit_wrapper(const TempDir& scratch) {
    const std::vector<std::vector<std::string>> candidates = {
        {"prlimit", "--fsize=512:512"},
        // The shell's limit counts blocks of 512 bytes.
        {"sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"},
    };
    for (const std::vector<std::string>& wrapper : candidates) {
        const ProcessResult probe = run_wrapped(
            scratch, wrapper,
            {"sh", "-c", "trap '' XFSZ; rm -f probe; head -c 600 /dev/zero > probe; :"}, "");
        std::error_code error;
        if (probe.exited && probe.exit_code == 0 &&
            std::filesystem::file_size(scratch / "probe", error) == kSizeLimit && !error)
            return wrapper;
    }
    return {};
}

}  // namespace quorvel::testing
