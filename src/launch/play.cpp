// `quorvel play`: the batch or address, the lookups, the engine's command
// line and its run, and the links made for the run and removed after it;
// the signals passed on to the game, and the clearing of what a killed run
// left.
#include "launch/play.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>
#include <variant>

#include "console/ending/ending.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/utf8.hpp"
#include "launch/launch_batch.hpp"
#include "launch/shown_folder.hpp"
#include "state/resume.hpp"
#include "world/header.hpp"

namespace quorvel::launch {

std::filesystem::path default_game_directory() {
    const char* set = std::getenv("QUORVEL_ZZT_DIR");
    return set != nullptr && *set != '\0' ? std::filesystem::path(set) : ".";
}

namespace {

constexpr std::string_view kDosboxLog = "dosbox.log";

// A run's folder in the temporary directory: "quorvel-" and six characters.
// In it, the lock that marks the run live, drive C: (a link to the game
// directory) and drive D: (a folder holding the link to the world) for
// DOSBox, and for Zeta the record of the link made in the game directory.
constexpr std::string_view kRunPrefix = "quorvel-";
constexpr std::string_view kRunTemplate = "XXXXXX";  // mkdtemp's
constexpr std::string_view kRunLock = "/lock";
constexpr std::string_view kFreshRunLock = "/lock-new";
constexpr std::string_view kGameDrive = "/ZZT";
constexpr std::string_view kWorldDrive = "/WORLD";
constexpr std::string_view kZetaLinkRecord = "/zeta-link";
constexpr std::string_view kZetaWorldRecord = "/zeta-world";
// For a world in a folder of its own, drive C: (and Zeta's directory) is a
// folder of links showing it, and these record where what the game wrote
// there goes: the world's folder, or the folder kept for it in the state
// folder when the world's cannot be written.
constexpr std::string_view kWorldFolderRecord = "/world-folder";
constexpr std::string_view kKeptFolderRecord = "/kept-folder";
// The state folder's subfolder of the folders kept for worlds' folders.
constexpr std::string_view kKeptWorlds = "worlds";

// Zeta's link in the game directory: "QV", six digits and the extension.
constexpr std::string_view kZetaLinkStart = "QV";
constexpr std::size_t kZetaLinkDigits = 6;
// Compared with the whole file name, extension included.
constexpr std::size_t kLongestZetaName = 50;
// The longest stem of a DOS 8.3 file name.
constexpr std::size_t kDosStem = 8;

// A program's name as typed on DOS's command line: in small letters, as the
// launch batch types ZZT's.
std::string dos_command(std::string_view program) {
    std::string command(program);
    std::transform(command.begin(), command.end(), command.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return command;
}

// The escaping matters because an address or file name may hold control characters, which would
// otherwise act on the terminal instead of being shown.
std::string in_quotes(std::string_view text) {
    return "\"" + console::utf8::printable_file_name(text) + "\"";
}

// Lower-case letters are left out on purpose: dos_link_name passes text already in upper case, and
// dosbox_takes_path adds the lower-case range itself.
bool is_upper_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The program `name` on PATH (an empty part is the current directory).
std::optional<std::string> on_path(std::string_view name) {
    const char* search = std::getenv("PATH");
    // An unset PATH is searched like an empty one: its single part is empty, so only the current
    // directory is tried.
    std::string_view rest = search != nullptr ? search : "";
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        // With PATH "/usr/bin::/opt" and the name "dosbox", the candidates are "/usr/bin/dosbox",
        // "./dosbox" and "/opt/dosbox", in that order.
        std::string candidate = std::string(part.empty() ? "." : part) + "/" + std::string(name);
        struct stat status {};
        // stat follows symbolic links, so a link to a program counts. The regular-file test is
        // needed because a directory usually passes X_OK too.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // No colon means that `part` was the last one. A trailing colon leaves one more, empty
        // part, which is still tried before the search ends.
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(colon + 1);
    }
}

// A child process's end, or why it never started.
struct ChildEnd {
    bool started = false;
    int error_number = 0;   // when it did not start
    int status = 0;         // waitpid's status
    int passed_signal = 0;  // SIGTERM or SIGHUP, passed on to it (or not started for)
};

// The signals a play holds from its start to its end: SIGTERM and SIGHUP, so
// that neither ends it before the game has been given the signal and has
// ended and what was made for the run is removed; and SIGCHLD, so that the
// wait for the game is one sigwait() for any of them. A SIGTERM or SIGHUP
// the play was started with ignored (nohup) stays ignored, and is not held.
sigset_t g_held;

// The signal mask from before the play, which the game is started with.
sigset_t g_game_mask;

volatile std::sig_atomic_t g_child_ended = 0;

// SIGCHLD is given a handler while held, as a held signal whose action is
// to be ignored (SIGCHLD's default) may be dropped rather than kept for
// sigwait(). Taken by sigwait(), it never runs.
extern "C" void note_child_end(int /*signal_number*/) {
    g_child_ended = 1;
}

// Holds those signals while it lives, from before anything is made for the
// run until after it is removed. One that comes while no game runs waits:
// it keeps a game from starting (run_child) or ends the play once done
// (run_play).
class HeldSignals {
  public:
    HeldSignals() {
        struct sigaction note {};
        note.sa_handler = note_child_end;
        sigemptyset(&note.sa_mask);
        ::sigaction(SIGCHLD, &note, &old_child_);
        sigemptyset(&g_held);
        sigaddset(&g_held, SIGCHLD);
        for (const int signal_number : {SIGTERM, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal_number, nullptr, &current) == 0 &&
                current.sa_handler != SIG_IGN) {
                sigaddset(&g_held, signal_number);
            }
        }
        ::sigprocmask(SIG_BLOCK, &g_held, &g_game_mask);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals() {
        ::sigprocmask(SIG_SETMASK, &g_game_mask, nullptr);
        ::sigaction(SIGCHLD, &old_child_, nullptr);
    }

