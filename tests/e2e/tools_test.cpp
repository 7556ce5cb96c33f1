// The catalogue tools run as the real program: help and bad arguments, an
// import of the sample worlds then list and check over it, a link made by
// import launched through the start script, names an address cannot carry,
// a full disk during an import, unreadable files, what the import will not
// read or follow, a tree 70 folders deep, and that list and check write
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/size_limit.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"
#include "support/world_files.hpp"
#include "support/world_tree.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

ProcessResult run_tool(const TempDir& dir, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv = {program_path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.directory = dir.path();
    options.environment = environment;
    return run_process(argv, options);
}

// The folder is relative to the temporary one, where the generator runs. A failed ASSERT returns
// from this helper alone: the test is marked failed, but its caller goes on to the next line.
void make_sample_worlds(const TempDir& dir, const std::string& folder) {
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult made = run_process({QUORVEL_SAMPLE_WORLDS, folder}, options);
    ASSERT_TRUE(made.exited && made.exit_code == 0) << made.errors;
}

TEST(Tools, EachAnswersHelpOnStandardOutput) {
    // The loop variable is a std::string, not the literal's pointer, so that the + in the expected
    // texts joins strings.
    for (const std::string tool : {"import", "list", "check"}) {
        SCOPED_TRACE(tool);
        TempDir dir;
        const ProcessResult result = run_tool(dir, {tool, "--help"});
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        // rfind from position 0 can match only at the start, so this is a prefix test; the rest of
        // the help may change freely.
        EXPECT_EQ(result.output.rfind("Usage: quorvel " + tool, 0), 0u) << result.output;
        EXPECT_EQ(result.errors, "");
        // Asking for help must not leave a link file behind, not even an empty one.
        EXPECT_FALSE(dir.exists("grec.dat"));
    }
}

TEST(Tools, BadArgumentsAreRefusedWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is compared whole, so a change of wording in the program has to be made here
    // too. Where an argument is at fault, the message names it and, for a fault of syntax, points
    // to the tool's own help.
    const std::vector<Case> cases = {
        {{"list", "--csv"}, "quorvel list: unknown option --csv; see 'quorvel list --help'\n"},
        {{"list", "-h"}, "quorvel list: unknown option -h; see 'quorvel list --help'\n"},
        {{"list", "--tsv=yes"},
         "quorvel list: the option --tsv takes no value; see 'quorvel list --help'\n"},
        {{"check", "extra"},
         "quorvel check: unexpected argument extra; see 'quorvel check --help'\n"},
        {{"import", "--category"},
         "quorvel import: the option --category needs a value (NAME); see 'quorvel import "
         "--help'\n"},
        {{"import", "a", "b"}, "quorvel import: b is not a folder that exists\n"},
        {{"check", "--game-dir", "missing"},
         "quorvel check: the game directory missing is not a folder that exists\n"},
        {{"import", "missing"}, "quorvel import: missing is not a folder that exists\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        TempDir dir;
        // With a there, the case "import a b" has one good folder and one missing: the message
        // must name b, and the good folder must not be imported before the refusal.
        fs::create_directory(dir / "a");
        const ProcessResult result = run_tool(dir, c.arguments);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.errors, c.message);
        EXPECT_EQ(result.output, "");
        EXPECT_FALSE(dir.exists("grec.dat"));
    }
}

TEST(Tools, ImportTheSampleWorldsThenListAndCheckThem) {
    TempDir dir;
    make_sample_worlds(dir, "worlds");
    const ProcessResult imported = run_tool(dir, {"import", "worlds"});
    ASSERT_TRUE(imported.exited);
    EXPECT_EQ(imported.exit_code, 0) << imported.errors;
    // Records are numbered from 1 in grec.dat, and the link to the new category takes the first,
    // so the worlds get 2 to 4. They come in the order of their titles (Caves, Monster, The); by
    // file name TOWN would stand before ZOO. The two skipped files take no record.
    EXPECT_EQ(imported.output,
              "skipped  worlds/TOWN1.ZZT: a saved game, not a world\n"
              "skipped  worlds/readme.zzt: not a world file (its header starts with 28494, not "
              "-1 or -2)\n"
              "category 1 \"worlds\" made\n"
              "link     \"worlds\" to %c1 in category 0, record 1\n"
              "added    worlds/caves.zzt as \"Caves of Ash\" (worlds/caves) in category 1, record "
              "2\n"
              "added    worlds/ZOO.SZT as \"Monster Zoo (SZT)\" (worlds/ZOO.SZT) in category 1, "
              "record 3\n"
              "added    worlds/TOWN.ZZT as \"The Town of Quorvel\" (worlds/TOWN) in category 1, "
              "record 4\n"
              "3 added, 0 already there, 2 skipped\n");
    // Comparing whole files catches a stray or doubled record as well as a wrong one. The main
    // category has no record of its own here: categ.dat holds just "worlds", though list shows
    // category 0 as well, with record number 0.
    EXPECT_EQ(dir.read("categ.dat"), category_record("worlds"));
    // A .ZZT world's address leaves out the extension, while the .SZT one keeps it; check and the
    // start script have to read both forms.
    EXPECT_EQ(dir.read("grec.dat"), link_record("worlds", 0, "%c1") +
                                        link_record("Caves of Ash", 1, "worlds/caves") +
                                        link_record("Monster Zoo (SZT)", 1, "worlds/ZOO.SZT") +
                                        link_record("The Town of Quorvel", 1, "worlds/TOWN"));

    const ProcessResult listed = run_tool(dir, {"list", "--tsv"});
    EXPECT_EQ(listed.exit_code, 0);
    // The tab-separated columns are file, record, kind, category number, name, address and state.
    // A category has no address, so its row has two tabs in a row there.
    EXPECT_EQ(listed.output,
              "categ.dat\t0\tcategory\t0\tMain Category\t\treached\n"
              "categ.dat\t1\tcategory\t1\tworlds\t\treached\n"
              "grec.dat\t1\tlink\t0\tworlds\t%c1\tlisted\n"
              "grec.dat\t2\tlink\t1\tCaves of Ash\tworlds/caves\tlisted\n"
              "grec.dat\t3\tlink\t1\tMonster Zoo (SZT)\tworlds/ZOO.SZT\tlisted\n"
              "grec.dat\t4\tlink\t1\tThe Town of Quorvel\tworlds/TOWN\tlisted\n");

    const ProcessResult sound = run_tool(dir, {"check"});
    EXPECT_EQ(sound.exit_code, 0);
    EXPECT_EQ(sound.output, "No problems found.\n");

    // From elsewhere, the game directory is given.
    fs::remove(dir / "worlds" / "caves.zzt");
    // Record 2 still holds worlds/caves after the file is gone. The address has no extension, so
    // the report names caves.ZZT, not the caves.zzt that was removed. The "." given here appears
    // in the message as the place searched.
    const ProcessResult missing = run_tool(dir, {"check", "--game-dir", "."});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.output,
              "record 2 \"Caves of Ash\": no world worlds/caves.ZZT in . (looked up ignoring "
              "case); put the world there or change the link's address\n"
              "1 problem found.\n");
}

