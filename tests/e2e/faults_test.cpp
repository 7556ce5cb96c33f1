// File-system faults provoked for real: a read-only file system and a full
// one (inside a mount namespace of the test's own), a catalogue name taken
// by a folder or a FIFO, too few free file handles, and a working directory
// removed under the program. Each must end with the one report line, exit
// status 1, the line that names the file on standard error, and nothing
// already on disk lost; on a terminal the terminal's modes come back as
// they were. Where this machine does not allow a fault to be made, the test
// says so and is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// The status a test's own shell script ends with when it could not set up
// the fault, so that a broken set-up is not taken for the program's doing.
constexpr int kSetUpFailed = 99;

// The command that runs a shell script in a mount namespace of its own, or
// nothing when this machine allows none. As root a plain namespace does;
// otherwise one with a user namespace mapping the user to root may.
std::optional<std::vector<std::string>> mount_namespace() {
    static const std::optional<std::vector<std::string>> found =
        []() -> std::optional<std::vector<std::string>> {
        TempDir probe;
        for (const std::vector<std::string>& prefix :
             {std::vector<std::string>{"unshare", "-m"},
              std::vector<std::string>{"unshare", "-r", "-m"}}) {
            std::vector<std::string> argv = prefix;
            argv.insert(argv.end(), {"sh", "-c",
                                     "mount --bind \"$0\" \"$0\" && "
                                     "mount -o remount,bind,ro \"$0\" && "
                                     "! touch \"$0/probe\" 2>/dev/null",
                                     probe.path().string()});
            const ProcessResult result = run_process(argv, ProcessOptions{});
            if (result.exited && result.exit_code == 0) {
                return prefix;
            }
        }
        return std::nullopt;
    }();
    return found;
}

// A catalogue of one link and one category, and a launch batch.
const std::string kLinks = link_record("Town", 0, "TOWN");
const std::string kCategories = category_record("Dungeons");
const std::string kArmedBatch = "zzt.exe TOWN\r\nquorvel.bat\r\n";

struct ReadOnlyCase {
    std::string what;
    std::vector<std::string> read_only;  // made read-only, relative to the folder
    bool catalogue_present;              // categ.dat and grec.dat exist beforehand
    bool writable_batch;                 // rzp.bat mounted from a writable folder
    std::string keys;
    bool lists_the_link;  // the menu showed "Town" before the failure
};

