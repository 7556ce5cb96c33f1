// The launch cycle through the POSIX start script: the program and the game
// run in turn from one input stream, the address reaches the game as one
// literal argument, the default game commands and how they find the world
// and the game program, the places the script looks for the program, and
// how each ending of the program steers the cycle. Every run gets a PATH of
// its own that holds only the stubs a test puts there, so nothing installed
// on the machine takes part, except in the last tests: those run the real
// DOSBox, headless, with DOS stand-ins for the game and the program, and
// the DOS start batch under DOSBox's own command processor.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "state/resume.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// One pass of the menu draws this line once.
constexpr std::string_view kExitLine = "\r\n4. Exit\r\n";

fs::path script_path() {
    return fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel";
}

// The path of the program `name` on the test's own PATH; empty when there
// is none.
std::string on_path(std::string_view name) {
    const char* search = std::getenv("PATH");
    std::string_view rest = search != nullptr ? search : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return "";
}

// The shell, so that the scripts written here can name it in their first
// line.
std::string shell_path() {
    static const std::string path = [] {
        const std::string found = on_path("sh");
        return found.empty() ? std::string("sh") : found;
    }();
    return path;
}

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_executable(const fs::path& path, std::string_view body) {
    write_file(path, "#!" + shell_path() + "\n" + std::string(body));
    fs::permissions(path, fs::perms::owner_all);
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// What a stub game writes for one call: its name, the directory it ran in
// and each argument, one per line.
std::string call_log(std::string_view name, const fs::path& directory,
                     const std::vector<std::string>& arguments) {
    std::string log =
        "call=" + std::string(name) + "\ncwd=" + fs::canonical(directory).string() + "\n";
    for (const std::string& argument : arguments) {
        log += "arg=" + argument + "\n";
    }
    return log;
}

// A temporary directory that holds the catalogue, the stub games, their log
// and `bin`, the only directory on the script's PATH.
class Cycle {
  public:
    fs::path path() const { return dir.path(); }
    fs::path operator/(std::string_view name) const { return dir / name; }
    fs::path bin() const { return dir / "bin"; }
    std::string log() const { return dir.read("game.log"); }

    // A game that logs its call and ends with `status`. It never reads its
    // standard input, which holds the program's next keys.
    void write_game(const fs::path& path, int status = 0) const {
        write_executable(path,
                         "{\n"
                         "    printf 'call=%s\\n' " +
                             sh_quoted(path.filename().string()) +
                             "\n"
                             "    printf 'cwd=%s\\n' \"$(pwd -P)\"\n"
                             "    for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                             "} >> " +
                             sh_quoted((dir / "game.log").string()) + "\nexit " +
                             std::to_string(status) + "\n");
    }

    // The game command of the script's own setting.
    void use_game(int status = 0) {
        write_game(dir / "game", status);
        environment.push_back("QUORVEL_GAME=" + (dir / "game").string());
    }

    // A main category that lists one link for each address.
    void catalogue_with(const std::vector<std::string>& addresses) const {
        std::string records;
        for (const std::string& address : addresses) {
            records += link_record("World", 0, address);
        }
        dir.write("grec.dat", records);
    }

    // Runs the script in the directory with exactly the variables of
    // `environment`, `bin` as PATH and, while `with_program` holds, the
    // built program as QUORVEL_PROGRAM.
    ProcessResult run(const std::string& input, const fs::path& script = script_path()) const {
        fs::create_directories(bin());
        std::vector<std::string> argv = wrapper;
        argv.insert(argv.end(), {"env", "-i", "PATH=" + bin().string()});
        if (with_program) {
            argv.push_back("QUORVEL_PROGRAM=" + program_path());
        }
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(shell_path());
        argv.push_back(script.string());
        ProcessOptions options;
        options.directory = dir.path();
        options.input = input;
        return run_process(argv, options);
    }

    TempDir dir;
    std::vector<std::string> environment;
    std::vector<std::string> wrapper;  // a command the script runs under
    bool with_program = true;
};

TEST(Cycle, OneInputStreamDrivesEveryRunOfTheProgramAndTheGame) {
    Cycle cycle;
    cycle.catalogue_with({"TOWN.ZZT", "CAVES"});
    cycle.use_game();
    // Run 1: the start-up key, then Space on the first link. Run 2: the
    // start-up key, "+" to the second link, Space. Run 3: the start-up key
    // and Exit. The menu is drawn once in runs 1 and 3 and twice in run 2.
    const ProcessResult result = cycle.run("x x+ x4");
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), {"TOWN.ZZT"}) +
                               call_log("game", cycle.path(), {"CAVES"}));
    EXPECT_EQ(occurrences(result.output, kExitLine), 4u);
    EXPECT_TRUE(cycle.dir.exists("rzp.bat"));
    EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
    EXPECT_EQ(result.errors, "");
}

bool anything_named_pwned(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().find("pwned") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Each address is one link's address field; the game must get it as one
// argument, without the field's trailing blanks, and no shell may act on it.
TEST(Cycle, TheAddressReachesTheGameAsOneLiteralArgument) {
    struct Case {
        std::string address;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"\"; touch pwned; \"", {"\"; touch pwned; \""}},
        {"'; touch pwned; '", {"'; touch pwned; '"}},
        {"$(touch pwned)", {"$(touch pwned)"}},
        {"`touch pwned`", {"`touch pwned`"}},
        {"a & touch pwned &", {"a & touch pwned &"}},
        {"a | touch pwned", {"a | touch pwned"}},
        {"a; touch pwned", {"a; touch pwned"}},
        {"a >pwned", {"a >pwned"}},
        {"\\$(touch pwned)\\", {"\\$(touch pwned)\\"}},
        {"-rf --help", {"-rf --help"}},
        {"*", {"*"}},
        {"W?RLD[12].ZZT *.dat", {"W?RLD[12].ZZT *.dat"}},
        {"$HOME ${PATH} ~ $1", {"$HOME ${PATH} ~ $1"}},
        {"TAB\tIN", {"TAB\tIN"}},
        {"%C1", {"%C1"}},
        // Blanks in front and in between stay; only the trailing ones go.
        {"  TWO  BLANKS", {"  TWO  BLANKS"}},
        {"0123456789012345678901234567890123456789", {"0123456789012345678901234567890123456789"}},
        // A field of blanks names no world: the game starts without one.
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address [" + c.address + "]");
        Cycle cycle;
        cycle.catalogue_with({c.address});
        cycle.use_game();
        // So that a command slipped in through the address would work.
        write_executable(cycle.bin() / "touch", ": > \"$1\"\n");
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), c.arguments));
        EXPECT_FALSE(anything_named_pwned(cycle.path()));
    }
}

// QUORVEL_GAME is a command with arguments of its own, split on blanks and
// never expanded as file names; the world comes last.
TEST(Cycle, TheGameSettingMayHoldArguments) {
    struct Case {
        std::string after_command;  // what follows the stub's path in the setting
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"", {"TOWN"}},
        {" -x", {"-x", "TOWN"}},
        {"  --speed  2\t-t ", {"--speed", "2", "-t", "TOWN"}},
        {" *", {"*", "TOWN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting [game" + c.after_command + "]");
        Cycle cycle;
        cycle.catalogue_with({"TOWN"});
        cycle.write_game(cycle / "game");
        cycle.environment.push_back("QUORVEL_GAME=" + (cycle / "game").string() + c.after_command);
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), c.arguments));
    }
}

// After a launch that runs no game, or a game that fails, the script says
// why and starts the program again; stdin is no terminal, so it reads none
// of the keys. Input: run 1 launches, run 2 launches, run 3 exits.
TEST(Cycle, ALaunchWithoutAWorkingGameReturnsToTheCatalogue) {
    enum class Game { none, failing, missing, blanks };
    struct Case {
        std::string label;
        Game game;
        std::string message;  // said once for each launch
        int calls;
    };
    const std::vector<Case> cases = {
        {"no game set and none on PATH", Game::none, "QUORVEL_GAME", 0},
        {"the game exits with 1", Game::failing, "the game ended with status 1.", 2},
        {"the game command does not exist", Game::missing, "cannot run the game command", 0},
        {"the setting holds only blanks", Game::blanks, "QUORVEL_GAME holds no command.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.catalogue_with({"TOWN"});
        if (c.game == Game::failing) {
            cycle.use_game(1);
        } else if (c.game == Game::missing) {
            cycle.environment.push_back("QUORVEL_GAME=" + (cycle / "missing").string());
        } else if (c.game == Game::blanks) {
            cycle.environment.push_back("QUORVEL_GAME= \t ");
        }
        const ProcessResult result = cycle.run("x x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 3u);
        EXPECT_EQ(occurrences(result.errors, c.message), 2u) << result.errors;
        std::string expected_log;
        for (int call = 0; call < c.calls; ++call) {
            expected_log += call_log("game", cycle.path(), {"TOWN"});
        }
        EXPECT_EQ(cycle.log(), expected_log);
        EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
    }
}

// Without QUORVEL_GAME the first of zeta86, dosbox and dosbox-x on PATH
// runs the game on the directory of zzt.exe: QUORVEL_ZZT_DIR, or the
// current one.
enum class ZztDir { unset, relative, absolute };

// Makes the zzt.exe directory `name` (relative to the catalogue's) and sets
// QUORVEL_ZZT_DIR to it as `setting` says; returns its path.
fs::path prepare_zzt_dir(Cycle& cycle, ZztDir setting, const std::string& name) {
    const fs::path zzt_dir = cycle / name;
    fs::create_directories(zzt_dir);
    if (setting == ZztDir::relative) {
        cycle.environment.push_back("QUORVEL_ZZT_DIR=" + name);
    } else if (setting == ZztDir::absolute) {
        cycle.environment.push_back("QUORVEL_ZZT_DIR=" + zzt_dir.string());
    }
    return zzt_dir;
}

// What a world file holds, so that the file the game read can be told: the
// last 16 characters of its path, or the path and dots up to 16.
std::string world_contents(std::string_view file) {
    std::string text(file.substr(file.size() > 16 ? file.size() - 16 : 0));
    text.resize(16, '.');
    return text;
}

// Makes each file (relative to the catalogue's directory), holding its
// world contents.
void make_files(const Cycle& cycle, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        write_file(cycle / file, world_contents(file));
    }
}

// Programs the stub engines need besides the shell's own commands.
void give_tools(const Cycle& cycle) {
    fs::create_directories(cycle.bin());
    if (!fs::exists(cycle.bin() / "readlink")) {
        fs::create_symlink(on_path("readlink"), cycle.bin() / "readlink");
    }
}

// A stub engine: logs its call as a game does, then what the game would
// find while it runs: for DOSBox each drive's directory (its real path) and
// the links in drive D: with the files they lead to; for Zeta the file its
// last argument leads to from the directory it runs in.
// `also` is more shell commands for it to run.
void write_engine(Cycle& cycle, const std::string& name, int status = 0,
                  const std::string& also = "") {
    give_tools(cycle);
    write_executable(
        cycle.bin() / name,
        "{\n"
        "    printf 'call=%s\\n' " +
            name +
            "\n"
            "    printf 'cwd=%s\\n' \"$(pwd -P)\"\n"
            "    last=\n"
            "    for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; last=$a; done\n"
            "    for a in \"$@\"; do\n"
            "        case $a in\n"
            "            'mount '?' \"'*'\"')\n"
            "                d=${a#mount ? \\\"}; d=${d%\\\"}; drive=${a#mount }; drive=${drive%% "
            "*}\n"
            "                printf 'drive %s=%s\\n' \"$drive\" \"$(cd \"$d\" && pwd -P)\"\n"
            "                if [ \"$drive\" = d ]; then\n"
            "                    for f in \"$d\"/*; do printf '%s -> %s\\n' \"${f##*/}\" "
            "\"$(readlink -f \"$f\")\"; done\n"
            "                fi ;;\n"
            "        esac\n"
            "    done\n"
            "    case $1 in -t|-e) printf 'opens=%s\\n' \"$(readlink -f -- \"$last\")\" ;; esac\n"
            "} >> " +
            sh_quoted((cycle.dir / "game.log").string()) + "\n" + also + "\nexit " +
            std::to_string(status) + "\n");
}

// The log with the names made for one run fixed: the temporary directory's
// "quorvel-" and six characters, and the "QV" and six digits of Zeta's link.
std::string fixed_names(const std::string& log) {
    static const std::regex run("quorvel-[A-Za-z0-9]{6}/");
    static const std::regex zeta_link("QV[0-9]{6}");
    return std::regex_replace(std::regex_replace(log, run, "quorvel-RUN/"), zeta_link, "QVnnnnnn");
}

// The worlds every engine must start on the right file, whatever their
// folders and names. The address is a link's; `world` is the file it must
// open; `dos_name` the name of its link on DOSBox's drive D:, and
// `zeta_name` what Zeta gets: the file's own name, or a link
// "QVnnnnnn.ZZT" made in the game directory. A world in a folder of its
// own is instead shown, with its folder, in a folder made for the run,
// which is DOSBox's C: and Zeta's directory: `dos_name` is its name there.
struct WorldCase {
    std::string label;
    std::vector<std::string> files;  // world files made, the world among them
    std::string address;
    std::string world;
    std::string dos_name;
    std::string zeta_name;
    std::string zzt_dir = ".";
    std::vector<std::pair<std::string, std::string>> links{};  // made: name, target
    int crowd = 0;            // files W0000.ZZT ... added in the world's folder
    bool own_folder = false;  // the world is shown in its own folder
};

const std::vector<WorldCase>& world_cases() {
    static const std::vector<WorldCase> cases = {
        {.label = "a DOS name in another case",
         .files = {"town.zzt"},
         .address = "TOWN",
         .world = "town.zzt",
         .dos_name = "TOWN.ZZT",
         .zeta_name = "town.zzt"},
        {.label = "a folder with blanks",
         .files = {"A Haunted Voyage - Kev/haunted.zzt"},
         .address = "A Haunted Voyage - Kev/HAUNTED",
         .world = "A Haunted Voyage - Kev/haunted.zzt",
         .dos_name = "HAUNTED.ZZT",
         .zeta_name = "HAUNTED.ZZT",
         .own_folder = true},
        {.label = "a long folder name",
         .files = {"abrokenm_v3/ABROKEN.ZZT"},
         .address = "abrokenm_v3/abroken",
         .world = "abrokenm_v3/ABROKEN.ZZT",
         .dos_name = "ABROKEN.ZZT",
         .zeta_name = "ABROKEN.ZZT",
         .own_folder = true},
        {.label = "a long file name with blanks",
         .files = {"My Long World Name.zzt"},
         .address = "My Long World Name",
         .world = "My Long World Name.zzt",
         .dos_name = "WORLD.ZZT",
         .zeta_name = "QVnnnnnn.ZZT"},
        {.label = "the first six letters shared, with other extensions too",
         .files = {"LongWorldName.zzt", "LONGWORLDOTHER.ZZT", "LONGWO~1.ZZT", "LongWorldNotes.txt",
                   "LongWorldName.sav", "longwo~2.zzt"},
         .address = "LongWorldName",
         .world = "LongWorldName.zzt",
         .dos_name = "WORLD.ZZT",
         .zeta_name = "LongWorldName.zzt"},
        {.label = "a long Super ZZT name",
         .files = {"Lost Worlds Of The Deep.szt"},
         .address = "lost worlds of the deep.SZT",
         .world = "Lost Worlds Of The Deep.szt",
         .dos_name = "WORLD.SZT",
         .zeta_name = "QVnnnnnn.SZT"},
        {.label = "a percent sign",
         .files = {"100%.zzt"},
         .address = "100%",
         .world = "100%.zzt",
         .dos_name = "WORLD.ZZT",
         .zeta_name = "100%.zzt"},
        {.label = "& and ^",
         .files = {"a&b^c.zzt"},
         .address = "A&B^C",
         .world = "a&b^c.zzt",
         .dos_name = "WORLD.ZZT",
         .zeta_name = "a&b^c.zzt"},
        {.label = "a nested folder",
         .files = {"games/zzt/deep/Town.zzt"},
         .address = "Games/ZZT/deep/town",
         .world = "games/zzt/deep/Town.zzt",
         .dos_name = "TOWN.ZZT",
         .zeta_name = "TOWN.ZZT",
         .own_folder = true},
        {.label = "a folder of 3,000 files",
         .files = {},
         .address = "big/w1500",
         .world = "big/W1500.ZZT",
         .dos_name = "W1500.ZZT",
         .zeta_name = "W1500.ZZT",
         .crowd = 3000,
         .own_folder = true},
        {.label = "a short alias of a long name",
         .files = {"games/Real Long Name.zzt"},
         .address = "ALIAS",
         .world = "games/Real Long Name.zzt",
         .dos_name = "ALIAS.ZZT",
         .zeta_name = "ALIAS.ZZT",
         .links = {{"ALIAS.ZZT", "games/Real Long Name.zzt"}}},
        {.label = "a game directory with a quote and a percent sign",
         .files = {"we\"ird 100%/TOWN.ZZT"},
         .address = "TOWN",
         .world = "we\"ird 100%/TOWN.ZZT",
         .dos_name = "TOWN.ZZT",
         .zeta_name = "TOWN.ZZT",
         .zzt_dir = "we\"ird 100%"},
    };
    return cases;
}

// Makes the case's files and links; returns the game directory.
fs::path make_world_case(Cycle& cycle, const WorldCase& c) {
    const fs::path zzt_dir =
        prepare_zzt_dir(cycle, c.zzt_dir == "." ? ZztDir::unset : ZztDir::relative, c.zzt_dir);
    make_files(cycle, c.files);
    for (int n = 0; n < c.crowd; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "W%04d.ZZT", n);
        make_files(cycle, {(fs::path(c.world).parent_path() / name).string()});
    }
    for (const auto& [name, target] : c.links) {
        fs::create_symlink(target, zzt_dir / name);
    }
    cycle.catalogue_with({c.address});
    return zzt_dir;
}

