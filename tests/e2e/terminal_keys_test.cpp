// Keys typed on a real terminal under tmux, both with the screen on it
// (curses) and with standard output redirected to a file (the keyboard read
// directly): every key's sequence is one key, so unknown and modified keys
// leave the catalogue alone byte for byte, and the keypad and the editing
// keys do what their caps say; terminal replies, 8-bit introducers, keys
// split by a slow link or cut right after their Esc, Alt keys and bracketed
// pastes (those that pause or carry a false end marker too) never run a
// command.
// Also the terminals curses cannot fully drive, TERM=dumb and TERM=vt100,
// and a suspend and resume of the keyboard read without curses, on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/both_outputs.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

const std::string kTwoLinks = link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES");
const std::string kOneCategory = category_record("Classics");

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

    std::string command(const std::string& arguments = "") const {
        // The player's recently-played list goes to a state folder of the
        // test's own.
        std::string run = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME='" +
                          state.path().string() + "' '" + program_path() + "'" + arguments;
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

    // The catalogue the tests start from: two links and one category.
    void write_catalogue() {
        dir.write("grec.dat", kTwoLinks);
        dir.write("categ.dat", kOneCategory);
    }

    // The files after a run: the links as `links`, the category as it was,
    // and no world launched.
    void expect_files(const std::string& links) {
        EXPECT_EQ(dir.read("grec.dat"), links);
        EXPECT_EQ(dir.read("categ.dat"), kOneCategory);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }

    static void send_hex(TmuxSession& tmux, std::vector<std::string> bytes) {
        bytes.insert(bytes.begin(), "-H");
        tmux.send_keys(bytes);
    }

    // `key` cut after its Esc by `pause_ms`, as a slow link cuts it.
    static void send_cut(TmuxSession& tmux, std::string_view key, int pause_ms) {
        send_hex(tmux, {"1b"});
        pause(pause_ms);
        send_hex(tmux, hex_of(key.substr(1)));
    }

    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    TempDir dir;
    TempDir state;
};

// Longer than the key wait: what a test waits after an Esc in the find
// before the next key, which would otherwise be Alt with it.
constexpr int kPastTheKeyWaitMs = 1100;

// Keys cut right after their Esc: PgDn holds the 6 of Delete Link, and an
// X10 mouse report the blank that launches.
const std::string kCutPageDown = "\x1b[6~";
const std::string kCutMouse = "\x1b[M 44";

// In the find a key cut after its Esc within the key wait is one key, so the
// find stays open and the menu never sees the rest.
TEST_P(TerminalKeys, AKeyCutAfterEscInTheFindIsOneKey) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command(" --player"));
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"/"});
    ASSERT_TRUE(wait_for(tmux, "Find :"));
    for (const int pause_ms : {30, 900}) {
        send_cut(tmux, kCutPageDown, pause_ms);
        send_cut(tmux, kCutMouse, pause_ms);
    }
    // Still in the find: the typed text finds Caves.
    tmux.send_text("av");
    ASSERT_TRUE(wait_for(tmux, "Find :av"));
    tmux.send_keys({"Escape"});
    pause(kPastTheKeyWaitMs);
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks);
}

// At a prompt Esc erases the line at once, and the rest of a key cut after
// it, coming whole within the key wait, is not typed; a cut paste start
// still opens the paste.
TEST_P(TerminalKeys, TheRestOfAKeyCutAfterEscInAPromptIsNotTyped) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"5"});
    ASSERT_TRUE(wait_for(tmux, "Link Name :"));
    for (const int pause_ms : {30, 900}) {
        tmux.send_text("abc");
        send_cut(tmux, "\x1b[D", pause_ms);
        tmux.send_text("d");
        send_cut(tmux, kCutPageDown, pause_ms);
        tmux.send_text("e");
        send_cut(tmux, kCutMouse, pause_ms);
        tmux.send_text("f");
        send_cut(tmux, "\x1bOu", pause_ms);
        tmux.send_text("g");
        send_cut(tmux, "\x1bP1$r0;1m\x1b\\", pause_ms);
    }
    tmux.send_text("h");
    send_cut(tmux, bracketed("Pa 6"), 30);
    pause(50);
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
    tmux.send_keys({"X", "Enter"});
    ASSERT_TRUE(wait_for(tmux, "Pa 6"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks + link_record("Pa 6", 0, "X"));
}

