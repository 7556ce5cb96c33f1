// Installing the build into a temporary DESTDIR: which files land where with
// which modes (the layout Debian uses for games: the quorvel command in
// games/, the program in lib/games/quorvel/), that the installed command runs
// the installed program in the current directory, also once the install is
// moved, and that the installed manual page renders with man without a
// warning and covers the program's error texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "console/ending/errors.hpp"
#include "options/options.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "/opt/quorvel";

// The program is built at the top of its build tree.
fs::path build_dir() {
    return fs::path(QUORVEL_BINARY).parent_path();
}

fs::path source_dir() {
    return fs::path(QUORVEL_SOURCE_DIR);
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of `key` ("NAME:TYPE") in the build tree's cache; empty when it
// is not there.
std::string cache_entry(std::string_view key) {
    std::istringstream cache(file_text(build_dir() / "CMakeCache.txt"));
    const std::string prefix = std::string(key) + "=";
    for (std::string line; std::getline(cache, line);) {
        if (line.starts_with(prefix)) {
            return line.substr(prefix.size());
        }
    }
    return "";
}

// The cmake that configured the build tree, as its cache records it.
std::string configured_cmake() {
    const std::string cmake = cache_entry("CMAKE_COMMAND:INTERNAL");
    return cmake.empty() ? "cmake" : cmake;
}

bool is_executable(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & S_IXUSR) != 0 && (info.st_mode & S_IXOTH) != 0;
}

bool can_run(const std::vector<std::string>& argv) {
    ProcessOptions options;
    const ProcessResult result = run_process(argv, options);
    return result.exited && result.exit_code == 0;
}

// Runs of white space (the manual's line breaks and justification) as one
// blank, so that a phrase is found wherever the page breaks its lines.
std::string single_spaced(std::string_view text) {
    std::string out;
    bool in_space = false;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (space && !in_space) {
            out.push_back(' ');
        } else if (!space) {
            out.push_back(c);
        }
        in_space = space;
    }
    return out;
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(build_dir() / "CMakeCache.txt")) {
            GTEST_SKIP() << "the program is not at the top of a build tree: " << build_dir();
        }
        ProcessOptions options;
        options.environment = {"DESTDIR=" + stage.path().string()};
        options.timeout = std::chrono::milliseconds(60000);
        const ProcessResult result =
            run_process({configured_cmake(), "--install", build_dir().string(), "--prefix",
                         std::string(kPrefix)},
                        options);
        ASSERT_TRUE(result.exited && result.exit_code == 0) << result.output << result.errors;
    }

    // Where the prefix's files are staged.
    fs::path staged_prefix() const { return stage.path() / fs::path(kPrefix).relative_path(); }

    // Where a file installed at `relative` under the prefix ends up.
    fs::path installed(std::string_view relative) const { return staged_prefix() / relative; }

    // Runs the command installed as `command` under the prefix in `where`
    // with no environment but a PATH of one empty directory, so that no
    // other copy of the program can be found and nothing from the test's
    // environment steers the script.
    ProcessResult run_installed(const TempDir& where, std::string input,
                                const std::vector<std::string>& arguments = {},
                                const fs::path& command = {}) const {
        ProcessOptions options;
        options.directory = where.path();
        options.input = std::move(input);
        std::vector<std::string> argv = {
            "env", "-i", "PATH=" + empty_bin.path().string(),
            (command.empty() ? installed("games/quorvel") : command).string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_process(argv, options);
    }

    TempDir stage;
    TempDir empty_bin;
};