// Nothing made for the run is left: no Zeta link in the game directory and
// nothing in the temporary directory.
void expect_nothing_left(const Cycle& cycle, const fs::path& zzt_dir) {
    for (const auto& entry : fs::directory_iterator(zzt_dir)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("QV")) << entry.path();
    }
    EXPECT_TRUE(fs::is_empty(cycle / "tmp"));
}

// The temporary directory the runs use, made in the test's own.
std::string use_own_temporary_directory(Cycle& cycle) {
    fs::create_directories(cycle / "tmp");
    cycle.environment.push_back("TMPDIR=" + (cycle / "tmp").string());
    return fs::canonical(cycle / "tmp").string();
}

// Zeta runs in the game directory, where the game keeps its files, and is
// given the world's own name where the game can take it, otherwise a link
// made there for the run; DOSBox-X gets the game directory as C: and the
// world as D:, each through a link in a directory made for the run.
TEST(Cycle, EveryEngineIsGivenANameThatOpensTheVeryWorld) {
    for (const std::string engine : {"zeta86", "dosbox-x"}) {
        for (const WorldCase& c : world_cases()) {
            SCOPED_TRACE(engine + ": " + c.label);
            Cycle cycle;
            const std::string tmp = use_own_temporary_directory(cycle);
            write_engine(cycle, engine);
            const fs::path zzt_dir = make_world_case(cycle, c);
            const bool super_zzt = c.dos_name.ends_with(".SZT");
            make_files(cycle,
                       {(fs::path(c.zzt_dir) / (super_zzt ? "SUPERZ.EXE" : "zzt.exe")).string()});
            const ProcessResult result = cycle.run("x x4");
            ASSERT_TRUE(result.exited) << result.errors;
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_EQ(result.errors, "");
            const std::string world = fs::canonical(cycle / c.world).string();
            std::string expected;
            const std::string run = tmp + "/quorvel-RUN/";
            if (c.own_folder && engine == "zeta86") {
                // The run's folder is gone by now: its path as it was.
                expected = "call=zeta86\ncwd=" + run + "ZZT\narg=-t\narg=" + c.zeta_name +
                           "\nopens=" + world + "\n";
            } else if (c.own_folder) {
                expected = call_log("dosbox-x", cycle.path(),
                                    {"-fastlaunch", "-nopromptfolder", "-noautoexec", "-c",
                                     "mount c \"" + run + "ZZT\"", "-c", "c:", "-c",
                                     "zzt.exe " + c.dos_name, "-c", "exit"}) +
                           "drive c=" + run + "ZZT\n";
            } else if (engine == "zeta86") {
                expected =
                    call_log("zeta86", zzt_dir,
                             super_zzt ? std::vector<std::string>{"-e", "SUPERZ.EXE", c.zeta_name}
                                       : std::vector<std::string>{"-t", c.zeta_name}) +
                    "opens=" + world + "\n";
            } else {
                expected = call_log("dosbox-x", cycle.path(),
                                    {"-fastlaunch", "-nopromptfolder", "-noautoexec", "-c",
                                     "mount c \"" + run + "ZZT\"", "-c",
                                     "mount d \"" + run + "WORLD\"", "-c", "c:", "-c",
                                     std::string(super_zzt ? "superz.exe" : "zzt.exe") + " D:\\" +
                                         c.dos_name,
                                     "-c", "exit"}) +
                           "drive c=" + fs::canonical(zzt_dir).string() + "\ndrive d=" + run +
                           "WORLD\n" + c.dos_name + " -> " + world + "\n";
            }
            EXPECT_EQ(fixed_names(cycle.log()), expected);
            expect_nothing_left(cycle, zzt_dir);
        }
    }
}