  private:
    struct sigaction old_child_ {};
};

// Takes a SIGTERM or SIGHUP that is waiting, held; 0 when none is.
int take_stop_signal() {
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        if (sigismember(&g_held, signal_number) == 1 && sigismember(&pending, signal_number) == 1) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal_number);
            int taken = 0;
            ::sigwait(&one, &taken);
            return taken;
        }
    }
    return 0;
}

const char* signal_name(int signal_number) {
    return signal_number == SIGHUP ? "SIGHUP" : "SIGTERM";
}

// Runs argv in `directory` (the current one when empty), its standard
// output and error to `output_fd` when that is not -1, and waits for it.
// Ctrl-C and Ctrl-\ are the game's while it runs: this process ignores
// them, so that it stays to clean up, and the game gets them as usual.
// SIGTERM and SIGHUP, held, are passed on to it; one that came before is
// not, and the game is not started.
ChildEnd run_child(const std::vector<std::string>& argv, const std::string& directory,
                   int output_fd) {
    if (const int signal_number = take_stop_signal()) {
        return {.passed_signal = signal_number};
    }
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& word : argv) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    int report[2];
    if (::pipe(report) != 0) {
        return {false, errno, 0};
    }
    // Closed in the child by a successful exec, so the read below ends then.
    ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_interrupt {};
    struct sigaction old_quit {};
    ::sigaction(SIGINT, &ignore, &old_interrupt);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        std::signal(SIGCHLD, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &g_game_mask, nullptr);
        // Each step fails with errno set; execvp returns only on failure.
        const bool ready = (directory.empty() || ::chdir(directory.c_str()) == 0) &&
                           (output_fd < 0 || (::dup2(output_fd, STDOUT_FILENO) >= 0 &&
                                              ::dup2(output_fd, STDERR_FILENO) >= 0));
        if (ready) {
            ::execvp(pointers[0], pointers.data());
        }
        const int error_number = errno;
        [[maybe_unused]] const ssize_t written =
            ::write(report[1], &error_number, sizeof error_number);
        ::_exit(127);
    }
    ChildEnd end;
    if (child < 0) {
        end.error_number = errno;
    } else {
        ::close(report[1]);
        report[1] = -1;
        int error_number = 0;
        std::size_t got = 0;
        console::read_fully(
            report[0], std::span<char>(reinterpret_cast<char*>(&error_number), sizeof error_number),
            got);
        for (;;) {
            const pid_t ended = ::waitpid(child, &end.status, WNOHANG);
            if (ended == child || (ended < 0 && errno != EINTR)) {
                break;
            }
            // A SIGCHLD that came since the look above is waiting, so this
            // returns at once for a game that has just ended.
            int signal_number = 0;
            if (ended == 0 && ::sigwait(&g_held, &signal_number) == 0 && signal_number != SIGCHLD) {
                ::kill(child, signal_number);
                end.passed_signal = signal_number;
            }
        }
        end.started = got != sizeof error_number;
        end.error_number = end.started ? 0 : error_number;
    }
    ::close(report[0]);
    if (report[1] >= 0) {
        ::close(report[1]);
    }
    ::sigaction(SIGINT, &old_interrupt, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return end;
}

// The status of a game that ran, said when it is not 0; a signal passed on
// to it is play's own ending.
int game_result(const ChildEnd& end, const std::string& label, const console::FailureReport& say) {
    if (end.passed_signal != 0) {
        say(std::string("stopped by ") + signal_name(end.passed_signal) +
            (end.started ? ", which was passed on to " + label + "."
                         : " before the game started."));
        return kStoppedBySignal + end.passed_signal;
    }
    if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) {
        return kPlayed;
    }
    if (WIFEXITED(end.status)) {
        say(label + " ended with status " + std::to_string(WEXITSTATUS(end.status)) + ".");
    } else {
        say(label + " ended by signal " + std::to_string(WTERMSIG(end.status)) + ".");
    }
    return kGameFailed;
}

// The status of a child's end: the game's result when it ran (or a
// signal stopped it from starting), otherwise that `what` could not be run.
int child_result(const ChildEnd& end, const std::string& label, const std::string& what,
                 const console::FailureReport& say) {
    if (end.started || end.passed_signal != 0) {
        return game_result(end, label, say);
    }
    say("cannot run " + what + ": " + std::strerror(end.error_number) + ".");
    return kEngineNotRun;
}

// Where a symbolic link leads; nothing when `path` is none.
std::optional<std::string> link_target(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t got = ::readlink(path.c_str(), target.data(), target.size());
    if (got < 0 || static_cast<std::size_t>(got) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(got));
    return target;
}