TEST_F(InstallTest, PutsEachFileInPlaceWithItsMode) {
    struct Expected {
        std::string_view installed_path;
        std::string_view source;  // the file it copies; empty for the built program
        bool executable;
    };
    const std::vector<Expected> files = {
        {.installed_path = "games/quorvel", .source = "scripts/quorvel", .executable = true},
        {.installed_path = "lib/games/quorvel/quorvel", .source = "", .executable = true},
        {.installed_path = "share/doc/quorvel/examples/quorvel.bat",
         .source = "scripts/quorvel.bat",
         .executable = false},
        {.installed_path = "share/man/man6/quorvel.6",
         .source = "man/quorvel.6",
         .executable = false},
    };
    // These files and nothing else.
    std::vector<std::string> expected_paths;
    for (const Expected& file : files) {
        expected_paths.emplace_back(file.installed_path);
    }
    std::vector<std::string> staged_paths;
    for (const auto& entry : fs::recursive_directory_iterator(stage.path())) {
        if (!entry.is_directory()) {
            staged_paths.push_back(fs::relative(entry.path(), staged_prefix()).string());
        }
    }
    std::sort(expected_paths.begin(), expected_paths.end());
    std::sort(staged_paths.begin(), staged_paths.end());
    EXPECT_EQ(staged_paths, expected_paths);
    for (const Expected& file : files) {
        const fs::path path = installed(file.installed_path);
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(is_executable(path), file.executable) << file.installed_path;
        if (!file.source.empty()) {
            EXPECT_EQ(file_text(path), file_text(source_dir() / file.source))
                << file.installed_path;
        }
    }
}

// An ELF file names its sections in a table of names: a program with its
// symbol table or debugging information holds these names there.
bool names_symbols_or_debugging(const std::string& bytes) {
    return bytes.find(std::string(".symtab\0", 8)) != std::string::npos ||
           bytes.find(".debug_info") != std::string::npos;
}

// Stripped unless the build was configured with QUORVEL_STRIP_INSTALL off
// (as a package is, whose own tools strip it).
TEST_F(InstallTest, InstallsTheProgramStrippedUnlessToldNotTo) {
    const std::string built = file_text(QUORVEL_BINARY);
    if (!built.starts_with("\x7f"
                           "ELF") ||
        !names_symbols_or_debugging(built)) {
        GTEST_SKIP() << "the built program is not an ELF file with symbols to strip";
    }
    const bool strips = cache_entry("QUORVEL_STRIP_INSTALL:BOOL") != "OFF";
    EXPECT_EQ(names_symbols_or_debugging(file_text(installed("lib/games/quorvel/quorvel"))),
              !strips);
}

