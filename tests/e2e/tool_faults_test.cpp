// The tools where things go wrong: an import killed at each write of the
// catalogue in turn (by strace's fault injection), after which the next
// import completes the catalogue without a second copy of anything and check
// finds nothing; a full standard output, which is one line on standard error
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
}

TEST(ToolFaults, KilledAtAnyWriteTheNextImportLeavesNothingTwice) {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "strace is not installed";
    }
    for (int write = 1; write <= 8; ++write) {
        SCOPED_TRACE(write);
        TempDir dir;
        make_tree(dir);
        run_in(dir, {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e",
                     "inject=pwrite64:signal=KILL:when=" + std::to_string(write), program_path(),
                     "import", "g"});
        const ProcessResult again = run_in(dir, {program_path(), "import", "g"});
        EXPECT_EQ(again.exit_code, 0) << again.output << again.errors;
        const ProcessResult checked = run_in(dir, {program_path(), "check"});
        EXPECT_EQ(checked.output, "No problems found.\n");
        const Walked walked = walk_catalogue(read_links(dir.read("grec.dat")));
        EXPECT_EQ(walked.worlds.size(), 5U);
        std::size_t links = 0;
        for (const ReadLink& link : read_links(dir.read("grec.dat"))) {
            links += link.category >= 0 ? 1 : 0;
        }
        // Five worlds and the links to "g", "b" and "c" ("a" has two worlds
        // too): nothing more.
        EXPECT_EQ(links, 9U);
        EXPECT_EQ(dir.read("categ.dat").size(), 4U * 30U);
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