// Pastes that lie or pause are still one paste each: an end marker with
// more right behind it, a start marker inside, a pause of 1.2 s, an Esc
// just before the paste. At the banner and at the menu (without --player)
// none of them runs a command.
TEST_P(TerminalKeys, PastesThatLieOrPauseRunNoCommand) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_TRUE(wait_for(tmux, "A catalogue and launcher for ZZT worlds"));
    tmux.send_bracketed("x\x1b[201~ 4");
    ASSERT_TRUE(wait_for(tmux, "+ and - to move"));
    tmux.send_bracketed("x\x1b[201~ 4");
    tmux.send_bracketed("a\x1b[200~5\x1b[201~6");
    send_hex(tmux, hex_of("\x1b[200~a"));
    pause(1200);
    send_hex(tmux, hex_of(" 6\x1b[201~"));
    pause(50);
    // An Esc just before a paste leaves its start marker a marker.
    send_hex(tmux, {"1b"});
    pause(30);
    tmux.send_bracketed(" 6 4");
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks);
}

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

// Each of these holds digits of commands (6 deletes, 5, 2 and 8 prompt, 3
// goes back) or a Space (launches): none may reach the menu, whether at the
// banner or at the menu.
const std::vector<std::string> kRepliesAndEightBitKeys = {
    "\x9b"
    "6~",  // C1 PgDn
    "\xc2\x9b"
    "6~",  // the same in UTF-8
    "\x9b"
    "25~",                               // C1 F13
    "\x1b]11;rgb:6666/0000/3333\x1b\\",  // an OSC colour reply
    "\x1b]11;rgb:6666/0000/3333\x07",    // the same ended by BEL
    "\x1bP>|XTerm(365) 6 5\x1b\\",       // a DCS version reply
    "\x1bP1$r0;36m\x1b\\",               // a DCS setting reply
    "\x9d"
    "11;rgb:6/6/6\x9c",                        // an 8-bit OSC reply
    "\x1b_G 6\x1b\\\x1b^ 6\x1b\\\x1bX 6\x07",  // APC, PM and SOS
    "\x1b[v\x1b[u",                            // keypad forms without their parameter
};

TEST_P(TerminalKeys, RepliesAndEightBitKeysChangeNothing) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_TRUE(wait_for(tmux, "A catalogue and launcher for ZZT worlds"));
    // At the banner any key goes on: a reply is one key there too.
    send_hex(tmux, hex_of("\x1b]11;rgb:0000/0000/0000\x1b\\"));
    ASSERT_TRUE(wait_for(tmux, "+ and - to move"));
    for (const std::string& bytes : kRepliesAndEightBitKeys) {
        send_hex(tmux, hex_of(bytes));
    }
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks);
}

TEST_P(TerminalKeys, AKeySplitByASlowLinkIsOneKey) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
    // PgDn at the menu, cut after its Esc and after its parameter.
    send_hex(tmux, {"1b"});
    pause();
    send_hex(tmux, {"5b", "36", "7e"});
    send_hex(tmux, {"1b", "5b", "36"});
    pause();
    send_hex(tmux, {"7e"});
    // And in a field, cut once the sequence has begun: it beeps, and the
    // line is as typed.
    tmux.send_keys({"5"});
    ASSERT_TRUE(wait_for(tmux, "Link Name :"));
    tmux.send_keys({"ab"});
    send_hex(tmux, {"1b", "5b"});
    pause();
    send_hex(tmux, {"36", "7e"});
    // Replies that come while a field is typed change nothing in it either.
    send_hex(tmux, hex_of("\x1b]11;rgb:6666/0000/3333\x1b\\"));
    send_hex(tmux, hex_of("\x1bP>|XTerm(365)\x1b\\"));
    tmux.send_keys({"c", "Enter"});
    ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
    tmux.send_keys({"X", "Enter"});
    ASSERT_TRUE(wait_for(tmux, "abc"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks + link_record("abc", 0, "X"));
}

