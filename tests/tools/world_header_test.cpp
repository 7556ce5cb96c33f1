// Judging world headers: the two games' layouts, saved games, other files
// and files too short to hold a header.
#include "tools/world_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_files.hpp"

namespace quorvel::tools {
namespace {

using testing::Game;
using testing::world_bytes;

HeaderVerdict judge(const std::string& bytes) {
    const std::string head = bytes.substr(0, kHeaderBytes);
    return judge_header(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(head.data()), head.size()));
}

TEST(WorldHeader, TellsWorldsFromOtherFiles) {
    struct Case {
        std::string label;
        std::string bytes;
        bool is_world;
        WorldKind kind;
        std::string name;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"Zzt", world_bytes({.name = "Town"}), true, WorldKind::zzt, "Town", ""},
        {"SuperZzt", world_bytes({.game = Game::super_zzt, .name = "Zoo"}), true,
         WorldKind::super_zzt, "Zoo", ""},
        {"EmptyName", world_bytes({.name = ""}), true, WorldKind::zzt, "", ""},
        {"NameWithBlanks", world_bytes({.name = " A  Town "}), true, WorldKind::zzt, " A  Town ",
         ""},
        // A length past the field's twenty characters reads twenty.
        {"LengthPastTwenty", world_bytes({.name = "ABCDEFGHIJKLMNOPQRST", .length_byte = 200}),
         true, WorldKind::zzt, "ABCDEFGHIJKLMNOPQRST", ""},
        {"ZztSave", world_bytes({.name = "Town", .saved = true}), false, WorldKind::zzt, "",
         "a saved game, not a world"},
        {"SuperZztSave", world_bytes({.game = Game::super_zzt, .name = "Zoo", .saved = true}),
         false, WorldKind::super_zzt, "", "a saved game, not a world"},
        // 'h' 'i' little-endian: 0x6968.
        {"WrongMagic", "hi there", false, WorldKind::zzt, "",
         "not a world file (its header starts with 26984, not -1 or -2)"},
        {"OneByte", "\xFF", false, WorldKind::zzt, "", "too short to hold a world header"},
        // The ZZT saved-game byte is byte 264: 264 bytes stop just before it.
        {"ZztWithoutItsSavedByte", world_bytes({.name = "Town", .size = 264}), false,
         WorldKind::zzt, "", "too short to hold a world header (264 bytes)"},
        {"ZztWithItsSavedByte", world_bytes({.name = "Town", .size = 265}), true, WorldKind::zzt,
         "Town", ""},
        {"SuperZztWithoutItsSavedByte",
         world_bytes({.game = Game::super_zzt, .name = "Zoo", .size = 388}), false,
         WorldKind::super_zzt, "", "too short to hold a world header (388 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const HeaderVerdict verdict = judge(c.bytes);
        EXPECT_EQ(verdict.is_world, c.is_world);
        EXPECT_EQ(verdict.reason, c.reason);
        if (c.is_world) {
            EXPECT_EQ(verdict.kind, c.kind);
            EXPECT_EQ(verdict.name, c.name);
        }
    }
}

}  // namespace
}  // namespace quorvel::tools
