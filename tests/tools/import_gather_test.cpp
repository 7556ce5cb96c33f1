// The import's first step on its own: which files of a small tree become
// worlds, with what names, keys and addresses, which are skipped and why,
// and the name and key rules it uses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/import_fixture.hpp"
#include "support/world_files.hpp"
#include "tools/import_model.hpp"

namespace quorvel::tools {
namespace {

namespace fs = std::filesystem;
using testing::Game;
using testing::world_bytes;

// A game directory holding Worlds/ with a world of each game, a saved game,
// a file that is no world, a FIFO named like a world, a file that is not
// named like a world, and Worlds/Sub/ with a nameless world and a second
// name (a hard link) for Worlds/TOWN.ZZT.
struct Tree {
    testing::ImportFixture fixture;
    fs::path game;

    Tree() {
        fixture.world("Worlds/TOWN.ZZT", world_bytes({.name = "The Town"}));
        fixture.world("Worlds/zoo.szt", world_bytes({.game = Game::super_zzt, .name = "Zoo"}));
        fixture.world("Worlds/SAVE.ZZT", world_bytes({.name = "Save", .saved = true}));
        fixture.world("Worlds/NOTES.ZZT", "hi there");
        fixture.world("Worlds/readme.txt", "not looked at");
        fixture.world("Worlds/Sub/DEEP.ZZT", world_bytes({.name = "   "}));
        game = fs::canonical(fixture.game);
        EXPECT_EQ(::mkfifo((game / "Worlds/PIPE.ZZT").c_str(), 0600), 0);
        EXPECT_EQ(
            ::link((game / "Worlds/TOWN.ZZT").c_str(), (game / "Worlds/Sub/AGAIN.ZZT").c_str()), 0);
    }

    Gathered gather(bool whole_tree) {
        std::ostringstream out;
        std::ostringstream err;
        ToolOutput output{out, err, Charset::utf8, false};
        Gathered gathered = gather_worlds({game, {game / "Worlds"}, whole_tree}, output);
        errors = err.str();
        return gathered;
    }

    std::string errors;
};

// Each world as one line: file, path, name, key, address and game.
std::vector<std::string> lines_of(const std::vector<World>& worlds) {
    std::vector<std::string> lines;
    for (const World& world : worlds) {
        lines.push_back(world.file + " | " + world.path + " | " + world.name + " | " + world.key +
                        " | " + world.address + " | " +
                        (world.kind == world::Kind::zzt ? "ZZT" : "Super ZZT"));
    }
    return lines;
}

TEST(ImportGather, KeepsWorldsAndSaysWhyTheOtherFilesAreSkipped) {
    Tree tree;
    const Gathered gathered = tree.gather(true);

    ASSERT_EQ(gathered.tops.size(), 1U);
    const Folder& top = gathered.tops.front();
    EXPECT_EQ(top.name, "Worlds");
    EXPECT_EQ(top.path, "Worlds");
    // In the order of the files' names, bytes compared: capitals first. The
    // game adds .ZZT itself, so a ZZT world's address leaves it out.
    EXPECT_EQ(lines_of(top.worlds),
              (std::vector<std::string>{
                  "TOWN.ZZT | Worlds/TOWN.ZZT | The Town | TOWN | Worlds/TOWN | ZZT",
                  "zoo.szt | Worlds/zoo.szt | Zoo (SZT) | ZOO (SZT) | Worlds/zoo.szt | Super ZZT",
              }));

    ASSERT_EQ(top.children.size(), 1U);
    const Folder& sub = top.children.front();
    EXPECT_EQ(sub.name, "Sub");
    EXPECT_EQ(sub.path, "Worlds/Sub");
    // A blank name in the header gives way to the file's.
    EXPECT_EQ(lines_of(sub.worlds),
              (std::vector<std::string>{
                  "DEEP.ZZT | Worlds/Sub/DEEP.ZZT | DEEP | DEEP | Worlds/Sub/DEEP | ZZT"}));

    const std::vector<std::string> skipped = {
        "skipped  Worlds/NOTES.ZZT: not a world file (its header starts with 26984, not -1 or -2)",
        "skipped  Worlds/PIPE.ZZT: not a regular file (a FIFO, device or socket), so it is never "
        "opened",
        "skipped  Worlds/SAVE.ZZT: a saved game, not a world",
        "skipped  Worlds/readme.txt: not a world (its name ends in neither .ZZT nor .SZT)",
        "skipped  Worlds/Sub/AGAIN.ZZT: the same file as a world found before, by another path",
    };
    EXPECT_EQ(gathered.lines, skipped);
    // Every file named like a world counts as read; readme.txt is passed
    // over unread.
    EXPECT_EQ(gathered.files, 7U);
    EXPECT_EQ(gathered.passed_over, 1U);
    EXPECT_EQ(gathered.worlds, 3U);
    EXPECT_TRUE(gathered.not_read.empty());
    EXPECT_EQ(tree.errors, "");
}

TEST(ImportGather, TakesTheFolderAloneWhenAskedTo) {
    Tree tree;
    const Gathered gathered = tree.gather(false);
    ASSERT_EQ(gathered.tops.size(), 1U);
    EXPECT_TRUE(gathered.tops.front().children.empty());
    EXPECT_EQ(gathered.tops.front().worlds.size(), 2U);
    EXPECT_EQ(gathered.files, 5U);
    EXPECT_EQ(gathered.worlds, 2U);
}

TEST(ImportGather, SortKeyAndFittedName) {
    struct Case {
        std::string_view name;
        std::string key;
    };
    // Upper case, blanks trimmed, one leading article dropped unless it is
    // all there is.
    for (const Case& c : std::vector<Case>{{"The Town", "TOWN"},
                                           {"  a  cave ", " CAVE"},
                                           {"An Island", "ISLAND"},
                                           {"Theatre", "THEATRE"},
                                           {"The ", "THE"},
                                           {"The A Town", "A TOWN"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sort_key(c.name), c.key);
    }
    // 30 characters in all: the suffix's six leave the name 24.
    EXPECT_EQ(fitted_name("Adventures in the Dark Realm", " (SZT)"),
              "Adventures in the Dark R (SZT)");
    // A cut that ends in blanks loses them.
    EXPECT_EQ(fitted_name("Adventures in the Dark  Realm", " (SZT)"),
              "Adventures in the Dark (SZT)");
    EXPECT_EQ(fitted_name("Town   ", ""), "Town");
}

}  // namespace
}  // namespace quorvel::tools
