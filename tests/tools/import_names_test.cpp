// The names the import gives its categories and links, on their own: a
// folder joined with its lone subfolder, a one-world folder's world named
// after it, the parts that tell repeated titles apart, and a continuation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/import_model.hpp"

namespace quorvel::tools {
namespace {

World world(const std::string& path, const std::string& title,
            world::Kind kind = world::Kind::zzt) {
    const std::string file = path.substr(path.rfind('/') + 1);
    const std::string name = fitted_name(title, kind == world::Kind::super_zzt ? " (SZT)" : "");
    return {path, file, name, sort_key(name), path, kind, FileId{1, 1}, title};
}

TEST(ImportNames, AFolderJoinedWithItsLoneSubfolder) {
    struct Case {
        std::string outer;
        std::string inner;
        std::string joined;
    };
    const std::vector<Case> cases = {
        {"Deep Game", "WORLDS", "Deep Game / WORLDS"},
        // Cut at a word within 30 characters.
        {"Deep Game", "A Folder Name Much Too Long", "Deep Game / A Folder Name Much"},
        // Nothing of the inner name fits: the outer's alone, without the join.
        {"Deep Game", "Extraordinarilylongfoldername", "Deep Game"},
        {"An Author With A Long Name", "Game", "An Author With A Long Name"},
        {"A Very Long Folder Name, With Blanks", "Deeper Still", "A Very Long Folder Name, With"},
        // A chain joined from below.
        {"Game", "DISK 1 / WORLDS", "Game / DISK 1 / WORLDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer + " + " + c.inner);
        EXPECT_EQ(joined_name(c.outer, c.inner), c.joined);
    }
}

TEST(ImportNames, AOneWorldFoldersWorldIsNamedAfterIt) {
    struct Case {
        std::string folder;
        World world;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"Fire Quest 2000", world("g/Fire Quest 2000/THEGEMET.ZZT", "THEGEMET"),
         "Fire Quest 2000: THEGEMET"},
        // The world's own name left out where it is the folder's, ignoring
        // case, or does not fit.
        {"Town", world("g/Town/TOWN.ZZT", "TOWN"), "Town"},
        {"A Rather Long Game Folder Name", world("g/x/THEGEMET.ZZT", "THEGEMET"),
         "A Rather Long Game Folder Name"},
        // The Super ZZT mark stays last.
        {"Zoo Trip", world("g/Zoo Trip/ZOO.SZT", "Monster Zoo", world::Kind::super_zzt),
         "Zoo Trip: Monster Zoo (SZT)"},
        {"A Rather Long Game Folder Name", world("g/x/ZOO.SZT", "Zoo", world::Kind::super_zzt),
         "A Rather Long Game (SZT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder{c.folder, "g/" + c.folder, {c.world}, {}};
        name_after_folder(folder);
        EXPECT_EQ(folder.worlds.front().name, c.name);
        EXPECT_EQ(folder.worlds.front().key, sort_key(c.name));
    }
}

TEST(ImportNames, RepeatedTitlesAreToldApartByWhatTheirPathsDoNotShare) {
    struct Case {
        std::string label;
        std::vector<World> worlds;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"past the title's words",
         {world("g/Saga/The Extremely Dark Part One.zzt", "The Extremely Dark"),
          world("g/Saga/The Extremely Dark Part Two.zzt", "The Extremely Dark")},
         {"Part One", "Part Two"}},
        {"the whole file name where the title is no word of it",
         {world("g/RIVER.ZZT", "River"), world("g/RIVER2.ZZT", "River")},
         {"RIVER", "RIVER2"}},
        {"the folders where the files are named alike",
         {world("g/Game/a/TOWN.ZZT", "Town"), world("g/Game/b/TOWN.ZZT", "Town"),
          world("g/Game/c d/TOWN.ZZT", "Town")},
         {"a", "b", "c d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<const World*> worlds;
        for (const World& w : c.worlds) {
            worlds.push_back(&w);
        }
        EXPECT_EQ(told_apart(worlds), c.parts);
    }
    EXPECT_EQ(with_part("The Extremely Dark", "Part One"), "The Extremely Dark: Part One");
    // The name gives way to the part, cut at a word, keeping eight at least.
    EXPECT_EQ(with_part("The Extremely Dark and Stormy", "Part One"),
              "The Extremely Dark: Part One");
    EXPECT_EQ(with_part("Town", "a very long distinguishing part"),
              "Town: a very long distinguishi");
    EXPECT_EQ(with_part("Twenty Characters Xy", "the whole of a long path/FILE"),
              "Twenty: the whole of a long");
}

TEST(ImportNames, AContinuationCarriesTheNameOfTheCategoryItContinues) {
    EXPECT_EQ(continuation_name("Caves of Ash", 2), "Caves of Ash 2");
    EXPECT_EQ(continuation_name("A Category Name Of Thirty Char", 12),
              "A Category Name Of Thirty C 12");
}

}  // namespace
}  // namespace quorvel::tools