// Runs the start script with a stand-in game that notes the world it is
// given: any key, Space on the main category's first link, Space on its
// first link; after the game, any key and Exit. What the game was given.
std::string play_first_world(const TempDir& dir, const std::vector<std::string>& environment) {
    dir.write("game.sh", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                             (dir / "played").string() + "'\n");
    ProcessOptions options;
    options.directory = dir.path();
    options.environment = environment;
    options.environment.push_back("QUORVEL_PROGRAM=" + program_path());
    options.environment.push_back("QUORVEL_GAME=sh " + (dir / "game.sh").string());
    // Read one key at a time: x, two Spaces to open the category and play its first world, x after
    // the game, and 4 for Exit. A menu that asked for one key more or less would put the rest out
    // of step.
    options.input = "x  x4";
    const ProcessResult cycle = run_process(
        {"sh", (fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "quorvel").string()}, options);
    // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. The function
    // goes on and returns what was noted.
    EXPECT_TRUE(cycle.exited) << cycle.errors;
    EXPECT_EQ(cycle.exit_code, 0) << cycle.errors;
    // If the game did not start there is no file, and the empty string fails the caller's
    // comparison.
    return dir.exists("played") ? dir.read("played") : "";
}

TEST(Tools, AnImportedLinkLaunchesThroughTheStartScript) {
    TempDir dir;
    make_sample_worlds(dir, "worlds");
    ASSERT_EQ(run_tool(dir, {"import", "worlds"}).exit_code, 0);
    // caves is the world played because its link comes first in category 1, ahead of ZOO and TOWN.
    EXPECT_EQ(play_first_world(dir, {}), "worlds/caves\n");
    EXPECT_TRUE(fs::exists(dir / "worlds" / "caves.zzt"));
}

