// The program, every tool and the start script started with a standard
// stream closed, as a job of a desktop launcher or a service can be: no
// catalogue file or batch may take the closed descriptor, so the files end
// byte for byte as they do with every stream open. And --help and
// --version of the program and of every tool written to a full device,
// which is one line on standard error and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"
#include "support/world_tree.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// The catalogue's files, compared after each run.
constexpr std::string_view kCatalogueFiles[] = {"categ.dat", "grec.dat", "rzp.bat"};

// A catalogue worth spoiling: a category reached from the main one, and a
// world link in each. The game command prints on both outputs and reads a
// line, so a stream that has become a catalogue file would show in it.
void make_catalogue(const TempDir& dir) {
    dir.write("categ.dat", category_record("Classics"));
    dir.write("grec.dat", link_record("Town", 0, "TOWN") + link_record("Classics", 0, "%c1") +
                              link_record("Caves", 1, "CAVES"));
    dir.write("rzp.bat", "");
    put_world(dir / "g" / "ONE.ZZT", {.name = "One"});
    put_world(dir / "g" / "sub" / "TWO.ZZT", {.name = "Two"});
    put_world(dir / "g" / "sub" / "THREE.ZZT", {.name = "Three"});
    dir.write("game", "#!/bin/sh\necho \"played $1\"\necho \"game errors\" >&2\nread -r line\n");
    fs::permissions(dir / "game", fs::perms::owner_all);
}

std::string catalogue_of(const TempDir& dir) {
    std::string files;
    for (const std::string_view name : kCatalogueFiles) {
        files.append(name).append(":").append(dir.exists(name) ? dir.read(name) : "(none)");
        files.append("\n");
    }
    return files;
}

// The redirection of sh that closes a standard stream.
constexpr std::string_view kClosing[] = {"<&-", ">&-", "2>&-"};

// Runs `argv` in `dir` with the stream `closed` (0, 1 or 2) closed, or
// none when -1; `keys` are its input unless it is standard input that is
// closed.
ProcessResult run_with_closed(const TempDir& dir, const std::vector<std::string>& argv, int closed,
                              const std::string& keys) {
    std::vector<std::string> command = argv;
    if (closed >= 0) {
        command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + std::string(kClosing[closed])};
        command.insert(command.end(), argv.begin(), argv.end());
    }
    ProcessOptions options;
    options.directory = dir.path();
    options.input = closed == 0 ? "" : keys;
    options.environment = {"QUORVEL_GAME=" + (dir / "game").string(),
                           "QUORVEL_PROGRAM=" + program_path(), "HOME=" + dir.path().string(),
                           "XDG_STATE_HOME=" + (dir / "state").string()};
    return run_process(command, options);
}

fs::path script_path() {
    return fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel";
}

// Each case, run with every stream open and then with each closed: the
// catalogue files and the status must be the same. A closed input reads as
// an input at its end, so the run with it open is given none either.
TEST(ClosedStreams, NoFileOfTheCatalogueBecomesAStandardStream) {
    struct Case {
        std::string label;
        std::vector<std::string> argv;
        std::string keys;
    };
    const std::string program = program_path();
    const std::vector<Case> cases = {
        // The start-up key and Exit; the start script's first run launches
        // the first link (Space), whose game reads a line, and its second
        // exits. A screen written into a catalogue file, or a file read as
        // keys, would change the files.
        {"the menu", {program}, "x4"},
        {"the player's menu", {program, "--resume", "--player"}, "x4"},
        {"import", {program, "import", "g"}, ""},
        {"import --dry-run", {program, "import", "--dry-run", "g"}, ""},
        {"list", {program, "list"}, ""},
        {"check", {program, "check"}, ""},
        {"check --unlinked", {program, "check", "--unlinked"}, ""},
        {"play", {program, "play", "TOWN"}, "\n"},
        {"play --batch", {program, "play", "--batch", "rzp.bat"}, "\n"},
        {"the start script", {"/bin/sh", script_path().string()}, "x \nx4"},
    };
    for (const Case& c : cases) {
        for (int closed = 0; closed <= 2; ++closed) {
            SCOPED_TRACE(c.label + " " + std::string(kClosing[closed]));
            TempDir open_run;
            TempDir closed_run;
            make_catalogue(open_run);
            make_catalogue(closed_run);
            if (c.label == "play --batch") {
                open_run.write("rzp.bat", "zzt.exe TOWN\r\nquorvel.bat\r\n");
                closed_run.write("rzp.bat", "zzt.exe TOWN\r\nquorvel.bat\r\n");
            }
            const ProcessResult expected =
                run_with_closed(open_run, c.argv, -1, closed == 0 ? "" : c.keys);
            const ProcessResult result = run_with_closed(closed_run, c.argv, closed, c.keys);
            ASSERT_TRUE(expected.exited) << expected.errors;
            ASSERT_TRUE(result.exited) << result.errors;
            EXPECT_EQ(result.exit_code, expected.exit_code) << result.errors;
            EXPECT_EQ(catalogue_of(closed_run), catalogue_of(open_run));
            // What would have gone to the closed stream goes nowhere.
            if (closed == 1) {
                EXPECT_EQ(result.output, "");
            }
            if (closed == 2) {
                EXPECT_EQ(result.errors, "");
            }
        }
    }
}