// --key-wait sets the wait: with 25 ms, a PgDn cut after its Esc by 400 ms
// is Esc and typed keys, whose 6 deletes Town; with the least wait but one
// second, the key stays one. (A value out of range is refused before
// anything starts: see the command line's tests.)
TEST_P(TerminalKeys, KeyWaitSetsTheWaitAfterEsc) {
    struct WaitCase {
        const char* arguments;
        std::string links;
    };
    const WaitCase cases[] = {
        {" --key-wait 25", link_record("Town", -1, "TOWN") + link_record("Caves", 0, "CAVES")},
        {" --key-wait 1000", kTwoLinks},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        dir.write("grec.dat", kTwoLinks);
        std::filesystem::remove(dir / "out.txt");
        TmuxSession tmux(dir.path(), command(c.arguments));
        ASSERT_NO_FATAL_FAILURE(start(tmux));
        send_hex(tmux, {"1b"});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        send_hex(tmux, {"5b", "36", "7e"});
        tmux.send_keys({"4"});
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        EXPECT_EQ(dir.read("grec.dat"), c.links);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

TEST_P(TerminalKeys, AltSpaceAndAltPlusDoNothing) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    // Space would launch Town and + select Caves; 6 then deletes Town.
    send_hex(tmux, {"1b", "20"});
    send_hex(tmux, {"1b", "2b"});
    tmux.send_keys({"6"});
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(link_record("Town", -1, "TOWN") + link_record("Caves", 0, "CAVES"));
}

TEST_P(TerminalKeys, APasteAtTheMenuRunsNoCommand) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_bracketed("hi 6");
    tmux.send_bracketed("abc6def");
    tmux.send_bracketed("+6\r3 ");
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks);
}

