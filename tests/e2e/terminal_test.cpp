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

const std::vector<std::string> kEmptyMainMenu = {
    "Vandrel Quorvel",
    "",
    "Main Category",
    "",
    "",
    "1. Rename Category",
    "2. Rename Link",
    "3. Back",
    "4. Exit",
    "5. New Link",
    "6. Delete Link",
    "7. New Category",
    "8. Change Address",
    "Space to use link",
    "M to return to Main Menu",
    "+ and - to move",
    "",
};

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

TEST_F(TerminalTest, TooSmallTerminalSaysSoUntilEnlarged) {
    TmuxSession tmux(dir.path(), program_with_modes(), 60, 20);
    ASSERT_TRUE(tmux.wait_for_text("at least 80 columns by 25 lines"));
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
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
