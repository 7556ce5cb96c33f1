// The program's command line, run as the real program and through the start
// script: a line it refuses is one line on standard error naming what is
// wrong and pointing to --help, status 2, and not a file created or changed
// (the catalogue, an armed launch batch, the state folder); --help and
// --version are answered with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// A catalogue directory with every file a run could touch: the catalogue,
// an armed launch batch a run would empty, and a state folder with a place
// a --resume run would rewrite.
struct Directory {
    TempDir dir;
    Directory() {
        dir.write("grec.dat", link_record("Town", 0, "TOWN"));
        dir.write("categ.dat", category_record("One"));
        dir.write("rzp.bat", "zzt.exe TOWN\r\nquorvel.bat\r\n");
        fs::create_directories(dir / "home/.local/state/quorvel");
        dir.write("home/.local/state/quorvel/0123456789abcdef.state", "kept\n");
    }

    ProcessResult run(std::vector<std::string> argv) const {
        ProcessOptions options;
        options.directory = dir.path();
        options.input = "x4";
        options.environment = {"HOME=" + (dir / "home").string(), "XDG_STATE_HOME="};
        return run_process(argv, options);
    }
};

fs::path script_path() {
    return fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel";
}

TEST(CommandLine, RefusesWhatItDoesNotKnowAndTouchesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string what;  // the line's words between "quorvel: " and the pointer
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        // No short options: -h is not --help.
        {{"-h"}, "unknown option -h"},
        {{"lsit"}, "unknown command lsit"},
        {{"--resume", "--player", "extra"}, "unknown command extra"},
        {{"--key-wait", "5"}, "the value 5 of --key-wait is not a whole number from 25 to 60000"},
        {{"--key-wait=60001"},
         "the value 60001 of --key-wait is not a whole number from 25 to 60000"},
        {{"--key-wait", "1e3"},
         "the value 1e3 of --key-wait is not a whole number from 25 to 60000"},
        {{"--resume", "--key-wait"}, "the option --key-wait needs a value (MS)"},
        {{"--player=1"}, "the option --player takes no value"},
        // The whole line is read before anything is answered.
        {{"--help", "--bogus"}, "unknown option --bogus"},
    };
    const std::vector<std::vector<std::string>> ways = {
        {program_path()},
        {"env", "QUORVEL_PROGRAM=" + program_path(), "sh", script_path().string()}};
    for (const std::vector<std::string>& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(way.back() + " " + c.arguments.front());
            const Directory directory;
            const auto before = directory.dir.snapshot();
            std::vector<std::string> argv = way;
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            const ProcessResult result = directory.run(argv);
            ASSERT_TRUE(result.exited);
            EXPECT_EQ(result.exit_code, 2);
            EXPECT_EQ(result.errors, "quorvel: " + c.what + "; see 'quorvel --help'\n");
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(directory.dir.snapshot(), before);
        }
    }
}

// --help and --version, alone or with the options of a run, answer on
// standard output with status 0 and start nothing; through the start script
// too, whose cycle ends there.
TEST(CommandLine, AnswersHelpAndVersionAndTouchesNothing) {
    for (const bool through_script : {false, true}) {
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{"--help"},
                                                   {"--resume", "--help"},
                                                   {"--version"},
                                                   {"--key-wait=100", "--version"}}) {
            SCOPED_TRACE(std::string(through_script ? "script " : "") + arguments.front());
            const Directory directory;
            const auto before = directory.dir.snapshot();
            std::vector<std::string> argv = {program_path()};
            if (through_script) {
                argv = {"env", "QUORVEL_PROGRAM=" + program_path(), "sh", script_path().string()};
            }
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            const ProcessResult result = directory.run(argv);
            ASSERT_TRUE(result.exited);
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_EQ(result.errors, "");
            if (arguments.back() == "--version") {
                EXPECT_EQ(result.output.rfind("quorvel ", 0), 0u) << result.output;
                EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
            } else {
                EXPECT_EQ(result.output.rfind("Usage: quorvel [--resume] [--player] "
                                              "[--key-wait MS] [--cycle]\n",
                                              0),
                          0u)
                    << result.output;
            }
            EXPECT_EQ(directory.dir.snapshot(), before);
        }
    }
}

// Under --cycle, as the start script runs it, an answer ends with status 3
// so that the script can tell it from an Exit; a refusal is still 2.
TEST(CommandLine, UnderTheCycleAnAnswerHasAStatusOfItsOwn) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {{"--cycle", "--help"}, 3},
        {{"--resume", "--version", "--cycle"}, 3},
        {{"--cycle", "--bogus"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Directory directory;
        const auto before = directory.dir.snapshot();
        std::vector<std::string> argv = {program_path()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = directory.run(argv);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, c.status);
        EXPECT_EQ(directory.dir.snapshot(), before);
    }
}

}  // namespace
}  // namespace quorvel::testing
