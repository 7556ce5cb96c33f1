// The rules of `quorvel play` that need no file: the names the game is
// given, the engines' command lines and the reading of a launch batch; and
// the check, just before the game starts, that its link still leads to the
// world that was looked up.
#include "launch/play.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "launch/launch_batch.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::launch {
namespace {

// Runs the launch helpers over tables of inputs and expected results, with loops that go on after
// a failed row and print which one it was. Most tests hand strings to a function and compare what
// comes back. The last test works on real files: it looks a world up in a temporary folder,
// changes the folder, links to the path it was given and asks whether that link still leads to the
// world found. Its order matters, because a change made before the lookup would simply be found as
// the world.
TEST(Play, TheWorldsLinkOnDriveDKeepsOnlyAPlainDosName) {
    struct Case {
        std::string file;
        bool super_zzt;
        std::string link;
    };
    // A name is kept, in capitals, when its stem fits in eight characters and its extension is the
    // one the game opens. ABCDEFGH passes at eight and ABCDEFGHI falls back at nine. The fallback
    // follows super_zzt too, so lost.zzt becomes WORLD.SZT when the flag is set.
    const std::vector<Case> cases = {
        {"town.zzt", false, "TOWN.ZZT"},
        {"ABCDEFGH.ZZT", false, "ABCDEFGH.ZZT"},
        {"A-B_C9.zzt", false, "A-B_C9.ZZT"},
        {"ABCDEFGHI.ZZT", false, "WORLD.ZZT"},  // nine letters
        {"my world.zzt", false, "WORLD.ZZT"},
        {"100%.zzt", false, "WORLD.ZZT"},
        {"a&b^c.zzt", false, "WORLD.ZZT"},
        {"LONGWO~1.ZZT", false, "WORLD.ZZT"},
        {"town.dat", false, "WORLD.ZZT"},  // the game would open TOWN.ZZT
        {"TOWN", false, "WORLD.ZZT"},
        {".zzt", false, "WORLD.ZZT"},
        {"a.b.zzt", false, "WORLD.ZZT"},
        {"lost.szt", true, "LOST.SZT"},
        {"lost.zzt", true, "WORLD.SZT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_link_name(c.file, c.super_zzt), c.link) << c.file;
    }
}

TEST(Play, ZetaGetsTheWorldsOwnNameOnlyWhereTheGameOpensIt) {
    struct Case {
        std::string name;
        bool super_zzt;
        bool taken;
    };
    // The length limit counts the extension: 46 letters and .zzt make 50 characters and pass, 47
    // make 51 and fail. Signs such as % and & are allowed here, though dos_link_name turns them
    // down, while blanks, tabs, backslashes, bytes beyond ASCII and a leading - or / are not.
    const std::vector<Case> cases = {
        {"town.zzt", false, true},
        {"LongWorldName.ZZT", false, true},
        {"100%&^.zzt", false, true},
        {std::string(46, 'a') + ".zzt", false, true},  // 50 characters
        {std::string(47, 'a') + ".zzt", false, false},
        {"Long Name.zzt", false, false},
        {"tab\there.zzt", false, false},
        {"-x.zzt", false, false},
        {"/x.zzt", false, false},
        {"a\\b.zzt", false, false},
        {"caf\xC3\xA9.zzt", false, false},
        {"town.dat", false, false},
        {"town", false, false},
        {".zzt", false, false},
        {"lost.SZT", true, true},
        {"lost.zzt", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeta_takes_name(c.name, c.super_zzt), c.taken) << c.name;
    }
}

TEST(Play, TheGameSettingSplitsAtBlanksAndTabs) {
    // Runs of blanks and tabs give no empty words, even at the ends. Quotes, * and $ are ordinary
    // characters, so '$x' keeps its quotes.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"game", {"game"}},
        {"  game  -x\t2 ", {"game", "-x", "2"}},
        {"a*b '$x'", {"a*b", "'$x'"}},
        {" \t ", {}},
        {"", {}},
    };
    for (const auto& [setting, words] : cases) {
        EXPECT_EQ(split_command(setting), words) << setting;
    }
}

TEST(Play, DosboxMountsTheGameAsCAndTheWorldAsD) {
    const DosboxRun with_world{"/t/q/ZZT", "/t/q/WORLD", "zzt.exe D:\\TOWN.ZZT"};
    // The comparison covers order as well. Each -c brings in one command, and they run in turn:
    // the drives must be mounted before c: can switch to one, and exit comes after the game so
    // that the emulator closes with it.
    EXPECT_EQ(dosbox_arguments(Engine::dosbox, with_world),
              (std::vector<std::string>{"-noautoexec", "-c", "mount c \"/t/q/ZZT\"", "-c",
                                        "mount d \"/t/q/WORLD\"", "-c", "c:", "-c",
                                        "zzt.exe D:\\TOWN.ZZT", "-c", "exit"}));
    // With no world folder the mount of drive D drops out altogether.
    const DosboxRun without{"/t/q/ZZT", std::nullopt, "superz.exe"};
    EXPECT_EQ(dosbox_arguments(Engine::dosbox_x, without),
              (std::vector<std::string>{"-fastlaunch", "-nopromptfolder", "-noautoexec", "-c",
                                        "mount c \"/t/q/ZZT\"", "-c", "c:", "-c", "superz.exe",
                                        "-c", "exit"}));
}

TEST(Play, DosboxTakesOnlyPathsWithoutCharactersItsCommandLineReads) {
    EXPECT_TRUE(dosbox_takes_path("/tmp/quorvel-Ab3x9Z/ZZT"));
    EXPECT_TRUE(dosbox_takes_path("/home/a.b/c_d-e+f,g~h@i"));
    // The path ends up between double quotes in a mount command, as above, where a quote inside it
    // would end the argument early. Blanks are refused as well, despite the quotes.
    for (const std::string path :
         {"/a b", "/a\"b", "/a%b", "/a<b", "/a>b", "/a|b", "/a&b", "/a\tb", "/caf\xC3\xA9"}) {
        EXPECT_FALSE(dosbox_takes_path(path)) << path;
    }
}

TEST(Play, SuperZztWorldsEndInSzt) {
    // The last extension decides, in either case of letters: LOST.SZT.ZZT is not one, and neither
    // is SZT without a dot.
    EXPECT_TRUE(is_super_zzt("LOST.SZT"));
    EXPECT_TRUE(is_super_zzt("dir/lost.szt"));
    EXPECT_FALSE(is_super_zzt("LOST"));
    EXPECT_FALSE(is_super_zzt("LOST.SZT.ZZT"));
    EXPECT_FALSE(is_super_zzt("SZT"));
}

TEST(Play, ALaunchBatchIsReadFromItsFirstLine) {
    using State = BatchReading::State;
    struct Case {
        std::string bytes;
        State state;
        // Empty for an armed batch that names no world as well as for idle and foreign ones, so
        // the state has to be compared too.
        std::string address;
    };
    // The line must start with zzt.exe in small letters and one blank. What follows loses its
    // trailing blanks but keeps the leading ones, so two blanks before A B give " A B". A missing
    // line end does no harm.
    const std::vector<Case> cases = {
        {"", State::idle, ""},
        {"zzt.exe TOWN    \r\nquorvel.bat\r\n", State::armed, "TOWN"},
        {"zzt.exe TOWN\nquorvel.bat\n", State::armed, "TOWN"},
        {"zzt.exe TOWN", State::armed, "TOWN"},
        {"zzt.exe  A B  \r\n", State::armed, " A B"},
        {"zzt.exe \r\nquorvel.bat\r\n", State::armed, ""},
        {"zzt.exe", State::foreign, ""},
        {"ZZT.EXE TOWN\r\n", State::foreign, ""},
        {"\r\nzzt.exe TOWN\r\n", State::foreign, ""},
        {"echo hi\r\n", State::foreign, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const BatchReading reading = parse_batch(c.bytes);
        EXPECT_EQ(reading.state, c.state);
        EXPECT_EQ(reading.address, c.address);
    }
}

// The world looked up, then changed before the game's link to it is made
// and checked: only the very file, still a regular one, passes.
TEST(Play, AWorldSwappedAfterTheLookupIsRefused) {
    namespace fs = std::filesystem;
    struct Case {
        std::string label;
        std::function<void(const testing::TempDir&)> swap;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const testing::TempDir&) {}, true},
        {"written to", [](const testing::TempDir& dir) { dir.write("TOWN.ZZT", "new bytes"); },
         true},
        {"another file put in its place",
         [](const testing::TempDir& dir) {
             // OTHER.ZZT is written while TOWN.ZZT still exists, so the two are sure to be
             // different files. The rename then puts the new one under the old path, which a
             // comparison of paths alone would not notice.
             dir.write("OTHER.ZZT", "other");
             fs::rename(dir / "OTHER.ZZT", dir / "TOWN.ZZT");
         },
         false},
        {"a FIFO",
         [](const testing::TempDir& dir) {
             // The old file has to go first, since mkfifo fails on a name that exists. The ASSERT
             // below leaves only this lambda, not the test.
             fs::remove(dir / "TOWN.ZZT");
             ASSERT_EQ(::mkfifo((dir / "TOWN.ZZT").c_str(), 0600), 0);
         },
         false},
        {"a link to a device",
         [](const testing::TempDir& dir) {
             fs::remove(dir / "TOWN.ZZT");
             // The run's link then leads through this second link to a character device, so the
             // check must judge what stands at the end of the chain.
             fs::create_symlink("/dev/zero", dir / "TOWN.ZZT");
         },
         false},
        {"removed", [](const testing::TempDir& dir) { fs::remove(dir / "TOWN.ZZT"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder for each case, so that one swap cannot affect the next.
        const testing::TempDir dir;
        dir.write("ZZT.EXE", "game");
        dir.write("TOWN.ZZT", "world");
        catalogue::WorldLookup lookup(dir.path().string());
        std::ostringstream said;
        const auto found = find_game_files(lookup, dir.path().string(), "TOWN",
                                           console::FailureReport(said, "play"));
        ASSERT_TRUE(std::holds_alternative<GameFiles>(found));
        const GameFiles& files = std::get<GameFiles>(found);
        ASSERT_TRUE(files.world.has_value());
        c.swap(dir);
        // As the run does: a link to the world's path, made after the lookup.
        fs::create_symlink(*files.world, dir / "run-link");
        // In the removed case the link can still be made, as a symlink needs no existing target;
        // it is this call that must answer false.
        EXPECT_EQ(leads_to_found_world(files, (dir / "run-link").string()), c.passes);
    }
}

}  // namespace
}  // namespace quorvel::launch
