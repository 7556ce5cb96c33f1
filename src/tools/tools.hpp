// The catalogue tools, run as the program's first argument: `import` links
// folder trees of worlds into the catalogue, `list` prints it, `check` reports
// what is wrong with it. Each works on the catalogue in the current
// directory, so what they make is an ordinary catalogue for the menu.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Each works on the catalogue in `catalogue_directory` and returns the exit
// status. A failure of a catalogue file is reported on `err` as kFailed.
int import_worlds(const std::filesystem::path& catalogue_directory, const ImportOptions& options,
                  ToolOutput& output);
int list_catalogue(const std::filesystem::path& catalogue_directory, const ListOptions& options,
                   ToolOutput& output);
int check_catalogue(const std::filesystem::path& catalogue_directory, const CheckOptions& options,
                    ToolOutput& output);

// Whether the program's first argument names a tool.
bool is_tool_name(std::string_view argument);

// Runs the tool argv[1] with its options on the current directory, writing
// to standard output and standard error; returns the exit status.
int run_tool(int argc, char** argv);

}  // namespace quorvel::tools