// With QUORVEL_ZZT_DIR set, the import takes it for the game directory, as
// the start script does, and a world too deep for an address is played
// through its alias.
TEST(Tools, AWorldPastTheAddressWidthPlaysThroughItsAlias) {
    TempDir dir;
    // From the game directory zzt, the world's address would be "An Archive Of Many Games/The Long
    // Folder/longworld", 50 characters, which is what forces the alias.
    const std::string folder = "zzt/An Archive Of Many Games/The Long Folder";
    fs::create_directories(dir / folder);
    dir.write(folder + "/longworld.zzt", world_bytes({.name = "Deep"}));
    // The same setting goes to import, check and the start script. The folder to import is named
    // from the working directory, with zzt/ in front, but the alias QVLINKS/LONG0001 is looked up
    // from the game directory, so a step without the setting would look in the wrong place.
    const std::vector<std::string> environment = {"QUORVEL_ZZT_DIR=" + (dir / "zzt").string()};
    const ProcessResult imported =
        run_tool(dir, {"import", "zzt/An Archive Of Many Games"}, environment);
    ASSERT_EQ(imported.exit_code, 0) << imported.errors;
    EXPECT_NE(imported.output.find("(QVLINKS/LONG0001) in category 1"), std::string::npos)
        << imported.output;
    EXPECT_EQ(run_tool(dir, {"check"}, environment).output, "No problems found.\n");
    EXPECT_EQ(play_first_world(dir, environment), "QVLINKS/LONG0001\n");
}

// A world whose file name the game or the launch batch cannot carry in an
// address is linked through an alias: check finds it, and it plays.
TEST(Tools, AWorldWhoseNameAnAddressCannotCarryPlaysThroughAnAlias) {
    // An alias is the first four letters of the file name in capitals and a four-digit number,
    // with the character that cannot be carried left out: "tab", a tab, "name" gives TABN0001. In
    // the literal \x1bname the escape ends at n, the first letter that is not a hex digit; a name
    // going on with a to f would be swallowed by it.
    const struct {
        std::string file;
        std::string alias;
    } cases[] = {
        {"back\\slash.zzt", "QVLINKS/BACK0001"},  // the game reads a folder's end
        {"tab\tname.zzt", "QVLINKS/TABN0001"},   {"esc\x1bname.zzt", "QVLINKS/ESCN0001"},
        {"per%cent.zzt", "QVLINKS/PERC0001"},  // the command processor's own
        {"pipe|name.zzt", "QVLINKS/PIPE0001"},   {"less<more>.zzt", "QVLINKS/LESS0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        // A new folder for each name keeps every alias at number 0001 and the odd world as the
        // first link, the one play_first_world picks.
        TempDir dir;
        put_world(dir / "odd" / c.file, {.name = "Odd"});
        const ProcessResult imported = run_tool(dir, {"import", "odd"});
        ASSERT_EQ(imported.exit_code, 0) << imported.output << imported.errors;
        EXPECT_NE(imported.output.find("(" + c.alias + ") in category 1"), std::string::npos)
            << imported.output;
        EXPECT_EQ(run_tool(dir, {"check"}).output, "No problems found.\n");
        EXPECT_EQ(play_first_world(dir, {}), c.alias + "\n");
    }
}

TEST(Tools, AFullDiskStopsTheImportWithEveryWrittenRecordWhole) {
    TempDir dir;
    // An empty wrapper means that no way to limit a file's size was found, and the test is
    // skipped, as without a limit the import would simply succeed.
    const std::vector<std::string> wrapper = size_limit_wrapper(dir);
    if (wrapper.empty()) {
        GTEST_SKIP() << "neither prlimit nor the shell's ulimit limits a file's size here";
    }
    fs::remove(dir / "probe");
    fs::create_directory(dir / "w");
    for (int n = 0; n < 10; ++n) {
        dir.write("w/W" + std::to_string(n) + ".ZZT",
                  world_bytes({.name = "World " + std::to_string(n)}));
    }
    // 512 bytes hold seven 72-byte records: the main link and six worlds.
    const ProcessResult result = run_wrapped(dir, wrapper, {program_path(), "import", "w"}, "");
    // Writing past a file size limit raises SIGXFSZ, which kills a process that does not handle
    // it. Having exited shows that the program took the failed write as an error and lived to
    // report it.
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_code, 2);
    // Seven records are 504 bytes, and the 8 bytes left under the limit could take the start of an
    // eighth. The exact comparison shows that no such piece stays in the file.
    std::string links = link_record("w", 0, "%c1");
    for (int n = 0; n < 6; ++n) {
        links += link_record("World " + std::to_string(n), 1, "w/W" + std::to_string(n));
    }
    EXPECT_EQ(dir.read("grec.dat"), links);
    EXPECT_EQ(dir.read("categ.dat"), category_record("w"));
    // The output has to agree with the file: W5, the sixth world, is reported and W6 is not, and
    // the total is still printed after the failure. The count of 6 leaves out the link to the
    // category, the seventh record.
    EXPECT_NE(result.output.find("added    w/W5.ZZT"), std::string::npos);
    EXPECT_EQ(result.output.find("added    w/W6.ZZT"), std::string::npos);
    EXPECT_NE(result.output.find("6 added, 0 already there, 0 skipped\n"), std::string::npos);
    EXPECT_EQ(result.errors,
              "quorvel import: writing the catalogue failed (Disk full); the 6 worlds listed as "
              "added above were written, each record whole\n");
}

