// Suspending the program under an interactive shell with job control, on a
// terminal under tmux: with the player's menu Ctrl-Z stops it at the menu,
// in the find and at a prompt, on the curses screen and with standard
// output redirected alike, and `fg` brings it back as it was; a SIGTSTP from
// outside gives the terminal back too, and after `fg` the modes the program
// set (keypad transmit, bracketed paste) hold again, so a paste is still one
// key.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/both_outputs.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

const std::string kTwoLinks = link_record("Town", 0, "TOWN") + link_record("Caves", 0, "CAVES");
const std::string kOneCategory = category_record("Classics");

// Longer than the key wait: an Esc in the find acts only then.
constexpr std::chrono::milliseconds kPastTheKeyWait{1100};

class Suspend : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        dir.write("grec.dat", kTwoLinks);
        dir.write("categ.dat", kOneCategory);
        // An interactive shell, which runs the program as a job of its own
        // and takes the terminal while it is stopped.
        tmux = std::make_unique<TmuxSession>(dir.path(), "env PS1='$ ' bash --norc --noprofile -i");
        ASSERT_TRUE(tmux->wait_for_text("$"));
        const std::string program =
            "env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=" + sh_quoted(state.path().string()) +
            " " + sh_quoted(program_path()) + " --player";
        // The program's process number goes to a file, for a signal from
        // outside.
        tmux->send_text(with_output("sh -c 'echo $$ > program-pid; exec \"$@\"' sh " + program,
                                    GetParam().output) +
                        "\n");
        ASSERT_TRUE(shows("A catalogue and launcher for ZZT worlds"));
        tmux->send_keys({"x"});
        ASSERT_TRUE(shows("+ and - to move"));
    }

    bool shows(const std::string& text) {
        return wait_for_output(*tmux, GetParam().output, dir, text);
    }

    bool on_the_screen() const { return GetParam().output == Output::terminal; }

    // Waits until the shell has reported the program stopped `times` times
    // in all, then continues it with fg.
    void expect_stopped_then_fg(int times) {
        ASSERT_TRUE(tmux->wait_for([&](const std::vector<std::string>& rows) {
            return std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
                       return row.find("Stopped") != std::string::npos;
                   }) == times;
        })) << "not stopped";
        tmux->send_text("fg\n");
    }

    // The program's process number.
    pid_t program_pid() const {
        std::ifstream pid_file(dir.path() / "program-pid");
        pid_t pid = 0;
        pid_file >> pid;
        return pid;
    }

    // The program ends with 4 and the shell after it; the files as
    // `links`, the category file as it was, and nothing launched.
    void exit_and_expect(const std::string& links) {
        tmux->send_keys({"4"});
        // The shell's exit is typed once the program has gone, so that none
        // of it is a key of the program's.
        const pid_t pid = program_pid();
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        tmux->send_text("exit\n");
        EXPECT_EQ(tmux->wait_for_exit(), 0);
        EXPECT_EQ(dir.read("grec.dat"), links);
        EXPECT_EQ(dir.read("categ.dat"), kOneCategory);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }

    TempDir dir;
    TempDir state;
    std::unique_ptr<TmuxSession> tmux;
};

TEST_P(Suspend, CtrlZStopsTheProgramAndFgBringsItBackAsItWas) {
    tmux->send_keys({"C-z"});
    ASSERT_NO_FATAL_FAILURE(expect_stopped_then_fg(1));
    if (on_the_screen()) {
        EXPECT_TRUE(tmux->wait_for_text("+ and - to move"));
    }
    tmux->send_keys({"/"});
    tmux->send_text("Cav");
    ASSERT_TRUE(shows("Find :Cav"));
    tmux->send_keys({"C-z"});
    ASSERT_NO_FATAL_FAILURE(expect_stopped_then_fg(2));
    if (on_the_screen()) {
        EXPECT_TRUE(tmux->wait_for_text("Find :Cav"));
    }
    tmux->send_keys({"Escape"});
    std::this_thread::sleep_for(kPastTheKeyWait);
    tmux->send_keys({"5"});
    ASSERT_TRUE(shows("Link Name :"));
    tmux->send_text("ab");
    tmux->send_keys({"C-z"});
    ASSERT_NO_FATAL_FAILURE(expect_stopped_then_fg(3));
    if (on_the_screen()) {
        EXPECT_TRUE(tmux->wait_for_text("Link Name :ab"));
    }
    // The typed text is kept, and Ctrl-Z typed nothing into it.
    tmux->send_text("c");
    tmux->send_keys({"Enter"});
    ASSERT_TRUE(shows("Address (use %c then number for a category) :"));
    tmux->send_text("X");
    tmux->send_keys({"Enter"});
    ASSERT_TRUE(shows("abc"));
    exit_and_expect(kTwoLinks + link_record("abc", 0, "X"));
}

TEST_P(Suspend, ASigtstpFromOutsideGivesTheTerminalBackAndFgTakesItAgain) {
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_NO_FATAL_FAILURE(expect_stopped_then_fg(1));
    if (on_the_screen()) {
        ASSERT_TRUE(tmux->wait_for_text("+ and - to move"));
        EXPECT_EQ(tmux->format("#{keypad_cursor_flag}#{keypad_flag}"), "11");
        // Bracketed paste is on again: the paste is one key, which opens
        // the find with its text, and its blank launches nothing.
        tmux->paste("ab 4");
        ASSERT_TRUE(tmux->wait_for_text("Find :ab 4"));
        tmux->send_keys({"Escape"});
        std::this_thread::sleep_for(kPastTheKeyWait);
    } else {
        // Raw mode again: keys act at once, without Enter; PgDn is one key.
        tmux->send_keys({"-H", "1b", "5b", "36", "7e"});
        tmux->send_keys({"+"});
    }
    exit_and_expect(kTwoLinks);
}

INSTANTIATE_TEST_SUITE_P(Output, Suspend, both_outputs(),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quorvel::testing