std::string file_name_of(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // returned.
    return path.substr(path.find_last_of('/') + 1);
}

// Whether `name` is one Zeta's link in the game directory is given.
bool is_zeta_link_name(std::string_view name) {
    const std::size_t stem = kZetaLinkStart.size() + kZetaLinkDigits;
    return name.size() == stem + catalogue::kDefaultExtension.size() &&
           name.starts_with(kZetaLinkStart) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kZetaLinkStart.size()),
                       name.begin() + static_cast<std::ptrdiff_t>(stem),
                       [](char c) { return c >= '0' && c <= '9'; }) &&
           (name.substr(stem) == catalogue::kDefaultExtension ||
            name.substr(stem) == catalogue::kSuperZztExtension);
}

// The temporary directory, where runs' folders are made: TMPDIR when it is
// an absolute path DOSBox takes, otherwise the system's.
std::string temporary_base() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir != nullptr && tmpdir[0] == '/' && dosbox_takes_path(tmpdir)
                           ? std::string(tmpdir)
                           : std::string(P_tmpdir);
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

// Copies the regular file `from` to the new file `to`; 0, or the errno
// value of the failure (and `to` is not left).
int copy_to_new_file(const std::string& from, const std::string& to) {
    const int in = console::open_file(from.c_str(), O_RDONLY | O_NOFOLLOW);
    if (in < 0) {
        return errno;
    }
    const int out = console::open_file(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    int error_number = out < 0 ? errno : 0;
    std::string bytes;
    while (error_number == 0) {
        bytes.clear();
        error_number = console::read_up_to(in, bytes, std::size_t{1} << 16);
        if (error_number != 0 || bytes.empty()) {
            break;
        }
        error_number = console::write_all(out, bytes);
    }
    if (out >= 0 && ::close(out) != 0 && error_number == 0) {
        error_number = errno;
    }
    ::close(in);
    if (error_number != 0 && out >= 0) {
        ::unlink(to.c_str());
    }
    return error_number;
}

// Moves the file `from` into `folder` under its own name, never over a file
// there; 0, or the errno value of the failure.
int move_into(const std::string& from, const std::string& folder) {
    const std::string to = folder + "/" + file_name_of(from);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EXDEV) {
        return errno;
    }
    if (const int error_number = copy_to_new_file(from, to)) {
        return error_number;
    }
    ::unlink(from.c_str());
    return 0;
}

// Empties the folder of links `shown` that the game had as its own: the
// links go, and each file the game made there goes to the world's folder
// `world_folder`, or, when that cannot take it (it cannot be written, is
// away, or has a file of that name the run did not show), to the folder
// `kept` of the state folder. Whether the folder could be removed: a file
// that went nowhere stays in it.
bool hand_over_written_files(const std::string& shown,
                             const std::optional<std::string>& world_folder,
                             const std::optional<std::string>& kept) {
    std::vector<std::string> links;
    std::vector<std::string> written;
    if (console::Directory listing = console::open_directory(shown.c_str())) {
        console::list_directory(listing.get(), [&](const dirent& item) {
            const std::string path = shown + "/" + item.d_name;
            struct stat status {};
            if (::lstat(path.c_str(), &status) == 0) {
                (S_ISLNK(status.st_mode) ? links : written).push_back(path);
            }
        });
    }
    for (const std::string& path : links) {
        ::unlink(path.c_str());
    }
    for (const std::string& path : written) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        if (world_folder && move_into(path, *world_folder) == 0) {
            continue;
        }
        if (kept) {
            std::error_code ignored;
            std::filesystem::create_directories(*kept, ignored);
            move_into(path, *kept);
        }
    }
    return ::rmdir(shown.c_str()) == 0 || errno == ENOENT;
}

// Removes what the run of the folder `run` made, in it or recorded in it:
// Zeta's link in the game directory, drive D:'s link to the world and its
// folder, drive C:'s link, the lock and the folder itself. Drive D: is
// where the game writes anything of its own (a saved game beside the
// world): when the game wrote a file there, that folder, and so the run's,
// stays and is named after `lead`, so that nothing the player made is lost.
// Only links are removed: the game makes none.
void clear_run(const std::string& run, std::string_view lead, const console::FailureReport& say) {
    const std::string link_record = run + std::string(kZetaLinkRecord);
    const std::string world_record = run + std::string(kZetaWorldRecord);
    if (const std::optional<std::string> link = link_target(link_record)) {
        // Only a link of Zeta's names that still leads where it was made to.
        const std::optional<std::string> made_to = link_target(world_record);
        if (made_to && is_zeta_link_name(file_name_of(*link)) && link_target(*link) == made_to) {
            ::unlink(link->c_str());
        }
    }
    ::unlink(link_record.c_str());
    ::unlink(world_record.c_str());
    bool named = false;
    const std::string world_drive = run + std::string(kWorldDrive);
    if (console::Directory listing = console::open_directory(world_drive.c_str())) {
        std::vector<std::string> links;
        console::list_directory(listing.get(), [&](const dirent& item) {
            const std::string path = world_drive + "/" + item.d_name;
            struct stat status {};
            if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
                links.push_back(path);
            }
        });
        for (const std::string& path : links) {
            ::unlink(path.c_str());
        }
        if (::rmdir(world_drive.c_str()) != 0 && errno != ENOENT) {
            say(std::string(lead) + in_quotes(world_drive) + "; they are kept there.");
            named = true;
        }
    }
    // Only a folder made for the run: in the flat layout drive C: is a link
    // to the game directory, never looked into.
    const std::string shown = run + std::string(kGameDrive);
    struct stat drive {};
    if (::lstat(shown.c_str(), &drive) == 0 && S_ISDIR(drive.st_mode) &&
        !hand_over_written_files(shown, link_target(run + std::string(kWorldFolderRecord)),
                                 link_target(run + std::string(kKeptFolderRecord))) &&
        !named) {
        say(std::string(lead) + in_quotes(shown) + "; they are kept there.");
        named = true;
    }
    for (const std::string_view made :
         {kGameDrive, kRunLock, kFreshRunLock, kWorldFolderRecord, kKeptFolderRecord}) {
        ::unlink((run + std::string(made)).c_str());
    }
    // Only the innermost folder that stays is named: the run's stays
    // because of drive D:'s.
    if (::rmdir(run.c_str()) != 0 && errno != ENOENT && !named) {
        say(std::string(lead) + in_quotes(run) + "; they are kept there.");
    }
}