TEST(Tools, UnreadableFiles) {
    TempDir dir;
    // A folder in the link file's place cannot be read by any user. Taking away read permission
    // would not stop root, and the test would then fail when run as root.
    fs::create_directory(dir / "grec.dat");
    for (const std::string tool : {"list", "check"}) {
        SCOPED_TRACE(tool);
        const ProcessResult result = run_tool(dir, {tool});
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.errors,
                  "quorvel " + tool +
                      ": the catalogue cannot be opened or read (Path/File access error)\n");
    }

    // A world that cannot be read is reported; the others are imported.
    TempDir other;
    fs::create_directory(other / "w");
    other.write("w/TOWN.ZZT", world_bytes({.name = "Town"}));
    // A symbolic link to nothing makes the open fail for root as well, and gives a fixed reason
    // for the message.
    fs::create_symlink("nowhere", other / "w" / "GONE.ZZT");
    const ProcessResult result = run_tool(other, {"import", "w"});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.errors,
              "quorvel import: w/GONE.ZZT cannot be read (No such file or directory)\n");
    // The line is expected before the category is made: the import reports what it cannot read
    // ahead of its changes to the catalogue.
    EXPECT_NE(result.output.find("skipped  w/GONE.ZZT: cannot be read (No such file or directory)\n"
                                 "category 1"),
              std::string::npos)
        << result.output;
    // The line says "skipped", but the total keeps such a file apart from files that were read and
    // found not to be worlds, hence "0 skipped, 1 not read". That separate count goes with status
    // 3.
    EXPECT_NE(
        result.output.find("1 added, 0 already there, 0 skipped, 1 not read or not followed\n"),
        std::string::npos);
}

