// The program on a real terminal under tmux at 80x25: what the screen shows,
// its colours and cursor, and that every ending gives the terminal back as
// it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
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

constexpr char kCyan[] = "\x1b[36m";
constexpr char kRed[] = "\x1b[31m";

// The foreground colour sequence in force where `text` first appears in a
// capture-pane -e screen (colours carry over from row to row).
std::string colour_at(const std::vector<std::string>& rows, const std::string& text) {
    std::string joined;
    for (const std::string& row : rows)
        joined += row + "\n";
    const std::size_t at = joined.find(text);
    if (at == std::string::npos)
        return "(text not found)";
    for (std::size_t pos = at; pos-- > 0;) {
        if (joined.compare(pos, 3, "\x1b[3") == 0 && pos + 4 < joined.size() &&
            joined[pos + 4] == 'm') {
            return joined.substr(pos, 5);
        }
    }
    return "(no colour)";
}

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
    TempDir dir;
};

const std::vector<std::string> kEmptyMainMenu = screen_rows({
    {"Vandrel Quorvel", "", "Main Category", "", ""},
    kCommandRows,
    {""},
});

TEST_F(TerminalTest, ShowsTheBannerThenTheMenuAndExitRestoresTheTerminal) {
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    std::vector<std::string> screen = tmux.screen();
    ASSERT_EQ(screen.size(), 25u);
    for (std::size_t row = 0; row < kEmptyMainMenu.size(); ++row) {
        EXPECT_EQ(trimmed(screen[row]), kEmptyMainMenu[row]) << "row " << row;
    }
    for (std::size_t row = kEmptyMainMenu.size(); row < 25; ++row) {
        EXPECT_EQ(trimmed(screen[row]), "") << "row " << row;
    }
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    // 17 lines printed with an empty window: the cursor waits on line 18.
    EXPECT_EQ(tmux.format("#{cursor_y}"), "17");

    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
    // The last screen stays on the terminal (tmux's own "Pane is dead" line
    // may have moved it up a row).
    EXPECT_TRUE(tmux.wait_for_text("Main Category"));
    EXPECT_TRUE(tmux.wait_for_text("+ and - to move"));
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST_F(TerminalTest, SelectedLinkIsRedAndTheRestCyan) {
    dir.write("grec.dat", link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES"));
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Caves"));
    const std::vector<std::string> rows = tmux.screen_with_escapes();
    EXPECT_EQ(colour_at(rows, "Town"), kRed);
    EXPECT_EQ(colour_at(rows, "Caves"), kCyan);
    EXPECT_EQ(colour_at(rows, "Vandrel Quorvel"), kCyan);
    EXPECT_EQ(colour_at(rows, "1. Rename Category"), kCyan);
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(TerminalTest, NamesShowControlBytesAsGlyphs) {
    // Esc, bell and byte 0x80 in a name show as their glyphs and never drive
    // the terminal.
    dir.write("grec.dat", link_record(std::string("A\x1b[2JB\x07\x80", 8), 0, "X"));
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    // The bell byte rings instead of showing, as in any printed text.
    EXPECT_EQ(trimmed(tmux.screen()[4]), "A\u2190[2JB\u00c7");
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(TerminalTest, TerminalCursesDoesNotKnowGetsPlainTextOnly) {
    // Without curses the screen is written as text; a name's escape bytes
    // still must not reach the terminal.
    dir.write("grec.dat", link_record("A\x1b[2JB", 0, "X"));
    TmuxSession tmux(dir.path(), "TERM=no-such-terminal '" + program_path() + "'");
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("A?[2JB"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(TerminalTest, BreakInAFieldEndsAfterAKeyAndStoresNothing) {
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    tmux.send_keys({"5"});
    ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
    tmux.send_text("Half typed");
    ASSERT_TRUE(tmux.wait_for_text("Link Name :Half typed"));
    tmux.send_keys({"C-c"});
    ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
    EXPECT_TRUE(tmux.wait_for_text("Link Name :Half typed*Break*"));
    // Keys typed in the first moments of the report are thrown away.
    std::this_thread::sleep_for(kPastReportPause);
    tmux.send_keys({"x"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), "");
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
}

// The fullest screen, a category whose window shows five links, on a
// terminal of 24 lines: the menu takes lines 1 to 23 and New Link's first
// prompt line 24; its second prompt scrolls the menu up one line.
TEST_F(TerminalTest, TheFullestMenuAndItsPromptsFitTwentyFourLines) {
    dir.write("categ.dat", category_record("Classics"));
    std::string links = link_record("Classics", 0, "%c1");
    for (const char* name : {"One", "Two", "Three", "Four", "Five", "Six"}) {
        links += link_record(name, 1, name);
    }
    dir.write("grec.dat", links);
    TmuxSession tmux(dir.path(), program_with_modes(), 80, 24);
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    tmux.send_keys({"x", "Space", "+", "+"});
    ASSERT_TRUE(tmux.wait_for_text("Five"));
    tmux.send_keys({"5"});
    ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
    std::vector<std::string> screen = tmux.screen();
    ASSERT_EQ(screen.size(), 24u);
    EXPECT_EQ(trimmed(screen[0]), "Vandrel Quorvel");
    EXPECT_EQ(trimmed(screen[2]), "Classics");
    EXPECT_EQ(trimmed(screen[3]), "Number : 1");
    EXPECT_EQ(trimmed(screen[5]), "One");
    EXPECT_EQ(trimmed(screen[9]), "Five");
    EXPECT_EQ(trimmed(screen[11]), "1. Rename Category");
    EXPECT_EQ(trimmed(screen[21]), "+ and - to move");
    EXPECT_EQ(trimmed(screen[22]), "");
    EXPECT_EQ(trimmed(screen[23]), "Link Name :");
    EXPECT_EQ(tmux.format("#{cursor_y}"), "23");

    tmux.send_text("Seven");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Address (use %c then number for a category) :"));
    screen = tmux.screen();
    EXPECT_EQ(trimmed(screen[0]), "");
    EXPECT_EQ(trimmed(screen[1]), "Classics");
    EXPECT_EQ(trimmed(screen[22]), "Link Name :Seven");
    EXPECT_EQ(trimmed(screen[23]), "Address (use %c then number for a category) :");
    tmux.send_text("SEVEN");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Vandrel Quorvel"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), links + link_record("Seven", 1, "SEVEN"));
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
}

// A terminal smaller than 80x24 is told so, with the keys that leave; other
// keys do nothing there, and the program goes on once it is large enough.
TEST_F(TerminalTest, TooSmallTerminalSaysSoUntilEnlarged) {
    TmuxSession tmux(dir.path(), program_with_modes(), 60, 20);
    ASSERT_TRUE(tmux.wait_for_text("at least 80 columns by 24 lines"));
    const std::vector<std::string> screen = tmux.screen();
    EXPECT_EQ(trimmed(screen[0]), "This needs a terminal of at least 80 columns by 24 lines;");
    EXPECT_EQ(trimmed(screen[1]), "this one has 60 by 20. Please enlarge it.");
    EXPECT_EQ(trimmed(screen[2]), "");
    EXPECT_EQ(trimmed(screen[3]), "Or press q, Esc or Ctrl-C to leave.");
    // 4 is Exit only at the menu, which cannot be seen: nothing happens.
    tmux.send_keys({"4"});
    tmux.resize(80, 23);
    ASSERT_TRUE(tmux.wait_for_text("this one has 80 by 23."));
    tmux.resize(80, 24);
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    EXPECT_EQ(tmux.format("#{pane_dead}"), "0");
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// q, Esc and Ctrl-C end the program from the message, at the banner or in
// the middle of a prompt the terminal shrank in, as Exit does: status 0,
// the terminal as it was, nothing written (the half-typed link neither).
TEST_F(TerminalTest, ATooSmallTerminalIsLeftByQEscOrCtrlC) {
    struct Case {
        const char* label;
        const char* key;
        bool in_a_prompt;
    };
    const std::vector<Case> cases = {
        {"q", "q", false},         {"Esc", "Escape", false},        {"CtrlC", "C-c", false},
        {"qInAPrompt", "q", true}, {"CtrlCInAPrompt", "C-c", true},
    };
    const std::string links = link_record("Town", 0, "TOWN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir here;
        here.write("grec.dat", links);
        here.write("categ.dat", "");
        TmuxSession tmux(here.path(), program_with_modes(), c.in_a_prompt ? 80 : 60,
                         c.in_a_prompt ? 25 : 20);
        if (c.in_a_prompt) {
            ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
            tmux.send_keys({"x", "5"});
            ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
            tmux.send_text("Half");
            ASSERT_TRUE(tmux.wait_for_text("Link Name :Half"));
            tmux.resize(60, 20);
        }
        ASSERT_TRUE(tmux.wait_for_text("Or press q, Esc or Ctrl-C to leave."));
        tmux.send_keys({c.key});
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        // The size, on stty's first line, is the pane's, which the case
        // may have changed.
        const auto modes = [&](const char* file) {
            const std::string all = here.read(file);
            return all.substr(all.find('\n'));
        };
        EXPECT_EQ(modes("modes-before"), modes("modes-after"));
        EXPECT_EQ(here.read("grec.dat"), links);
        EXPECT_EQ(here.read("categ.dat"), "");
        EXPECT_EQ(here.read("rzp.bat"), "");
    }
}

// Whether any SGR sequence of a capture-pane -e screen sets a colour
// (30-37, 38, 40-47, 48, 90-97, 100-107); 39 and 49, the default colours,
// set none.
bool sets_a_colour(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        for (std::size_t at = row.find("\x1b["); at != std::string::npos;
             at = row.find("\x1b[", at + 1)) {
            const std::size_t end = row.find_first_not_of("0123456789;:", at + 2);
            if (end == std::string::npos || row[end] != 'm') {
                continue;
            }
            std::size_t from = at + 2;
            while (from < end) {
                const std::size_t stop = std::min(row.find_first_of(";:", from), end);
                const int value = stop > from ? std::stoi(row.substr(from, stop - from)) : 0;
                if ((value >= 30 && value <= 38) || (value >= 40 && value <= 48) ||
                    (value >= 90 && value <= 97) || (value >= 100 && value <= 107)) {
                    return true;
                }
                from = stop + 1;
            }
        }
    }
    return false;
}

// NO_COLOR set and not empty: no colour at all, the selected link in
// reverse video, also on the last screen left after Exit. Set but empty,
// it is as if unset.
TEST_F(TerminalTest, NoColorShowsNoColourAndTheSelectionInReverse) {
    dir.write("grec.dat", link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES"));
    struct Case {
        const char* label;
        std::string setting;  // what goes before the program's shell
        bool coloured;
    };
    const std::vector<Case> cases = {
        {"unset", "", true},
        {"empty", "NO_COLOR=", true},
        {"set", "NO_COLOR=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TmuxSession tmux(dir.path(), program_with_modes(c.setting));
        ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(tmux.wait_for_text("Caves"));
        const std::vector<std::string> rows = tmux.screen_with_escapes();
        if (c.coloured) {
            EXPECT_EQ(colour_at(rows, "Town"), kRed);
            EXPECT_EQ(colour_at(rows, "Caves"), kCyan);
        } else {
            EXPECT_FALSE(sets_a_colour(rows));
            ASSERT_GE(rows.size(), 6u);
            EXPECT_TRUE(rows[4].starts_with("\x1b[7mTown")) << rows[4];
            EXPECT_EQ(rows[5].find("\x1b[7m"), std::string::npos) << rows[5];
        }
        tmux.send_keys({"4"});
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        ASSERT_TRUE(tmux.wait_for_text("+ and - to move"));
        EXPECT_EQ(sets_a_colour(tmux.screen_with_escapes()), c.coloured);
    }
}

TEST_F(TerminalTest, SignalsFromOutsideRestoreTheTerminal) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir here;
        TmuxSession tmux(here.path(), program_with_modes());
        ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
        tmux.send_keys({"x", "5"});
        ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
        tmux.send_text("Half");
        ASSERT_TRUE(tmux.wait_for_text("Link Name :Half"));
        ProcessOptions options;
        run_process({"kill", "-" + std::to_string(signal_number),
                     here.read("program-pid").substr(0, here.read("program-pid").find('\n'))},
                    options);
        EXPECT_EQ(tmux.wait_for_exit(), 128 + signal_number) << signal_number;
        EXPECT_EQ(here.read("modes-before"), here.read("modes-after")) << signal_number;
        EXPECT_EQ(here.read("grec.dat"), "") << signal_number;
    }
}

}  // namespace
}  // namespace quorvel::testing