bool same_file(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Clears the run folder `run` when its run has ended without clearing it
// (its play was killed): a folder of this user's whose lock no process
// holds. The lock is held by the play and by the game it started, so the
// folder of a run whose game plays on after its play was killed is left as
// it is, as is the folder of any other live run.
void clear_if_dead(const std::string& run, const console::FailureReport& say) {
    struct stat folder {};
    if (::lstat(run.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        folder.st_uid != ::geteuid()) {
        return;
    }
    const std::string lock = run + std::string(kRunLock);
    const int fd = console::open_file(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    // Still the folder's lock once taken: another play may have cleared the
    // folder in between.
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(lock.c_str(), &named) == 0 && same_file(held, named)) {
        clear_run(run, "the game of an earlier run, which was ended, left files in ", say);
    }
    ::close(fd);
}

// Clears the folders that runs ended by SIGKILL (or a crash) left in the
// temporary directory, and the links they recorded.
void clear_dead_runs(const console::FailureReport& say) {
    const std::string base = temporary_base();
    std::vector<std::string> runs;
    if (console::Directory listing = console::open_directory(base.c_str())) {
        console::list_directory(listing.get(), [&](const dirent& item) {
            const std::string_view name = item.d_name;
            if (name.starts_with(kRunPrefix) &&
                name.size() == kRunPrefix.size() + kRunTemplate.size()) {
                runs.push_back(base + "/" + std::string(name));
            }
        });
    }
    for (const std::string& run : runs) {
        clear_if_dead(run, say);
    }
}

// The folder made in the temporary directory for one run, holding its lock
// and the links made for it, and cleared when the run ends.
class RunFolder {
  public:
    explicit RunFolder(const console::FailureReport& say) : say_(say) {}
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder() {
        if (!path_.empty()) {
            clear_run(path_, "the game left files in ", say_);
        }
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }

    // Makes the folder, whose path DOSBox takes, and takes its lock; 0, or
    // the errno value of the failure.
    int make() {
        std::string path =
            temporary_base() + "/" + std::string(kRunPrefix) + std::string(kRunTemplate);
        if (::mkdtemp(path.data()) == nullptr) {
            return errno;
        }
        path_ = path;
        // Taken under another name and then renamed, so that a lock another
        // play finds is always held already. The game is given the lock's
        // descriptor, so that it holds the lock while it plays.
        const std::string fresh = path_ + std::string(kFreshRunLock);
        lock_ = console::open_file(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0 || ::fcntl(lock_, F_SETFD, 0) != 0 ||
            ::rename(fresh.c_str(), (path_ + std::string(kRunLock)).c_str()) != 0) {
            return errno;
        }
        return 0;
    }

    const std::string& path() const { return path_; }

    // Makes a symbolic link at `path` (in the folder) to `target`, or a
    // folder at `path`; 0, or the errno value of the failure.
    static int link(const std::string& target, const std::string& path) {
        return ::symlink(target.c_str(), path.c_str()) != 0 ? errno : 0;
    }
    static int directory(const std::string& path) {
        return ::mkdir(path.c_str(), 0700) != 0 ? errno : 0;
    }

    // Records Zeta's link `link` in the game directory, made to `target`,
    // so that it is removed with the folder, by this run or by the next
    // play when this one is killed; 0, or the errno value of the failure.
    int record_zeta_link(const std::string& zeta_link, const std::string& target) const {
        if (const int error_number = link(target, path_ + std::string(kZetaWorldRecord))) {
            return error_number;
        }
        return link(zeta_link, path_ + std::string(kZetaLinkRecord));
    }

  private:
    const console::FailureReport& say_;
    std::string path_;
    int lock_ = -1;
};

// The result becomes the target of a symbolic link, and a relative target would be resolved from
// the link's own directory instead of the current one. When the path cannot be resolved it is
// returned as given.
std::string real_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

// Whether the world's own name in the game directory may be given to the
// game under Zeta: the address names a file right there, the game can take
// the name, and no other file there has the same name ignoring case.
bool zeta_may_use_own_name(catalogue::WorldLookup& lookup, const std::string& game_directory,
                           std::string_view address, const std::string& name) {
    // Either separator sends the address to some other directory, while the game is given a bare
    // name in the directory it runs in.
    if (address.find_first_of("/\\") != std::string_view::npos ||
        !zeta_takes_name(name, is_super_zzt(address))) {
        return false;
    }
    // With both "Town.zzt" and "TOWN.ZZT" present, a search that ignores case could open the wrong
    // one, so such a world gets a link of its own.
    return !lookup.listing(game_directory).has_case_twins(name);
}

std::string parent_folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The world's file as the game is to see it in its folder: an import's
// alias in the alias folder stands for the world in its own folder, whose
// worlds, saved games and high scores belong with it; any other file is
// taken where it is.
std::string world_as_shown(const std::string& world, const std::string& game_directory) {
    const std::string aliases = game_directory + "/" + std::string(catalogue::kAliasFolder);
    return real_path(parent_folder(world)) == real_path(aliases) ? real_path(world) : world;
}

// The real path of the world's own folder, when that is not the game
// directory (the flat layout, where the game sees the game directory).
std::optional<std::string> own_world_folder(const GameFiles& found,
                                            const std::string& game_directory) {
    if (!found.world) {
        return std::nullopt;
    }
    std::string folder = real_path(parent_folder(world_as_shown(*found.world, game_directory)));
    if (folder == real_path(game_directory)) {
        return std::nullopt;
    }
    return folder;
}

// The folder of the state folder kept for the world's folder `folder`
// (its real path), in one subfolder for all of them; none without a state
// folder.
std::optional<std::string> kept_folder_for(const std::string& folder) {
    const std::optional<std::filesystem::path> state =
        state::state_directory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (!state) {
        return std::nullopt;
    }
    return (*state / kKeptWorlds / state::state_file_name(folder, "")).string();
}

// The names of the files in the folder `path` (of whatever kind its
// listing does not say is none), unlooked-at; none when it cannot be read.
ListedFolder list_folder(const std::string& path) {
    ListedFolder listed{path, {}};
    if (console::Directory listing = console::open_directory(path.c_str())) {
        console::list_directory(listing.get(), [&](const dirent& item) {
            if (item.d_type == DT_REG || item.d_type == DT_LNK || item.d_type == DT_UNKNOWN) {
                listed.names.emplace_back(item.d_name);
            }
        });
    }
    return listed;
}

// Makes the run's folder that shows the game the world's own folder
// `world_folder`, with the records of where what the game writes there
// goes; gives the name the world has there, or the errno value of the
// failure.
std::variant<std::string, int> show_for_run(const std::string& run, catalogue::WorldLookup& lookup,
                                            const std::string& game_directory,
                                            const GameFiles& found,
                                            const std::string& world_folder) {
    if (const int error_number =
            RunFolder::link(world_folder, run + std::string(kWorldFolderRecord))) {
        return error_number;
    }
    const std::optional<std::string> kept = kept_folder_for(world_folder);
    if (kept) {
        if (const int error_number = RunFolder::link(*kept, run + std::string(kKeptFolderRecord))) {
            return error_number;
        }
    }
    return show_world_folder(run + std::string(kGameDrive), lookup, game_directory, found,
                             world_folder, kept);
}

// Refuses a world that is no longer the file looked up.
int world_replaced(std::string_view address, const console::FailureReport& say) {
    say("the world " + in_quotes(address) +
        " was replaced after it was looked up (by another file, or by something that is not a"
        " regular file); not starting the game.");
    return kWorldReplaced;
}

int play_zeta(const std::string& engine, catalogue::WorldLookup& lookup,
              const std::string& game_directory, std::string_view address, const GameFiles& found,
              const console::FailureReport& say) {
    const bool super_zzt = is_super_zzt(address);
    std::vector<std::string> argv = {engine};
    if (super_zzt) {
        argv.insert(argv.end(), {"-e", found.game_program});
    } else if (found.world) {
        argv.emplace_back("-t");
    }
    RunFolder made(say);
    if (const std::optional<std::string> folder = own_world_folder(found, game_directory)) {
        std::variant<std::string, int> shown = made.make();
        if (std::get<int>(shown) == 0) {
            shown = show_for_run(made.path(), lookup, game_directory, found, *folder);
        }
        if (const int* error_number = std::get_if<int>(&shown)) {
            say("cannot show the game the world's folder " + in_quotes(*folder) +
                " for Zeta: " + std::strerror(*error_number) + ".");
            return kEngineNotRun;
        }
        if (super_zzt) {
            argv[2] = std::string(world::kSuperZztProgram);
        }
        const std::string directory = made.path() + std::string(kGameDrive);
        argv.push_back(std::get<std::string>(shown));
        if (!leads_to_found_world(found, directory + "/" + argv.back())) {
            return world_replaced(address, say);
        }
        return child_result(run_child(argv, directory, -1), "zeta86", "zeta86", say);
    }
    if (found.world) {
        if (found.world_by_own_name) {
            argv.push_back(file_name_of(*found.world));
        } else {
            if (const int error_number = made.make()) {
                say("cannot make a directory in the temporary directory for Zeta: " +
                    std::string(std::strerror(error_number)) + ".");
                return kEngineNotRun;
            }
            // A link of a DOS name no file there has, ignoring case.
            const catalogue::WorldLookup::Directory& listed = lookup.listing(game_directory);
            const std::string target = real_path(*found.world);
            int error_number = EEXIST;
            std::string name;
            for (unsigned attempt = 0; attempt < 100 && error_number == EEXIST; ++attempt) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "QV%06u",
                              (static_cast<unsigned>(::getpid()) + attempt) % 1000000U);
                name = std::string(digits).append(game_extension(super_zzt));
                if (listed.find(name) != nullptr) {
                    continue;
                }
                error_number =
                    RunFolder::link(target, std::string(game_directory).append("/").append(name));
            }
            if (error_number == 0) {
                const std::string link = std::string(game_directory).append("/").append(name);
                error_number =
                    made.record_zeta_link(real_path(game_directory) + "/" + name, target);
                if (error_number != 0) {
                    ::unlink(link.c_str());
                }
            }
            if (error_number != 0) {
                say("cannot make the link " + in_quotes(name) + " to the world in " +
                    in_quotes(game_directory) + " for Zeta: " + std::strerror(error_number) + ".");
                return kEngineNotRun;
            }
            argv.push_back(name);
        }
        if (!leads_to_found_world(found, game_directory + "/" + argv.back())) {
            return world_replaced(address, say);
        }
    }
    const ChildEnd end = run_child(argv, game_directory, -1);
    return child_result(end, "zeta86", "zeta86", say);
}

