// The names the game is shown for a world in a folder of its own: DOS names
// kept, others chosen, the kept files ahead of the folder's, the game's own
// files from the game directory where the folder holds none, and the world
// again under its header's name when no file answers to it.
#include "launch/shown_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::launch {
namespace {

// Checks the plan that gives DOS names to files from three folders, marked in the targets as k for
// the kept files, w for the world's folder and g for the game directory. This helper turns a plan
// into lines of name and target, so that a whole plan can be compared at once, order included. The
// first test runs complete plans through it; the second tries the rules for single names on which
// such plans rest.
std::vector<std::string> shown_as(const ShownFolder& shown) {
    std::vector<std::string> lines;
    for (const ShownFile& file : shown.files) {
        lines.push_back(file.dos_name + " -> " + file.target);
    }
    return lines;
}

TEST(ShownFolder, NamesTheFolderAsTheGameWouldFindIt) {
    struct Case {
        std::string label;
        std::vector<std::string> kept{};  // none unless a case names some
        std::vector<std::string> world_folder;
        std::string world;
        // The name stored inside the world, which may differ from its file's name; another world
        // can ask for it.
        std::string header_name;
        std::vector<std::string> expected;
        // The DOS name under which the chosen world itself is shown. It can differ from the file's
        // name in capitals: town.zzt becomes TOWN2.ZZT where its twin holds TOWN.ZZT and another
        // file TOWN1.ZZT.
        std::string world_name;
    };
    // In these plans the game's program comes first, then kept files, then the folder's files
    // whose names already suit DOS, then those given a chosen name. Serving the suitable names
    // first keeps a made-up name from taking one that a real file owns. A chosen name drops blanks
    // and is cut to eight, so Town of Doom gives TOWNOFDO; if the name is taken a number is added,
    // as when town.sav becomes TOWN1.SAV beside the kept TOWN.SAV.
    const std::vector<Case> cases = {
        {.label = "a chained sibling in another case",
         .world_folder = {"PART1.ZZT", "part2.zzt", "notes.txt"},
         .world = "PART1.ZZT",
         .header_name = "Part2",
         .expected = {"ZZT.EXE -> g/zzt.exe", "PART1.ZZT -> w/PART1.ZZT",
                      "PART2.ZZT -> w/part2.zzt", "ZZT.DAT -> g/ZZT.DAT"},
         .world_name = "PART1.ZZT"},
        {.label = "a renamed world is shown under its header's name too",
         .world_folder = {"Town of Doom.zzt", "Town of Doom.sav", "TOWN.HI"},
         .world = "Town of Doom.zzt",
         .header_name = "DOOM",
         .expected = {"ZZT.EXE -> g/zzt.exe", "TOWN.HI -> w/TOWN.HI",
                      "TOWNOFDO.SAV -> w/Town of Doom.sav", "TOWNOFDO.ZZT -> w/Town of Doom.zzt",
                      "DOOM.ZZT -> w/Town of Doom.zzt", "ZZT.DAT -> g/ZZT.DAT"},
         .world_name = "TOWNOFDO.ZZT"},
        {.label = "a long header name is cut to eight, blanks dropped, as DOS reads it",
         .world_folder = {"A.ZZT", "BIGTOWNO.ZZT"},
         .world = "A.ZZT",
         .header_name = "Big Town Of Mine",
         .expected = {"ZZT.EXE -> g/zzt.exe", "A.ZZT -> w/A.ZZT", "BIGTOWNO.ZZT -> w/BIGTOWNO.ZZT",
                      "ZZT.DAT -> g/ZZT.DAT"},
         .world_name = "A.ZZT"},
        {.label = "an empty header name gives no second name",
         .world_folder = {"A.ZZT"},
         .world = "A.ZZT",
         .header_name = "",
         .expected = {"ZZT.EXE -> g/zzt.exe", "A.ZZT -> w/A.ZZT", "ZZT.DAT -> g/ZZT.DAT"},
         .world_name = "A.ZZT"},
        {.label = "twins in case and a chosen name that is taken",
         .world_folder = {"town.zzt", "TOWN.ZZT", "Town!.zzt", "TOWN1.ZZT"},
         .world = "town.zzt",
         .header_name = "TOWN",
         .expected = {"ZZT.EXE -> g/zzt.exe", "TOWN.ZZT -> w/TOWN.ZZT", "TOWN1.ZZT -> w/TOWN1.ZZT",
                      "TOWN!.ZZT -> w/Town!.zzt", "TOWN2.ZZT -> w/town.zzt",
                      "ZZT.DAT -> g/ZZT.DAT"},
         .world_name = "TOWN2.ZZT"},
        {.label = "kept files come first, and the folder's own ZZT.DAT wins",
         .kept = {"TOWN.SAV", "TOWN.HI"},
         .world_folder = {"TOWN.ZZT", "town.sav", "zzt.dat", "ZZT.EXE", "readme.doc"},
         .world = "TOWN.ZZT",
         .header_name = "TOWN",
         .expected = {"ZZT.EXE -> g/zzt.exe", "TOWN.HI -> k/TOWN.HI", "TOWN.SAV -> k/TOWN.SAV",
                      "TOWN.ZZT -> w/TOWN.ZZT", "ZZT.DAT -> w/zzt.dat", "TOWN1.SAV -> w/town.sav"},
         .world_name = "TOWN.ZZT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The game directory is the same for all cases, with its program in small letters, to show
        // that the name is put in capitals while the target keeps its spelling.
        const ShownFolder shown =
            plan_shown_folder({"k", c.kept}, {"w", c.world_folder}, {"g", {"zzt.exe", "ZZT.DAT"}},
                              c.world, c.header_name, ".ZZT");
        EXPECT_EQ(shown_as(shown), c.expected);
        EXPECT_EQ(shown.world_name, c.world_name);
    }
}

TEST(ShownFolder, TellsDosNamesAndWhatTheGameUses) {
    EXPECT_EQ(dos_name_as_is("town.zzt"), "TOWN.ZZT");
    EXPECT_EQ(dos_name_as_is("ZZT"), "ZZT");
    // Refused in turn for blanks, a stem over eight characters, an extension over three, a second
    // dot, an empty stem and an empty extension.
    for (const char* name :
         {"Town of Doom.zzt", "TOOLONGNAME.ZZT", "A.ZZTS", "A.B.ZZT", ".ZZT", "A."}) {
        EXPECT_EQ(dos_name_as_is(name), std::nullopt) << name;
    }
    for (const char* name : {"a.zzt", "B.SZT", "c.Sav", "D.HI", "e.hgs", "zzt.cfg", "ZZT.DAT"}) {
        EXPECT_TRUE(is_shown_file(name)) << name;
    }
    // The program is left out, which is why a ZZT.EXE in the world's folder never replaces the
    // game's own. A .cfg file counts only under the name zzt.cfg.
    for (const char* name : {"zzt.exe", "notes.txt", ".zzt", "a.zzt.txt", "other.cfg"}) {
        EXPECT_FALSE(is_shown_file(name)) << name;
    }
    // With the extension added this would have two dots, like A.B.ZZT above, so the header gives
    // no name.
    EXPECT_EQ(dos_name_of_world_name("a.b", ".ZZT"), std::nullopt);
}

}  // namespace
}  // namespace quorvel::launch
