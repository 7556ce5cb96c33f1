// Driving tmux from tests, on a server of the test's own (its socket lives in
// a temporary directory), so tests never meet another tmux.
#include "support/tmux.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/process.hpp"
#include "support/text.hpp"

namespace quorvel::testing {

namespace {

// A newline at the end adds no empty row, but blank lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// When tmux is not installed, run_process reports an exit with status 127, which counts as not
// available here.
bool tmux_available() {
    ProcessOptions options;
    options.timeout = std::chrono::milliseconds(5000);
    const ProcessResult result = run_process({"tmux", "-V"}, options);
    return result.exited && result.exit_code == 0;
}

TmuxSession::TmuxSession(const std::filesystem::path& directory, const std::string& command,
                         int columns, int rows) {
    socket_ = (socket_dir_.path() / "socket").string();
    std::filesystem::create_directory(socket_dir_ / "home");
    // remain-on-exit keeps the pane, and with it the server, once the command has ended, so
    // screen() and format() still work then. With escape-time 0 tmux does not hold back an Escape
    // to see whether more of a key sequence follows.
    socket_dir_.write("tmux.conf",
                      "set -g status off\n"
                      "set -g remain-on-exit on\n"
                      "set -sg escape-time 0\n"
                      "set -g default-terminal tmux-256color\n"
                      "set -g history-limit 0\n");
    target_ = "quorvel";
    // The exit status goes to a file: tmux may be slow to notice a pane's
    // end on a busy machine, a file is not.
    status_file_ = (socket_dir_.path() / "exit-status").string();
    // The parentheses run the command in a subshell, so an "exit" in it, as program_with_modes()
    // ends with, does not skip the echo. The status is written under another name and then moved,
    // so wait_for_exit() cannot read a file that is still empty.
    const std::string wrapped = "(" + command + "); echo $? > '" + status_file_ + ".tmp'; mv '" +
                                status_file_ + ".tmp' '" + status_file_ + "'";
    // tmux reads the -f file only when the server starts, so it has to be given in this first
    // call.
    tmux({"-f", (socket_dir_.path() / "tmux.conf").string(), "new-session", "-d", "-s", target_,
          "-x", std::to_string(columns), "-y", std::to_string(rows), "-c", directory.string(),
          wrapped});
}

TmuxSession::~TmuxSession() {
    // tmux() throws on failure, and an exception leaving a destructor would end the whole test
    // program. The socket's folder is a member, so it is removed only after this body.
    try {
        tmux({"kill-server"});
    } catch (...) {
    }
}

// Each argument reaches tmux as it is, with no shell in between, so callers need no quoting. A
// timeout or a status other than 0 throws, which also ends the waits that poll the screen.
std::string TmuxSession::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.timeout = std::chrono::milliseconds(10000);
    // The server, started by the first call, keeps this environment for
    // the session: a home that lasts as long as the session does.
    options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                           "HOME=" + (socket_dir_.path() / "home").string()};
    const ProcessResult result = run_process(argv, options);
    if (!result.exited || result.exit_code != 0) {
        throw std::runtime_error("tmux failed: " + result.errors);
    }
    return result.output;
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::send_text(const std::string& text) {
    // With -l the text is not looked up as key names: "Enter" types five letters.
    tmux({"send-keys", "-t", target_, "-l", text});
}

namespace {

// How long a paste is left alone before the next key is sent.
constexpr std::chrono::milliseconds kQuietAfterPaste{50};

}  // namespace

void TmuxSession::paste(const std::string& text) {
    // The "--" lets the text begin with a dash without being read as an option.
    tmux({"set-buffer", "--", text});
    tmux({"paste-buffer", "-p", "-t", target_});
    std::this_thread::sleep_for(kQuietAfterPaste);
}

void TmuxSession::send_bracketed(std::string_view text) {
    std::vector<std::string> bytes = hex_of(bracketed(text));
    // The flag has to stand before the bytes; send_keys() puts the target in front, giving
    // "send-keys -t quorvel -H 1b 5b 32 ...".
    bytes.insert(bytes.begin(), "-H");
    send_keys(bytes);
    std::this_thread::sleep_for(kQuietAfterPaste);
}

std::vector<std::string> TmuxSession::screen() {
    return split_lines(tmux({"capture-pane", "-p", "-t", target_}));
}

std::vector<std::string> TmuxSession::screen_with_escapes() {
    return split_lines(tmux({"capture-pane", "-p", "-e", "-t", target_}));
}

std::string TmuxSession::format(const std::string& fmt) {
    std::string out = tmux({"display-message", "-p", "-t", target_, fmt});
    // The line end tmux prints is dropped, so a flag compares equal to plain "1" or "0".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The screen is checked before the clock, so `ready` is asked at least once, even with a
        // timeout of zero.
        if (ready(screen())) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_for(
        [&](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) {
                // The text has to lie within one row; text that wraps onto the next is not found.
                if (row.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool TmuxSession::wait_for_file_text(const std::filesystem::path& file, const std::string& text,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The file is opened anew and read from its start on each pass; one that does not exist
        // yet reads as empty and the wait goes on.
        std::ifstream in(file, std::ios::binary);
        const std::string held((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (held.find(text) != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status(status_file_);
        int code = -1;
        // Until the status file is in place the read fails and polling goes on.
        if (status >> code) {
            return code;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Show what the terminal held, to tell a hang from a missed key.
    for (const std::string& row : screen()) {
        std::fprintf(stderr, "| %s\n", row.c_str());
    }
    // No exit status can be mistaken for this, as the shell's lie between 0 and 255.
    return -1;
}

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

std::string program_with_modes(const std::string& launcher) {
    // The program's path becomes $0 of the inner shell, and exec keeps the process number, so the
    // number written from $$ is the program's own. The status is saved at once because the second
    // stty would overwrite $?.
    return "stty -a > modes-before; env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + launcher +
           " sh -c 'echo $$ > program-pid; exec \"$0\"' " + sh_quoted(program_path()) +
           "; status=$?; stty -a > modes-after; exit $status";
}

std::vector<std::string> hex_of(std::string_view text) {
    std::vector<std::string> bytes;
    constexpr const char* kDigits = "0123456789abcdef";
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside the digits.
        // As unsigned, 0xE9 splits into 14 and 9 and gives "e9".
        const auto b = static_cast<unsigned char>(c);
        bytes.push_back({kDigits[b >> 4], kDigits[b & 0x0F]});
    }
    return bytes;
}

std::string bracketed(std::string_view text) {
    return "\x1b[200~" + std::string(text) + "\x1b[201~";
}

}  // namespace quorvel::testing