// Opens the DOSBox log in the current directory as the launch batch is
// opened: a regular file only, never through a symbolic link; -1 when it
// cannot be, and DOSBox's output is then dropped.
int open_dosbox_log() {
    const int fd = console::create_empty_regular_file(std::string(kDosboxLog).c_str());
    return fd >= 0 ? fd : console::open_file("/dev/null", O_WRONLY);
}

int play_dosbox(Engine engine, const std::string& program, catalogue::WorldLookup& lookup,
                const std::string& game_directory, std::string_view address, const GameFiles& found,
                const console::FailureReport& say) {
    const bool super_zzt = is_super_zzt(address);
    RunFolder made(say);
    const auto cannot = [&](const std::string& what, int error_number) {
        say("cannot make " + what + " for DOSBox: " + std::strerror(error_number) + ".");
        return kEngineNotRun;
    };
    if (const int error_number = made.make()) {
        return cannot("a directory in the temporary directory", error_number);
    }
    const std::string& run = made.path();
    DosboxRun dosbox{run + std::string(kGameDrive), std::nullopt,
                     super_zzt ? dos_command(world::kSuperZztProgram) : std::string(kGameProgram)};
    if (const std::optional<std::string> folder = own_world_folder(found, game_directory)) {
        dosbox.game_mount = run + std::string(kGameDrive);
        const std::variant<std::string, int> shown =
            show_for_run(run, lookup, game_directory, found, *folder);
        if (const int* error_number = std::get_if<int>(&shown)) {
            return cannot("the folder showing the world's folder " + in_quotes(*folder),
                          *error_number);
        }
        const auto& name = std::get<std::string>(shown);
        if (!leads_to_found_world(found, dosbox.game_mount + "/" + name)) {
            return world_replaced(address, say);
        }
        dosbox.game_line += " " + name;
    } else if (const int error_number =
                   RunFolder::link(real_path(game_directory), dosbox.game_mount)) {
        return cannot("the link to the game directory", error_number);
    } else if (found.world) {
        dosbox.world_mount = run + std::string(kWorldDrive);
        const std::string name = dos_link_name(file_name_of(*found.world), super_zzt);
        const std::string link = *dosbox.world_mount + "/" + name;
        int error_number = RunFolder::directory(*dosbox.world_mount);
        if (error_number == 0) {
            error_number = RunFolder::link(real_path(*found.world), link);
        }
        if (error_number != 0) {
            return cannot("the link to the world", error_number);
        }
        if (!leads_to_found_world(found, link)) {
            return world_replaced(address, say);
        }
        dosbox.game_line += " D:\\" + name;
    }
    std::vector<std::string> argv = {program};
    const std::vector<std::string> rest = dosbox_arguments(engine, dosbox);
    argv.insert(argv.end(), rest.begin(), rest.end());
    const int log = open_dosbox_log();
    const ChildEnd end = run_child(argv, {}, log);
    if (log >= 0) {
        ::close(log);
    }
    const std::string name = engine == Engine::dosbox ? "dosbox" : "dosbox-x";
    return child_result(end, name + " (its output is in " + std::string(kDosboxLog) + ")", name,
                        say);
}

