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

// Hands judge_header at most the first kHeaderBytes of a file's content. substr clamps to what is
// there, so a one-byte or empty string passes through as a shorter span and not as an error.
HeaderVerdict judge(const std::string& bytes) {
    // A named local, because the span below owns nothing and needs these bytes alive through the
    // call. They are gone once judge returns, so a verdict must not keep a view into them. The
    // size quoted in a "too short" reason can only be the size of this cut, so kHeaderBytes has to
    // be at least 388 for the last row to match.
    const std::string head = bytes.substr(0, kHeaderBytes);
    return judge_header(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(head.data()), head.size()));
}

TEST(WorldHeader, TellsWorldsFromOtherFiles) {
    // Designated initializers must follow the order of these fields, so reordering them breaks the
    // rows below.
    struct Case {
        std::string label;
        std::string bytes;
        bool is_world;
        WorldKind kind;
        std::string name;
        // Rows for worlds leave this out and so expect an empty reason.
        std::string reason{};
    };
    // The rows also pin the order of the checks. "hi there" has only 8 bytes, yet its reason is
    // the wrong magic (105 * 256 + 104 = 26984), so the magic is judged before the full length.
    // The length needed then depends on the game: 265 bytes are enough for ZZT, while 388 are
    // still too few for Super ZZT.
    const std::vector<Case> cases = {
        {.label = "Zzt",
         .bytes = world_bytes({.name = "Town"}),
         .is_world = true,
         .kind = WorldKind::zzt,
         .name = "Town"},
        {.label = "SuperZzt",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo"}),
         .is_world = true,
         .kind = WorldKind::super_zzt,
         .name = "Zoo"},
        {.label = "EmptyName",
         .bytes = world_bytes({.name = ""}),
         .is_world = true,
         .kind = WorldKind::zzt,
         .name = ""},
        {.label = "NameWithBlanks",
         .bytes = world_bytes({.name = " A  Town "}),
         .is_world = true,
         .kind = WorldKind::zzt,
         .name = " A  Town "},
        // A length past the field's twenty characters reads twenty.
        {.label = "LengthPastTwenty",
         .bytes = world_bytes({.name = "ABCDEFGHIJKLMNOPQRST", .length_byte = 200}),
         .is_world = true,
         .kind = WorldKind::zzt,
         .name = "ABCDEFGHIJKLMNOPQRST"},
        {.label = "ZztSave",
         .bytes = world_bytes({.name = "Town", .saved = true}),
         .is_world = false,
         .kind = WorldKind::zzt,
         .name = "",
         .reason = "a saved game, not a world"},
        {.label = "SuperZztSave",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo", .saved = true}),
         .is_world = false,
         .kind = WorldKind::super_zzt,
         .name = "",
         .reason = "a saved game, not a world"},
        // 'h' 'i' little-endian: 0x6968.
        {.label = "WrongMagic",
         .bytes = "hi there",
         .is_world = false,
         .kind = WorldKind::zzt,
         .name = "",
         .reason = "not a world file (its header starts with 26984, not -1 or -2)"},
        {.label = "OneByte",
         .bytes = "\xFF",
         .is_world = false,
         .kind = WorldKind::zzt,
         .name = "",
         .reason = "too short to hold a world header"},
        // The ZZT saved-game byte is byte 264: 264 bytes stop just before it.
        {.label = "ZztWithoutItsSavedByte",
         .bytes = world_bytes({.name = "Town", .size = 264}),
         .is_world = false,
         .kind = WorldKind::zzt,
         .name = "",
         .reason = "too short to hold a world header (264 bytes)"},
        {.label = "ZztWithItsSavedByte",
         .bytes = world_bytes({.name = "Town", .size = 265}),
         .is_world = true,
         .kind = WorldKind::zzt,
         .name = "Town"},
        {.label = "SuperZztWithoutItsSavedByte",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo", .size = 388}),
         .is_world = false,
         .kind = WorldKind::super_zzt,
         .name = "",
         .reason = "too short to hold a world header (388 bytes)"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since every row fails at the same source lines.
        SCOPED_TRACE(c.label);
        const HeaderVerdict verdict = judge(c.bytes);
        EXPECT_EQ(verdict.is_world, c.is_world);
        // Compared for worlds too: an accepted header must leave no reason behind.
        EXPECT_EQ(verdict.reason, c.reason);
        // For a rejected file, kind and name go unchecked, so the values in those rows are only
        // placeholders.
        if (c.is_world) {
            EXPECT_EQ(verdict.kind, c.kind);
            EXPECT_EQ(verdict.name, c.name);
        }
    }
}

}  // namespace
}  // namespace quorvel::tools