TEST_F(InstallTest, InstalledCommandRunsTheInstalledProgramInTheCurrentDirectory) {
    const auto expect_catalogue_run = [this](const fs::path& command) {
        SCOPED_TRACE(command);
        TempDir catalogue;
        // Any key past the banner, then Exit.
        const ProcessResult run = run_installed(catalogue, "x4", {}, command);
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_NE(run.output.find("\r\nMain Category\r\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.errors, "");
        for (const std::string_view name : {"categ.dat", "grec.dat", "rzp.bat"}) {
            EXPECT_TRUE(catalogue.exists(name)) << name;
            EXPECT_EQ(catalogue.read(name), "") << name;
        }
    };
    // Staged where it was installed, then with the whole prefix moved.
    expect_catalogue_run(installed("games/quorvel"));
    const fs::path moved = stage.path() / "moved";
    fs::rename(staged_prefix(), moved);
    expect_catalogue_run(moved / "games/quorvel");
    fs::rename(moved, staged_prefix());

    // --version is the program's answer alone: no catalogue, no file.
    TempDir empty;
    const ProcessResult version = run_installed(empty, "", {"--version"});
    ASSERT_TRUE(version.exited);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(version.output.starts_with("quorvel ")) << version.output;
    EXPECT_TRUE(fs::is_empty(empty.path()));

    // Without the installed program nothing else is there to be found: the
    // runs above can only have used it.
    fs::remove(installed("lib/games/quorvel/quorvel"));
    TempDir elsewhere;
    const ProcessResult missing = run_installed(elsewhere, "x4");
    ASSERT_TRUE(missing.exited);
    EXPECT_EQ(missing.exit_code, kNotFoundStatus);
    EXPECT_NE(missing.errors.find("cannot find the quorvel program"), std::string::npos)
        << missing.errors;
}

// The version --version prints is the one the manual page's title names:
// both come from the project's one version.
TEST(Version, IsTheOneTheManualPageNames) {
    const std::string page = file_text(source_dir() / "man" / "quorvel.6");
    constexpr std::string_view kTitleName = "\"Vandrel Quorvel ";
    const std::size_t from = page.find(kTitleName);
    ASSERT_NE(from, std::string::npos);
    const std::size_t start = from + kTitleName.size();
    const std::string version = page.substr(start, page.find('"', start) - start);
    ProcessOptions options;
    const ProcessResult run = run_process({program_path(), "--version"}, options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "quorvel " + version + "\n");
}

// Each of the program's options and each setting has one entry of its own
// in the page's lists: an indented paragraph headed by its name, and no
// second one.
TEST(ManualPage, ListsEachOptionAndSettingOnce) {
    const std::string page = file_text(source_dir() / "man" / "quorvel.6");
    // The page's way of writing a hyphen.
    const auto roff = [](std::string_view name) {
        std::string text;
        for (const char c : name) {
            text += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return text;
    };
    std::vector<std::string> headings;
    for (const options::Option& option : app::program_command().options) {
        headings.push_back(".TP\n" + std::string(option.argument.empty() ? ".B " : ".BI ") +
                           roff(option.name) + (option.argument.empty() ? "\n" : " "));
    }
    for (const std::string_view setting : {"QUORVEL_GAME", "QUORVEL_ZZT_DIR", "QUORVEL_PROGRAM",
                                           "QUORVEL_RESUME", "QUORVEL_PLAYER"}) {
        headings.push_back(".TP\n.B " + std::string(setting) + "\n");
    }
    for (const std::string& heading : headings) {
        SCOPED_TRACE(heading);
        const std::size_t first = page.find(heading);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(page.find(heading, first + 1), std::string::npos);
    }
}

TEST_F(InstallTest, ManualPageRendersWithoutWarningsAndNamesEveryErrorText) {
    if (!can_run({"man", "--version"})) {
        GTEST_SKIP() << "man (man-db) is not installed";
    }
    ProcessOptions options;
    // Plain ASCII text of a fixed width, straight to the pipe.
    options.environment = {"MANWIDTH=80", "LC_ALL=C", "MANPAGER=cat", "PAGER=cat"};
    options.timeout = std::chrono::milliseconds(30000);
    const ProcessResult page = run_process(
        {"man", "--warnings=w", "-l", installed("share/man/man6/quorvel.6").string()}, options);
    ASSERT_TRUE(page.exited);
    EXPECT_EQ(page.exit_code, 0);
    EXPECT_EQ(page.errors, "");
    EXPECT_TRUE(page.output.starts_with("QUORVEL(6)")) << page.output.substr(0, 200);

    const std::string text = single_spaced(page.output);
    const std::vector<std::string_view> wanted = {
        "NAME",
        "SYNOPSIS",
        "DESCRIPTION",
        "FILES",
        "ENVIRONMENT",
        "EXIT STATUS",
        "DIAGNOSTICS",
        "EXAMPLES",
        "categ.dat",
        "grec.dat",
        "rzp.bat",
        "QUORVEL_GAME",
        "Redo from start",
        "*Break*",
        "Hit any key to return to system",
        console::errors::kBadRecordNumber,
        console::errors::kDiskFull,
        console::errors::kPathFileAccess,
        console::errors::kPermissionDenied,
        console::errors::kPathNotFound,
        console::errors::kTooManyFiles,
        console::errors::kDiskNotReady,
        console::errors::kDiskMedia,
        console::errors::kDeviceIo,
        console::errors::kOutOfMemory,
        console::errors::kOverflow,
        console::errors::kTypeMismatch,
        console::errors::kInputPastEnd,
    };
    for (const std::string_view phrase : wanted) {
        EXPECT_NE(text.find(phrase), std::string::npos) << "the page lacks \"" << phrase << "\"";
    }
}

}  // namespace
}  // namespace quorvel::testing