// The user's own game command, in the current directory, on the address
// as stored.
int play_configured(std::string_view setting, std::string_view address,
                    const console::FailureReport& say) {
    std::vector<std::string> argv = split_command(setting);
    if (argv.empty()) {
        say("QUORVEL_GAME holds no command.");
        return kEngineNotRun;
    }
    if (!address.empty()) {
        argv.emplace_back(address);
    }
    const ChildEnd end = run_child(argv, {}, -1);
    return child_result(end, "the game", "the game command " + in_quotes(argv.front()), say);
}

int play(std::string_view address, const std::string& game_directory,
         const console::FailureReport& say) {
    if (const char* setting = std::getenv("QUORVEL_GAME"); setting != nullptr && *setting != 0) {
        return play_configured(setting, address, say);
    }
    const std::pair<std::string_view, Engine> engines[] = {
        {"zeta86", Engine::zeta}, {"dosbox", Engine::dosbox}, {"dosbox-x", Engine::dosbox_x}};
    for (const auto& [name, engine] : engines) {
        const std::optional<std::string> program = on_path(name);
        if (!program) {
            continue;
        }
        catalogue::WorldLookup lookup(game_directory);
        const std::variant<GameFiles, int> found =
            find_game_files(lookup, game_directory, address, say);
        if (const int* status = std::get_if<int>(&found)) {
            return *status;
        }
        const auto& files = std::get<GameFiles>(found);
        clear_dead_runs(say);
        return engine == Engine::zeta
                   ? play_zeta(*program, lookup, game_directory, address, files, say)
                   : play_dosbox(engine, *program, lookup, game_directory, address, files, say);
    }
    say("no game to run " + in_quotes(address) +
        " with: set QUORVEL_GAME to the game command (the world is added as its last argument),"
        " or put zeta86, dosbox or dosbox-x on PATH.");
    return kEngineNotRun;
}