// Worlds and game programs are looked up as the game looks them up; one
// that is not there is one plain line, and no engine starts. Both stubs
// are on PATH, so each case also shows that zeta86 is chosen first.
TEST(Cycle, ZetaIsTheFirstDefault) {
    struct Case {
        std::string label;
        ZztDir setting = ZztDir::unset;
        std::string zzt_dir = ".";       // relative to the catalogue's directory
        std::vector<std::string> files;  // relative to it too
        std::string address;
        std::vector<std::string> arguments;  // of zeta86, when it runs
        std::string opens{};                 // the file its world argument leads to
        std::string message{};               // a part of stderr; empty: none, and zeta86 runs
    };
    const std::vector<Case> cases = {
        {.label = "mixed case",
         .files = {"Zzt.Exe", "Town.ZZT"},
         .address = "town",
         .arguments = {"-t", "Town.ZZT"},
         .opens = "Town.ZZT"},
        // The game replaces any extension by its own: the file is linked.
        {.label = "another extension",
         .files = {"zzt.exe", "world.dat"},
         .address = "WORLD.DAT",
         .arguments = {"-t", "QVnnnnnn.ZZT"},
         .opens = "world.dat"},
        // The lookup takes the first in byte order, as check and import do;
        // Zeta's case-blind match could take either, so that file is linked.
        {.label = "names that differ only in case",
         .files = {"zzt.exe", "CAVES.ZZT", "caves.zzt"},
         .address = "caves.zzt",
         .arguments = {"-t", "QVnnnnnn.ZZT"},
         .opens = "CAVES.ZZT"},
        {.label = "glob characters",
         .files = {"zzt.exe", "we*ird[1].zzt"},
         .address = "WE*IRD[1]",
         .arguments = {"-t", "we*ird[1].zzt"},
         .opens = "we*ird[1].zzt"},
        {.label = "a name that only a glob matches",
         .files = {"zzt.exe", "weXird.zzt"},
         .address = "WE*IRD",
         .arguments = {},
         .message = "no world \"WE*IRD\" in \".\""},
        {.label = "a world named as an option",
         .files = {"zzt.exe", "-x.zzt"},
         .address = "-X",
         .arguments = {"-t", "QVnnnnnn.ZZT"},
         .opens = "-x.zzt"},
        {.label = "in the zzt.exe dir",
         .setting = ZztDir::absolute,
         .zzt_dir = "z d",
         .files = {"z d/zzt.exe", "z d/C.ZZT"},
         .address = "c",
         .arguments = {"-t", "C.ZZT"},
         .opens = "z d/C.ZZT"},
        {.label = "a directory named as cd's option",
         .setting = ZztDir::relative,
         .zzt_dir = "-",
         .files = {"-/zzt.exe", "-/A.ZZT"},
         .address = "A",
         .arguments = {"-t", "A.ZZT"},
         .opens = "-/A.ZZT"},
        {.label = "Super ZZT in small letters",
         .files = {"superz.exe", "lost.szt"},
         .address = "lost.SZT",
         .arguments = {"-e", "superz.exe", "lost.szt"},
         .opens = "lost.szt"},
        {.label = "no world", .files = {"zzt.exe"}, .address = "", .arguments = {}},
        // The address's file is not what the game would open: it adds .ZZT.
        {.label = "a file without extension",
         .files = {"zzt.exe", "town"},
         .address = "town",
         .arguments = {},
         .message = "no world \"town\" in \".\" (looked for town.ZZT"},
        {.label = "a missing world",
         .files = {"zzt.exe"},
         .address = "NOWHERE",
         .arguments = {},
         .message = "no world \"NOWHERE\" in \".\""},
        {.label = "a dangling link",
         .files = {"zzt.exe"},
         .address = "GONE",
         .arguments = {},
         .message = "no world \"GONE\" in \".\""},
        // C.ZZT is in the current directory, not in zzt.
        {.label = "looked for in the zzt.exe dir",
         .setting = ZztDir::relative,
         .zzt_dir = "zzt",
         .files = {"C.ZZT", "zzt/zzt.exe"},
         .address = "C",
         .arguments = {},
         .message = "no world \"C\" in \"zzt\""},
        {.label = "a missing zzt.exe",
         .files = {"TOWN.ZZT"},
         .address = "TOWN",
         .arguments = {},
         .message = "no zzt.exe in \".\""},
        {.label = "a missing SUPERZ.EXE",
         .files = {"zzt.exe", "LOST.SZT"},
         .address = "LOST.SZT",
         .arguments = {},
         .message = "no SUPERZ.EXE in \".\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.catalogue_with({c.address});
        use_own_temporary_directory(cycle);
        write_engine(cycle, "zeta86");
        write_engine(cycle, "dosbox");
        const fs::path zzt_dir = prepare_zzt_dir(cycle, c.setting, c.zzt_dir);
        make_files(cycle, c.files);
        fs::create_symlink("nowhere.zzt", cycle / "GONE.ZZT");
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        if (c.message.empty()) {
            std::string expected = call_log("zeta86", zzt_dir, c.arguments);
            if (!c.opens.empty()) {
                expected += "opens=" + fs::canonical(cycle / c.opens).string() + "\n";
            }
            EXPECT_EQ(fixed_names(cycle.log()), expected);
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_EQ(cycle.log(), "");
            EXPECT_EQ(occurrences(result.errors, "\n"), 1u) << result.errors;
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
        expect_nothing_left(cycle, zzt_dir);
    }
}

// DOSBox is looked for after Zeta and DOSBox-X after DOSBox; DOSBox-X gets
// its own flags for a session of one program; DOSBox's output goes to
// dosbox.log, never over the catalogue, and its failure names the log.
TEST(Cycle, DosboxIsTheSecondDefaultAndDosboxXTheThird) {
    struct Case {
        std::string label;
        std::vector<std::string> engines;  // stubs on PATH
        int status;                        // theirs
        std::string ran;
        std::vector<std::string> flags;  // before the common ones
        std::string message{};
    };
    const std::vector<Case> cases = {
        {.label = "DOSBox-X alone",
         .engines = {"dosbox-x"},
         .status = 0,
         .ran = "dosbox-x",
         .flags = {"-fastlaunch", "-nopromptfolder"}},
        {.label = "DOSBox before it",
         .engines = {"dosbox", "dosbox-x"},
         .status = 0,
         .ran = "dosbox",
         .flags = {}},
        {.label = "a failing DOSBox",
         .engines = {"dosbox"},
         .status = 1,
         .ran = "dosbox",
         .flags = {},
         .message = "dosbox (its output is in dosbox.log) ended with status 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.catalogue_with({"TOWN"});
        const std::string run = use_own_temporary_directory(cycle) + "/quorvel-RUN/";
        for (const std::string& engine : c.engines) {
            write_engine(cycle, engine, c.status);
        }
        // A DOSBox that prints as the real one does.
        const std::string real = (cycle.bin() / c.ran).string();
        fs::rename(real, real + ".stub");
        write_executable(
            real, "echo 'DOSBox version 0.74-3'\nexec " + sh_quoted(real + ".stub") + " \"$@\"\n");
        make_files(cycle, {"zzt.exe", "TOWN.ZZT"});
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        EXPECT_EQ(result.output.find("DOSBox version"), std::string::npos);
        std::vector<std::string> arguments = c.flags;
        arguments.insert(arguments.end(), {"-noautoexec", "-c", "mount c \"" + run + "ZZT\"", "-c",
                                           "mount d \"" + run + "WORLD\"", "-c", "c:", "-c",
                                           "zzt.exe D:\\TOWN.ZZT", "-c", "exit"});
        EXPECT_EQ(fixed_names(cycle.log()), call_log(c.ran, cycle.path(), arguments) +
                                                "drive c=" + fs::canonical(cycle.path()).string() +
                                                "\ndrive d=" + run + "WORLD\nTOWN.ZZT -> " +
                                                fs::canonical(cycle / "TOWN.ZZT").string() + "\n");
        EXPECT_EQ(cycle.dir.read("dosbox.log"), "DOSBox version 0.74-3\n");
        if (c.message.empty()) {
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
        expect_nothing_left(cycle, cycle.path());
    }
}

// quorvel play run by itself from a shell, in the catalogue's directory:
// each way it can end, with its exit status and its one line.
TEST(Play, RunByItselfSaysWhyNoGameStartedAndEndsWithItsOwnStatus) {
    enum class Batch { none, missing, empty, foreign, armed, link, fifo, directory };
    struct Case {
        std::string label;
        std::vector<std::string> arguments;  // after "play"
        Batch batch = Batch::none;
        std::vector<std::string> files{};  // world files made
        std::vector<std::string> engines = {"zeta86"};
        std::string game{};  // QUORVEL_GAME
        int status;
        std::string message{};  // the whole of stderr after "quorvel play: "
        std::string log{};      // what the engine logged after its call
        std::string opens{};    // the file its world argument leads to
    };
    const std::vector<Case> cases = {
        {.label = "an address",
         .arguments = {"TOWN"},
         .files = {"zzt.exe", "TOWN.ZZT"},
         .status = 0,
         .log = "arg=-t\narg=TOWN.ZZT\n",
         .opens = "TOWN.ZZT"},
        {.label = "an address and another game directory",
         .arguments = {"--game-dir", "games", "town"},
         .files = {"games/ZZT.EXE", "games/Town.zzt"},
         .status = 0,
         .log = "arg=-t\narg=Town.zzt\n",
         .opens = "games/Town.zzt"},
        {.label = "an armed batch, emptied first",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::armed,
         .files = {"zzt.exe", "TOWN.ZZT"},
         .status = 0,
         .log = "arg=-t\narg=TOWN.ZZT\n",
         .opens = "TOWN.ZZT"},
        {.label = "a missing batch",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::missing,
         .status = 3},
        {.label = "an empty batch",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::empty,
         .status = 3},
        {.label = "a batch of another kind",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::foreign,
         .status = 2,
         .message = "rzp.bat does not start with \"zzt.exe \"; not starting a game.\n"},
        {.label = "a batch that is a link",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::link,
         .status = 2,
         .message = "\"rzp.bat\" is not a regular file (a symbolic link, a FIFO or a directory);"
                    " not reading it.\n"},
        {.label = "a batch that is a FIFO",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::fifo,
         .status = 2,
         .message = "\"rzp.bat\" is not a regular file (a symbolic link, a FIFO or a directory);"
                    " not reading it.\n"},
        {.label = "a batch that is a directory",
         .arguments = {"--batch", "rzp.bat"},
         .batch = Batch::directory,
         .status = 2,
         .message = "\"rzp.bat\" is not a regular file (a symbolic link, a FIFO or a directory);"
                    " not reading it.\n"},
        {.label = "no world",
         .arguments = {"NOWHERE"},
         .files = {"zzt.exe"},
         .status = 4,
         .message = "no world \"NOWHERE\" in \".\" (looked for NOWHERE.ZZT ignoring case).\n"},
        {.label = "no world in the game directory",
         .arguments = {"--game-dir=games", "sub/TOWN"},
         .files = {"games/zzt.exe", "sub/TOWN.ZZT"},
         .status = 4,
         .message =
             "no world \"sub/TOWN\" in \"games\" (looked for sub/TOWN.ZZT ignoring case).\n"},
        {.label = "no game program",
         .arguments = {"LOST.SZT"},
         .files = {"zzt.exe", "LOST.SZT"},
         .status = 5,
         .message = "no SUPERZ.EXE in \".\" (looked for it ignoring case): put the game there, or"
                    " name its directory with --game-dir or QUORVEL_ZZT_DIR.\n"},
        {.label = "no engine",
         .arguments = {"TOWN"},
         .files = {"zzt.exe", "TOWN.ZZT"},
         .engines = {},
         .status = 6,
         .message =
             "no game to run \"TOWN\" with: set QUORVEL_GAME to the game command (the world"
             " is added as its last argument), or put zeta86, dosbox or dosbox-x on PATH.\n"},
        {.label = "a game command that cannot run",
         .arguments = {"TOWN"},
         .game = "no-such-game -x",
         .status = 6,
         .message = "cannot run the game command \"no-such-game\": No such file or directory.\n"},
        {.label = "a game that fails",
         .arguments = {"TOWN"},
         .files = {"zzt.exe", "TOWN.ZZT"},
         .engines = {"failing"},
         .status = 1,
         .message = "zeta86 ended with status 3.\n",
         .log = "arg=-t\narg=TOWN.ZZT\n",
         .opens = "TOWN.ZZT"},
        {.label = "no address",
         .arguments = {},
         .status = 2,
         .message = "give one address, or --batch FILE; see 'quorvel play --help'\n"},
        {.label = "an address and a batch",
         .arguments = {"--batch", "rzp.bat", "TOWN"},
         .status = 2,
         .message = "unexpected argument TOWN; see 'quorvel play --help'\n"},
        {.label = "an unknown option",
         .arguments = {"--fast", "TOWN"},
         .status = 2,
         .message = "unknown option --fast; see 'quorvel play --help'\n"},
    };
    const std::string armed = "zzt.exe TOWN    \r\nquorvel.bat\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        fs::create_directories(cycle.bin());
        for (const std::string& engine : c.engines) {
            if (engine == "failing") {
                write_engine(cycle, "zeta86", 3);
            } else {
                write_engine(cycle, engine);
            }
        }
        make_files(cycle, c.files);
        cycle.dir.write("notes.txt", armed);
        switch (c.batch) {
            case Batch::none:
            case Batch::missing:
                break;
            case Batch::empty:
                cycle.dir.write("rzp.bat", "");
                break;
            case Batch::foreign:
                cycle.dir.write("rzp.bat", "echo hi\r\n");
                break;
            case Batch::armed:
                cycle.dir.write("rzp.bat", armed);
                break;
            case Batch::link:
                fs::create_symlink("notes.txt", cycle / "rzp.bat");
                break;
            case Batch::fifo:
                ASSERT_EQ(::mkfifo((cycle / "rzp.bat").c_str(), 0600), 0);
                break;
            case Batch::directory:
                fs::create_directory(cycle / "rzp.bat");
                break;
        }
        std::vector<std::string> argv = {"env", "-i", "PATH=" + cycle.bin().string(),
                                         "TMPDIR=" + (cycle / "tmp").string()};
        if (!c.game.empty()) {
            argv.push_back("QUORVEL_GAME=" + c.game);
        }
        argv.insert(argv.end(), {program_path(), "play"});
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ProcessOptions options;
        options.directory = cycle.path();
        const ProcessResult result = run_process(argv, options);
        ASSERT_TRUE(result.exited);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, c.status);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, c.message.empty() ? "" : "quorvel play: " + c.message);
        if (c.log.empty()) {
            EXPECT_FALSE(cycle.dir.exists("game.log"));
        } else {
            const fs::path ran_in = fs::path(c.opens).parent_path();
            EXPECT_EQ(cycle.log(),
                      "call=zeta86\ncwd=" + fs::canonical(cycle.path() / ran_in).string() + "\n" +
                          c.log + "opens=" + fs::canonical(cycle / c.opens).string() + "\n");
        }
        EXPECT_EQ(cycle.dir.read("notes.txt"), armed);
        if (c.batch == Batch::armed) {
            EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
        }
    }
}

// The help names every exit status.
TEST(Play, HelpNamesTheExitStatuses) {
    TempDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult result = run_process({program_path(), "play", "--help"}, options);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.output.starts_with("Usage: quorvel play")) << result.output;
    for (const std::string status :
         {"0 the game ended", "1 it ended otherwise", "2 bad arguments", "3 the\nbatch is empty",
          "4 no such world", "5 no ZZT.EXE or SUPERZ.EXE", "6 no engine"}) {
        EXPECT_NE(result.output.find(status), std::string::npos) << status;
    }
}

// A file the game writes onto drive D: is the player's: the run keeps the
// folder it is in, names it, and removes everything else it made.
TEST(Cycle, AFileTheGameLeavesOnDriveDIsKeptAndNamed) {
    Cycle cycle;
    cycle.catalogue_with({"TOWN"});
    use_own_temporary_directory(cycle);
    write_engine(cycle, "dosbox", 0,
                 "for a in \"$@\"; do case $a in 'mount d \"'*) d=${a#mount d \\\"}; "
                 "d=${d%\\\"}; echo saved > \"$d/SAVED.SAV\" ;; esac; done");
    make_files(cycle, {"zzt.exe", "TOWN.ZZT"});
    const ProcessResult result = cycle.run("x x4");
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0);
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(cycle / "tmp")) {
        runs.push_back(entry.path());
    }
    ASSERT_EQ(runs.size(), 1u);
    const fs::path world = fs::canonical(runs.front()) / "WORLD";
    EXPECT_EQ(result.errors, "quorvel play: the game left files in \"" + world.string() +
                                 "\"; they are kept there.\n");
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(runs.front())) {
        kept.push_back(fs::relative(entry.path(), runs.front()).string());
    }
    EXPECT_EQ(kept.size(), 2u);
    std::ifstream in(world / "SAVED.SAV");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "saved\n");
}

