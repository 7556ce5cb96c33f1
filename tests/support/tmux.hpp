// A program on a real terminal: a detached tmux session of 80x25 with the
// status line off, driven with send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace quorvel::testing {

// Whether tmux can be run here; tests skip with a message when it cannot.
bool tmux_available();

class TmuxSession {
  public:
    // Starts `command` (run by the shell) in `directory` on an 80x25 pane.
    // The pane stays after the program ends, so its last screen and exit
    // status can be read.
    TmuxSession(const std::filesystem::path& directory, const std::string& command,
                int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux name ("Enter", "C-c", "Left") or literal text with
    // send_text().
    void send_keys(const std::vector<std::string>& keys);
    void send_text(const std::string& text);
    // Pastes `text` as tmux does, within the markers of a bracketed paste
    // when the program has turned that mode on (its LFs sent as CRs).
    void paste(const std::string& text);
    // Sends `text` within the markers of a bracketed paste, byte for byte,
    // whether or not the program turned the mode on.
    void send_bracketed(std::string_view text);
    // Both pastes end with a moment of quiet: a key right behind a paste's
    // end marker, waiting with it, would be the pasted text's own.

    // The screen's rows; with escapes, the colour sequences of capture-pane -e.
    std::vector<std::string> screen();
    std::vector<std::string> screen_with_escapes();
    // A tmux format for the pane ("#{cursor_flag}", "#{pane_dead}").
    std::string format(const std::string& fmt);

    // Polls the screen until `ready` holds (true) or the time runs out (false).
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Polls `file`, where the program's standard output is redirected,
    // until it holds `text` (true) or the time runs out (false).
    static bool wait_for_file_text(
        const std::filesystem::path& file, const std::string& text,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Waits until the command has ended; its exit status (128 + the signal
    // when a signal ended it), or -1 on timeout.
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    void resize(int columns, int rows);
    std::string tmux(const std::vector<std::string>& args);

  private:
    TempDir socket_dir_;
    std::string socket_;
    std::string target_;
    std::string status_file_;
};

// The shell command that runs the program on the terminal with the
// terminal's modes recorded before and after (modes-before, modes-after)
// and its process number in program-pid, for a test to compare them or
// signal it. `launcher` goes in front of the inner shell (e.g. "setsid" to
// run it in a session of its own).
std::string program_with_modes(const std::string& launcher = "");

// The hex bytes of `text`, for tmux send-keys -H: what a terminal sends,
// byte for byte.
std::vector<std::string> hex_of(std::string_view text);

// A paste as a terminal in bracketed-paste mode sends it, whether or not the
// program turned the mode on.
std::string bracketed(std::string_view text);

}  // namespace quorvel::testing