// The address an armed batch names, after emptying it; or the status to
// end with.
std::variant<std::string, int> address_from_batch(const std::string& file,
                                                  const console::FailureReport& say) {
    using State = BatchReading::State;
    const BatchReading reading = read_batch_file(file);
    switch (reading.state) {
        case State::missing:
        case State::idle:
            return kNothingToPlay;
        case State::not_regular:
            say(in_quotes(file) +
                " is not a regular file (a symbolic link, a FIFO or a directory); not reading it.");
            return kBadRequest;
        case State::unreadable:
            say("cannot read " + in_quotes(file) + ": " + std::strerror(reading.error_number) +
                ".");
            return kBadRequest;
        case State::foreign:
            say(console::utf8::printable_file_name(file) +
                " does not start with \"zzt.exe \"; not starting a game.");
            return kBadRequest;
        case State::armed:
            break;
    }
    try {
        empty_batch_file(file);
    } catch (const console::Ending&) {
        say("cannot empty " + console::utf8::printable_file_name(file) +
            ", which still names a world (is it read-only?); stopping. Make it writable (chmod "
            "u+w " +
            console::utf8::printable_file_name(file) + ") and start again.");
        return kBadRequest;
    }
    return reading.address;
}

// What `request` names, played; the exit status.
int play_request(const PlayRequest& request, const console::FailureReport& say) {
    std::string address;
    if (request.batch) {
        std::variant<std::string, int> got = address_from_batch(*request.batch, say);
        if (const int* status = std::get_if<int>(&got)) {
            return *status;
        }
        address = std::get<std::string>(std::move(got));
    } else {
        address = catalogue::without_fill(request.address);
    }
    return play(address, request.game_directory, say);
}

}  // namespace

std::variant<GameFiles, int> find_game_files(catalogue::WorldLookup& lookup,
                                             const std::string& game_directory,
                                             std::string_view address,
                                             const console::FailureReport& say) {
    const bool super_zzt = is_super_zzt(address);
    const std::string_view program = super_zzt ? world::kSuperZztProgram : kGameProgram;
    const catalogue::WorldLookup::Entry* entry = lookup.listing(game_directory).find(program);
    if (entry == nullptr || !entry->is_file) {
        say("no " + std::string(program) + " in " + in_quotes(game_directory) +
            " (looked for it ignoring case): put the game there, or name its directory with"
            " --game-dir or QUORVEL_ZZT_DIR.");
        return kNoGameProgram;
    }
    GameFiles found{entry->name};
    if (!address.empty()) {
        found.world = lookup.find(address);
        if (!found.world) {
            say("no world " + in_quotes(address) + " in " + in_quotes(game_directory) +
                " (looked for " +
                console::utf8::printable_file_name(catalogue::looked_for(address)) +
                " ignoring case).");
            return kNoWorld;
        }
        struct stat status {};
        if (::stat(found.world->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return world_replaced(address, say);
        }
        found.world_device = status.st_dev;
        found.world_inode = status.st_ino;
        found.world_by_own_name =
            zeta_may_use_own_name(lookup, game_directory, address, file_name_of(*found.world));
    }
    return found;
}

// The size is tested first because the subtraction would wrap for a shorter address. "caves.szt"
// counts, as its ending is compared in upper case.
bool is_super_zzt(std::string_view address) {
    return address.size() >= catalogue::kSuperZztExtension.size() &&
           catalogue::upper_case(
               address.substr(address.size() - catalogue::kSuperZztExtension.size())) ==
               catalogue::kSuperZztExtension;
}

// In upper case, so callers must raise a name's ending to upper case before comparing.
std::string_view game_extension(bool super_zzt) {
    return super_zzt ? catalogue::kSuperZztExtension : catalogue::kDefaultExtension;
}

// "town.zzt" gives "TOWN.ZZT"; "long world.zzt" has a stem of ten characters and a blank, so it
// gives "WORLD.ZZT". The world's file itself is not renamed, as only the link bears this name.
std::string dos_link_name(std::string_view file_name, bool super_zzt) {
    const std::string_view extension = game_extension(super_zzt);
    const std::string upper = catalogue::upper_case(file_name);
    // Stops the subtraction from wrapping for a name shorter than the extension; the strict
    // comparison below then rejects that name, and a bare extension too.
    const std::size_t stem = upper.size() >= extension.size() ? upper.size() - extension.size() : 0;
    bool plain = upper.size() > extension.size() && stem <= kDosStem &&
                 std::string_view(upper).substr(stem) == extension;
    // A dot in the stem is refused as well, so "A.B.ZZT" becomes "WORLD.ZZT".
    for (std::size_t at = 0; plain && at < stem; ++at) {
        const char c = upper[at];
        plain = is_upper_letter_or_digit(c) || c == '_' || c == '-';
    }
    return plain ? upper : "WORLD" + std::string(extension);
}

bool zeta_takes_name(std::string_view name, bool super_zzt) {
    const std::string_view extension = game_extension(super_zzt);
    if (name.size() <= extension.size() || name.size() > kLongestZetaName || name.front() == '-' ||
        name.front() == '/' ||
        catalogue::upper_case(name.substr(name.size() - extension.size())) != extension) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return console::ascii::is_printable(byte) && c != ' ' && c != '\\';
    });
}

