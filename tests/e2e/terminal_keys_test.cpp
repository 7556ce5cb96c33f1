// Keys typed on a real terminal under tmux, both with the screen on it
// (curses) and with standard output redirected to a file (the keyboard read
// directly): every key's sequence is one key, so unknown and modified keys
// leave the catalogue alone byte for byte, and the keypad and the editing
// keys do what their caps say. Also the terminals curses cannot fully drive,
// TERM=dumb and TERM=vt100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/both_outputs.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

const std::string kTwoLinks = link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES");

// What a terminal sends, as the hex bytes of tmux send-keys -H.
const std::vector<std::string> kPageDown = {"1b", "5b", "36", "7e"};
const std::vector<std::string> kCtrlAltShiftPageDown = {"1b", "5b", "36", "3b", "38", "7e"};
const std::vector<std::string> kVt220F13 = {"1b", "5b", "32", "35", "7e"};
// A CSI with a private marker, parameters and an intermediate byte.
const std::vector<std::string> kUnknownWithIntermediate = {"1b", "5b", "3f", "36",
                                                           "3b", "35", "24", "70"};
const std::vector<std::string> kSs3Unknown = {"1b", "4f", "35", "7a"};
const std::vector<std::string> kKeypadPlus = {"1b", "4f", "6b"};
const std::vector<std::string> kKeypadSix = {"1b", "4f", "76"};
const std::vector<std::string> kKeypadFour = {"1b", "4f", "74"};
const std::vector<std::string> kKeypadEnter = {"1b", "4f", "4d"};

class TerminalKeys : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    std::string command() const {
        std::string run = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'";
        return with_output(run, GetParam().output);
    }

    bool wait_for(TmuxSession& tmux, const std::string& text) {
        return wait_for_output(tmux, GetParam().output, dir, text);
    }

    void start(TmuxSession& tmux) {
        ASSERT_TRUE(wait_for(tmux, "A catalogue and launcher for ZZT worlds"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(wait_for(tmux, "+ and - to move"));
    }

    static void send_hex(TmuxSession& tmux, std::vector<std::string> bytes) {
        bytes.insert(bytes.begin(), "-H");
        tmux.send_keys(bytes);
    }

    TempDir dir;
};

TEST_P(TerminalKeys, UnknownAndModifiedKeysAtTheMenuChangeNothing) {
    dir.write("grec.dat", kTwoLinks);
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    // Every one of these holds a digit of a command (6 deletes, 5, 2 and 8
    // prompt); none may reach the menu.
    for (const auto& key :
         {kPageDown, kCtrlAltShiftPageDown, kVt220F13, kUnknownWithIntermediate, kSs3Unknown}) {
        send_hex(tmux, key);
    }
    // As tmux sends them for its own key names.
    tmux.send_keys({"NPage", "C-M-S-NPage", "S-F3", "C-F12", "M-Up"});
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks);
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST_P(TerminalKeys, KeypadKeysAtTheMenuAreTheirCharacters) {
    dir.write("grec.dat", kTwoLinks);
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    // Keypad + selects Caves, keypad 6 deletes it, keypad 4 ends.
    send_hex(tmux, kKeypadPlus);
    send_hex(tmux, kKeypadSix);
    send_hex(tmux, kKeypadFour);
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"),
              link_record("Town", 0, "TOWN") + link_record("Caves", -1, "CAVES"));
}

TEST_P(TerminalKeys, LeftAndHomeEditTheField) {
    dir.write("grec.dat", kTwoLinks);
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"5"});
    ASSERT_TRUE(wait_for(tmux, "Link Name :"));
    // Overwrite mode: "ac", Left, "b" gives "ab"; Home, "X" gives "Xb".
    tmux.send_keys({"ac", "Left", "b", "Home", "X", "Enter"});
    ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
    // The same keys in their VT220 and SS3 forms.
    tmux.send_keys({"W.ZZ"});
    send_hex(tmux, {"1b", "5b", "31", "7e"});  // Home
    tmux.send_keys({"V"});
    send_hex(tmux, {"1b", "4f", "46"});  // End
    tmux.send_keys({"T", "Enter"});
    ASSERT_TRUE(wait_for(tmux, "Xb"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks + link_record("Xb", 0, "V.ZZT"));
}

TEST_P(TerminalKeys, KeypadEnterEndsTheField) {
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"5"});
    ASSERT_TRUE(wait_for(tmux, "Link Name :"));
    tmux.send_keys({"Kp"});
    send_hex(tmux, kKeypadEnter);
    ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
    tmux.send_keys({"K.ZZT"});
    send_hex(tmux, kKeypadEnter);
    ASSERT_TRUE(wait_for(tmux, "Kp"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), link_record("Kp", 0, "K.ZZT"));
}

INSTANTIATE_TEST_SUITE_P(Output, TerminalKeys, both_outputs(),
                         [](const auto& info) { return std::string(info.param.label); });

// On the curses screen the terminal is in keypad transmit mode, so tmux
// sends its own keypad keys in their application forms.
TEST(TerminalKeypad, TmuxKeypadKeysOnTheScreen) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("grec.dat", kTwoLinks);
    TmuxSession tmux(dir.path(), "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'");
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("+ and - to move"));
    tmux.send_keys({"KP+", "KP-", "KP+", "KP5"});
    ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
    tmux.send_keys({"New", "KPEnter"});
    ASSERT_TRUE(tmux.wait_for_text("Address (use %c then number for a category) :"));
    tmux.send_keys({"N.ZZT", "KPEnter"});
    ASSERT_TRUE(tmux.wait_for_text("New"));
    tmux.send_keys({"KP4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks + link_record("New", 0, "N.ZZT"));
}

class LimitedTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        dir.write("grec.dat", kTwoLinks);
    }
    std::string command(const std::string& term) const {
        return "TERM=" + term + " env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'";
    }
    TempDir dir;
};

TEST_F(LimitedTerminal, DumbTerminalGetsThePlainScrollingScreen) {
    TmuxSession tmux(dir.path(), command("dumb"));
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("+ and - to move"));
    EXPECT_TRUE(tmux.wait_for_text("Caves"));
    // Keys are read as on any terminal: PgDn is one key that does nothing.
    tmux.send_keys({"-H", "1b", "5b", "36", "7e"});
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks);
}

TEST_F(LimitedTerminal, Vt100LastScreenCarriesNoPadding) {
    TmuxSession tmux(dir.path(), command("vt100"));
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("+ and - to move"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    ASSERT_TRUE(tmux.wait_for_text("Vandrel Quorvel"));
    for (const std::string& row : tmux.screen()) {
        EXPECT_EQ(row.find("$<"), std::string::npos) << row;
    }
    EXPECT_TRUE(tmux.wait_for_text("Town"));
}

}  // namespace
}  // namespace quorvel::testing
