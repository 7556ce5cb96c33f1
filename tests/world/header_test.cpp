// Reading world headers: the two games' layouts, the board count and the
// lock, saved games, other files, files too short to hold a header, and
// reading a header from a file by its name.
#include "world/header.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/world_files.hpp"

namespace quorvel::world {
namespace {

using testing::Game;
using testing::world_bytes;

HeaderReading judge(const std::string& bytes) {
    const std::string head = bytes.substr(0, kHeaderBytes);
    return read_header(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(head.data()), head.size()));
}

TEST(WorldHeader, TellsWorldsFromOtherFiles) {
    struct Case {
        std::string label;
        std::string bytes;
        bool is_world;
        Kind kind;
        std::string name;
        std::string reason{};
        int boards = 1;
        bool locked = false;
    };
    const std::vector<Case> cases = {
        {.label = "Zzt",
         .bytes = world_bytes({.name = "Town"}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "Town"},
        {.label = "SuperZzt",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo"}),
         .is_world = true,
         .kind = Kind::super_zzt,
         .name = "Zoo"},
        {.label = "EmptyName",
         .bytes = world_bytes({.name = ""}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = ""},
        {.label = "NameWithBlanks",
         .bytes = world_bytes({.name = " A  Town "}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = " A  Town "},
        // A length past the field's twenty characters reads twenty.
        {.label = "LengthPastTwenty",
         .bytes = world_bytes({.name = "ABCDEFGHIJKLMNOPQRST", .length_byte = 200}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "ABCDEFGHIJKLMNOPQRST"},
        // The count at 2 leaves the title board out: 33 boards in all.
        {.label = "ZztBoards",
         .bytes = world_bytes({.name = "Town", .later_boards = 32}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "Town",
         .boards = 33},
        {.label = "SuperZztBoards",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo", .later_boards = 12}),
         .is_world = true,
         .kind = Kind::super_zzt,
         .name = "Zoo",
         .boards = 13},
        // SECRET in the last of ZZT's ten flags, after others.
        {.label = "ZztLocked",
         .bytes = world_bytes(
             {.name = "Town", .flags = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "SECRET"}}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "Town",
         .locked = true},
        // Super ZZT has sixteen flags: the sixteenth is still read.
        {.label = "SuperZztLockedInLastFlag",
         .bytes = world_bytes({.game = Game::super_zzt,
                               .name = "Zoo",
                               .flags = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                         "12", "13", "14", "15", "SECRET"}}),
         .is_world = true,
         .kind = Kind::super_zzt,
         .name = "Zoo",
         .locked = true},
        // Only the whole flag locks: not one it begins, nor another case.
        {.label = "NotLocked",
         .bytes = world_bytes({.name = "Town", .flags = {"SECRETS", "secret", "SECRE"}}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "Town"},
        {.label = "ZztSave",
         .bytes = world_bytes({.name = "Town", .saved = true}),
         .is_world = false,
         .kind = Kind::zzt,
         .name = "",
         .reason = "a saved game, not a world"},
        {.label = "SuperZztSave",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo", .saved = true}),
         .is_world = false,
         .kind = Kind::super_zzt,
         .name = "",
         .reason = "a saved game, not a world"},
        // 'h' 'i' little-endian: 0x6968.
        {.label = "WrongMagic",
         .bytes = "hi there",
         .is_world = false,
         .kind = Kind::zzt,
         .name = "",
         .reason = "not a world file (its header starts with 26984, not -1 or -2)"},
        {.label = "OneByte",
         .bytes = "\xFF",
         .is_world = false,
         .kind = Kind::zzt,
         .name = "",
         .reason = "too short to hold a world header"},
        // The ZZT saved-game byte is byte 264: 264 bytes stop just before it.
        {.label = "ZztWithoutItsSavedByte",
         .bytes = world_bytes({.name = "Town", .size = 264}),
         .is_world = false,
         .kind = Kind::zzt,
         .name = "",
         .reason = "too short to hold a world header (264 bytes)"},
        {.label = "ZztWithItsSavedByte",
         .bytes = world_bytes({.name = "Town", .size = 265}),
         .is_world = true,
         .kind = Kind::zzt,
         .name = "Town"},
        {.label = "SuperZztWithoutItsSavedByte",
         .bytes = world_bytes({.game = Game::super_zzt, .name = "Zoo", .size = 388}),
         .is_world = false,
         .kind = Kind::super_zzt,
         .name = "",
         .reason = "too short to hold a world header (388 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const HeaderReading reading = judge(c.bytes);
        EXPECT_EQ(reading.world.has_value(), c.is_world);
        EXPECT_EQ(reading.reason, c.reason);
        if (c.is_world && reading.world) {
            EXPECT_EQ(reading.world->kind, c.kind);
            EXPECT_EQ(reading.world->name, c.name);
            EXPECT_EQ(reading.world->boards, c.boards);
            EXPECT_EQ(reading.world->locked, c.locked);
        }
    }
}

// A file by its name, by a path and in an open folder: a world is read, a
// FIFO is neither waited on nor read (it would hold the reader up until a
// writer came), and a missing file gives the error of the look at it.
TEST(WorldHeader, ReadsAFileByItsName) {
    const testing::TempDir dir;
    { std::ofstream(dir.path() / "TOWN.ZZT", std::ios::binary) << world_bytes({.name = "Town"}); }
    ASSERT_EQ(::mkfifo((dir.path() / "PIPE.ZZT").c_str(), 0600), 0);
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    using Reader = std::function<FileHeader(const std::string&)>;
    const std::vector<std::pair<std::string, Reader>> readers = {
        {"ByPath",
         [&](const std::string& name) { return read_header_file((dir / name).string()); }},
        {"InFolder", [&](const std::string& name) { return read_header_file(folder, name); }},
    };
    for (const auto& [label, read] : readers) {
        SCOPED_TRACE(label);
        const FileHeader town = read("TOWN.ZZT");
        EXPECT_EQ(town.error_number, 0);
        ASSERT_TRUE(town.reading.world);
        EXPECT_EQ(town.reading.world->name, "Town");

        const FileHeader pipe = read("PIPE.ZZT");
        EXPECT_EQ(pipe.error_number, 0);
        EXPECT_FALSE(pipe.reading.world);
        EXPECT_EQ(pipe.reading.reason, "too short to hold a world header");

        EXPECT_EQ(read("NONE.ZZT").error_number, ENOENT);
    }
    ::close(folder);
}

}  // namespace
}  // namespace quorvel::world
