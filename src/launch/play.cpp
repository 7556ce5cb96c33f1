// `quorvel play`: the batch or address, the lookups, the engine's command
// line and its run, and the links made for the run and removed after it.
#include "launch/play.hpp"

#include <fcntl.h>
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
#include <utility>
#include <variant>

#include "console/ending/ending.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/utf8.hpp"
#include "launch/launch_batch.hpp"
#include "world/header.hpp"

namespace quorvel::launch {

namespace {

constexpr std::string_view kDosboxLog = "dosbox.log";
constexpr std::size_t kLongestZetaName = 50;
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

std::string in_quotes(std::string_view text) {
    return "\"" + console::utf8::printable_file_name(text) + "\"";
}

bool is_upper_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The program `name` on PATH (an empty part is the current directory).
std::optional<std::string> on_path(std::string_view name) {
    const char* search = std::getenv("PATH");
    std::string_view rest = search != nullptr ? search : "";
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        std::string candidate = std::string(part.empty() ? "." : part) + "/" + std::string(name);
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(colon + 1);
    }
}

// A child process's end, or why it never started.
struct ChildEnd {
    bool started = false;
    int error_number = 0;  // when it did not start
    int status = 0;        // waitpid's status
};

// Runs argv in `directory` (the current one when empty), its standard
// output and error to `output_fd` when that is not -1, and waits for it.
// Ctrl-C and Ctrl-\ are the game's while it runs: this process ignores
// them, so that it stays to clean up, and the game gets them as usual.
ChildEnd run_child(const std::vector<std::string>& argv, const std::string& directory,
                   int output_fd) {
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
        while (::waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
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

// The status of a game that ran, said when it is not 0.
int game_result(const ChildEnd& end, const std::string& label, const console::FailureReport& say) {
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

int not_started(const ChildEnd& end, const std::string& what, const console::FailureReport& say) {
    say("cannot run " + what + ": " + std::strerror(end.error_number) + ".");
    return kEngineNotRun;
}

// The files and directories made for one run, removed in the reverse order
// when it ends. A directory the game wrote more files into stays, and is
// named, so that nothing the player made is lost.
class MadeForRun {
  public:
    explicit MadeForRun(const console::FailureReport& say) : say_(say) {}
    MadeForRun(const MadeForRun&) = delete;
    MadeForRun& operator=(const MadeForRun&) = delete;
    ~MadeForRun() {
        // Only the innermost directory that stays is named: those around it
        // stay because of it.
        bool named = false;
        while (!paths_.empty()) {
            const std::string& made = paths_.back();
            if (std::remove(made.c_str()) != 0 && errno != ENOENT && !named) {
                say_("the game left files in " + in_quotes(made) + "; they are kept there.");
                named = true;
            }
            paths_.pop_back();
        }
    }

    // Makes a symbolic link at `path` to `target`; errno on failure, else 0.
    int link(const std::string& target, const std::string& path) {
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            return errno;
        }
        paths_.push_back(path);
        return 0;
    }
    int directory(const std::string& path) {
        if (::mkdir(path.c_str(), 0700) != 0) {
            return errno;
        }
        paths_.push_back(path);
        return 0;
    }
    // A new private directory in the temporary directory, whose path DOSBox
    // takes; empty on failure.
    std::string temporary_directory() {
        const char* tmpdir = std::getenv("TMPDIR");
        std::string base = tmpdir != nullptr && tmpdir[0] == '/' && dosbox_takes_path(tmpdir)
                               ? std::string(tmpdir)
                               : std::string(P_tmpdir);
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        std::string path = base + "/quorvel-XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) {
            return {};
        }
        paths_.push_back(path);
        return path;
    }

  private:
    const console::FailureReport& say_;
    std::vector<std::string> paths_;
};

std::string real_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

std::string file_name_of(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Whether the world's own name in the game directory may be given to the
// game under Zeta: the address names a file right there, the game can take
// the name, and no other file there has the same name ignoring case.
bool zeta_may_use_own_name(catalogue::WorldLookup& lookup, const std::string& game_directory,
                           std::string_view address, const std::string& name) {
    if (address.find_first_of("/\\") != std::string_view::npos ||
        !zeta_takes_name(name, is_super_zzt(address))) {
        return false;
    }
    return !lookup.listing(game_directory).has_case_twins(name);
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
    MadeForRun made(say);
    if (found.world) {
        if (found.world_by_own_name) {
            argv.push_back(file_name_of(*found.world));
        } else {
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
                    made.link(target, std::string(game_directory).append("/").append(name));
            }
            if (error_number != 0) {
                say("cannot make the link " + in_quotes(name) + " to the world in " +
                    in_quotes(game_directory) + " for Zeta: " + std::strerror(error_number) + ".");
                return kEngineNotRun;
            }
            argv.push_back(name);
        }
    }
    const ChildEnd end = run_child(argv, game_directory, -1);
    return end.started ? game_result(end, "zeta86", say) : not_started(end, "zeta86", say);
}

// Opens the DOSBox log in the current directory as the launch batch is
// opened: a regular file only, never through a symbolic link; -1 when it
// cannot be, and DOSBox's output is then dropped.
int open_dosbox_log() {
    const int fd = console::create_empty_regular_file(std::string(kDosboxLog).c_str());
    return fd >= 0 ? fd : console::open_file("/dev/null", O_WRONLY);
}

int play_dosbox(Engine engine, const std::string& program, const std::string& game_directory,
                std::string_view address, const GameFiles& found,
                const console::FailureReport& say) {
    const bool super_zzt = is_super_zzt(address);
    MadeForRun made(say);
    const std::string run = made.temporary_directory();
    const auto cannot = [&](const std::string& what, int error_number) {
        say("cannot make " + what + " for DOSBox: " + std::strerror(error_number) + ".");
        return kEngineNotRun;
    };
    if (run.empty()) {
        return cannot("a directory in the temporary directory", errno);
    }
    DosboxRun dosbox{run + "/ZZT", std::nullopt,
                     super_zzt ? dos_command(world::kSuperZztProgram) : std::string(kGameProgram)};
    if (const int error_number = made.link(real_path(game_directory), dosbox.game_mount)) {
        return cannot("the link to the game directory", error_number);
    }
    if (found.world) {
        dosbox.world_mount = run + "/WORLD";
        const std::string name = dos_link_name(file_name_of(*found.world), super_zzt);
        int error_number = made.directory(*dosbox.world_mount);
        if (error_number == 0) {
            error_number = made.link(real_path(*found.world), *dosbox.world_mount + "/" + name);
        }
        if (error_number != 0) {
            return cannot("the link to the world", error_number);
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
    return end.started
               ? game_result(end, name + " (its output is in " + std::string(kDosboxLog) + ")", say)
               : not_started(end, name, say);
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
    return end.started ? game_result(end, "the game", say)
                       : not_started(end, "the game command " + in_quotes(argv.front()), say);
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
        return engine == Engine::zeta
                   ? play_zeta(*program, lookup, game_directory, address, files, say)
                   : play_dosbox(engine, *program, game_directory, address, files, say);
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
        found.world_by_own_name =
            zeta_may_use_own_name(lookup, game_directory, address, file_name_of(*found.world));
    }
    return found;
}

bool is_super_zzt(std::string_view address) {
    return address.size() >= catalogue::kSuperZztExtension.size() &&
           catalogue::upper_case(
               address.substr(address.size() - catalogue::kSuperZztExtension.size())) ==
               catalogue::kSuperZztExtension;
}

std::string_view game_extension(bool super_zzt) {
    return super_zzt ? catalogue::kSuperZztExtension : catalogue::kDefaultExtension;
}

std::string dos_link_name(std::string_view file_name, bool super_zzt) {
    const std::string_view extension = game_extension(super_zzt);
    const std::string upper = catalogue::upper_case(file_name);
    const std::size_t stem = upper.size() >= extension.size() ? upper.size() - extension.size() : 0;
    bool plain = upper.size() > extension.size() && stem <= kDosStem &&
                 std::string_view(upper).substr(stem) == extension;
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

std::vector<std::string> split_command(std::string_view setting) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = setting.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = setting.find_first_of(" \t", at);
        words.emplace_back(setting.substr(at, end - at));
        at = end;
    }
    return words;
}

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
    arguments.insert(arguments.end(), {"-noautoexec", "-c", "mount c \"" + run.game_mount + "\""});
    if (run.world_mount) {
        arguments.insert(arguments.end(), {"-c", "mount d \"" + *run.world_mount + "\""});
    }
    arguments.insert(arguments.end(), {"-c", "c:", "-c", run.game_line, "-c", "exit"});
    return arguments;
}

int run_play(const PlayRequest& request, std::ostream& err) {
    const console::FailureReport say(err, "play");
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

}  // namespace quorvel::launch
