// The tools where things go wrong: an import killed at each write of the
// catalogue in turn (by strace's fault injection) or stopped by a full disk
// at each record, which check reports until the next import ends with the
// catalogue one whole import makes; a full standard output, which is one line on standard error
// and a status that is not 0; an import whose reader does not read; and a
// link file far larger than the menu can list, which list and check read in
// bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/size_limit.hpp"
#include "support/temp_dir.hpp"
#include "support/world_tree.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

ProcessResult run_in(const TempDir& dir, std::vector<std::string> argv) {
    ProcessOptions options;
    options.directory = dir.path();
    return run_process(argv, options);
}

void make_tree(const TempDir& dir) {
    put_world(dir / "g" / "a" / "ONE.ZZT", {.name = "One"});
    put_world(dir / "g" / "a" / "TWO.ZZT", {.name = "Two"});
    put_world(dir / "g" / "b" / "THREE.ZZT", {.name = "Three"});
    put_world(dir / "g" / "b" / "c" / "FOUR.ZZT", {.name = "Four"});
    put_world(dir / "g" / "b" / "c" / "FIVE.ZZT", {.name = "Five"});
    // A folder of nothing but one subfolder, one category named after both.
    put_world(dir / "g" / "d" / "WORLDS" / "SIX.ZZT", {.name = "Six"});
    put_world(dir / "g" / "d" / "WORLDS" / "SEVEN.ZZT", {.name = "Seven"});
}

// A larger tree: a folder of 110 worlds (a continuation), a folder of 105
// two-world subfolders (a continuation of category links), a folder with a
// name too long for an address (aliases), and one-world folders that merge.
void make_large_tree(const TempDir& dir) {
    make_tree(dir);
    const auto numbered = [](int n) { return std::to_string(1000 + n).substr(1); };
    for (int n = 0; n < 110; ++n) {
        put_world(dir / "g" / "e" / ("W" + numbered(n) + ".ZZT"), {.name = "World " + numbered(n)});
    }
    for (int n = 0; n < 105; ++n) {
        const fs::path sub = dir / "g" / "m" / ("sub" + numbered(n));
        put_world(sub / "A.ZZT", {.name = "A " + numbered(n)});
        put_world(sub / "B.ZZT", {.name = "B " + numbered(n)});
    }
    for (int n = 0; n < 3; ++n) {
        put_world(
            dir / "g" / "A folder name too long for an address" / ("L" + numbered(n) + ".ZZT"),
            {.name = "Long " + numbered(n)});
        put_world(dir / "g" / ("one" + numbered(n)) / "ONLY.ZZT", {.name = "Only " + numbered(n)});
    }
}

// What comes to a tree after its first import: worlds in folders it has,
// and new folders, one of them a continuation's worth.
void add_to_tree(const TempDir& dir, bool large) {
    put_world(dir / "g" / "a" / "EXTRA.ZZT", {.name = "Extra"});
    put_world(dir / "g" / "b" / "c" / "NEW.ZZT", {.name = "New"});
    put_world(dir / "g" / "n" / "X.ZZT", {.name = "X"});
    put_world(dir / "g" / "n" / "o" / "Y.ZZT", {.name = "Y"});
    put_world(dir / "g" / "n" / "o" / "Z.ZZT", {.name = "Z"});
    for (int n = 0; large && n < 20; ++n) {
        put_world(dir / "g" / "e" / ("V" + std::to_string(n) + ".ZZT"),
                  {.name = "Late " + std::to_string(n)});
    }
    for (int n = 0; large && n < 100; ++n) {
        put_world(dir / "g" / "p" / ("P" + std::to_string(n) + ".ZZT"),
                  {.name = "Pale " + std::to_string(n)});
    }
}

std::vector<std::string> outline_of(const TempDir& dir) {
    return catalogue_outline(dir.exists("categ.dat") ? dir.read("categ.dat") : "",
                             dir.exists("grec.dat") ? dir.read("grec.dat") : "");
}

std::size_t file_bytes(const TempDir& dir, std::string_view name) {
    return dir.exists(name) ? dir.read(name).size() : 0;
}

// An import of "g" cut short, by a kill at one of its writes or by a file
// size limit (a full disk), and then run again whole, ends with the
// catalogue one whole import makes: the same outline, so the same
// categories, none of them empty or linked twice, and every world once.
struct CutImport {
    const char* what;
    bool large;
    bool existing;  // "g" imported before worlds and folders were added
    bool killed;    // otherwise stopped by a full disk
    int every;      // the kill points (the nth write) or link records tried, 1 in `every`
};