TEST(Faults, ReadOnlyFileSystemIsAWriteProtectedDisk) {
    const std::optional<std::vector<std::string>> prefix = mount_namespace();
    if (!prefix) {
        GTEST_SKIP() << "no mount namespace can be made here (unshare -m and unshare -rm "
                        "both refused), so no read-only file system";
    }
    const std::vector<ReadOnlyCase> cases = {
        // Start-up empties the launch batch first; on a read-only folder that
        // fails and the armed batch stays as it was.
        {.what = "whole folder",
         .read_only = {"."},
         .catalogue_present = true,
         .writable_batch = false,
         .keys = "x4",
         .lists_the_link = false},
        // The catalogue files open for reading: the menu lists, and the
        // first record written fails.
        {.what = "catalogue files, new link",
         .read_only = {"categ.dat", "grec.dat"},
         .catalogue_present = true,
         .writable_batch = false,
         .keys = "x5Cave\rCAVE\r",
         .lists_the_link = true},
        {.what = "catalogue files, rename link",
         .read_only = {"categ.dat", "grec.dat"},
         .catalogue_present = true,
         .writable_batch = false,
         .keys = "x2Village\r",
         .lists_the_link = true},
        {.what = "catalogue files, new category",
         .read_only = {"categ.dat", "grec.dat"},
         .catalogue_present = true,
         .writable_batch = false,
         .keys = "x7Mines\r",
         .lists_the_link = true},
        // A catalogue file that does not exist cannot be created there.
        {.what = "folder without a catalogue",
         .read_only = {"."},
         .catalogue_present = false,
         .writable_batch = true,
         .keys = "x4",
         .lists_the_link = false},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir elsewhere;
        if (c.catalogue_present) {
            dir.write("grec.dat", kLinks);
            dir.write("categ.dat", kCategories);
        }
        dir.write("rzp.bat", kArmedBatch);
        elsewhere.write("rzp.bat", kArmedBatch);

        std::string script;
        for (const std::string& name : c.read_only) {
            script += "mount --bind " + sh_quoted(name) + " " + sh_quoted(name) +
                      " && mount -o remount,bind,ro " + sh_quoted(name) + " || exit " +
                      std::to_string(kSetUpFailed) + "\n";
        }
        // The shell's working folder is the one under the new mount until it
        // is entered again by its path.
        script += "cd \"$PWD\" || exit " + std::to_string(kSetUpFailed) + "\n";
        if (c.writable_batch) {
            script += "mount --bind " + sh_quoted((elsewhere / "rzp.bat").string()) +
                      " rzp.bat || exit " + std::to_string(kSetUpFailed) + "\n";
        }
        script += "exec \"$0\"\n";
        std::vector<std::string> argv = *prefix;
        argv.insert(argv.end(), {"sh", "-c", script, program_path()});
        ProcessOptions options;
        options.directory = dir.path();
        options.input = c.keys;
        const ProcessResult result = run_process(argv, options);

        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        ASSERT_NE(result.exit_code, kSetUpFailed) << result.errors;
        EXPECT_EQ(result.exit_code, kReportStatus);
        EXPECT_EQ(report_text(result.output), "Permission denied");
        EXPECT_EQ(result.output.find(blank_filled("Town", kNameWidth)) != std::string::npos,
                  c.lists_the_link)
            << result.output;
        if (c.catalogue_present) {
            EXPECT_EQ(dir.read("grec.dat"), kLinks);
            EXPECT_EQ(dir.read("categ.dat"), kCategories);
        } else {
            EXPECT_FALSE(dir.exists("grec.dat"));
            EXPECT_FALSE(dir.exists("categ.dat"));
        }
        // The launch batch is emptied only where it can be written; a batch
        // mounted from elsewhere hid the folder's own one.
        const bool folder_read_only = c.read_only == std::vector<std::string>{"."};
        EXPECT_EQ(dir.read("rzp.bat"), folder_read_only ? kArmedBatch : "");
        if (c.writable_batch) {
            EXPECT_EQ(elsewhere.read("rzp.bat"), "");
        }
    }
}

// A catalogue name taken by something other than a file ends the program
// with the report, status 1 and, after it, the line naming the file.
TEST(Faults, ANameTakenByNoFileIsNamedAfterTheReport) {
    struct Case {
        std::string label;
        std::string name;
        bool fifo;  // a FIFO rather than a folder
        std::string line;
    };
    const std::vector<Case> cases = {
        {"categ.dat a folder", "categ.dat", false,
         "quorvel: categ.dat: cannot open: " + std::string(std::strerror(EISDIR)) + "\n"},
        {"grec.dat a folder", "grec.dat", false,
         "quorvel: grec.dat: cannot open: " + std::string(std::strerror(EISDIR)) + "\n"},
        {"categ.dat a FIFO", "categ.dat", true,
         "quorvel: categ.dat: cannot open: not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir / c.name).c_str(), 0600), 0);
        } else {
            fs::create_directory(dir / c.name);
        }
        ProcessOptions options;
        options.directory = dir.path();
        options.input = "x4";
        const ProcessResult result = run_program(options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, kReportStatus);
        EXPECT_EQ(report_text(result.output), "Path/File access error");
        EXPECT_EQ(result.errors, c.line);
    }
}

// A write that finds the disk full (a small file system of its own, filled
// up) is "Disk full", status 1, and the line names the file and the
// system's reason.
TEST(Faults, AFullDiskIsDiskFullAndNamesTheFile) {
    const std::optional<std::vector<std::string>> prefix = mount_namespace();
    if (!prefix) {
        GTEST_SKIP() << "no mount namespace can be made here, so no small file system";
    }
    TempDir dir;
    dir.write("grec.dat", kLinks);
    // Two pages: grec.dat takes one and the filler the other, so the first
    // record of categ.dat, a new page, finds no room.
    const std::string script = "mount -t tmpfs -o size=8k tmpfs \"$PWD\" || exit " +
                               std::to_string(kSetUpFailed) + "\ncd \"$PWD\" || exit " +
                               std::to_string(kSetUpFailed) + "\n" + "printf '" +
                               std::string(72, 'x') + "' > grec.dat\n" +
                               "head -c 65536 /dev/zero > filler 2>/dev/null\n"
                               "exec \"$0\"\n";
    std::vector<std::string> argv = *prefix;
    argv.insert(argv.end(), {"sh", "-c", script, program_path()});
    ProcessOptions options;
    options.directory = dir.path();
    options.input = "x7Mines\r";
    const ProcessResult result = run_process(argv, options);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    ASSERT_NE(result.exit_code, kSetUpFailed) << result.errors;
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(report_text(result.output), "Disk full");
    EXPECT_EQ(result.errors, fault_line("categ.dat", "cannot write", ENOSPC));
}

