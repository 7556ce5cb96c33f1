// The program on a real terminal under tmux at 80x25: what the screen shows,
// its colours and cursor, and that every ending gives the terminal back as
// it was.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

constexpr char kCyan[] = "\x1b[36m";
constexpr char kRed[] = "\x1b[31m";

std::string trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

// The shell command that runs the program with the terminal's modes
// recorded before and after, so a test can compare them.
std::string program_with_modes() {
    return "stty -a > modes-before; env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() +
           "'; status=$?; stty -a > modes-after; exit $status";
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
    "Vandrel Quorvel", "", "Main Category", "", "",
    "1. Rename Category", "2. Rename Link", "3. Back", "4. Exit", "5. New Link",
    "6. Delete Link", "7. New Category", "8. Change Address", "Space to use link",
    "M to return to Main Menu", "+ and - to move", "",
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
    EXPECT_EQ(tmux.format("#{cursor_y}"), "16");  // line 17 in the main category

    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
    // The last screen stays on the terminal.
    EXPECT_EQ(trimmed(tmux.screen()[2]), "Main Category");
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST_F(TerminalTest, SelectedLinkIsRedAndTheRestCyan) {
    dir.write("grec.dat", link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES"));
    TmuxSession tmux(dir.path(), program_with_modes());
    ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Caves"));
    const std::vector<std::string> rows = tmux.screen_with_escapes();
    ASSERT_GE(rows.size(), 7u);
    EXPECT_NE(rows[4].find(std::string(kRed) + "Town"), std::string::npos) << rows[4];
    EXPECT_NE(rows[5].find(std::string(kCyan) + "Caves"), std::string::npos) << rows[5];
    EXPECT_NE(rows[0].find(std::string(kCyan) + "Vandrel Quorvel"), std::string::npos) << rows[0];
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
    EXPECT_EQ(trimmed(tmux.screen()[4]), "A\u2190[2JB\u2022\u00c7");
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
        TmuxSession tmux(here.path(), program_with_modes() + "");
        ASSERT_TRUE(tmux.wait_for_text("A catalogue"));
        tmux.send_keys({"x", "5"});
        ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
        tmux.send_text("Half");
        ASSERT_TRUE(tmux.wait_for_text("Link Name :Half"));
        const std::string pid = tmux.format("#{pane_pid}");
        // The pane runs the shell; the program is its child.
        ProcessOptions options;
        run_process({"pkill", "-" + std::to_string(signal_number), "-P", pid}, options);
        EXPECT_EQ(tmux.wait_for_exit(), 128 + signal_number) << signal_number;
        EXPECT_EQ(here.read("modes-before"), here.read("modes-after")) << signal_number;
        EXPECT_EQ(here.read("grec.dat"), "") << signal_number;
    }
}

}  // namespace
}  // namespace quorvel::testing