TEST_P(TerminalKeys, APasteInAFieldIsTypedAndEndsNothing) {
    write_catalogue();
    TmuxSession tmux(dir.path(), command());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"5"});
    ASSERT_TRUE(wait_for(tmux, "Link Name :"));
    // Its line ends (CR, as terminals paste them, or CR LF) are dropped, so
    // it neither ends the field nor reaches the menu; Enter, typed, does.
    tmux.send_bracketed("Pasted\rPASTED\r\n6");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
    tmux.send_bracketed("P.ZZT\r\n");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(wait_for(tmux, "PastedPASTED6"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    expect_files(kTwoLinks + link_record("PastedPASTED6", 0, "P.ZZT"));
}

// Letters the code page lacks (L with a stroke, z with an acute), typed
// and pasted at a prompt between its own (o with an acute): the original
// menu refuses them, the player's types their near letters.
TEST_P(TerminalKeys, NearLettersAreTypedOnlyWithPlayer) {
    const std::string lodz =
        "\xc5\x81\xc3\xb3"
        "d\xc5\xba";
    struct Case {
        std::string arguments;
        std::string name;  // in code page 437: \xa2 is o with an acute
    };
    for (const Case& c : {Case{"",
                               "\xa2"
                               "d\xa2"
                               "d"},
                          Case{" --player",
                               "L\xa2"
                               "dzL\xa2"
                               "dz"}}) {
        SCOPED_TRACE(c.arguments);
        write_catalogue();
        // The last run's output, where the waits would find its screens.
        std::filesystem::remove(dir.path() / kOutputFile);
        TmuxSession tmux(dir.path(), command(c.arguments));
        ASSERT_NO_FATAL_FAILURE(start(tmux));
        tmux.send_keys({"5"});
        ASSERT_TRUE(wait_for(tmux, "Link Name :"));
        send_hex(tmux, hex_of(lodz));
        tmux.send_bracketed(lodz);
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(wait_for(tmux, "Address (use %c then number for a category) :"));
        tmux.send_text("L.ZZT");
        tmux.send_keys({"Enter", "4"});
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        expect_files(kTwoLinks + link_record(c.name, 0, "L.ZZT"));
    }
}

INSTANTIATE_TEST_SUITE_P(Output, TerminalKeys, both_outputs(),
                         [](const auto& info) { return std::string(info.param.label); });

// The program on the curses screen in `dir`, past its banner at the menu;
// nothing when it does not get there.
std::unique_ptr<TmuxSession> screen_at_the_menu(const TempDir& dir) {
    auto tmux = std::make_unique<TmuxSession>(
        dir.path(), "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'");
    if (!tmux->wait_for_text("A catalogue and launcher for ZZT worlds")) {
        return nullptr;
    }
    tmux->send_keys({"x"});
    if (!tmux->wait_for_text("+ and - to move")) {
        return nullptr;
    }
    return tmux;
}

// On the curses screen the terminal is in keypad transmit mode, so tmux
// sends its own keypad keys in their application forms.
TEST(TerminalKeypad, TmuxKeypadKeysOnTheScreen) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("grec.dat", kTwoLinks);
    const std::unique_ptr<TmuxSession> session = screen_at_the_menu(dir);
    ASSERT_TRUE(session);
    TmuxSession& tmux = *session;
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

// On the curses screen bracketed paste is on, so what tmux pastes comes
// marked: at the menu it runs no command, and in a field it is typed.
TEST(TerminalPaste, TmuxPastesOnTheScreenAsOneKey) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("grec.dat", kTwoLinks);
    const std::unique_ptr<TmuxSession> session = screen_at_the_menu(dir);
    ASSERT_TRUE(session);
    TmuxSession& tmux = *session;
    tmux.paste("hi 6");
    tmux.send_keys({"5"});
    ASSERT_TRUE(tmux.wait_for_text("Link Name :"));
    tmux.paste("Pasted\nPASTED\n6");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Address (use %c then number for a category) :"));
    tmux.send_keys({"P.ZZT", "Enter"});
    ASSERT_TRUE(tmux.wait_for_text("PastedPASTED6"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks + link_record("PastedPASTED6", 0, "P.ZZT"));
    EXPECT_EQ(dir.read("rzp.bat"), "");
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

// The program with its keyboard on a pty of the test's own and its output in
// a file: the keys are read without curses, in raw mode, and the test can
// look at the pty's mode and stop and continue the program.
class RawKeysOnAPty : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("grec.dat", kTwoLinks);
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        const std::string slave_name = ptsname(master_);
        slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        const std::string program = program_path();
        const std::string out = (dir.path() / "out.txt").string();
        const std::string directory = dir.path().string();
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // A process group of its own, as a shell gives a job, so that
            // SIGTSTP stops it.
            setpgid(0, 0);
            const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (output < 0 || dup2(slave_, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
                chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void TearDown() override {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {master_, slave_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    static bool eventually(const std::function<bool()>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool shows(const std::string& text) {
        return eventually([&] {
            return dir.exists("out.txt") && dir.read("out.txt").find(text) != std::string::npos;
        });
    }

    // Whether the pty is in its own mode: lines edited and echoed.
    bool cooked() const {
        termios mode{};
        tcgetattr(slave_, &mode);
        return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
    }

    void type(std::string_view bytes) const {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The status waitpid reports next (WUNTRACED), or nothing in time.
    std::optional<int> next_status() {
        int status = 0;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_; })) {
            return std::nullopt;
        }
        ended_ = WIFEXITED(status) || WIFSIGNALED(status);
        return status;
    }

    TempDir dir;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

TEST_F(RawKeysOnAPty, SuspendGivesTheTerminalItsModeAndContinueTakesItBack) {
    ASSERT_TRUE(shows("A catalogue and launcher for ZZT worlds"));
    ASSERT_TRUE(eventually([&] { return !cooked(); }));
    kill(pid_, SIGTSTP);
    const std::optional<int> stopped = next_status();
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    EXPECT_TRUE(cooked());
    kill(pid_, SIGCONT);
    ASSERT_TRUE(eventually([&] { return !cooked(); }));
    // Keys are keys again at once, without Enter: PgDn is one key that does
    // nothing, and 4 ends.
    type("x");
    ASSERT_TRUE(shows("+ and - to move"));
    type("\x1b[6~");
    type("4");
    const std::optional<int> ended = next_status();
    ASSERT_TRUE(ended && WIFEXITED(*ended));
    EXPECT_EQ(WEXITSTATUS(*ended), 0);
    EXPECT_TRUE(cooked());
    EXPECT_EQ(dir.read("grec.dat"), kTwoLinks);
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

}  // namespace
}  // namespace quorvel::testing