TEST(Faults, NoFreeFileHandleIsTooManyFiles) {
    // The program needs its three standard streams and one handle for each
    // catalogue file (the launch batch is closed again before they open).
    // The lowest limit it can start under at all depends on the libraries it
    // loads, so the limit is raised one at a time until the program either
    // reports the fault or, wrongly, runs without it.
    TempDir dir;
    dir.write("grec.dat", kLinks);
    dir.write("categ.dat", kCategories);
    // A sanitizer's runtime needs free handles of its own for its checks;
    // below that it stops the program before the program's own opens.
    bool sanitizer_refused = false;
    for (int limit = 3; limit <= 64; ++limit) {
        ProcessOptions options;
        options.directory = dir.path();
        options.input = "x4";
        const ProcessResult result = run_process(
            {"sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"", program_path()},
            options);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << " at limit " << limit;
        if (result.exit_code != 0 && result.output.find(kReportModule) == std::string::npos) {
            // Too few handles even to load the program.
            sanitizer_refused = sanitizer_refused ||
                                result.errors.find("runtime error") != std::string::npos ||
                                result.errors.find("Sanitizer") != std::string::npos;
            continue;
        }
        if (sanitizer_refused && result.output.find(kReportModule) == std::string::npos) {
            GTEST_SKIP() << "the sanitizer's runtime needs more free handles than the program, "
                            "so they cannot run out at the program's own opens";
        }
        ASSERT_NE(result.output.find(kReportModule), std::string::npos)
            << "the program ran with " << limit << " handles before any report:\n"
            << result.output;
        EXPECT_EQ(report_text(result.output), "Too many files") << "limit " << limit;
        EXPECT_EQ(result.exit_code, kReportStatus);
        EXPECT_EQ(dir.read("grec.dat"), kLinks);
        EXPECT_EQ(dir.read("categ.dat"), kCategories);
        EXPECT_TRUE(
            result.errors.ends_with(": cannot open: " + std::string(std::strerror(EMFILE)) + "\n"))
            << result.errors;
        return;
    }
    FAIL() << "the program never started under any limit up to 64 handles";
}

TEST(Faults, RemovedWorkingDirectoryIsPathNotFound) {
    TempDir dir;
    fs::create_directory(dir / "gone");
    ProcessOptions options;
    options.directory = dir.path();
    options.input = "x4";
    const ProcessResult result = run_process(
        {"sh", "-c", "cd gone && rmdir \"$PWD\" && exec \"$0\"", program_path()}, options);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    // The launch batch is the first file opened, before the banner.
    EXPECT_EQ(report_text(result.output), "Path not found");
    EXPECT_EQ(result.output.find("Vandrel Quorvel"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, fault_line("rzp.bat", "cannot open", ENOENT));
    EXPECT_FALSE(dir.exists("rzp.bat"));
}

TEST(Faults, ReportOnATerminalWaitsForAKeyAndRestoresIt) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    fs::create_directory(dir / "gone");
    // The terminal's modes are recorded around the program in the folder
    // that stays.
    const std::string command =
        "stty -a > modes-before; env LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c "
        "'cd gone && rmdir \"$PWD\" && exec \"$0\"' " +
        sh_quoted(program_path()) + "; status=$?; stty -a > modes-after; exit $status";
    TmuxSession tmux(dir.path(), command);
    ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
    EXPECT_EQ(report_on_screen(tmux.screen()), "Path not found");
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    // Keys typed in the first moments of the report are thrown away.
    std::this_thread::sleep_for(kPastReportPause);
    tmux.send_keys({"x"});
    EXPECT_EQ(tmux.wait_for_exit(), kReportStatus);
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
}

}  // namespace
}  // namespace quorvel::testing