// The program is QUORVEL_PROGRAM, else ../lib/games/quorvel/quorvel from the
// script (an install), else ../build/quorvel from it (the source tree), found
// from where the script really is when it is run through a symbolic link;
// never "quorvel" on PATH, which may be the script itself. Stub programs say
// which of them ran.
TEST(Cycle, FindsTheProgram) {
    enum class Place { installed, installed_not_executable, build, path, setting };
    using enum Place;
    struct Case {
        std::string label;
        std::vector<Place> present;
        bool set_program;       // QUORVEL_PROGRAM names elsewhere/quorvel
        bool through_link;      // the script is run through a link in bin/
        std::string ran;        // the stub that ran; empty when none is found
        std::string message{};  // on stderr when none is found
    };
    const std::vector<Case> cases = {
        {.label = "the installed one first",
         .present = {installed, build, path},
         .set_program = false,
         .through_link = false,
         .ran = "installed"},
        {.label = "then the build directory",
         .present = {build, path},
         .set_program = false,
         .through_link = false,
         .ran = "build"},
        {.label = "passing over one that cannot run",
         .present = {installed_not_executable, build},
         .set_program = false,
         .through_link = false,
         .ran = "build"},
        {.label = "beside the script's target, not the link's",
         .present = {installed},
         .set_program = false,
         .through_link = true,
         .ran = "installed"},
        {.label = "the setting before all",
         .present = {installed, build, path, setting},
         .set_program = true,
         .through_link = false,
         .ran = "setting"},
        {.label = "never on PATH",
         .present = {path},
         .set_program = false,
         .through_link = false,
         .ran = "",
         .message = "cannot find the quorvel program"},
        {.label = "the setting names no file",
         .present = {installed},
         .set_program = true,
         .through_link = false,
         .ran = "",
         .message = "QUORVEL_PROGRAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.with_program = false;
        const fs::path script = cycle / "prefix/games/quorvel";
        fs::create_directories(script.parent_path());
        fs::copy_file(script_path(), script);
        const auto stub = [&](const fs::path& path, std::string_view name) {
            // Its play finds nothing to play.
            write_executable(
                path, "[ \"$1\" = play ] && exit 3\nprintf '%s\\n' " + std::string(name) + " >> " +
                          sh_quoted((cycle / "programs.log").string()) + "\n: > rzp.bat\n");
        };
        const fs::path installed_program = cycle / "prefix/lib/games/quorvel/quorvel";
        for (const Place place : c.present) {
            switch (place) {
                case installed:
                    stub(installed_program, "installed");
                    break;
                case installed_not_executable:
                    stub(installed_program, "installed");
                    fs::permissions(installed_program,
                                    fs::perms::owner_read | fs::perms::owner_write);
                    break;
                case build:
                    stub(cycle / "prefix/build/quorvel", "build");
                    break;
                case path:
                    stub(cycle.bin() / "quorvel", "path");
                    break;
                case setting:
                    stub(cycle / "elsewhere/quorvel", "setting");
                    break;
            }
        }
        if (c.set_program) {
            cycle.environment.push_back("QUORVEL_PROGRAM=" +
                                        (cycle / "elsewhere/quorvel").string());
        }
        fs::path run_as = script;
        if (c.through_link) {
            run_as = cycle / "links/quorvel";
            fs::create_directories(run_as.parent_path());
            fs::create_symlink("../prefix/games/quorvel", run_as);
            // The script reads the link with readlink.
            const std::string readlink = on_path("readlink");
            ASSERT_FALSE(readlink.empty());
            fs::create_directories(cycle.bin());
            fs::create_symlink(readlink, cycle.bin() / "readlink");
        }
        const ProcessResult result = cycle.run("", run_as);
        ASSERT_TRUE(result.exited);
        if (c.ran.empty()) {
            EXPECT_EQ(result.exit_code, kNotFoundStatus);
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
            EXPECT_FALSE(cycle.dir.exists("programs.log"));
        } else {
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_EQ(cycle.dir.read("programs.log"), c.ran + "\n");
            EXPECT_EQ(result.errors, "");
        }
    }
}

// A tool's name (any first argument not starting with "-") goes to the
// program once, as given, with no cycle. Any other arguments go to each run
// of the catalogue after the cycle's own options, and the program alone
// judges them: an answer to --help or --version (status 3 under --cycle)
// ends the cycle with 0, a refusal (2) with its status, and neither leaves
// a file behind.
TEST(Cycle, PassesToolsStraightAndOtherArgumentsToTheCatalogue) {
    struct Case {
        std::vector<std::string> arguments;
        std::string logged;  // the program's runs, one line each
        int status;          // of the script
        bool cycle;          // a catalogue ran (the stub leaves rzp.bat empty)
    };
    const std::vector<Case> cases = {
        {{"import", "--dry-run", "games"}, "[import --dry-run games]\n", 5, false},
        {{"play", "TOWN"}, "[play TOWN]\n", 5, false},
        {{"no-such-tool"}, "[no-such-tool]\n", 5, false},
        {{"--help"}, "[--cycle --resume --player --help]\n", 0, false},
        {{"--version"}, "[--cycle --resume --player --version]\n", 0, false},
        {{"--bogus"}, "[--cycle --resume --player --bogus]\n", 2, false},
        {{"--key-wait", "200"}, "[--cycle --resume --player --key-wait 200]\n", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        Cycle cycle;
        cycle.with_program = false;
        const TempDir logs;
        const fs::path log = logs / "arguments.log";
        const fs::path program = cycle.bin() / "quorvel-program";
        // Every run is logged. The stub answers --help and --version and
        // refuses --bogus as the program does under --cycle; any other
        // catalogue run leaves an empty batch (Exit) and ends with status
        // 5, which stops any cycle after it.
        write_executable(program, "printf '[%s]\\n' \"$*\" >> " + sh_quoted(log.string()) +
                                      "\ncase \" $* \" in\n"
                                      "    *' --help '* | *' --version '*) exit 3 ;;\n"
                                      "    *' --bogus '*) exit 2 ;;\n"
                                      "    *' --cycle '*) : > rzp.bat ;;\n"
                                      "esac\nexit 5\n");
        cycle.environment.push_back("QUORVEL_PROGRAM=" + program.string());
        std::vector<std::string> argv = {"env", "-i", "PATH=" + cycle.bin().string()};
        argv.insert(argv.end(), cycle.environment.begin(), cycle.environment.end());
        argv.push_back(shell_path());
        argv.push_back(script_path().string());
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ProcessOptions options;
        options.directory = cycle.path();
        const ProcessResult result = run_process(argv, options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, c.status);
        std::ifstream in(log);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.logged);
        EXPECT_EQ(cycle.dir.exists("rzp.bat"), c.cycle);
        // Only the program's own stub is in the directory, and the batch
        // the cycle's run left.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cycle.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, c.cycle ? 2u : 1u);
    }
}

// The script passes --cycle, --resume unless QUORVEL_RESUME=0 and --player
// unless QUORVEL_PLAYER=0, to every run of the catalogue, and nothing else.
TEST(Cycle, PassesResumeAndPlayerUnlessSetToZero) {
    struct Case {
        std::vector<std::string> settings;
        std::string arguments;  // as the stub program logs them
    };
    const std::vector<Case> cases = {
        {{}, "--cycle --resume --player"},
        {{"QUORVEL_PLAYER=1", "QUORVEL_RESUME="}, "--cycle --resume --player"},
        {{"QUORVEL_PLAYER=0"}, "--cycle --resume"},
        {{"QUORVEL_RESUME=0"}, "--cycle --player"},
        {{"QUORVEL_RESUME=0", "QUORVEL_PLAYER=0"}, "--cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Cycle cycle;
        cycle.with_program = false;
        const fs::path program = cycle / "program";
        write_executable(program, "printf '[%s]\\n' \"$*\" >> " +
                                      sh_quoted((cycle / "arguments.log").string()) +
                                      "\n: > rzp.bat\n");
        cycle.environment = c.settings;
        cycle.environment.push_back("QUORVEL_PROGRAM=" + program.string());
        const ProcessResult result = cycle.run("");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(cycle.dir.read("arguments.log"), "[" + c.arguments + "]\n");
    }
}

// How the way the program ends steers the cycle. A stub program counts its
// runs; its first run ends as the case says, every later one as Exit does.
TEST(Cycle, TheProgramsEndingDecidesWhatComesNext) {
    const std::string armed = "printf 'zzt.exe TOWN    \\r\\nquorvel.bat\\r\\n' > rzp.bat\n";
    struct Case {
        std::string label;
        std::string first_run;  // shell commands
        int status;             // of the script
        std::string runs;       // of the program
        bool game_ran;          // once, on TOWN
        // A part of stderr; empty for none; unset where the shell may
        // report the signal in its own words.
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {.label = "armed, then exit",
         .first_run = armed,
         .status = 0,
         .runs = "2",
         .game_ran = true,
         .message = ""},
        {.label = "armed with LF line ends",
         .first_run = "printf 'zzt.exe TOWN\\nquorvel.bat\\n' > rzp.bat\n",
         .status = 0,
         .runs = "2",
         .game_ran = true,
         .message = ""},
        {.label = "armed without a line end",
         .first_run = "printf 'zzt.exe TOWN' > rzp.bat\n",
         .status = 0,
         .runs = "2",
         .game_ran = true,
         .message = ""},
        {.label = "idle",
         .first_run = ": > rzp.bat\n",
         .status = 0,
         .runs = "1",
         .game_ran = false,
         .message = ""},
        {.label = "no launch batch at all",
         .first_run = ":\n",
         .status = 0,
         .runs = "1",
         .game_ran = false,
         .message = ""},
        {.label = "ended by a signal while armed",
         .first_run = armed + "kill -s TERM $$\n",
         .status = 128 + SIGTERM,
         .runs = "1",
         .game_ran = false,
         .message = std::nullopt},
        {.label = "failed while armed",
         .first_run = armed + "exit 4\n",
         .status = 4,
         .runs = "1",
         .game_ran = false,
         .message = ""},
        {.label = "the error report while armed",
         .first_run = armed + "exit 1\n",
         .status = 1,
         .runs = "1",
         .game_ran = false,
         .message = "quorvel: the catalogue ended with its error report (status 1); the cycle "
                    "stops.\n"},
        {.label = "arguments refused",
         .first_run = armed + "exit 2\n",
         .status = 2,
         .runs = "1",
         .game_ran = false,
         .message = ""},
        {.label = "help or version answered",
         .first_run = armed + "exit 3\n",
         .status = 0,
         .runs = "1",
         .game_ran = false,
         .message = ""},
        {.label = "a launch batch of another kind",
         .first_run = "printf 'echo hi\\r\\n' > rzp.bat\n",
         .status = 1,
         .runs = "1",
         .game_ran = false,
         .message = "rzp.bat does not start with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.use_game();
        cycle.with_program = false;
        const fs::path program = cycle / "program";
        write_executable(program, "[ \"$1\" = play ] && exec " + sh_quoted(program_path()) +
                                      " \"$@\"\n"
                                      "runs=0\n"
                                      "if [ -f runs ]; then read -r runs < runs; fi\n"
                                      "runs=$((runs + 1))\n"
                                      "printf '%s\\n' \"$runs\" > runs\n"
                                      "if [ \"$runs\" = 1 ]; then\n" +
                                      c.first_run +
                                      "else\n"
                                      "    : > rzp.bat\n"
                                      "fi\n");
        cycle.environment.push_back("QUORVEL_PROGRAM=" + program.string());
        const ProcessResult result = cycle.run("");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, c.status);
        EXPECT_EQ(cycle.dir.read("runs"), c.runs + "\n");
        EXPECT_EQ(cycle.log(), c.game_ran ? call_log("game", cycle.path(), {"TOWN"}) : "");
        if (c.message && c.message->empty()) {
            EXPECT_EQ(result.errors, "");
        } else if (c.message) {
            EXPECT_NE(result.errors.find(*c.message), std::string::npos) << result.errors;
        }
    }
}

// A launch batch that cannot be emptied would launch its world after every
// run of the program, which cannot empty it either: the program's start
// ends with its error report, the cycle stops with its status, and no game
// starts.
TEST(Cycle, AnArmedLaunchBatchThatCannotBeEmptiedStopsTheCycle) {
    Cycle cycle;
    cycle.catalogue_with({"TOWN"});
    cycle.use_game();
    fs::permissions(cycle / "game", fs::perms::all);
    fs::permissions(cycle.path(), fs::perms::all);
    cycle.dir.write("rzp.bat", "zzt.exe TOWN\r\nquorvel.bat\r\n");
    fs::permissions(cycle / "rzp.bat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root writes whatever the mode says, so as root the script runs as an
    // unprivileged user.
    if (::geteuid() == 0) {
        cycle.wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    std::vector<std::string> probe = cycle.wrapper;
    probe.insert(probe.end(),
                 {shell_path(), "-c", "test -x \"$0\" && test -r \"$1\" && ! test -w \"$1\"",
                  program_path(), (cycle / "rzp.bat").string()});
    const ProcessResult probed = run_process(probe, ProcessOptions{});
    if (!probed.exited || probed.exit_code != 0) {
        GTEST_SKIP() << "cannot run the script as a user a read-only file stops: " << probed.errors;
    }
    const ProcessResult result = cycle.run("x x x x4");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(result.errors,
              fault_line("rzp.bat", "cannot open", EACCES) +
                  "quorvel: the catalogue ended with its error report (status 1); the cycle "
                  "stops.\n");
    EXPECT_EQ(cycle.log(), "");
    EXPECT_EQ(cycle.dir.read("rzp.bat"), "zzt.exe TOWN\r\nquorvel.bat\r\n");
}

// A launch batch that is a symbolic link, a FIFO or a directory, met by the
// program at its start or put there after the program armed the batch, is
// never read through, emptied or waited on: the cycle stops, no game
// starts, and the file a link leads to keeps its bytes.
TEST(Cycle, ALaunchBatchThatIsNoRegularFileStopsTheCycle) {
    enum class Kind { link, fifo, directory };
    enum class Step { before_the_program, after_arming };
    const std::string armed = "zzt.exe TOWN\r\nquorvel.bat\r\n";
    for (const Kind kind : {Kind::link, Kind::fifo, Kind::directory}) {
        for (const Step step : {Step::before_the_program, Step::after_arming}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " +
                         std::to_string(static_cast<int>(step)));
            Cycle cycle;
            cycle.catalogue_with({"TOWN"});
            cycle.use_game();
            cycle.dir.write("notes.txt", armed);
            const std::string make = kind == Kind::link   ? "ln -s notes.txt rzp.bat"
                                     : kind == Kind::fifo ? "mkfifo rzp.bat"
                                                          : "mkdir rzp.bat";
            for (const std::string tool : {"ln", "mkfifo", "mkdir", "rm"}) {
                fs::create_directories(cycle.bin());
                fs::create_symlink(on_path(tool), cycle.bin() / tool);
            }
            if (step == Step::before_the_program) {
                ProcessOptions here;
                here.directory = cycle.path();
                const ProcessResult made = run_process({shell_path(), "-c", make}, here);
                ASSERT_EQ(made.exit_code, 0) << made.errors;
            } else {
                // The program arms the batch, then it is replaced.
                cycle.with_program = false;
                const fs::path program = cycle / "program";
                write_executable(program, "[ \"$1\" = play ] && exec " + sh_quoted(program_path()) +
                                              " \"$@\"\n" + sh_quoted(program_path()) +
                                              " \"$@\"\nrm -f rzp.bat\n" + make + "\n");
                cycle.environment.push_back("QUORVEL_PROGRAM=" + program.string());
            }
            const ProcessResult result = cycle.run("x x x4");
            ASSERT_TRUE(result.exited) << result.errors;
            EXPECT_FALSE(result.timed_out);
            EXPECT_EQ(result.exit_code, 1);
            // Met at the start, the program's own report names it; met
            // after arming, play does.
            EXPECT_NE(result.errors.find(step == Step::before_the_program
                                             ? "quorvel: rzp.bat: cannot open: not a regular file\n"
                                             : "is not a regular file"),
                      std::string::npos)
                << result.errors;
            EXPECT_EQ(cycle.log(), "");
            EXPECT_EQ(cycle.dir.read("notes.txt"), armed);
            if (kind == Kind::link) {
                EXPECT_TRUE(fs::is_symlink(cycle / "rzp.bat"));
            }
        }
    }
}

// On a terminal the script waits for Enter after its message, so the
// catalogue's screen does not hide it at once, and the cycle goes on.
TEST(Cycle, OnATerminalTheMessageWaitsForEnter) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Cycle cycle;
    cycle.catalogue_with({"TOWN"});
    fs::create_directories(cycle.bin());
    const std::string command =
        "env -i PATH=" + sh_quoted(cycle.bin().string()) +
        " TERM=tmux-256color LANG=C.UTF-8 QUORVEL_PROGRAM=" + sh_quoted(program_path()) + " " +
        sh_quoted(shell_path()) + " " + sh_quoted(script_path().string());
    TmuxSession tmux(cycle.path(), command);
    ASSERT_TRUE(tmux.wait_for_text("Vandrel Quorvel"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Space to use link"));
    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("press Enter"));
    // Given time, a script that did not wait would have started the program,
    // whose start-up clears the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(tmux.wait_for_text("QUORVEL_GAME", std::chrono::milliseconds(0)));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for([](const std::vector<std::string>& rows) {
        bool banner = false;
        for (const std::string& row : rows) {
            if (row.find("press Enter") != std::string::npos) {
                return false;
            }
            banner = banner || row.find("Vandrel Quorvel") != std::string::npos;
        }
        return banner;
    }));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Space to use link"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
}