TEST(ToolFaults, AnImportCutShortThenRunAgainEndsAsOneWholeImport) {
    const bool have_strace = ::access("/usr/bin/strace", X_OK) == 0;
    const CutImport cases[] = {
        {"small tree, new catalogue, killed at each write", false, false, true, 1},
        {"small tree, existing catalogue, killed at each write", false, true, true, 1},
        {"large tree, new catalogue, killed at each write", true, false, true, 1},
        {"large tree, existing catalogue, killed at each write", true, true, true, 1},
        {"small tree, new catalogue, disk full at each link record", false, false, false, 1},
        {"small tree, existing catalogue, disk full at each link record", false, true, false, 1},
        {"large tree, new catalogue, disk full at sampled records", true, false, false, 53},
        {"large tree, existing catalogue, disk full at sampled records", true, true, false, 29},
    };
    const auto prepare = [](const TempDir& dir, const CutImport& cut) {
        cut.large ? make_large_tree(dir) : make_tree(dir);
        if (cut.existing) {
            EXPECT_EQ(run_in(dir, {program_path(), "import", "g"}).exit_code, 0);
        }
        add_to_tree(dir, cut.large);
    };
    for (const CutImport& cut : cases) {
        SCOPED_TRACE(cut.what);
        if (cut.killed && !have_strace) {
            continue;
        }
        const TempDir whole;
        prepare(whole, cut);
        ASSERT_EQ(run_in(whole, {program_path(), "import", "g"}).exit_code, 0);
        const std::vector<std::string> wanted = outline_of(whole);
        const std::size_t records = file_bytes(whole, "grec.dat") / 72;
        bool cut_short = true;
        for (int point = (cut.every + 1) / 2; cut_short; point += cut.every) {
            SCOPED_TRACE(point);
            const TempDir dir;
            prepare(dir, cut);
            // A kill point counts writes; a limit counts link records past
            // what the file held (categ.dat's records are 30 bytes, so a
            // new catalogue's categories are cut at the first few).
            const std::string limit = std::to_string(file_bytes(dir, "grec.dat") + 72 * point);
            const std::vector<std::string> wrapper =
                cut.killed
                    ? std::vector<
                          std::string>{"/usr/bin/strace",
                                       "-f",
                                       "-o",
                                       "/dev/null",
                                       "-e",
                                       "inject=pwrite64:signal=KILL:when=" + std::to_string(point)}
                    : std::vector<std::string>{"prlimit", "--fsize=" + limit};
            const ProcessResult first =
                run_wrapped(dir, wrapper, {program_path(), "import", "g"}, "");
            // Once the import goes through whole, every point has been tried.
            cut_short = !first.exited || first.exit_code != 0;
            // Until then, check tells that something is missing.
            if (outline_of(dir) != wanted) {
                const ProcessResult checked =
                    run_in(dir, {program_path(), "check", "--unlinked", "g"});
                EXPECT_EQ(checked.exit_code, 1) << checked.output;
            }
            const ProcessResult again = run_in(dir, {program_path(), "import", "g"});
            EXPECT_EQ(again.exit_code, 0) << again.output << again.errors;
            const std::vector<std::string> got = outline_of(dir);
            EXPECT_EQ(got, wanted);
            EXPECT_EQ(file_bytes(dir, "grec.dat") / 72, records);
            EXPECT_EQ(run_in(dir, {program_path(), "check"}).output, "No problems found.\n");
            if (got != wanted) {
                break;  // one point's difference tells enough
            }
        }
    }
}

TEST(ToolFaults, AFullStandardOutputEndsEveryToolWithAStatus) {
    TempDir dir;
    make_tree(dir);
    for (const std::string tool : {"import", "list", "check"}) {
        SCOPED_TRACE(tool);
        const ProcessResult result =
            run_in(dir, {"/bin/sh", "-c", "'" + program_path() + "' " + tool + " > /dev/full"});
        EXPECT_NE(result.exit_code, 0);
        EXPECT_EQ(result.errors,
                  "quorvel " + tool + ": cannot write the output: No space left on device\n");
    }
}

// An import whose reader does not read holds no lock while it waits to
// print: another import of the same catalogue goes ahead at once.
TEST(ToolFaults, AnImportWaitingOnItsReaderHoldsNoOneUp) {
    TempDir dir;
    for (int n = 0; n < 1500; ++n) {
        put_world(dir / "big" / ("W" + std::to_string(n) + ".ZZT"), {.name = "World"});
    }
    put_world(dir / "small" / "ONE.ZZT", {.name = "One"});
    // The reader reads nothing for five seconds; 1,500 lines fill the pipe.
    const std::string started = (dir / "started").string();
    const std::string script = "'" + program_path() + "' import big | { touch '" + started +
                               "'; sleep 5; cat > /dev/null; }";
    ProcessOptions background;
    background.directory = dir.path();
    background.timeout = std::chrono::milliseconds(20000);
    const std::string link_file = (dir / "grec.dat").string();
    std::thread writer([&] { run_process({"/bin/sh", "-c", script}, background); });
    // Wait until the big import's records are all written.
    for (int tries = 0;
         tries < 100 && (!fs::exists(link_file) || fs::file_size(link_file) < 1500U * 72U);
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ProcessOptions quick;
    quick.directory = dir.path();
    quick.timeout = std::chrono::milliseconds(2000);
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult second = run_process({program_path(), "import", "small"}, quick);
    const auto took = std::chrono::steady_clock::now() - start;
    writer.join();
    EXPECT_FALSE(second.timed_out);
    EXPECT_EQ(second.exit_code, 0) << second.errors;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_NE(second.output.find("1 added"), std::string::npos) << second.output;
}

// The peak resident memory, in KiB, of the program run in `dir` with these
// arguments and its standard output thrown away.
long peak_kib(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {program_path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        // Under AddressSanitizer, freed memory is held back a while unless
        // told otherwise; without it, the setting does nothing.
        ::setenv("ASAN_OPTIONS", "quarantine_size_mb=1:detect_leaks=0", 1);
        if (::chdir(dir.path().c_str()) != 0) {
            ::_exit(127);
        }
        std::vector<char*> pointers;
        for (std::string& word : argv) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
        ::execv(pointers.front(), pointers.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status));
    return usage.ru_maxrss;
}

// A link file of 108 MB of zeros (1.5 million records, sparse on disk):
// list and check read its records past the menu's reach block by block.
TEST(ToolFaults, ListAndCheckStreamAHugeLinkFile) {
    TempDir dir;
    dir.write("grec.dat", "");
    fs::resize_file(dir / "grec.dat", 1'500'000ULL * 72);
    for (const std::string tool : {"list", "check"}) {
        SCOPED_TRACE(tool);
        // Holding the records would take 108 MB at least.
        EXPECT_LT(peak_kib(dir, {tool}), 80 * 1024);
    }
}

}  // namespace
}  // namespace quorvel::testing