// The menu with Exit and with an input at its end changes nothing: worked
// out by hand, so that the table above does not rest on the open run alone.
TEST(ClosedStreams, TheMenuLeavesTheCatalogueAsItWas) {
    for (int closed = 0; closed <= 2; ++closed) {
        SCOPED_TRACE(kClosing[closed]);
        TempDir dir;
        make_catalogue(dir);
        const std::string before = catalogue_of(dir);
        const ProcessResult result = run_with_closed(dir, {program_path()}, closed, "x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(catalogue_of(dir), before);
    }
}

// The menu with its screen on a terminal and standard input or error
// closed (a closed standard output is no terminal): a closed input ends the
// run at the banner, and Exit with standard error closed changes nothing.
TEST(ClosedStreams, OnATerminalTheCatalogueStaysAsItWas) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    for (const std::string_view closing : {"<&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        TempDir dir;
        make_catalogue(dir);
        const std::string before = catalogue_of(dir);
        TmuxSession tmux(dir.path(), sh_quoted(program_path()) + " " + std::string(closing));
        if (closing == "2>&-") {
            ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
            tmux.send_keys({"x"});
            ASSERT_TRUE(tmux.wait_for_text("Main Category"));
            tmux.send_keys({"4"});
        }
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        EXPECT_EQ(catalogue_of(dir), before);
    }
}

// The start script opens /dev/null on a closed stream itself, so that any
// program it runs is given all three open: a stub program records which.
TEST(ClosedStreams, TheStartScriptRunsItsProgramWithEveryStreamOpen) {
    for (int closed = 0; closed <= 2; ++closed) {
        SCOPED_TRACE(kClosing[closed]);
        TempDir dir;
        const std::string log = (dir / "streams.log").string();
        dir.write("program",
                  "#!/bin/sh\n"
                  "is_open() {\n"
                  "    if [ \"$1\" = 2 ]; then (true 9>&2); else (true 9>&\"$1\") 2>/dev/null; fi\n"
                  "}\n"
                  "for fd in 0 1 2; do\n"
                  "    if is_open $fd; then\n"
                  "        echo \"$fd open\" >> " +
                      sh_quoted(log) +
                      "\n"
                      "    else\n"
                      "        echo \"$fd closed\" >> " +
                      sh_quoted(log) +
                      "\n"
                      "    fi\n"
                      "done\n");
        fs::permissions(dir / "program", fs::perms::owner_all);
        std::vector<std::string> command = {"/bin/sh",
                                            "-c",
                                            "exec \"$0\" \"$@\" " + std::string(kClosing[closed]),
                                            "env",
                                            "QUORVEL_PROGRAM=" + (dir / "program").string(),
                                            "/bin/sh",
                                            script_path().string()};
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult result = run_process(command, options);
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(dir.read("streams.log"), "0 open\n1 open\n2 open\n");
    }
}

// Every --help and --version, of the program and of each tool, to a full
// device: one line on standard error and status 2.
TEST(OutputFailures, HelpAndVersionToAFullDeviceEndWithStatusTwo) {
    std::vector<std::vector<std::string>> commands = {{"--help"}, {"--version"}};
    for (const std::string tool : {"import", "list", "check", "play"}) {
        commands.push_back({tool, "--help"});
        commands.push_back({tool, "--version"});
    }
    for (const std::vector<std::string>& arguments : commands) {
        const std::string who = arguments.size() == 1 ? "quorvel" : "quorvel " + arguments.front();
        SCOPED_TRACE(who + " " + arguments.back());
        TempDir dir;
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full",
                                         program_path()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult result = run_process(argv, options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.errors, who + ": cannot write the output: No space left on device\n");
    }
}

// Each tool's --version is the program's.
TEST(OutputFailures, EveryToolAnswersVersionAsTheProgramDoes) {
    TempDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult program = run_process({program_path(), "--version"}, options);
    ASSERT_TRUE(program.output.starts_with("quorvel ")) << program.output;
    for (const std::string tool : {"import", "list", "check", "play"}) {
        SCOPED_TRACE(tool);
        const ProcessResult result = run_process({program_path(), tool, "--version"}, options);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, program.output);
        EXPECT_FALSE(dir.exists("grec.dat"));
    }
}

}  // namespace
}  // namespace quorvel::testing
