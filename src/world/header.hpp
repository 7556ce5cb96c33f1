// A world file, as far as the program reads one: its header, which says
// which game the world is for, its name, how many boards it holds and
// whether it is locked or a saved game. The header is read from bytes
// already in memory or, bounded, from a regular file by its name.
//
// Only the header is read here; the boards that follow it (from byte 512 in
// a ZZT world, 1024 in a Super ZZT one) are for a reader of their own beside
// this one (world/board.hpp), so that what wants a world's name never pays
// for its boards.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::world {

// Which game a world is for.
enum class Kind {
    zzt,
    super_zzt,
};

// How many bytes from the start of a file decide what it is: up to the
// saved-game byte of a Super ZZT world, the furthest field read.
inline constexpr std::size_t kHeaderBytes = 389;

// The name of Super ZZT's program, as its manual spells it.
inline constexpr std::string_view kSuperZztProgram = "SUPERZ.EXE";

// The fields of a world's header.
struct Header {
    Kind kind = Kind::zzt;
    std::string name;     // the name stored in the header, bytes as stored
    int boards = 0;       // boards stored, the title board included
    bool locked = false;  // the flag SECRET is set: its maker protected it from editing
};

// What the first bytes of a file are: a world to link, or not and why.
struct HeaderReading {
    std::optional<Header> world;  // a world to link; otherwise `reason` says why not
    std::string reason;
};

// Reads the first bytes of a file (all of it when it is shorter than
// kHeaderBytes). Little-endian 16-bit magic: -1 is a ZZT world, -2 a Super
// ZZT world; then the number of boards besides the title board at 2. The
// name is a length byte and up to 20 characters (ZZT: at 29, Super ZZT: at
// 27), followed by the flags, each a length byte and 20 characters (ZZT: 10
// of them, Super ZZT: 16); a non-zero saved-game byte (ZZT: 264, Super ZZT:
// 388) marks a saved game, which is not a world to link.
HeaderReading read_header(std::span<const unsigned char> bytes);

// The header of a saved game, whose fields are read as a world's (its name
// is the name of the world it was saved from), or nothing when `bytes` are
// not a saved game's.
std::optional<Header> read_saved_game_header(std::span<const unsigned char> bytes);

// What reading a world file by its name found.
struct FileHeader {
    int error_number = 0;  // when the file could not be opened or read
    HeaderReading reading;
};

// Reads the header of the file `name` in the directory open at `folder`,
// which its listing says is a regular file, reading at most kHeaderBytes.
// Should it have become a FIFO since, it is opened without waiting, so that
// it cannot hold the reader up.
FileHeader read_header_file(int folder, const std::string& name);

// The same for the file at `path`, which nothing has looked at yet: a name
// that is not a regular file is not even opened (opening some devices does
// something), and reads as a file too short to hold a header.
FileHeader read_header_file(const std::string& path);

}  // namespace quorvel::world