// What the import cannot read or will not go into is one line each, with
// its reason, counted in the total, and status 3; the worlds beside it are
// imported. Each tree holds g/a/ONE.ZZT beside what is not read.
TEST(Tools, WhatTheImportDoesNotReadIsALineEachAndStatus3) {
    // line is the expected first line of the output, in which {dir} stands for the temporary
    // folder's real path, known only at run time.
    struct Case {
        const char* what;
        std::function<bool(const TempDir&)> make;  // false: cannot be made here
        std::vector<std::string> options;
        std::string line;
        bool as_another_user = false;
    };
    const std::vector<Case> cases = {
        {"a folder of mode 000, read by another user",
         [](const TempDir& dir) {
             put_world(dir / "g/locked/TWO.ZZT", {.name = "Two"});
             // The mode is taken away after the world is in place; with mode 000 set first, an
             // ordinary user could not put anything into the folder.
             fs::permissions(dir / "g" / "locked", fs::perms::none);
             return true;
         },
         {},
         "skipped  g/locked: a folder that cannot be read (Permission denied)\n",
         true},
        {"a symbolic link to the root",
         [](const TempDir& dir) {
             fs::create_directory_symlink("/", dir / "g" / "root");
             return true;
         },
         {},
         "skipped  g/root: a symbolic link to /, outside the folders given, not followed"
         " (--follow-outside follows it)\n"},
        {"a symbolic link out of the folder given, inside the game directory",
         [](const TempDir& dir) {
             put_world(dir / "elsewhere/TWO.ZZT", {.name = "Two"});
             // A relative target is resolved from the folder that holds the link, so
             // "../elsewhere" seen from g is the folder beside g.
             fs::create_directory_symlink("../elsewhere", dir / "g" / "there");
             return true;
         },
         {},
         "skipped  g/there: a symbolic link to {dir}/elsewhere, outside the folders given, not"
         " followed (--follow-outside follows it)\n"},
        {"a link to the process file system, followed on request",
         [](const TempDir& dir) {
             fs::create_directory_symlink("/proc/self", dir / "g" / "self");
             std::error_code error;
             // The form with an error code returns false instead of throwing, so a system without
             // this file drops the case rather than failing the test.
             return fs::exists("/proc/self/status", error);
         },
         {"--follow-outside"},
         "skipped  g/self: a folder on proc, a file system the system makes up, which holds no"
         " worlds; not walked\n"},
        {"a link to the kernel's objects, followed on request",
         [](const TempDir& dir) {
             fs::create_directory_symlink("/sys", dir / "g" / "sys");
             std::error_code error;
             return fs::exists("/sys/kernel", error);
         },
         {"--follow-outside"},
         "skipped  g/sys: a folder on sysfs, a file system the system makes up, which holds no"
         " worlds; not walked\n"},
        // The device folder's file system is a tmpfs, told apart by being
        // the one that holds the null device.
        {"a link to the device folder, followed on request",
         [](const TempDir& dir) {
             fs::create_directory_symlink("/dev", dir / "g" / "dev");
             struct stat folder {};
             struct stat null_device {};
             // Where the null device is a mount of its own, as in many containers, the two device
             // numbers differ and the case is left out.
             return ::stat("/dev", &folder) == 0 && ::stat("/dev/null", &null_device) == 0 &&
                    folder.st_dev == null_device.st_dev;
         },
         {"--follow-outside"},
         "skipped  g/dev: a folder on devtmpfs, a file system the system makes up, which holds"
         " no worlds; not walked\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        put_world(dir / "g/a/ONE.ZZT", {.name = "One"});
        if (!c.make(dir)) {
            continue;
        }
        std::vector<std::string> wrapper;
        if (c.as_another_user) {
            // The program may run as a user who does not own the folder, and still has to create
            // the catalogue files in it.
            fs::permissions(dir.path(), fs::perms::all);
            // Permission bits do not stop root, so root hands the run to nobody. Any other user is
            // stopped by mode 000 even on a folder of their own, and needs no wrapper.
            if (::geteuid() == 0) {
                wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
            }
            // Tries out both conditions before relying on them: the user can write here, so the
            // import can succeed, and cannot read g/locked, so there is something to report. A
            // setpriv that is missing or refused fails the probe too.
            const ProcessResult probe =
                run_wrapped(dir, wrapper, {"sh", "-c", "test -w . && ! test -r g/locked"}, "");
            if (!probe.exited || probe.exit_code != 0) {
                continue;  // no user here whom the mode stops
            }
        }
        std::vector<std::string> command = {program_path(), "import"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.push_back("g");
        const ProcessResult result = run_wrapped(dir, wrapper, command, "");
        std::string line = c.line;
        // 5 is the length of "{dir}". The real path is put in because the program prints a link's
        // target resolved, and the temporary folder may itself be reached through a symbolic link.
        if (const std::size_t at = line.find("{dir}"); at != std::string::npos) {
            line.replace(at, 5, fs::canonical(dir.path()).string());
        }
        EXPECT_EQ(result.exit_code, 3) << result.output << result.errors;
        EXPECT_EQ(result.output.rfind(line, 0), 0U) << result.output;
        EXPECT_NE(result.output.find("added    g/a/ONE.ZZT as \"One\""), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("1 added, 0 already there, 0 skipped, 1 not read or not"
                                     " followed\n"),
                  std::string::npos)
            << result.output;
        // check --unlinked names it too, as a world it cannot look for.
        const ProcessResult checked =
            run_wrapped(dir, wrapper, {program_path(), "check", "--unlinked", "g"}, "");
        // "skipped" and two spaces are 9 characters, and the path runs from there to the first
        // colon: in "skipped  g/root: a symbolic link" the colon is at 15, which leaves the 6
        // characters g/root. A test folder with a colon in its name would break this.
        const std::string path = line.substr(9, line.find(':') - 9);
        EXPECT_EQ(checked.exit_code, 1);
        EXPECT_NE(checked.output.find(path + ": a "), std::string::npos) << checked.output;
        fs::permissions(dir.path(), fs::perms::all);
        if (dir.exists("g/locked")) {
            // Without this, an owner other than root could not delete the world inside the folder.
            fs::permissions(dir / "g" / "locked", fs::perms::owner_all);
        }
    }
}

// No depth limit short of the system's: a world 70 folders down is linked,
// and opens.
TEST(Tools, AWorldSeventyFoldersDownIsImported) {
    TempDir dir;
    fs::path folder = "g";
    // Starts at 1 because g is the first folder: 69 times d makes 70. The path is then 139
    // characters long before the file name, more than a whole 72-byte link record, so the clean
    // check at the end shows that the link reaches the world by a shorter address.
    for (int depth = 1; depth < 70; ++depth) {
        folder /= "d";
    }
    put_world(dir.path() / folder / "DEEP.ZZT", {.name = "Deep"});
    const ProcessResult result = run_tool(dir, {"import", "g"});
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find("1 added, 0 already there, 0 skipped\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(run_tool(dir, {"check"}).output, "No problems found.\n");
}

// A catalogue that is not there counts as empty, with status 0, unlike one that is there but
// cannot be read, which ends with 2. The folder is looked at after both tools have run, so a file
// made by either one fails the test.
TEST(Tools, ListAndCheckCreateNoFile) {
    TempDir dir;
    const ProcessResult listed = run_tool(dir, {"list"});
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_EQ(listed.output, "Category 0  Main Category\n  (no links)\n");
    const ProcessResult checked = run_tool(dir, {"check"});
    EXPECT_EQ(checked.exit_code, 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Tools, NamesShowAsGlyphsInAUtf8LocaleAndAsStandInsOtherwise) {
    TempDir dir;
    // The bytes 0x01 and 0x0D are control codes to a terminal but pictures in the PC character
    // set: U+263A, a face, and U+266A, a note. The space after \x01 also ends the escape. The
    // expected texts show each as its UTF-8 bytes, or as one question mark in the C locale.
    dir.write("grec.dat", link_record("\x01 Smile\x0D", 0, "%c0"));
    const ProcessResult utf8 = run_tool(dir, {"list", "--tsv"}, {"LC_ALL=C.UTF-8"});
    // Cuts off the row for category 0, which comes first, so that only the link's row is compared.
    EXPECT_EQ(utf8.output.substr(utf8.output.find("grec.dat")),
              "grec.dat\t1\tlink\t0\t\xE2\x98\xBA Smile\xE2\x99\xAA\t%c0\tlisted\n");
    const ProcessResult plain = run_tool(dir, {"list", "--tsv"}, {"LC_ALL=C"});
    EXPECT_EQ(plain.output.substr(plain.output.find("grec.dat")),
              "grec.dat\t1\tlink\t0\t? Smile?\t%c0\tlisted\n");
}

TEST(Tools, ProgressShowsOnATerminalsStandardErrorOnly) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    fs::create_directory(dir / "w");
    const std::string world = world_bytes({.name = "World"});
    for (int n = 0; n < 600; ++n) {
        dir.write("w/W" + std::to_string(n) + ".ZZT", world);
    }
    // The import waits for a line, so that everything the pane shows from
    // its start is logged.
    TmuxSession tmux(dir.path(),
                     "read -r go; '" + program_path() + "' import --dry-run w > out.txt");
    // pipe-pane copies just what appears after it is set up, so it has to come before the Enter
    // that lets the import start.
    tmux.tmux({"pipe-pane", "-o", "-t", "quorvel", "cat > '" + (dir / "pane.log").string() + "'"});
    tmux.send_keys({"Enter"});
    ASSERT_EQ(tmux.wait_for_exit(), 0);
    const std::string printed = dir.read("out.txt");
    EXPECT_NE(printed.find("600 added"), std::string::npos);
    // Standard output goes to a file while standard error stays on the terminal, so a progress
    // text found here would have gone to the wrong stream.
    EXPECT_EQ(printed.find("reading"), std::string::npos);
    std::string log;
    // The log is written by a separate cat, which can lag behind the import's exit, so it is read
    // again for up to 5 seconds (50 times 100 ms) until the last count is there.
    for (int tries = 0; tries < 50 && log.find("600 files so far") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = dir.read("pane.log");
    }
    // The carriage return takes the cursor back to the start of the line, so each count is written
    // over the one before. Both the count at 500 and the final one at 600 must have been shown.
    EXPECT_NE(log.find("\rquorvel import: reading, 500 files so far"), std::string::npos) << log;
    EXPECT_NE(log.find("\rquorvel import: reading, 600 files so far"), std::string::npos) << log;
}

TEST(Tools, ProgressStaysOffARedirectedStandardError) {
    TempDir dir;
    fs::create_directory(dir / "w");
    const std::string world = world_bytes({.name = "World"});
    // As many files as in the terminal test, where progress does appear; with too few to bring up
    // a count, the empty standard error would prove nothing.
    for (int n = 0; n < 600; ++n) {
        dir.write("w/W" + std::to_string(n) + ".ZZT", world);
    }
    const ProcessResult result = run_tool(dir, {"import", "--dry-run", "w"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
}

// The README's walkthrough of the tools: each output block, between
// "<!-- tools:NAME -->" and "<!-- /tools -->", is what the program prints.
std::string readme_block(const std::string& name) {
    std::ifstream in(fs::path(QUORVEL_SOURCE_DIR) / "README.md", std::ios::binary);
    // Reads the whole file unchanged. The braces keep the line from being taken for a function
    // declaration.
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string start = "<!-- tools:" + name + " -->\n```text\n";
    // The block starts after the marker and the opening fence and ends just before the closing
    // fence, so the last newline is kept, as the program prints one. If the start is not found,
    // the second search begins past the end and finds nothing either.
    const std::size_t from = readme.find(start);
    const std::size_t to = readme.find("```\n<!-- /tools -->", from);
    if (from == std::string::npos || to == std::string::npos) {
        // A missing block comes back as a text the program would not print, so the comparison
        // fails and names the block, where substr would throw.
        return "(no block " + name + " in the README)";
    }
    return readme.substr(from + start.size(), to - from - start.size());
}

TEST(Tools, TheReadmeWalkthroughShowsWhatTheProgramPrints) {
    TempDir dir;
    make_sample_worlds(dir, "worlds");
    // The steps follow the walkthrough's order: import and list are compared while all the sample
    // worlds are there, and the README's check block shows the report after caves.zzt has been
    // removed.
    EXPECT_EQ(run_tool(dir, {"import", "worlds"}).output, readme_block("import"));
    EXPECT_EQ(run_tool(dir, {"list"}).output, readme_block("list"));
    EXPECT_EQ(run_tool(dir, {"check"}).output, "No problems found.\n");
    fs::remove(dir / "worlds" / "caves.zzt");
    const ProcessResult checked = run_tool(dir, {"check"});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.output, readme_block("check"));
}

}  // namespace
}  // namespace quorvel::testing
