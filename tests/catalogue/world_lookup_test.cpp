// Looking up a world link's address in the game directory as the game does.
#include "catalogue/world_lookup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

namespace fs = std::filesystem;

TEST(WorldLookup, IgnoresCaseAndAddsTheDefaultExtension) {
    testing::TempDir dir;
    dir.write("TOWN.ZZT", "");
    dir.write("Caves.zzt", "");
    dir.write("zoo.szt", "");
    dir.write("PLAIN", "");
    fs::create_directories(dir / "Sub" / "Deeper");
    dir.write("Sub/Deeper/Far.ZZT", "");
    fs::create_directory(dir / "FOLDER.ZZT");
    fs::create_symlink("TOWN.ZZT", dir / "LINKED.ZZT");
    // Of names that differ only in case, the first in byte order, even
    // where another is the address's very spelling.
    dir.write("TWIN.ZZT", "");
    dir.write("Twin.zzt", "");
    dir.write("twin.zzt", "");

    struct Case {
        std::string address;
        std::string found;  // relative to the directory; empty: not found
    };
    const std::vector<Case> cases = {
        {"TOWN", "TOWN.ZZT"},
        {"town", "TOWN.ZZT"},
        {"Town.Zzt", "TOWN.ZZT"},
        {"CAVES", "Caves.zzt"},
        {"ZOO.SZT", "zoo.szt"},
        // With no extension the game looks for ".ZZT" only.
        {"zoo", ""},
        {"PLAIN", ""},
        {"sub/deeper/far", "Sub/Deeper/Far.ZZT"},
        {"SUB\\DEEPER\\FAR.ZZT", "Sub/Deeper/Far.ZZT"},
        {"./Sub/../TOWN", "./Sub/../TOWN.ZZT"},
        {"Sub", ""},
        {"FOLDER", ""},  // a directory, not a file
        {"LINKED", "LINKED.ZZT"},
        {"MISSING", ""},
        {"", ""},
        {"Twin.zzt", "TWIN.ZZT"},
        {"twin.zzt", "TWIN.ZZT"},
        {"TWIN", "TWIN.ZZT"},
        {"twin", "TWIN.ZZT"},
        {"tWIN.ZZT", "TWIN.ZZT"},
    };
    WorldLookup lookup(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<std::string> found = lookup.find(c.address);
        EXPECT_EQ(lookup.has_world(c.address), found.has_value());
        if (found) {
            // Only the three spellings of TWIN.ZZT have twins.
            const std::string name = fs::path(*found).filename().string();
            EXPECT_EQ(lookup.listing(fs::path(*found).parent_path().string()).has_case_twins(name),
                      name == "TWIN.ZZT");
        }
        if (c.found.empty()) {
            EXPECT_FALSE(found.has_value()) << *found;
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(fs::path(*found).lexically_normal(),
                      (dir.path() / c.found).lexically_normal());
        }
    }
}

// What the game looks for, as messages name it: ".ZZT" only after a last
// part without an extension, whichever separator ends the folders.
TEST(WorldLookup, LooksForTheDefaultExtensionOnlyWithoutOne) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TOWN", "TOWN.ZZT"},           {"TOWN.DAT", "TOWN.DAT"}, {"a.b/TOWN", "a.b/TOWN.ZZT"},
        {"a.b\\TOWN", "a.b\\TOWN.ZZT"}, {"sub/t.", "sub/t."},     {"", ".ZZT"},
    };
    for (const auto& [address, wanted] : cases) {
        EXPECT_EQ(looked_for(address), wanted) << address;
    }
}

}  // namespace
}  // namespace quorvel::catalogue
