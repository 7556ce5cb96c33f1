// Signals and the terminal: a signal from outside while the menu waits for a
// key (on a terminal and with redirected input), a closed pipe on the
// output, the terminal going away under the program, and bytes in names
// that must never reach the terminal as its own control sequences.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

struct SignalCase {
    int number;
    const char* name;
};
const std::vector<SignalCase> kSignals = {
    {SIGTERM, "TERM"},
    {SIGHUP, "HUP"},
    {SIGINT, "INT"},
};

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Whether a capture-pane -e row holds a colour sequence that sets a red
// background (parameter 41), which only a sequence from a name could do.
bool sets_red_background(const std::string& row) {
    for (std::size_t at = row.find("\x1b["); at != std::string::npos;
         at = row.find("\x1b[", at + 2)) {
        const std::size_t end = row.find_first_not_of("0123456789;:", at + 2);
        if (end == std::string::npos || row[end] != 'm') {
            continue;
        }
        const std::string parameters = ";" + row.substr(at + 2, end - at - 2) + ";";
        if (parameters.find(";41;") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether the process has ended: gone, or a zombie nobody has reaped yet.
bool process_gone(const std::string& pid) {
    const ProcessResult ps = run_process({"ps", "-o", "stat=", "-p", pid}, ProcessOptions{});
    return ps.exit_code != 0 || trimmed(first_line(ps.output)).empty() ||
           ps.output.find('Z') != std::string::npos;
}

class SignalsOnTheTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

// Adds the link "Cave" through the menu and waits until the menu shows it.
void add_cave(TmuxSession& tmux) {
    tmux.send_keys({"5"});
    ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
    tmux.send_text("Cave");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Address (use %c then number for a category) :"));
    tmux.send_text("CAVE");
    tmux.send_keys({"Enter"});
    // The redrawn menu lists the new link and waits below the commands.
    ASSERT_TRUE(tmux.wait_for([](const std::vector<std::string>& rows) {
        return rows.size() > 4 && trimmed(rows[4]) == "Cave" &&
               trimmed(rows[0]) == "Vandrel Quorvel";
    }));
}

TEST_F(SignalsOnTheTerminal, SignalWhileTheMenuWaitsEndsWithItAndRestoresTheTerminal) {
    for (const SignalCase& signal : kSignals) {
        SCOPED_TRACE(signal.name);
        TempDir dir;
        TmuxSession tmux(dir.path(), program_with_modes());
        ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(tmux.wait_for_text("Main Category"));
        add_cave(tmux);
        EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");

        run_process(
            {"kill", "-" + std::to_string(signal.number), first_line(dir.read("program-pid"))},
            ProcessOptions{});
        EXPECT_EQ(tmux.wait_for_exit(), 128 + signal.number);
        EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
        // The completed command is on disk; the launch batch stays empty.
        EXPECT_EQ(dir.read("grec.dat"), link_record("Cave", 0, "CAVE"));
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

TEST(SignalsRedirected, SignalWhileTheMenuWaitsOnAnOpenInputEndsWithIt) {
    // The keys come through a named pipe that stays open, so the program
    // blocks in its read for the next key when the signal comes.
    const std::string script =
        "mkfifo keys || exit 99\n"
        "\"$0\" < keys > out 2> errors &\n"
        "pid=$!\n"
        "exec 3> keys\n"
        "printf 'x5Cave\\rCAVE\\r' >&3\n"
        "tries=0\n"
        "until [ \"$(grep -c '^+ and - to move' out)\" -ge 2 ]; do\n"
        "    tries=$((tries + 1)); [ $tries -gt 300 ] && exit 98\n"
        "    sleep 0.025\n"
        "done\n"
        "kill -\"$1\" $pid\n"
        "wait $pid\n"
        "echo $?\n";
    for (const SignalCase& signal : kSignals) {
        SCOPED_TRACE(signal.name);
        TempDir dir;
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult result =
            run_process({"sh", "-c", script, program_path(), signal.name}, options);
        ASSERT_TRUE(result.exited);
        ASSERT_EQ(result.exit_code, 0) << "the menu never came back: " << dir.read("out");
        EXPECT_EQ(result.output, std::to_string(128 + signal.number) + "\n");
        EXPECT_EQ(dir.read("errors"), "");
        EXPECT_EQ(dir.read("grec.dat"), link_record("Cave", 0, "CAVE"));
    }
}

TEST(SignalsRedirected, ClosedOutputPipeEndsTheProgramQuietly) {
    // An endless stream of keys that only redraw the menu: the program can
    // only stop because nobody reads its output any more.
    TempDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    options.timeout = std::chrono::milliseconds(20000);
    const ProcessResult result = run_process(
        {"sh", "-c", "{ yes M | \"$0\" 2> errors; echo $? > status; } | head -c 10 > head-out",
         program_path()},
        options);
    ASSERT_FALSE(result.timed_out) << "the program kept running with nobody reading";
    EXPECT_EQ(dir.read("head-out"), "Vandrel Qu");
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("errors"), "");
    EXPECT_EQ(result.errors, "");
}

TEST_F(SignalsOnTheTerminal, ProgramEndsWhenItsTerminalGoesAway) {
    struct Case {
        const char* what;
        std::string launcher;
    };
    // In its own session the terminal is not the program's controlling
    // terminal, so no hang-up signal comes: the program has to notice the
    // terminal is gone from its input.
    const std::vector<Case> cases = {
        {"controlling terminal", ""},
        {"session of its own", "setsid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TmuxSession tmux(dir.path(), program_with_modes(c.launcher));
        ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(tmux.wait_for_text("Main Category"));
        const std::string pid = first_line(dir.read("program-pid"));
        ASSERT_FALSE(pid.empty());
        ASSERT_FALSE(process_gone(pid));

        tmux.tmux({"kill-session", "-t", "quorvel"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!process_gone(pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(process_gone(pid)) << "process " << pid << " still runs";
        if (!process_gone(pid)) {
            run_process({"kill", "-KILL", pid}, ProcessOptions{});
        }
    }
}

TEST_F(SignalsOnTheTerminal, BytesInNamesNeverDriveTheTerminal) {
    TempDir dir;
    // The main category: a category link whose name would set the window
    // title, one whose name would paint the background red (and a cursor
    // move left, which is the program's own control action), and one with a
    // NUL, DEL, high bytes and a terminal reset.
    dir.write("grec.dat",
              link_record(std::string("T\x1b]0;pwned\x07X"), 0, "%c1") +
                  link_record("\x1b[41mRED\x1b[0m\x1d!", 0, "A") +
                  link_record(std::string("\x00\x7f\xda\xdb\xdc\xdd\xde\xdf\xfe\xff\x1b"
                                          "c!",
                                          13),
                              0, "B") +
                  link_record("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e"
                              "\x8f\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d",
                              1, "C") +
                  link_record("\x9e\x9f\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac"
                              "\xad\xae\xaf\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb",
                              1, "D") +
                  link_record("\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca"
                              "\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9",
                              1, "E"));
    dir.write("categ.dat",
              category_record("\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee"
                              "\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd"));
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    const std::string title = tmux.format("#{pane_title}");
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));

    const auto expect_rows = [&](const std::vector<std::string>& expected) {
        const std::vector<std::string> rows = tmux.screen();
        ASSERT_GE(rows.size(), expected.size());
        for (std::size_t row = 0; row < expected.size(); ++row) {
            EXPECT_EQ(trimmed(rows[row]), expected[row]) << "row " << row;
        }
        for (const std::string& row : tmux.screen_with_escapes()) {
            EXPECT_FALSE(sets_red_background(row)) << row;
        }
        EXPECT_EQ(tmux.format("#{pane_title}"), title);
    };
    // The bell byte rings and takes no cell; NUL shows as a blank; the
    // cursor-left byte lets "!" replace the "m" before it.
    expect_rows({
        "Vandrel Quorvel",
        "",
        "Main Category",
        "",
        "T\u2190]0;pwnedX",
        "\u2190[41mRED\u2190[0!",
        " \u2302\u250c\u2588\u2584\u258c\u2590\u2580\u25a0\u00a0\u2190c!",
        "",
        "1. Rename Category",
    });

    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 1"));
    expect_rows({
        "Vandrel Quorvel",
        "",
        "\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6"
        "\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a"
        "\u207f\u00b2",
        "Number : 1",
        "",
        "\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec"
        "\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2"
        "\u00a3\u00a5",
        "\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd"
        "\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563"
        "\u2551\u2557",
        "\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554"
        "\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b"
        "\u256a\u2518",
        "",
        "1. Rename Category",
    });

    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
}

}  // namespace
}  // namespace quorvel::testing