// Quotes and backslashes have no special meaning, so a word cannot contain a blank: "dosbox  -conf
// my.conf" gives three words.
std::vector<std::string> split_command(std::string_view setting) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = setting.find_first_not_of(" \t", at)) != std::string_view::npos) {
        // For the last word `end` is npos: substr cuts the huge length to what is left, and the
        // next search, starting from npos, ends the loop.
        const std::size_t end = setting.find_first_of(" \t", at);
        words.emplace_back(setting.substr(at, end - at));
        at = end;
    }
    return words;
}

// A list of what is allowed, so a quote, a blank or a backslash, which could upset the quoted
// mount command, is refused. An empty path passes, and callers must rule it out themselves.
bool dosbox_takes_path(std::string_view path) {
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || is_upper_letter_or_digit(c) ||
               std::string_view("/._-+,~@").find(c) != std::string_view::npos;
    });
}

std::vector<std::string> dosbox_arguments(Engine engine, const DosboxRun& run) {
    std::vector<std::string> arguments;
    if (engine == Engine::dosbox_x) {
        arguments = {"-fastlaunch", "-nopromptfolder"};
    }
    // DOSBox runs the -c commands in the order given, so the mounts come before the change to C:
    // and the game line after it.
    arguments.insert(arguments.end(), {"-noautoexec", "-c", "mount c \"" + run.game_mount + "\""});
    if (run.world_mount) {
        arguments.insert(arguments.end(), {"-c", "mount d \"" + *run.world_mount + "\""});
    }
    // The final "exit" closes DOSBox when the game returns; without it the emulator would stay at
    // its prompt and run_child would go on waiting.
    arguments.insert(arguments.end(), {"-c", "c:", "-c", run.game_line, "-c", "exit"});
    return arguments;
}

bool leads_to_found_world(const GameFiles& found, const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_dev == found.world_device && status.st_ino == found.world_inode;
}

std::variant<std::string, int> show_world_folder(const std::string& shown,
                                                 catalogue::WorldLookup& lookup,
                                                 const std::string& game_directory,
                                                 const GameFiles& found,
                                                 const std::string& world_folder,
                                                 const std::optional<std::string>& kept) {
    if (::mkdir(shown.c_str(), 0700) != 0) {
        return errno;
    }
    ListedFolder game{real_path(game_directory), {}};
    const catalogue::WorldLookup::Directory& listed = lookup.listing(game_directory);
    for (const std::string_view own : kGameOwnFiles) {
        if (const catalogue::WorldLookup::Entry* entry = listed.find(own);
            entry != nullptr && entry->is_file) {
            game.names.push_back(entry->name);
        }
    }
    const world::FileHeader header = world::read_header_file(*found.world);
    const ShownFolder plan =
        plan_shown_folder(kept ? list_folder(*kept) : ListedFolder{}, list_folder(world_folder),
                          game, file_name_of(world_as_shown(*found.world, game_directory)),
                          header.reading.world ? header.reading.world->name : "",
                          game_extension(is_super_zzt(*found.world)));
    for (const ShownFile& file : plan.files) {
        if (::symlink(file.target.c_str(), (shown + "/" + file.dos_name).c_str()) != 0) {
            return errno;
        }
    }
    return plan.world_name;
}

int run_play(const PlayRequest& request, std::ostream& err) {
    const console::FailureReport say(err, "play");
    const HeldSignals held;
    const int status = play_request(request, say);
    // A signal that came when no game ran ends the play as one passed on.
    if (const int signal_number = take_stop_signal();
        signal_number != 0 && status < kStoppedBySignal) {
        return kStoppedBySignal + signal_number;
    }
    return status;
}

}  // namespace quorvel::launch
