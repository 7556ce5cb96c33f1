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
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// One pass of the menu draws this line once.
constexpr std::string_view kExitLine = "\r\n4. Exit\r\n";
constexpr int kNotFoundStatus = 127;

fs::path script_path() {
    return fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel.sh";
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

std::string sh_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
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
        {"the game command does not exist", Game::missing, "the game ended with status 127.", 0},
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

// Without QUORVEL_GAME the script looks for zeta86, then dosbox, on PATH and
// runs it on the directory of zzt.exe: QUORVEL_ZZT_DIR, or the current one.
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

// Makes each file (empty; relative to the catalogue's directory).
void make_files(const Cycle& cycle, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        write_file(cycle / file, "");
    }
}

// Zeta gets the world under its file's real name, found in the zzt.exe
// directory as the game finds it: ignoring case, with .ZZT added to an
// address without an extension. A world or a game program that is not
// there is reported and no engine starts. Both stubs are on PATH, so each
// case also shows that zeta86 is chosen first.
TEST(Cycle, ZetaIsTheFirstDefault) {
    struct Case {
        std::string label;
        ZztDir setting = ZztDir::unset;
        std::string zzt_dir = ".";       // relative to the catalogue's directory
        std::vector<std::string> files;  // relative to it too
        std::string address;
        std::vector<std::string> arguments;  // of zeta86, when it runs
        std::string message{};               // a part of stderr; empty: none, and zeta86 runs
    };
    const std::vector<Case> cases = {
        {.label = "the address in capitals",
         .files = {"zzt.exe", "caves.zzt"},
         .address = "CAVES.ZZT",
         .arguments = {"-t", "caves.zzt"}},
        {.label = "no extension",
         .files = {"ZZT.EXE", "town.zzt"},
         .address = "TOWN",
         .arguments = {"-t", "town.zzt"}},
        {.label = "mixed case",
         .files = {"Zzt.Exe", "Town.ZZT"},
         .address = "town",
         .arguments = {"-t", "Town.ZZT"}},
        {.label = "another extension",
         .files = {"zzt.exe", "world.dat"},
         .address = "WORLD.DAT",
         .arguments = {"-t", "world.dat"}},
        {.label = "the exact name first",
         .files = {"zzt.exe", "CAVES.ZZT", "caves.zzt"},
         .address = "caves.zzt",
         .arguments = {"-t", "caves.zzt"}},
        {.label = "glob characters",
         .files = {"zzt.exe", "we*ird[1].zzt"},
         .address = "WE*IRD[1]",
         .arguments = {"-t", "we*ird[1].zzt"}},
        {.label = "a name that only a glob matches",
         .files = {"zzt.exe", "weXird.zzt"},
         .address = "WE*IRD",
         .arguments = {},
         .message = "no world \"WE*IRD\" in \".\""},
        {.label = "in a sub-directory",
         .files = {"zzt.exe", "sub/Deep.zzt"},
         .address = "sub/deep",
         .arguments = {"-t", "sub/Deep.zzt"}},
        {.label = "a world named as an option",
         .files = {"zzt.exe", "-x.zzt"},
         .address = "-X",
         .arguments = {"-t", "./-x.zzt"}},
        {.label = "in the zzt.exe dir",
         .setting = ZztDir::absolute,
         .zzt_dir = "z d",
         .files = {"z d/zzt.exe", "z d/C.ZZT"},
         .address = "c",
         .arguments = {"-t", "C.ZZT"}},
        {.label = "a directory named as cd's option",
         .setting = ZztDir::relative,
         .zzt_dir = "-",
         .files = {"-/zzt.exe", "-/A.ZZT"},
         .address = "A",
         .arguments = {"-t", "A.ZZT"}},
        {.label = "Super ZZT",
         .files = {"zzt.exe", "SUPERZ.EXE", "Lost.szt"},
         .address = "LOST.SZT",
         .arguments = {"-e", "SUPERZ.EXE", "Lost.szt"}},
        {.label = "Super ZZT in small letters",
         .files = {"superz.exe", "lost.szt"},
         .address = "lost.SZT",
         .arguments = {"-e", "superz.exe", "lost.szt"}},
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
        cycle.write_game(cycle.bin() / "zeta86");
        cycle.write_game(cycle.bin() / "dosbox");
        const fs::path zzt_dir = prepare_zzt_dir(cycle, c.setting, c.zzt_dir);
        make_files(cycle, c.files);
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        if (c.message.empty()) {
            EXPECT_EQ(cycle.log(), call_log("zeta86", zzt_dir, c.arguments));
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_EQ(cycle.log(), "");
            EXPECT_EQ(occurrences(result.errors, "\n"), 1u) << result.errors;
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
    }
}

// DOSBox mounts the zzt.exe directory as drive C: and types the game's
// command line, with the world's DOS name; its own output goes to
// dosbox.log. Whatever its command parser would read as more than a name
// is refused, and the catalogue comes back.
TEST(Cycle, DosboxIsTheSecondDefault) {
    struct Case {
        std::string label;
        ZztDir setting = ZztDir::unset;
        std::string zzt_dir = ".";
        std::vector<std::string> files;
        std::string address;
        std::optional<std::string> game_line;  // unset: DOSBox does not start
        std::string message{};                 // a part of stderr; empty: none
    };
    const std::vector<Case> cases = {
        {.label = "the current directory",
         .files = {"zzt.exe", "town.zzt"},
         .address = "TOWN",
         .game_line = "zzt.exe TOWN.ZZT"},
        {.label = "a directory with blanks",
         .setting = ZztDir::absolute,
         .zzt_dir = "zzt  dir",
         .files = {"zzt  dir/ZZT.EXE", "zzt  dir/TOWN.ZZT"},
         .address = "TOWN.ZZT",
         .game_line = "zzt.exe TOWN.ZZT"},
        {.label = "no world", .files = {"zzt.exe"}, .address = "", .game_line = "zzt.exe"},
        {.label = "a percent sign, doubled",
         .files = {"zzt.exe", "100%.zzt"},
         .address = "100%",
         .game_line = "zzt.exe 100%%.ZZT"},
        {.label = "characters DOSBox passes",
         .files = {"zzt.exe", "a&b^\"\t.zzt"},
         .address = "a&b^\"\t",
         .game_line = "zzt.exe A&B^\"\t.ZZT"},
        {.label = "a world named as an option",
         .files = {"zzt.exe", "-x.zzt"},
         .address = "-x",
         .game_line = "zzt.exe -X.ZZT"},
        {.label = "Super ZZT",
         .files = {"zzt.exe", "SUPERZ.EXE", "lost.szt"},
         .address = "LOST.SZT",
         .game_line = "superz.exe LOST"},
        {.label = "a long name",
         .files = {"zzt.exe", "LongWorldName.zzt"},
         .address = "LONGWORLDNAME",
         .game_line = "zzt.exe LONGWO~1.ZZT",
         .message = "only by its short name LONGWO~1.ZZT"},
        {.label = "a name with a blank",
         .files = {"zzt.exe", "my world.zzt"},
         .address = "my world",
         .game_line = "zzt.exe MYWORL~1.ZZT",
         .message = "only by its short name MYWORL~1.ZZT"},
        {.label = "long names that shorten alike",
         .files = {"zzt.exe", "LongWorldName.zzt", "LONGWORLDOTHER.ZZT"},
         .address = "LONGWORLDNAME",
         .game_line = std::nullopt,
         .message = "shortens alike"},
        {.label = "a redirection",
         .files = {"zzt.exe", "a>b.zzt"},
         .address = "A>B",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "an input redirection",
         .files = {"zzt.exe", "a<b.zzt"},
         .address = "A<B",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "a pipe",
         .files = {"zzt.exe", "a|b.zzt"},
         .address = "A|B",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "an escape character",
         .files = {"zzt.exe", "a\x1b[2J.zzt"},
         .address = "A\x1b[2J",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "a quote in the directory",
         .setting = ZztDir::absolute,
         .zzt_dir = "we\"ird",
         .files = {"we\"ird/zzt.exe", "we\"ird/TOWN.ZZT"},
         .address = "TOWN",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "a percent sign in the directory",
         .setting = ZztDir::relative,
         .zzt_dir = "100%",
         .files = {"100%/zzt.exe", "100%/TOWN.ZZT"},
         .address = "TOWN",
         .game_line = std::nullopt,
         .message = "not starting DOSBox"},
        {.label = "a missing world",
         .files = {"zzt.exe"},
         .address = "TOWN",
         .game_line = std::nullopt,
         .message = "no world \"TOWN\" in \".\""},
        {.label = "a missing zzt.exe",
         .files = {"TOWN.ZZT"},
         .address = "TOWN",
         .game_line = std::nullopt,
         .message = "no zzt.exe in \".\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.catalogue_with({c.address});
        // A DOSBox that prints as the real one does.
        cycle.write_game(cycle / "game");
        write_executable(cycle.bin() / "dosbox", "echo 'DOSBox version 0.74-3'\nexec " +
                                                     sh_quoted((cycle / "game").string()) +
                                                     " \"$@\"\n");
        const fs::path zzt_dir = prepare_zzt_dir(cycle, c.setting, c.zzt_dir);
        make_files(cycle, c.files);
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        EXPECT_EQ(result.output.find("DOSBox version"), std::string::npos);
        if (c.message.empty()) {
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_EQ(occurrences(result.errors, "\n"), 1u) << result.errors;
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
        if (!c.game_line) {
            EXPECT_EQ(cycle.log(), "");
            EXPECT_FALSE(cycle.dir.exists("dosbox.log"));
            continue;
        }
        const std::string mount = "mount c \"" + fs::canonical(zzt_dir).string() + "\"";
        EXPECT_EQ(cycle.log(), call_log("game", cycle.path(),
                                        {"-noautoexec", "-c", mount, "-c", "c:", "-c", *c.game_line,
                                         "-c", "exit"}));
        EXPECT_EQ(cycle.dir.read("dosbox.log"), "DOSBox version 0.74-3\n");
    }
}

// DOSBox-X is looked for after DOSBox and started with its own flags for a
// session of one program; DOSBox's failure names its log.
TEST(Cycle, DosboxXIsTheThirdDefault) {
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
        for (const std::string& engine : c.engines) {
            cycle.write_game(cycle.bin() / engine, c.status);
        }
        make_files(cycle, {"zzt.exe", "TOWN.ZZT"});
        const ProcessResult result = cycle.run("x x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 2u);
        std::vector<std::string> arguments = c.flags;
        const std::string mount = "mount c \"" + fs::canonical(cycle.path()).string() + "\"";
        arguments.insert(arguments.end(), {"-noautoexec", "-c", mount, "-c", "c:", "-c",
                                           "zzt.exe TOWN.ZZT", "-c", "exit"});
        EXPECT_EQ(cycle.log(), call_log(c.ran, cycle.path(), arguments));
        if (c.message.empty()) {
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
    }
}

// The program is QUORVEL_PROGRAM, else "quorvel" beside the script, else
// ../build/quorvel from the script, else "quorvel" on PATH. Stub programs
// say which of them ran.
TEST(Cycle, FindsTheProgram) {
    enum class Place { beside, beside_not_executable, build, path, setting };
    using enum Place;
    struct Case {
        std::string label;
        std::vector<Place> present;
        bool set_program;       // QUORVEL_PROGRAM names elsewhere/quorvel
        std::string ran;        // the stub that ran; empty when none is found
        std::string message{};  // on stderr when none is found
    };
    const std::vector<Case> cases = {
        {.label = "beside the script first",
         .present = {beside, build, path},
         .set_program = false,
         .ran = "beside"},
        {.label = "then the build directory",
         .present = {build, path},
         .set_program = false,
         .ran = "build"},
        {.label = "passing over one that cannot run",
         .present = {beside_not_executable, build},
         .set_program = false,
         .ran = "build"},
        {.label = "then PATH", .present = {path}, .set_program = false, .ran = "path"},
        {.label = "the setting before all",
         .present = {beside, build, path, setting},
         .set_program = true,
         .ran = "setting"},
        {.label = "nowhere",
         .present = {},
         .set_program = false,
         .ran = "",
         .message = "cannot find the quorvel program"},
        {.label = "the setting names no file",
         .present = {beside},
         .set_program = true,
         .ran = "",
         .message = "QUORVEL_PROGRAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        cycle.with_program = false;
        const fs::path script = cycle / "repo/scripts/quorvel.sh";
        fs::create_directories(script.parent_path());
        fs::copy_file(script_path(), script);
        const auto stub = [&](const fs::path& path, std::string_view name) {
            write_executable(path, "printf '%s\\n' " + std::string(name) + " >> " +
                                       sh_quoted((cycle / "programs.log").string()) +
                                       "\n: > rzp.bat\n");
        };
        for (const Place place : c.present) {
            switch (place) {
                case beside:
                    stub(cycle / "repo/scripts/quorvel", "beside");
                    break;
                case beside_not_executable:
                    stub(cycle / "repo/scripts/quorvel", "beside");
                    fs::permissions(cycle / "repo/scripts/quorvel",
                                    fs::perms::owner_read | fs::perms::owner_write);
                    break;
                case build:
                    stub(cycle / "repo/build/quorvel", "build");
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
        const ProcessResult result = cycle.run("", script);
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
         .first_run = armed + "exit 3\n",
         .status = 3,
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
        write_executable(program,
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

// A launch batch the script cannot empty would launch its world after every
// run of the program, which cannot empty it either: the script stops before
// the program runs, and no game starts.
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
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("cannot empty rzp.bat"), std::string::npos) << result.errors;
    EXPECT_EQ(cycle.log(), "");
    EXPECT_EQ(cycle.dir.read("rzp.bat"), "zzt.exe TOWN\r\nquorvel.bat\r\n");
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

}  // namespace
}  // namespace quorvel::testing

// The cycle on a real DOSBox, run headless, with DOS stand-ins for the game
// and the program: tiny .COM images written here byte by byte. DOS runs a
// file without the "MZ" signature as a .COM image whatever its name, loaded
// at offset 0100h, with its command tail at 0080h (a length byte, the text,
// then CR).
namespace quorvel::testing {
namespace {

// The stand-ins' data sits at fixed places after their code (offsets in
// the image; 0100h more in memory): the name of the log at 0160h, then the
// game's mark, or the program's name of the launch batch, at 0170h, and the
// program's armed batch at 0180h.
constexpr std::size_t kLogNameAt = 0x60;
constexpr std::size_t kMarkAt = 0x70;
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

// A game: tries to open the world its command tail names (the tail after
// its leading blank), then appends the tail, the length byte and the text,
// to the file `log` (a DOS name), and after it "+" when the world opened or
// "-" when it did not; then exits.
std::string tail_recorder(const std::string& log) {
    // clang-format off
    const std::vector<unsigned char> code = {
        0x8A, 0x1E, 0x80, 0x00,        // 0100 mov bl,[0080h]     the tail's length
        0x30, 0xFF,                    // 0104 xor bh,bh
        0xC6, 0x87, 0x81, 0x00, 0x00,  // 0106 mov [bx+0081h],0   end the name where the CR is
        0xB8, 0x00, 0x3D,              // 010B mov ax,3D00h       open the world, to read
        0xBA, 0x82, 0x00,              // 010E mov dx,0082h       its name, after the blank
        0xCD, 0x21,                    // 0111 int 21h
        0x72, 0x0B,                    // 0113 jc 0120h           not there: the mark stays "-"
        0x89, 0xC3,                    // 0115 mov bx,ax          the handle
        0xB4, 0x3E,                    // 0117 mov ah,3Eh         close it
        0xCD, 0x21,                    // 0119 int 21h
        0xC6, 0x06, 0x70, 0x01, 0x2B,  // 011B mov [0170h],"+"    the world opened
        0xB8, 0x02, 0x3D,              // 0120 mov ax,3D02h       open the log, to read and write
        0xBA, 0x60, 0x01,              // 0123 mov dx,0160h       its name
        0xCD, 0x21,                    // 0126 int 21h
        0x73, 0x08,                    // 0128 jnc 0132h          opened
        0xB4, 0x3C,                    // 012A mov ah,3Ch         else create it
        0x31, 0xC9,                    // 012C xor cx,cx          with no attributes
        0xCD, 0x21,                    // 012E int 21h
        0x72, 0x25,                    // 0130 jc 0157h           failed: exit
        0x89, 0xC3,                    // 0132 mov bx,ax          the handle
        0xB8, 0x02, 0x42,              // 0134 mov ax,4202h       move to the log's end
        0x31, 0xC9,                    // 0137 xor cx,cx          (offset 0 from it)
        0x31, 0xD2,                    // 0139 xor dx,dx
        0xCD, 0x21,                    // 013B int 21h
        0xB4, 0x40,                    // 013D mov ah,40h         write
        0x8A, 0x0E, 0x80, 0x00,        // 013F mov cl,[0080h]     the tail's length (CH is 0)
        0x41,                          // 0143 inc cx             and the length byte itself
        0xBA, 0x80, 0x00,              // 0144 mov dx,0080h       from the length byte on
        0xCD, 0x21,                    // 0147 int 21h
        0xB4, 0x40,                    // 0149 mov ah,40h         write
        0xB9, 0x01, 0x00,              // 014B mov cx,1           one byte,
        0xBA, 0x70, 0x01,              // 014E mov dx,0170h       the mark
        0xCD, 0x21,                    // 0151 int 21h
        0xB4, 0x3E,                    // 0153 mov ah,3Eh         close the log
        0xCD, 0x21,                    // 0155 int 21h
        0xB8, 0x00, 0x4C,              // 0157 mov ax,4C00h       exit with 0
        0xCD, 0x21,                    // 015A int 21h
    };
    // clang-format on
    return com_image(code, {{kLogNameAt, log + '\0'}, {kMarkAt, "-"}});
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

// One record of the game's log: the tail, then its mark for the world.
std::string game_record(std::string_view tail, World world) {
    return tail_record(tail) + (world == World::opened ? "+" : "-");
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

// A piped session makes a link to the address, uses it, and exits from the
// catalogue that follows the game; the game's tail, the catalogue's return,
// the script's status and where DOSBox's own lines went are checked.
TEST(RealDosbox, RunsTheGameOnTheWorldOfANewLink) {
    if (dosbox_path().empty()) {
        GTEST_SKIP() << "dosbox is not installed";
    }
    struct Case {
        std::string label;
        std::vector<std::string> worlds;  // world files made in the catalogue's directory
        bool super_zzt;                   // SUPERZ.EXE is there too
        bool zzt_exe;                     // ZZT.EXE is there
        std::string address;
        std::string zzt_log;     // what ZZT.EXE recorded; empty: it did not run
        std::string superz_log;  // those of SUPERZ.EXE
        std::string message{};   // a part of stderr; empty: none
    };
    const std::vector<Case> cases = {
        {.label = "a world named in capitals",
         .worlds = {"town.zzt"},
         .super_zzt = false,
         .zzt_exe = true,
         .address = "TOWN",
         .zzt_log = game_record(" TOWN.ZZT", World::opened),
         .superz_log = ""},
        {.label = "a percent sign",
         .worlds = {"100%.zzt"},
         .super_zzt = false,
         .zzt_exe = true,
         .address = "100%",
         .zzt_log = game_record(" 100%.ZZT", World::opened),
         .superz_log = ""},
        {.label = "characters DOSBox passes",
         .worlds = {"a&b^c.zzt"},
         .super_zzt = false,
         .zzt_exe = true,
         .address = "A&B^C",
         .zzt_log = game_record(" A&B^C.ZZT", World::opened),
         .superz_log = ""},
        {.label = "a long name",
         .worlds = {"LongWorldName.zzt"},
         .super_zzt = false,
         .zzt_exe = true,
         .address = "LongWorldName",
         .zzt_log = game_record(" LONGWO~1.ZZT", World::opened),
         .superz_log = "",
         .message = "LONGWO~1.ZZT"},
        {.label = "Super ZZT",
         .worlds = {"Lost.szt"},
         .super_zzt = true,
         .zzt_exe = true,
         .address = "LOST.SZT",
         .zzt_log = "",
         .superz_log = game_record(" LOST", World::not_opened)},
        {.label = "no zzt.exe",
         .worlds = {"TOWN.ZZT"},
         .super_zzt = false,
         .zzt_exe = false,
         .address = "TOWN",
         .zzt_log = "",
         .superz_log = "",
         .message = "no zzt.exe in \".\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cycle cycle;
        use_real_dosbox(cycle);
        if (c.zzt_exe) {
            cycle.dir.write("ZZT.EXE", tail_recorder("ZZT.LOG"));
        }
        if (c.super_zzt) {
            cycle.dir.write("SUPERZ.EXE", tail_recorder("SUPERZ.LOG"));
        }
        for (const std::string& world : c.worlds) {
            cycle.dir.write(world, "");
        }
        // Run 1: the start-up key, a new link, Space on it (it is selected).
        // Run 2: the start-up key and Exit.
        const ProcessResult result = cycle.run("x5World\r" + c.address + "\r x4");
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(occurrences(result.output, kExitLine), 3u);
        EXPECT_EQ(cycle.dir.read("rzp.bat"), "");
        const std::string zzt_log = cycle.dir.exists("ZZT.LOG") ? cycle.dir.read("ZZT.LOG") : "";
        const std::string superz_log =
            cycle.dir.exists("SUPERZ.LOG") ? cycle.dir.read("SUPERZ.LOG") : "";
        EXPECT_EQ(zzt_log, c.zzt_log);
        EXPECT_EQ(superz_log, c.superz_log);
        if (c.message.empty()) {
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        }
        // DOSBox's banner goes to its log, never over the catalogue.
        EXPECT_EQ(result.output.find("DOSBox"), std::string::npos);
        if (!c.zzt_log.empty() || !c.superz_log.empty()) {
            EXPECT_NE(cycle.dir.read("dosbox.log").find("DOSBox version"), std::string::npos);
        }
    }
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
        dir.write("ZZT.EXE", tail_recorder("ZZT.LOG"));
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
