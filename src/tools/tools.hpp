// The tools, run as the program's first argument: `import` links folder trees
// of worlds into the catalogue, `list` prints it, `check` reports what is
// wrong with it, and `play` starts a world. Each works on the catalogue in the
// current directory, so what they make is an ordinary catalogue for the menu.
// Here: the exit statuses, where a tool writes, the options of the three
// catalogue tools and their entry points (for the tests), and the one entry
// from main for all four.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/failure_report.hpp"
#include "tools/shown_text.hpp"

namespace quorvel::tools {

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kReported = 1;     // check found problems
inline constexpr int kFailed = 2;       // bad arguments, or a file that cannot be read or written
inline constexpr int kNotImported = 3;  // import left out a folder or file it could not read,
                                        // or a link it would not follow

// Where a tool writes, and how.
struct ToolOutput {
    std::ostream& out;
    std::ostream& err;
    Charset charset = Charset::utf8;
    bool progress = false;  // a progress line on `err` (a terminal) for long runs
};

struct ImportOptions {
    std::optional<std::string> category{};  // default: each folder's own name
    std::filesystem::path game_directory = ".";
    std::vector<std::filesystem::path> folders{};  // default: the game directory
    bool dry_run = false;
    bool whole_tree = true;       // false: each folder's own files only
    bool follow_outside = false;  // walk symbolic links to folders outside the FOLDERs
};

struct ListOptions {
    bool tsv = false;
};

struct CheckOptions {
    std::filesystem::path game_directory = ".";
    // List the world files no link reaches, under these folders (the game
    // directory when none is given).
    bool unlinked = false;
    std::vector<std::filesystem::path> folders{};
};

// A file or folder a tool could not make or open: why, and which. Thrown
// by the tool's own steps; std::filesystem's errors say the same.
struct FileFailure {
    std::error_code code;
    std::filesystem::path path;
};

// How a tool words a file's failure: why, then the file, made safe to print.
std::string file_failure_text(const std::error_code& code, const std::filesystem::path& path);

// Each works on the catalogue in `catalogue_directory` and returns the exit
// status. A failure of a catalogue file is reported on `err` as kFailed.
int import_worlds(const std::filesystem::path& catalogue_directory, const ImportOptions& options,
                  ToolOutput& output);
int list_catalogue(const std::filesystem::path& catalogue_directory, const ListOptions& options,
                   ToolOutput& output);
int check_catalogue(const std::filesystem::path& catalogue_directory, const CheckOptions& options,
                    ToolOutput& output);

// Whether `directory` is a folder that exists; otherwise says so through
// `say`, as import and check both must before they start.
bool is_game_directory(const std::filesystem::path& directory, const console::FailureReport& say);

// Whether the program's first argument names a tool.
bool is_tool_name(std::string_view argument);

// The tools' names, in the order their help lists them.
std::vector<std::string_view> tool_names();

// Flushes standard output; when that or an earlier write to it failed,
// says so in one line on standard error, as the failure of `tool` (empty:
// the program's own), and returns kFailed, otherwise `status`.
int with_output_flushed(std::string_view tool, int status);

// Runs the tool argv[1] with its options on the current directory, writing
// to standard output and standard error; returns the exit status. Its
// --version prints `version`, the program's own line.
int run_tool(int argc, char** argv, std::string_view version);

}  // namespace quorvel::tools