// The DOS start batch keeps CR LF line ends, which its command processors
// need, whatever the checkout did to it.
TEST(Cycle, TheStartBatchHasCrLfLineEnds) {
    std::ifstream in(fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel.bat", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at byte " << at;
    }
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

TEST(Cycle, CtrlCInAGameEndsTheGameAndReturnsToTheCatalogue) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Cycle cycle;
    cycle.catalogue_with({"TOWN"});
    fs::create_directories(cycle.bin());
    // A game that runs until it is interrupted.
    write_executable(cycle / "game", "echo playing \"$1\"\nwhile :; do sleep 1; done\n");
    const std::string command =
        "env -i PATH=" + sh_quoted(cycle.bin().string() + ":" + std::string(std::getenv("PATH"))) +
        " TERM=tmux-256color LANG=C.UTF-8 QUORVEL_PROGRAM=" + sh_quoted(program_path()) +
        " QUORVEL_GAME=" + sh_quoted((cycle / "game").string()) + " " + sh_quoted(shell_path()) +
        " " + sh_quoted(script_path().string());
    TmuxSession tmux(cycle.path(), command);
    ASSERT_TRUE(tmux.wait_for_text("Vandrel Quorvel"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Space to use link"));
    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("playing TOWN"));
    tmux.send_keys({"C-c"});
    ASSERT_TRUE(tmux.wait_for_text("press Enter"));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Space to use link"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// A game for the stub engines that, when QV_WAIT names a file, writes its
// play's process number and its own there and runs until a signal ends
// it, noting SIGTERM and SIGHUP in QV_WAIT.signals; with QV_HANG set too,
// it first writes SAVED.SAV onto DOSBox's drive D: and then takes no
// signal of the two. Without QV_WAIT it ends at once.
constexpr std::string_view kWaitingGame =
    "if [ -n \"${QV_WAIT:-}\" ]; then\n"
    "    trap 'echo TERM >> \"$QV_WAIT.signals\"; exit 9' TERM\n"
    "    trap 'echo HUP >> \"$QV_WAIT.signals\"; exit 9' HUP\n"
    "    if [ -n \"${QV_HANG:-}\" ]; then\n"
    "        for a in \"$@\"; do case $a in 'mount d \"'*) d=${a#mount d \\\"}; d=${d%\\\"};"
    " echo saved > \"$d/SAVED.SAV\" ;; esac; done\n"
    "        echo \"$PPID $$\" > \"$QV_WAIT\"\n"
    "        exec sleep 30 < /dev/null > /dev/null 2>&1\n"
    "    fi\n"
    "    echo \"$PPID $$\" > \"$QV_WAIT\"\n"
    "    while :; do sleep 0.05; done\n"
    "fi\n";

// A world whose name Zeta gets through a link made in the game directory,
// and the stub engine `engine` running kWaitingGame.
void waiting_game_setup(Cycle& cycle, const std::string& engine) {
    use_own_temporary_directory(cycle);
    make_files(cycle, {"zzt.exe", "My Long World Name.zzt"});
    write_engine(cycle, engine, 0, std::string(kWaitingGame));
    if (!fs::exists(cycle.bin() / "sleep")) {
        fs::create_symlink(on_path("sleep"), cycle.bin() / "sleep");
    }
}

constexpr std::string_view kWaitingAddress = "My Long World Name";

// `quorvel play` on the waiting game's world, with only the cycle's PATH,
// its environment and `extra`.
std::vector<std::string> play_command(const Cycle& cycle, const std::vector<std::string>& extra,
                                      std::string_view address = kWaitingAddress) {
    std::vector<std::string> argv = {"env", "-i", "PATH=" + cycle.bin().string()};
    argv.insert(argv.end(), cycle.environment.begin(), cycle.environment.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {program_path(), "play", std::string(address)});
    return argv;
}

// `quorvel play` run in the background in the cycle's directory, with its
// PATH and environment and `extra`, for a test to signal while its game
// runs.
class BackgroundPlay {
  public:
    BackgroundPlay(const Cycle& cycle, const std::vector<std::string>& extra,
                   std::string_view address = kWaitingAddress) {
        ProcessOptions options;
        options.directory = cycle.path();
        thread_ = std::thread([this, argv = play_command(cycle, extra, address), options] {
            result_ = run_process(argv, options);
        });
    }
    BackgroundPlay(const BackgroundPlay&) = delete;
    BackgroundPlay& operator=(const BackgroundPlay&) = delete;
    ~BackgroundPlay() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    ProcessResult finish() {
        thread_.join();
        return result_;
    }

  private:
    ProcessResult result_;
    std::thread thread_;
};

// A play that ends at once, in the foreground.
ProcessResult quick_play(const Cycle& cycle) {
    ProcessOptions options;
    options.directory = cycle.path();
    return run_process(play_command(cycle, {}), options);
}

// The process numbers a waiting game wrote: its play's and its own.
struct GamePids {
    pid_t play = 0;
    pid_t game = 0;
};

std::optional<GamePids> wait_for_game(const fs::path& file) {
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (text.ends_with("\n")) {
            GamePids pids;
            std::sscanf(text.c_str(), "%d %d", &pids.play, &pids.game);
            return pids;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Waits until the process `pid` has ended, so that every file it held open
// is closed: until it is gone or a zombie, which a parent that is not
// this test's reaps in its own time.
bool wait_until_ended(pid_t pid) {
    for (int tries = 0; tries < 500; ++tries) {
        const ProcessResult state =
            run_process({"ps", "-o", "stat=", "-p", std::to_string(pid)}, ProcessOptions{});
        if (state.output.empty() || state.output.front() == 'Z') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A play whose game was running when the play was killed by SIGKILL: the
// process numbers its game wrote (none where the game never started) and
// how the play ended. The game plays on.
struct KilledPlay {
    std::optional<GamePids> pids;
    ProcessResult play;
};

// `quorvel play` of `address` in the background with `extra`, killed by
// SIGKILL once its game runs.
KilledPlay kill_play_while_its_game_runs(const Cycle& cycle, const std::vector<std::string>& extra,
                                         std::string_view address = kWaitingAddress) {
    const fs::path pids_file = cycle / "killed.pids";
    std::vector<std::string> environment = {"QV_WAIT=" + pids_file.string()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    BackgroundPlay background(cycle, environment, address);
    KilledPlay killed;
    killed.pids = wait_for_game(pids_file);
    if (killed.pids) {
        ::kill(killed.pids->play, SIGKILL);
    }
    killed.play = background.finish();
    return killed;
}

// Kills the game a killed play left and waits until it has ended.
bool end_orphan_game(const GamePids& pids) {
    ::kill(pids.game, SIGKILL);
    return wait_until_ended(pids.game);
}

// The names in `directory` that start with `prefix`.
std::vector<std::string> names_in(const fs::path& directory, std::string_view prefix = "") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SIGTERM or SIGHUP to play mid-game: the game gets the signal, play waits
// for it, removes its run's folder in the temporary directory and Zeta's
// link in the game directory, and ends with 128 and the signal's number.
TEST(Play, SigtermAndSighupArePassedOnToTheGameAndTheRunIsCleared) {
    struct Case {
        std::string engine;
        int signal_number;
        std::string noted;
        std::string label;  // the engine as play names it
    };
    const std::vector<Case> cases = {
        {"zeta86", SIGTERM, "TERM", "zeta86"},
        {"zeta86", SIGHUP, "HUP", "zeta86"},
        {"dosbox", SIGTERM, "TERM", "dosbox (its output is in dosbox.log)"},
        {"dosbox", SIGHUP, "HUP", "dosbox (its output is in dosbox.log)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine + " " + c.noted);
        Cycle cycle;
        waiting_game_setup(cycle, c.engine);
        const fs::path pids_file = cycle / "game.pids";
        BackgroundPlay play(cycle, {"QV_WAIT=" + pids_file.string()});
        const std::optional<GamePids> pids = wait_for_game(pids_file);
        ASSERT_TRUE(pids.has_value());
        // While the game runs, its run's folder and Zeta's link are there.
        EXPECT_EQ(names_in(cycle / "tmp").size(), 1U);
        EXPECT_EQ(names_in(cycle.path(), "QV").size(), c.engine == "zeta86" ? 1U : 0U);
        ::kill(pids->play, c.signal_number);
        const ProcessResult result = play.finish();
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 128 + c.signal_number);
        EXPECT_EQ(read_text(cycle / "game.pids.signals"), c.noted + "\n");
        EXPECT_EQ(result.errors, "quorvel play: stopped by SIG" + c.noted +
                                     ", which was passed on to " + c.label + ".\n");
        expect_nothing_left(cycle, cycle.path());
    }
}

// The world swapped just after the run's link to it is made (by a
// preloaded library): the link no longer leads to the file looked up, or to
// no regular file, so the game is not started, play says so and ends with
// 7, and what it made is removed.
TEST(Play, AWorldSwappedBeforeTheGameStartsIsRefused) {
    struct Case {
        std::string by;
        fs::file_type becomes;
    };
    const std::vector<Case> cases = {
        {"file", fs::file_type::regular},
        {"fifo", fs::file_type::fifo},
        {"device", fs::file_type::character},
    };
    for (const std::string engine : {"zeta86", "dosbox"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine + " " + c.by);
            Cycle cycle;
            waiting_game_setup(cycle, engine);
            const fs::path world = fs::canonical(cycle / "My Long World Name.zzt");
            ProcessOptions options;
            options.directory = cycle.path();
            const ProcessResult result = run_process(
                play_command(cycle, {"LD_PRELOAD=" QUORVEL_SWAP_WORLD_SHIM,
                                     "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                                     "QUORVEL_TEST_SWAP_WORLD=" + world.string(),
                                     "QUORVEL_TEST_SWAP_BY=" + c.by}),
                options);
            ASSERT_TRUE(result.exited) << result.errors;
            EXPECT_EQ(fs::status(world).type(), c.becomes);
            EXPECT_EQ(result.exit_code, 7);
            EXPECT_EQ(result.errors,
                      "quorvel play: the world \"My Long World Name\" was replaced after it was "
                      "looked up (by another file, or by something that is not a regular file); "
                      "not starting the game.\n");
            EXPECT_FALSE(cycle.dir.exists("game.log"));
            expect_nothing_left(cycle, cycle.path());
        }
    }
}

// The start script ends the cycle on play's status for SIGTERM: the keys
// for another run of the catalogue are left unread.
TEST(Cycle, APlayStoppedBySigtermEndsTheCycleWithItsStatus) {
    Cycle cycle;
    waiting_game_setup(cycle, "zeta86");
    cycle.catalogue_with({std::string(kWaitingAddress)});
    const fs::path pids_file = cycle / "game.pids";
    cycle.environment.push_back("QV_WAIT=" + pids_file.string());
    ProcessResult result;
    std::thread script([&] { result = cycle.run("x x4"); });
    const std::optional<GamePids> pids = wait_for_game(pids_file);
    if (pids) {
        ::kill(pids->play, SIGTERM);
    }
    script.join();
    ASSERT_TRUE(pids.has_value());
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    EXPECT_EQ(occurrences(result.output, kExitLine), 1U);
    expect_nothing_left(cycle, cycle.path());
}

// A play killed by SIGKILL leaves its run's folder and Zeta's link. They
// stay while its game still plays (the game holds the run's lock), and
// while another run is live its own are kept; once the killed run's game
// has ended too, the next play clears what that run left.
TEST(Play, AKilledRunsLeftoversAreClearedByTheNextPlayAndALiveRunsKept) {
    Cycle cycle;
    waiting_game_setup(cycle, "zeta86");
    const KilledPlay killed = kill_play_while_its_game_runs(cycle, {"QV_HANG=1"});
    ASSERT_TRUE(killed.pids.has_value());
    const GamePids orphan = *killed.pids;
    EXPECT_EQ(killed.play.signal, SIGKILL);
    const std::vector<std::string> killed_links = names_in(cycle.path(), "QV");
    const std::vector<std::string> killed_runs = names_in(cycle / "tmp");
    ASSERT_EQ(killed_links.size(), 1U);
    ASSERT_EQ(killed_runs.size(), 1U);

    // Its game plays on: nothing of the run is touched.
    ProcessResult next = quick_play(cycle);
    EXPECT_EQ(next.exit_code, 0) << next.errors;
    EXPECT_EQ(names_in(cycle.path(), "QV"), killed_links);
    EXPECT_EQ(names_in(cycle / "tmp"), killed_runs);

    ASSERT_TRUE(end_orphan_game(orphan));
    const fs::path live_pids = cycle / "live.pids";
    BackgroundPlay live(cycle, {"QV_WAIT=" + live_pids.string()});
    const std::optional<GamePids> playing = wait_for_game(live_pids);
    ASSERT_TRUE(playing.has_value());
    std::vector<std::string> live_links;
    std::vector<std::string> live_runs;
    for (const std::string& name : names_in(cycle.path(), "QV")) {
        if (name != killed_links.front()) {
            live_links.push_back(name);
        }
    }
    for (const std::string& name : names_in(cycle / "tmp")) {
        if (name != killed_runs.front()) {
            live_runs.push_back(name);
        }
    }
    ASSERT_EQ(live_links.size(), 1U);
    ASSERT_EQ(live_runs.size(), 1U);

    // The killed run's are cleared, the live run's kept.
    next = quick_play(cycle);
    EXPECT_EQ(next.exit_code, 0) << next.errors;
    EXPECT_EQ(next.errors, "");
    EXPECT_EQ(names_in(cycle.path(), "QV"), live_links);
    EXPECT_EQ(names_in(cycle / "tmp"), live_runs);

    ::kill(playing->play, SIGTERM);
    EXPECT_EQ(live.finish().exit_code, 128 + SIGTERM);
    expect_nothing_left(cycle, cycle.path());
}

// What the game of a killed DOSBox run wrote onto drive D: is kept where
// the game's writes are kept, in that folder, and named once; the rest of
// the run's folder is removed.
TEST(Play, AKilledRunsSavedGameIsKeptAndNamedOnce) {
    Cycle cycle;
    waiting_game_setup(cycle, "dosbox");
    const KilledPlay killed = kill_play_while_its_game_runs(cycle, {"QV_HANG=1"});
    ASSERT_TRUE(killed.pids.has_value());
    ASSERT_TRUE(end_orphan_game(*killed.pids));
    const std::vector<std::string> runs = names_in(cycle / "tmp");
    ASSERT_EQ(runs.size(), 1U);
    const fs::path run = fs::canonical(cycle / "tmp" / runs.front());

    const ProcessResult next = quick_play(cycle);
    EXPECT_EQ(next.exit_code, 0);
    EXPECT_EQ(next.errors,
              "quorvel play: the game of an earlier run, which was ended, left files in \"" +
                  (run / "WORLD").string() + "\"; they are kept there.\n");
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(run)) {
        kept.push_back(fs::relative(entry.path(), run).string());
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"WORLD", "WORLD/SAVED.SAV"}));
    EXPECT_EQ(read_text(run / "WORLD" / "SAVED.SAV"), "saved\n");
    EXPECT_EQ(names_in(cycle / "tmp"), runs);
    EXPECT_EQ(quick_play(cycle).errors, "");
}

// A killed run of a world in a folder of its own: the saved game its game
// made in the folder it had as its own is handed on to the world's folder
// by the next play, which clears the run.
TEST(Play, AKilledRunsSavedGameInAWorldsOwnFolderIsHandedOnByTheNextPlay) {
    Cycle cycle;
    use_own_temporary_directory(cycle);
    make_files(cycle, {"zzt.exe", "My Long World Name.zzt", "Saga/PART1.ZZT"});
    write_engine(cycle, "dosbox", 0,
                 "if [ -n \"${QV_WAIT:-}\" ]; then\n"
                 "    for a in \"$@\"; do case $a in 'mount c \"'*) c=${a#mount c \\\"};"
                 " c=${c%\\\"}; echo saved > \"$c/SAVED.SAV\" ;; esac; done\n"
                 "    echo \"$PPID $$\" > \"$QV_WAIT\"\n"
                 "    exec sleep 30 < /dev/null > /dev/null 2>&1\n"
                 "fi\n");
    fs::create_symlink(on_path("sleep"), cycle.bin() / "sleep");
    const KilledPlay killed = kill_play_while_its_game_runs(cycle, {}, "Saga/PART1");
    ASSERT_TRUE(killed.pids.has_value());
    ASSERT_TRUE(end_orphan_game(*killed.pids));
    EXPECT_FALSE(fs::exists(cycle / "Saga" / "SAVED.SAV"));

    const ProcessResult next = quick_play(cycle);
    EXPECT_EQ(next.exit_code, 0);
    EXPECT_EQ(next.errors, "");
    EXPECT_EQ(read_text(cycle / "Saga" / "SAVED.SAV"), "saved\n");
    EXPECT_EQ(names_in(cycle / "tmp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::testing

// The start script's runs come back where the last one left off (the
// program's --resume, which the script passes unless QUORVEL_RESUME=0),
// with the place kept in a state directory of the test's own.
namespace quorvel::testing {
namespace {

// The main category links to "Shelf" (2), which links to "Worlds" (1),
// which lists five worlds.
void resume_catalogue(const Cycle& cycle) {
    cycle.dir.write("categ.dat", category_record("Worlds") + category_record("Shelf"));
    cycle.dir.write("grec.dat", link_record("Shelf", 0, "%c2") + link_record("Worlds", 2, "%c1") +
                                    link_record("One", 1, "ONE") + link_record("Two", 1, "TWO") +
                                    link_record("Three", 1, "THREE") +
                                    link_record("Four", 1, "FOUR") +
                                    link_record("Five", 1, "FIVE"));
}

// What run `run` (1 for the first) of the program wrote: the text after its
// banner, up to the next run's.
std::string run_output(const std::string& output, int run) {
    std::size_t at = 0;
    for (int n = 0; n < run; ++n) {
        at = output.find(kBanner, at);
        if (at == std::string::npos) {
            return "(no run " + std::to_string(run) + ")";
        }
        at += kBanner.size();
    }
    return output.substr(at, output.find(kBanner, at) - at);
}

const std::string kWorldsHeading = category_title("Worlds", " 1 ");
const std::string kShelfHeading = category_title("Shelf", " 2 ");

// The transcripts of the place's tests are those of the original menu.
const std::string kOriginalMenu = "QUORVEL_PLAYER=0";

// Run 1: into Shelf, into Worlds, "+" to its second link, Space. Run 2
// comes back there: "+" and Space go on from it. Run 3 comes back on the
// third link; Back goes where it went before the games, to Shelf; Exit.
TEST(Cycle, AfterAGameTheCatalogueIsBackWhereItWas) {
    Cycle cycle;
    resume_catalogue(cycle);
    cycle.use_game();
    cycle.environment.push_back("XDG_STATE_HOME=" + (cycle / "state").string());
    cycle.environment.push_back(kOriginalMenu);
    const ProcessResult result = cycle.run("x  + x+ x34");
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(cycle.log(),
              call_log("game", cycle.path(), {"TWO"}) + call_log("game", cycle.path(), {"THREE"}));
    EXPECT_EQ(run_output(result.output, 2),
              menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four"})) +
                  menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four", "Five"})));
    EXPECT_EQ(run_output(result.output, 3),
              menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four", "Five"})) +
                  menu_pass(kShelfHeading, listed({"Worlds"})));
    EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
}

// QUORVEL_RESUME=0 starts every run as the program does plainly, in the
// main category, and keeps no state; any other value is the default.
TEST(Cycle, QuorvelResumeZeroStartsEachRunInTheMainCategory) {
    struct Case {
        std::optional<std::string> setting;
        bool comes_back;
    };
    const std::vector<Case> cases = {
        {.setting = std::nullopt, .comes_back = true},
        {.setting = "1", .comes_back = true},
        {.setting = "", .comes_back = true},
        {.setting = "0", .comes_back = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? "QUORVEL_RESUME=" + *c.setting : "unset");
        Cycle cycle;
        resume_catalogue(cycle);
        cycle.use_game();
        cycle.environment.push_back("XDG_STATE_HOME=" + (cycle / "state").string());
        cycle.environment.push_back(kOriginalMenu);
        if (c.setting) {
            cycle.environment.push_back("QUORVEL_RESUME=" + *c.setting);
        }
        const ProcessResult result = cycle.run("x  + x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), {"TWO"}));
        EXPECT_EQ(run_output(result.output, 2),
                  c.comes_back ? menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four"}))
                               : menu_pass(kMainTitle, listed({"Shelf"})));
        EXPECT_EQ(fs::exists(cycle / "state"), c.comes_back);
    }
}

// The script passes --player unless QUORVEL_PLAYER=0: the player's menu
// shows the selected link's address under the window.
TEST(Cycle, QuorvelPlayerZeroRunsTheOriginalMenu) {
    struct Case {
        std::optional<std::string> setting;
        bool player;
    };
    const std::vector<Case> cases = {
        {.setting = std::nullopt, .player = true},
        {.setting = "1", .player = true},
        {.setting = "0", .player = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? "QUORVEL_PLAYER=" + *c.setting : "unset");
        Cycle cycle;
        resume_catalogue(cycle);
        cycle.environment.push_back("XDG_STATE_HOME=" + (cycle / "state").string());
        if (c.setting) {
            cycle.environment.push_back("QUORVEL_PLAYER=" + *c.setting);
        }
        const ProcessResult result = cycle.run("x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(run_output(result.output, 1),
                  c.player ? player_pass(kMainTitle, listed({"Shelf"}),
                                         "Address: %c2  (category 2, Shelf)")
                           : menu_pass(kMainTitle, listed({"Shelf"})));
    }
}

// Run 1 launches Two from Worlds; run 2 goes to the main category, opens
// the recently-played list and launches Two from it; run 3 comes back to
// Two in Worlds, as it would after a launch from there, not to the main
// category the list was opened in.
TEST(Cycle, AfterALaunchFromTheRecentlyPlayedListTheLinkPlayedIsBack) {
    Cycle cycle;
    resume_catalogue(cycle);
    cycle.use_game();
    cycle.environment.push_back("XDG_STATE_HOME=" + (cycle / "state").string());
    const ProcessResult result = cycle.run("x  + xmr x4");
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(cycle.log(),
              call_log("game", cycle.path(), {"TWO"}) + call_log("game", cycle.path(), {"TWO"}));
    EXPECT_EQ(run_output(result.output, 3),
              player_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four"}), "Address: TWO"));
}

// A state directory that cannot be made: the game still runs and the cycle
// goes on as without the option.
TEST(Cycle, AStateThatCannotBeWrittenStopsNoLaunch) {
    Cycle cycle;
    resume_catalogue(cycle);
    cycle.use_game();
    cycle.dir.write("blocked", "");
    cycle.environment.push_back("XDG_STATE_HOME=" + (cycle / "blocked/state").string());
    cycle.environment.push_back(kOriginalMenu);
    const ProcessResult result = cycle.run("x  + x4");
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), {"TWO"}));
    EXPECT_EQ(run_output(result.output, 2), menu_pass(kMainTitle, listed({"Shelf"})));
}

// On a terminal the link that comes back is the red row.
TEST(Cycle, OnATerminalTheLinkThatWasUsedIsSelectedAgain) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Cycle cycle;
    resume_catalogue(cycle);
    cycle.write_game(cycle / "game");
    fs::create_directories(cycle.bin());
    const std::string command =
        "env -i PATH=" + sh_quoted(cycle.bin().string()) +
        " TERM=tmux-256color LANG=C.UTF-8 QUORVEL_PROGRAM=" + sh_quoted(program_path()) +
        " QUORVEL_GAME=" + sh_quoted((cycle / "game").string()) +
        " XDG_STATE_HOME=" + sh_quoted((cycle / "state").string()) + " " + sh_quoted(shell_path()) +
        " " + sh_quoted(script_path().string());
    TmuxSession tmux(cycle.path(), command);
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Shelf"));
    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 2"));
    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 1"));
    tmux.send_keys({"+"});
    ASSERT_TRUE(tmux.wait_for_text("Four"));
    tmux.send_keys({"Space"});
    // The game ends at once and the program starts again.
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 1"));
    ASSERT_TRUE(tmux.wait_for_text("Four"));
    // Rows 5 to 8 list One to Four; only Two's row sets the red foreground
    // (the colours of capture-pane -e carry over from row to row).
    const std::vector<std::string> rows = tmux.screen_with_escapes();
    ASSERT_GT(rows.size(), 8u);
    const std::vector<std::string> names = {"One", "Two", "Three", "Four"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& row = rows[5 + i];
        SCOPED_TRACE(row);
        EXPECT_NE(row.find(names[i]), std::string::npos);
        EXPECT_EQ(row.find("\x1b[31m") != std::string::npos, names[i] == "Two");
    }
    tmux.send_keys({"3"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 2"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(cycle.log(), call_log("game", cycle.path(), {"TWO"}));
}

// Enter on a found world leaves the screen as Space on it in its category
// would: that category's menu with the world selected, the find's row
// gone, and the game's first line two rows under the commands.
TEST(Cycle, OnATerminalEnterInTheFindHandsOverWithoutTheMenuMoving) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Cycle cycle;
    resume_catalogue(cycle);
    fs::create_directories(cycle.bin());
    write_executable(cycle / "game", "echo playing \"$1\"\nwhile :; do sleep 1; done\n");
    const std::string command =
        "env -i PATH=" + sh_quoted(cycle.bin().string() + ":" + std::string(std::getenv("PATH"))) +
        " TERM=tmux-256color LANG=C.UTF-8 QUORVEL_PROGRAM=" + sh_quoted(program_path()) +
        " QUORVEL_GAME=" + sh_quoted((cycle / "game").string()) +
        " XDG_STATE_HOME=" + sh_quoted((cycle / "state").string()) + " " + sh_quoted(shell_path()) +
        " " + sh_quoted(script_path().string());
    TmuxSession tmux(cycle.path(), command);
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Shelf"));
    tmux.send_keys({"/"});
    tmux.send_text("two");
    ASSERT_TRUE(tmux.wait_for_text("1 match"));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("playing TWO"));
    const std::vector<std::string> expected = screen_rows({
        {
            "Vandrel Quorvel",
            "/ to find, r for recently played, ? for help",
            "Worlds",
            "Number : 1",
            "",
            "One",
            "Two",
            "Three",
            "Four",
            "Address: TWO",
        },
        kCommandRows,
        {"", "playing TWO"},
    });
    const std::vector<std::string> screen = tmux.screen();
    ASSERT_GE(screen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 23), expected);
}

}  // namespace
}  // namespace quorvel::testing

// The cycle on a real DOSBox, run headless, with DOS stand-ins for the game
// and the program: tiny .COM images written here byte by byte. DOS runs a
// file without the "MZ" signature as a .COM image whatever its name, loaded
// at offset 0100h, with its command tail at 0080h (a length byte, the text,
// then CR).
namespace quorvel::testing {
namespace {

// The program stand-in's data sits at fixed places after its code (offsets
// in the image; 0100h more in memory): the name of the log at 0160h, the
// name of the launch batch at 0170h, and the armed batch at 0180h.
constexpr std::size_t kLogNameAt = 0x60;
constexpr std::size_t kBatchNameAt = 0x70;
constexpr std::size_t kArmedAt = 0x80;

std::string com_image(const std::vector<unsigned char>& code,
                      const std::vector<std::pair<std::size_t, std::string>>& data) {
    std::string image(code.begin(), code.end());
    for (const auto& [at, bytes] : data) {
        image.resize(at, '\0');
        image += bytes;
    }
    return image;
}

// Where the game stand-in keeps its data, apart from the program's: its
// code is longer.
constexpr std::size_t kGameLogNameAt = 0xA0;
constexpr std::size_t kGameMarkAt = 0xB0;  // then a byte, and the count of bytes read, a word

// A game: tries to open the world its command tail names (the tail after
// its leading blank) and reads its first 16 bytes, as the game opens and
// reads a world; then appends to the file `log` (a DOS name) the tail, the
// length byte and the text, then "+" when the world opened or "-" when it
// did not, then the bytes it read; then exits.
std::string world_reader(const std::string& log) {
    // clang-format off
    const std::vector<unsigned char> code = {
        0x8A, 0x1E, 0x80, 0x00,        // 0100 mov bl,[0080h]     the tail's length
        0x30, 0xFF,                    // 0104 xor bh,bh
        0xC6, 0x87, 0x81, 0x00, 0x00,  // 0106 mov [bx+0081h],0   end the name where the CR is
        0xB8, 0x00, 0x3D,              // 010B mov ax,3D00h       open the world, to read
        0xBA, 0x82, 0x00,              // 010E mov dx,0082h       its name, after the blank
        0xCD, 0x21,                    // 0111 int 21h
        0x72, 0x1A,                    // 0113 jc 012Fh           not there: the mark stays "-"
        0x89, 0xC3,                    // 0115 mov bx,ax          the handle
        0xB4, 0x3F,                    // 0117 mov ah,3Fh         read
        0xB9, 0x10, 0x00,              // 0119 mov cx,16          its first 16 bytes
        0xBA, 0xC0, 0x01,              // 011C mov dx,01C0h       into the buffer
        0xCD, 0x21,                    // 011F int 21h
        0x72, 0x03,                    // 0121 jc 0126h           none read
        0xA3, 0xB2, 0x01,              // 0123 mov [01B2h],ax     the count read
        0xB4, 0x3E,                    // 0126 mov ah,3Eh         close the world
        0xCD, 0x21,                    // 0128 int 21h
        0xC6, 0x06, 0xB0, 0x01, 0x2B,  // 012A mov [01B0h],"+"    the world opened
        0xB8, 0x02, 0x3D,              // 012F mov ax,3D02h       open the log, to read and write
        0xBA, 0xA0, 0x01,              // 0132 mov dx,01A0h       its name
        0xCD, 0x21,                    // 0135 int 21h
        0x73, 0x08,                    // 0137 jnc 0141h          opened
        0xB4, 0x3C,                    // 0139 mov ah,3Ch         else create it
        0x31, 0xC9,                    // 013B xor cx,cx          with no attributes
        0xCD, 0x21,                    // 013D int 21h
        0x72, 0x30,                    // 013F jc 0171h           failed: exit
        0x89, 0xC3,                    // 0141 mov bx,ax          the handle
        0xB8, 0x02, 0x42,              // 0143 mov ax,4202h       move to the log's end
        0x31, 0xC9,                    // 0146 xor cx,cx          (offset 0 from it)
        0x31, 0xD2,                    // 0148 xor dx,dx
        0xCD, 0x21,                    // 014A int 21h
        0xB4, 0x40,                    // 014C mov ah,40h         write
        0x8A, 0x0E, 0x80, 0x00,        // 014E mov cl,[0080h]     the tail's length (CH is 0)
        0x41,                          // 0152 inc cx             and the length byte itself
        0xBA, 0x80, 0x00,              // 0153 mov dx,0080h       from the length byte on
        0xCD, 0x21,                    // 0156 int 21h
        0xB4, 0x40,                    // 0158 mov ah,40h         write
        0xB9, 0x01, 0x00,              // 015A mov cx,1           one byte,
        0xBA, 0xB0, 0x01,              // 015D mov dx,01B0h       the mark
        0xCD, 0x21,                    // 0160 int 21h
        0xB4, 0x40,                    // 0162 mov ah,40h         write
        0x8B, 0x0E, 0xB2, 0x01,        // 0164 mov cx,[01B2h]     the bytes read of the world
        0xBA, 0xC0, 0x01,              // 0168 mov dx,01C0h       from the buffer
        0xCD, 0x21,                    // 016B int 21h
        0xB4, 0x3E,                    // 016D mov ah,3Eh         close the log
        0xCD, 0x21,                    // 016F int 21h
        0xB8, 0x00, 0x4C,              // 0171 mov ax,4C00h       exit with 0
        0xCD, 0x21,                    // 0174 int 21h
    };
    // clang-format on
    return com_image(code,
                     {{kGameLogNameAt, log + '\0'}, {kGameMarkAt, std::string("-\0\0\0", 4)}});
}

// The program: records its tail in PROGRAM.LOG as the game does, then, on
// its first run (the log was empty), arms RZP.BAT with `armed`, and on
// every later run leaves it empty.
std::string program_stand_in(const std::string& armed) {
    const auto armed_length = static_cast<unsigned char>(armed.size());
    // clang-format off
    const std::vector<unsigned char> code = {
        0xB8, 0x02, 0x3D,        // 0100 mov ax,3D02h   open the log, to read and write
        0xBA, 0x60, 0x01,        // 0103 mov dx,0160h   its name
        0xCD, 0x21,              // 0106 int 21h
        0x73, 0x08,              // 0108 jnc 0112h      opened
        0xB4, 0x3C,              // 010A mov ah,3Ch     else create it
        0x31, 0xC9,              // 010C xor cx,cx      with no attributes
        0xCD, 0x21,              // 010E int 21h
        0x72, 0x3C,              // 0110 jc 014Eh       failed: exit
        0x89, 0xC3,              // 0112 mov bx,ax      the handle
        0xB8, 0x02, 0x42,        // 0114 mov ax,4202h   move to the log's end
        0x31, 0xC9,              // 0117 xor cx,cx      (offset 0 from it)
        0x31, 0xD2,              // 0119 xor dx,dx
        0xCD, 0x21,              // 011B int 21h
        0x89, 0xC6,              // 011D mov si,ax      the log's length before this run
        0xB4, 0x40,              // 011F mov ah,40h     write
        0x8A, 0x0E, 0x80, 0x00,  // 0121 mov cl,[0080h] the tail's length (CH is 0)
        0x41,                    // 0125 inc cx         and the length byte itself
        0xBA, 0x80, 0x00,        // 0126 mov dx,0080h   from the length byte on
        0xCD, 0x21,              // 0129 int 21h
        0xB4, 0x3E,              // 012B mov ah,3Eh     close the log
        0xCD, 0x21,              // 012D int 21h
        0xB4, 0x3C,              // 012F mov ah,3Ch     create RZP.BAT, empty
        0x31, 0xC9,              // 0131 xor cx,cx      with no attributes
        0xBA, 0x70, 0x01,        // 0133 mov dx,0170h   its name
        0xCD, 0x21,              // 0136 int 21h
        0x72, 0x14,              // 0138 jc 014Eh       failed: exit
        0x89, 0xC3,              // 013A mov bx,ax      the handle
        0x85, 0xF6,              // 013C test si,si     a run before this one?
        0x75, 0x0A,              // 013E jnz 014Ah      then leave it empty
        0xB4, 0x40,              // 0140 mov ah,40h     else write
        0xB9, armed_length, 0x00, // 0142 mov cx,length  the armed batch
        0xBA, 0x80, 0x01,        // 0145 mov dx,0180h   from its place
        0xCD, 0x21,              // 0148 int 21h
        0xB4, 0x3E,              // 014A mov ah,3Eh     close RZP.BAT
        0xCD, 0x21,              // 014C int 21h
        0xB8, 0x00, 0x4C,        // 014E mov ax,4C00h   exit with 0
        0xCD, 0x21,              // 0151 int 21h
    };
    // clang-format on
    return com_image(code, {{kLogNameAt, std::string("PROGRAM.LOG") + '\0'},
                            {kBatchNameAt, std::string("RZP.BAT") + '\0'},
                            {kArmedAt, armed}});
}

// One record of a stand-in's log: the length byte, then the tail.
std::string tail_record(std::string_view tail) {
    return static_cast<char>(tail.size()) + std::string(tail);
}

// Whether the game could open the world its tail names.
enum class World { opened, not_opened };

// One record of the game's log: the tail, its mark for the world, and the
// world's first bytes.
std::string game_record(std::string_view tail, World world, std::string_view read = {}) {
    return tail_record(tail) + (world == World::opened ? "+" : "-") + std::string(read);
}

std::string dosbox_path() {
    static const std::string path = on_path("dosbox");
    return path;
}

// Starts fast and quietly: no sound devices, no waiting on a slow CPU.
constexpr std::string_view kDosboxConfig =
    "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n[sblaster]\nsbtype=none\n"
    "[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n[joystick]\njoysticktype=none\n"
    "[serial]\nserial1=disabled\nserial2=disabled\n[ipx]\nipx=false\n";

const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// A cycle whose only engine is the real DOSBox, which reads the
// configuration above from the current directory, the catalogue's.
void use_real_dosbox(Cycle& cycle) {
    fs::create_directories(cycle.bin());
    fs::create_symlink(dosbox_path(), cycle.bin() / "dosbox");
    cycle.dir.write("dosbox.conf", kDosboxConfig);
    cycle.environment.insert(cycle.environment.end(), kHeadless.begin(), kHeadless.end());
}

// The game stand-ins open what DOSBox's command line gives them, on the
// drives the run mounts, and record the bytes they read: each world of the
// table must be the very file its link names. The catalogue comes back
// after the game, DOSBox's own lines go to its log, and nothing made for
// the run is left.
TEST(RealDosbox, StartsTheGameOnTheVeryWorldWhateverItsFoldersAndName) {
    if (dosbox_path().empty()) {
        GTEST_SKIP() << "dosbox is not installed";
    }
    for (const WorldCase& c : world_cases()) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        use_real_dosbox(cycle);
        use_own_temporary_directory(cycle);
        const fs::path zzt_dir = make_world_case(cycle, c);
        const bool super_zzt = c.dos_name.ends_with(".SZT");
        write_file(zzt_dir / "ZZT.EXE", world_reader("ZZT.LOG"));
        write_file(zzt_dir / "SUPERZ.EXE", world_reader("SUPERZ.LOG"));
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
        // What the game writes lands in the folder it sees as its own: the
        // world's, when the world has one.
        const fs::path written = c.own_folder ? (cycle / c.world).parent_path() : zzt_dir;
        const fs::path log = written / (super_zzt ? "SUPERZ.LOG" : "ZZT.LOG");
        ASSERT_TRUE(fs::exists(log));
        std::ifstream in(log, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  game_record(c.own_folder ? " " + c.dos_name : " D:\\" + c.dos_name, World::opened,
                              world_contents(c.world)));
        EXPECT_FALSE(fs::exists(written / (super_zzt ? "ZZT.LOG" : "SUPERZ.LOG")));
        // DOSBox's banner goes to its log, never over the catalogue.
        EXPECT_EQ(result.output.find("DOSBox"), std::string::npos);
        EXPECT_NE(cycle.dir.read("dosbox.log").find("DOSBox version"), std::string::npos);
        expect_nothing_left(cycle, zzt_dir);
    }
}

// Where the replaying game keeps its data after its code (offsets in the
// image): the listing's pattern and the saved game's name.
constexpr std::size_t kReplayPatternAt = 0xB4;
constexpr std::size_t kReplaySaveNameAt = 0xB8;

// A game that does what the game does with its folder: reads the world its
// tail names and takes the world's name from its header (a length byte at
// 29, the characters from 30), lists its current folder (the world menu),
// opens the name and ".ZZT" there as playing again does, and writes the
// saved game SAVED.SAV in its current folder. The saved game holds the
// names listed, each and a blank, then "|", then "+" and the first 16
// bytes of the world played again, or "-" when there was none.
std::string replaying_game() {
    // clang-format off
    const std::vector<unsigned char> code = {
        0x8A, 0x1E, 0x80, 0x00,        // 0100 mov bl,[0080h]     the tail's length
        0x30, 0xFF,                    // 0104 xor bh,bh
        0xC6, 0x87, 0x81, 0x00, 0x00,  // 0106 mov [bx+0081h],0   end the name where the CR is
        0xB4, 0x1A,                    // 010B mov ah,1Ah         the DTA, for the listing,
        0xBA, 0x00, 0x03,              // 010D mov dx,0300h       away from the tail
        0xCD, 0x21,                    // 0110 int 21h
        0xB8, 0x00, 0x3D,              // 0112 mov ax,3D00h       open the world, to read
        0xBA, 0x82, 0x00,              // 0115 mov dx,0082h       its name, after the blank
        0xCD, 0x21,                    // 0118 int 21h
        0x72, 0x2B,                    // 011A jc 0147h           not there: no name to play again
        0x89, 0xC3,                    // 011C mov bx,ax          the handle
        0xB4, 0x3F,                    // 011E mov ah,3Fh         read
        0xB9, 0x40, 0x00,              // 0120 mov cx,64          its header's first 64 bytes
        0xBA, 0x40, 0x03,              // 0123 mov dx,0340h       into the header buffer
        0xCD, 0x21,                    // 0126 int 21h
        0xB4, 0x3E,                    // 0128 mov ah,3Eh         close the world
        0xCD, 0x21,                    // 012A int 21h
        0xBE, 0x5E, 0x03,              // 012C mov si,035Eh       the world's name, at 30 in the header,
        0xBF, 0x80, 0x02,              // 012F mov di,0280h       copied here
        0x8A, 0x0E, 0x5D, 0x03,        // 0132 mov cl,[035Dh]     its length, at 29
        0x30, 0xED,                    // 0136 xor ch,ch
        0xF3, 0xA4,                    // 0138 rep movsb
        0xC7, 0x05, 0x2E, 0x5A,        // 013A mov [di],".Z"      then ".ZZT" and a 0
        0xC7, 0x45, 0x02, 0x5A, 0x54,  // 013E mov [di+2],"ZT"
        0xC6, 0x45, 0x04, 0x00,        // 0143 mov [di+4],0
        0xBF, 0x00, 0x04,              // 0147 mov di,0400h       what it found is written from here
        0xB4, 0x4E,                    // 014A mov ah,4Eh         find the first file
        0x31, 0xC9,                    // 014C xor cx,cx          (plain files)
        0xBA, 0xB4, 0x01,              // 014E mov dx,01B4h       of "*.*"
        0xCD, 0x21,                    // 0151 int 21h
        0x72, 0x14,                    // 0153 jc 0169h           no more
        0xBE, 0x1E, 0x03,              // 0155 mov si,031Eh       its name, in the DTA
        0xAC,                          // 0158 lodsb              copied up to its 0
        0x84, 0xC0,                    // 0159 test al,al
        0x74, 0x03,                    // 015B jz 0160h
        0xAA,                          // 015D stosb
        0xEB, 0xF8,                    // 015E jmp 0158h
        0xB0, 0x20,                    // 0160 mov al," "         then a blank
        0xAA,                          // 0162 stosb
        0xB4, 0x4F,                    // 0163 mov ah,4Fh         find the next file
        0xCD, 0x21,                    // 0165 int 21h
        0xEB, 0xEA,                    // 0167 jmp 0153h
        0xB0, 0x7C,                    // 0169 mov al,"|"         the listing ends
        0xAA,                          // 016B stosb
        0xB8, 0x00, 0x3D,              // 016C mov ax,3D00h       play again: open the world the name names
        0xBA, 0x80, 0x02,              // 016F mov dx,0280h
        0xCD, 0x21,                    // 0172 int 21h
        0xC6, 0x05, 0x2D,              // 0174 mov [di],"-"       not there
        0x72, 0x17,                    // 0177 jc 0190h
        0xC6, 0x05, 0x2B,              // 0179 mov [di],"+"       there
        0x89, 0xC3,                    // 017C mov bx,ax          the handle
        0xB4, 0x3F,                    // 017E mov ah,3Fh         read
        0xB9, 0x10, 0x00,              // 0180 mov cx,16          its first 16 bytes
        0x8D, 0x55, 0x01,              // 0183 lea dx,[di+1]      after the mark
        0xCD, 0x21,                    // 0186 int 21h
        0x72, 0x02,                    // 0188 jc 018Ch           none read
        0x01, 0xC7,                    // 018A add di,ax          the count read
        0xB4, 0x3E,                    // 018C mov ah,3Eh         close it
        0xCD, 0x21,                    // 018E int 21h
        0x47,                          // 0190 inc di             past the mark (or the last byte read)
        0xB4, 0x3C,                    // 0191 mov ah,3Ch         create the saved game
        0x31, 0xC9,                    // 0193 xor cx,cx          with no attributes
        0xBA, 0xB8, 0x01,              // 0195 mov dx,01B8h       its name
        0xCD, 0x21,                    // 0198 int 21h
        0x72, 0x13,                    // 019A jc 01AFh           failed: exit
        0x89, 0xC3,                    // 019C mov bx,ax          the handle
        0xB4, 0x40,                    // 019E mov ah,40h         write
        0x89, 0xF9,                    // 01A0 mov cx,di          all it found
        0x81, 0xE9, 0x00, 0x04,        // 01A2 sub cx,0400h
        0xBA, 0x00, 0x04,              // 01A6 mov dx,0400h       from its start
        0xCD, 0x21,                    // 01A9 int 21h
        0xB4, 0x3E,                    // 01AB mov ah,3Eh         close it
        0xCD, 0x21,                    // 01AD int 21h
        0xB8, 0x00, 0x4C,              // 01AF mov ax,4C00h       exit with 0
        0xCD, 0x21,                    // 01B2 int 21h
    };
    // clang-format on
    return com_image(code, {{kReplayPatternAt, std::string("*.*") + '\0'},
                            {kReplaySaveNameAt, std::string("SAVED.SAV") + '\0'}});
}

// A ZZT world whose first 16 bytes are the magic and `tag` (14 characters
// at most), and whose header's name is `name`.
std::string tagged_world(std::string_view tag, std::string_view name) {
    std::string bytes(512, '\0');
    bytes[0] = bytes[1] = '\xFF';
    bytes.replace(2, tag.size(), tag);
    bytes[29] = static_cast<char>(name.size());
    bytes.replace(30, name.size(), name);
    return bytes;
}

// What the replaying game wrote: the names it listed, in order, and what
// it found when it played again.
struct Replay {
    std::vector<std::string> listed;
    std::string again;
};
Replay read_replay(const std::string& saved) {
    Replay replay;
    const std::size_t bar = saved.find('|');
    std::istringstream names(saved.substr(0, bar));
    for (std::string name; names >> name;) {
        replay.listed.push_back(name);
    }
    std::sort(replay.listed.begin(), replay.listed.end());
    replay.again = bar == std::string::npos ? "" : saved.substr(bar + 1);
    return replay;
}

// Gives `root` and everything in it to the user nobody.
bool give_to_nobody(const fs::path& root) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return false;
    }
    bool given = ::lchown(root.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        given = ::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) == 0 && given;
    }
    return given;
}

// Under the real DOSBox, the game's current folder is the world's own:
// it lists that folder's worlds and saved games, plays again the world its
// header names there (or the world itself), and its saved game lands in the
// world's folder, or, when that cannot be written, in the folder kept for
// it in the state folder; either way the next run is shown it. The flat
// layout is the game directory as before.
struct OwnFolderCase {
    std::string label;
    std::vector<std::pair<std::string, std::string>> worlds;  // file, its header's name
    std::string address;
    std::string again;                // the file played again
    std::vector<std::string> listed;  // what the first run lists, sorted
    std::string saved_in = "";        // where SAVED.SAV lands, under the catalogue's folder
    bool read_only = false;           // the world's folder cannot be written
    int crowd = 0;  // notes and worlds added in the world's folder, one in ten a world
};

void PrintTo(const OwnFolderCase& c, std::ostream* out) {
    *out << c.label;
}

std::vector<OwnFolderCase> own_folder_cases() {
    return {
        {.label = "the same world",
         .worlds = {{"zzt/Saga One/town.zzt", "TOWN"}},
         .address = "Saga One/town",
         .again = "zzt/Saga One/town.zzt",
         .listed = {"TOWN.ZZT", "ZZT.EXE"},
         .saved_in = "zzt/Saga One"},
        {.label = "a chained sibling in another case",
         .worlds = {{"zzt/Saga/PART1.ZZT", "PART2"}, {"zzt/Saga/part2.zzt", "PART2"}},
         .address = "Saga/PART1",
         .again = "zzt/Saga/part2.zzt",
         .listed = {"PART1.ZZT", "PART2.ZZT", "ZZT.EXE"},
         .saved_in = "zzt/Saga"},
        {.label = "a renamed world",
         .worlds = {{"zzt/Saga/Town of Doom.zzt", "DOOM"}},
         .address = "Saga/Town of Doom",
         .again = "zzt/Saga/Town of Doom.zzt",
         .listed = {"DOOM.ZZT", "TOWNOFDO.ZZT", "ZZT.EXE"},
         .saved_in = "zzt/Saga"},
        {.label = "a world folder that cannot be written",
         .worlds = {{"zzt/locked/TOWN.ZZT", "TOWN"}},
         .address = "locked/TOWN",
         .again = "zzt/locked/TOWN.ZZT",
         .listed = {"TOWN.ZZT", "ZZT.EXE"},
         .read_only = true},
        {.label = "a folder of 3,000 files",
         .worlds = {{"zzt/big/CROWD.ZZT", "W0150"}},
         .address = "big/crowd",
         .again = "zzt/big/W0150.ZZT",
         .listed = {"CROWD.ZZT", "ZZT.EXE"},
         .saved_in = "zzt/big",
         .crowd = 3000},
        {.label = "the flat layout",
         .worlds = {{"zzt/TOWN.ZZT", "CAVES"}, {"zzt/CAVES.ZZT", "CAVES"}},
         .address = "TOWN",
         .again = "zzt/CAVES.ZZT",
         .listed = {"CAVES.ZZT", "TOWN.ZZT", "ZZT.EXE"},
         .saved_in = "zzt"},
    };
}

class RealDosboxOwnFolder : public ::testing::TestWithParam<OwnFolderCase> {};

TEST_P(RealDosboxOwnFolder, TheGamePlaysInTheWorldsOwnFolder) {
    if (dosbox_path().empty()) {
        GTEST_SKIP() << "dosbox is not installed";
    }
    OwnFolderCase c = GetParam();
    Cycle cycle;
    use_real_dosbox(cycle);
    use_own_temporary_directory(cycle);
    cycle.environment.insert(
        cycle.environment.end(),
        {"HOME=" + cycle.path().string(), "XDG_STATE_HOME=" + (cycle / "state").string()});
    const fs::path zzt_dir = prepare_zzt_dir(cycle, ZztDir::relative, "zzt");
    write_file(zzt_dir / "ZZT.EXE", replaying_game());
    const fs::path world_folder = (cycle / c.worlds.front().first).parent_path();
    fs::create_directories(world_folder);
    for (const auto& [file, name] : c.worlds) {
        write_file(cycle / file, tagged_world(fs::path(file).filename().string(), name));
    }
    for (int n = 0; n < c.crowd; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, n % 10 == 0 ? "W%04d.ZZT" : "N%04d.TXT", n);
        write_file(world_folder / name, tagged_world(name, name));
        if (n % 10 == 0) {
            c.listed.push_back(name);
        }
    }
    std::sort(c.listed.begin(), c.listed.end());
    fs::path saved = cycle / c.saved_in / "SAVED.SAV";
    if (c.read_only) {
        fs::permissions(world_folder, fs::perms::owner_write, fs::perm_options::remove);
        saved = cycle / "state" / "quorvel" / "worlds" /
                state::state_file_name(fs::canonical(world_folder).string(), "") / "SAVED.SAV";
    }
    // Root writes any folder, so as root the play runs as an
    // unprivileged user, who owns the test's files.
    std::vector<std::string> wrapper;
    if (c.read_only && ::geteuid() == 0) {
        if (!give_to_nobody(cycle.path())) {
            GTEST_SKIP() << "cannot give the test's files to nobody";
        }
        wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    const std::string again_tag = fs::path(c.again).filename().string();
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "the second run" : "the first run");
        std::vector<std::string> argv = wrapper;
        argv.insert(argv.end(), {"env", "-i", "PATH=" + cycle.bin().string()});
        argv.insert(argv.end(), cycle.environment.begin(), cycle.environment.end());
        argv.insert(argv.end(), {program_path(), "play", c.address});
        ProcessOptions options;
        options.directory = cycle.path();
        const ProcessResult result = run_process(argv, options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        ASSERT_TRUE(fs::exists(saved)) << saved;
        std::vector<std::string> listed = c.listed;
        if (second) {
            listed.push_back("SAVED.SAV");
            std::sort(listed.begin(), listed.end());
        }
        const Replay replay = read_replay(read_text(saved));
        EXPECT_EQ(replay.listed, listed);
        EXPECT_EQ(replay.again, "+" + tagged_world(again_tag, "").substr(0, 16));
        expect_nothing_left(cycle, zzt_dir);
    }
    if (c.read_only) {
        EXPECT_FALSE(fs::exists(world_folder / "SAVED.SAV"));
        fs::permissions(world_folder, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Each case a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Cases, RealDosboxOwnFolder, ::testing::ValuesIn(own_folder_cases()),
                         [](const ::testing::TestParamInfo<OwnFolderCase>& info) {
                             std::string name;
                             for (const char ch : info.param.label) {
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

// The stub engines see the same: Zeta runs in the folder showing the
// world's own, DOSBox-X mounts it as C:; each lists it and writes a saved
// game there, which lands in the world's folder and is shown to the next
// run, whose write goes through the link into that very file.
TEST(Cycle, ZetaAndDosboxXAreShownTheWorldsOwnFolder) {
    for (const std::string engine : {"zeta86", "dosbox-x"}) {
        SCOPED_TRACE(engine);
        Cycle cycle;
        const std::string tmp = use_own_temporary_directory(cycle);
        cycle.environment.push_back("HOME=" + cycle.path().string());
        // The folder the game has as its own: Zeta's current one, DOSBox's C:.
        const std::string log = sh_quoted((cycle / "game.log").string());
        write_engine(cycle, engine, 0,
                     "c=.\n"
                     "for a in \"$@\"; do case $a in 'mount c \"'*'\"') c=${a#mount c \\\"}; "
                     "c=${c%\\\"} ;; esac; done\n"
                     "cd \"$c\" && for f in *; do printf '%s ' \"$f\"; done >> " +
                         log + " && echo >> " + log + " && echo saved >> SAVED.SAV\n");
        write_file(cycle / "ZZT.EXE", "game");
        write_file(cycle / "Saga" / "PART1.ZZT", tagged_world("one", "PART2"));
        write_file(cycle / "Saga" / "part2.zzt", tagged_world("two", "PART2"));
        write_file(cycle / "Saga" / "Notes.txt", "notes");
        cycle.catalogue_with({"Saga/part1"});
        for (const std::string listed :
             {"PART1.ZZT PART2.ZZT ZZT.EXE \n", "PART1.ZZT PART2.ZZT SAVED.SAV ZZT.EXE \n"}) {
            fs::remove(cycle / "game.log");
            const ProcessResult result = cycle.run("x x4");
            ASSERT_TRUE(result.exited);
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_EQ(result.errors, "");
            const std::string run = tmp + "/quorvel-RUN/ZZT";
            const std::string called =
                engine == "zeta86"
                    ? "call=zeta86\ncwd=" + run + "\narg=-t\narg=PART1.ZZT\nopens=" +
                          fs::canonical(cycle / "Saga" / "PART1.ZZT").string() + "\n"
                    : "call=dosbox-x\ncwd=" + fs::canonical(cycle.path()).string() +
                          "\narg=-fastlaunch\narg=-nopromptfolder\narg=-noautoexec\narg=-c\n"
                          "arg=mount c \"" +
                          run +
                          "\"\narg=-c\narg=c:\narg=-c\n"
                          "arg=zzt.exe PART1.ZZT\narg=-c\narg=exit\ndrive c=" +
                          run + "\n";
            EXPECT_EQ(fixed_names(cycle.log()), called + listed);
            expect_nothing_left(cycle, cycle.path());
        }
        EXPECT_EQ(read_text(cycle / "Saga" / "SAVED.SAV"), "saved\nsaved\n");
        EXPECT_EQ(read_text(cycle / "Saga" / "Notes.txt"), "notes");
    }
}

// A world the import linked through an alias is shown in its own folder,
// not in the alias folder: its sibling and its saved game are there, and
// what the game writes lands beside it.
TEST(Cycle, AnImportsAliasIsShownTheWorldsOwnFolder) {
    Cycle cycle;
    const std::string tmp = use_own_temporary_directory(cycle);
    cycle.environment.push_back("HOME=" + cycle.path().string());
    const std::string log = sh_quoted((cycle / "listing.log").string());
    write_engine(cycle, "zeta86", 0,
                 "for f in *; do printf '%s ' \"$f\"; done >> " + log + " && echo >> " + log +
                     " && echo saved >> SAVED.SAV\n");
    write_file(cycle / "ZZT.EXE", "game");
    write_file(cycle / "Long Saga" / "PART1.ZZT", tagged_world("one", "PART2"));
    write_file(cycle / "Long Saga" / "part2.zzt", tagged_world("two", "PART2"));
    fs::create_directory(cycle / "QVLINKS");
    fs::create_symlink("../Long Saga/PART1.ZZT", cycle / "QVLINKS" / "PART0001.ZZT");
    cycle.catalogue_with({"QVLINKS/PART0001"});
    const ProcessResult result = cycle.run("x x4");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(read_text(cycle / "listing.log"), "PART1.ZZT PART2.ZZT ZZT.EXE \n");
    EXPECT_EQ(read_text(cycle / "Long Saga" / "SAVED.SAV"), "saved\n");
    // The alias folder keeps its alias alone, and nothing of the run is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(cycle / "QVLINKS"), fs::directory_iterator()),
              1);
    EXPECT_TRUE(fs::is_empty(cycle / "tmp"));
}

// quorvel.bat under DOSBox's own command processor. CALL runs it from the
// command line DOSBox types, so that DOSBox's "exit" comes once the cycle
// ends (control passes on to rzp.bat and back to quorvel.bat, never back
// to a batch's caller without it).
TEST(RealDosbox, TheStartBatchRunsTheCycleAndEndsWithoutTheProgram) {
    if (dosbox_path().empty()) {
        GTEST_SKIP() << "dosbox is not installed";
    }
    const std::string armed = "zzt.exe TOWN" + std::string(36, ' ') + "\r\nquorvel.bat\r\n";
    struct Case {
        std::string label;
        bool program;       // QUORVEL.EXE is there
        std::string batch;  // rzp.bat before the start
        std::string program_log;
        std::string zzt_log;
    };
    const std::vector<Case> cases = {
        // DOSBox's command line drops the address field's trailing blanks.
        {.label = "the program arms, then empties",
         .program = true,
         .batch = "",
         .program_log = tail_record("") + tail_record(""),
         .zzt_log = game_record(" TOWN", World::not_opened)},
        {.label = "no program and an armed batch",
         .program = false,
         .batch = armed,
         .program_log = "",
         .zzt_log = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::ifstream in(fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel.bat",
                         std::ios::binary);
        dir.write("QUORVEL.BAT", std::string{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()});
        dir.write("ZZT.EXE", world_reader("ZZT.LOG"));
        if (c.program) {
            dir.write("QUORVEL.EXE", program_stand_in(armed));
        }
        dir.write("RZP.BAT", c.batch);
        dir.write("dosbox.conf", kDosboxConfig);
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult result = run_process(
            {"env", "-i", kHeadless[0], kHeadless[1], dosbox_path(), "-conf", "dosbox.conf",
             "-noautoexec", "-c", "mount c \"" + dir.path().string() + "\"", "-c", "c:", "-c",
             "call quorvel.bat", "-c", "exit"},
            options);
        ASSERT_TRUE(result.exited) << "DOSBox did not end: the batch loops";
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(dir.exists("PROGRAM.LOG") ? dir.read("PROGRAM.LOG") : "", c.program_log);
        EXPECT_EQ(dir.exists("ZZT.LOG") ? dir.read("ZZT.LOG") : "", c.zzt_log);
    }
}

}  // namespace
}  // namespace quorvel::testing
