// The header of a world file, as far as the catalogue tools need it: which
// game the world is for, its name, and whether the file is a saved game.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace quorvel::tools {

enum class WorldKind {
    zzt,
    super_zzt,
};

// How many bytes from the start of a file decide what it is: up to the
// saved-game flag of a Super ZZT world, the furthest field read.
inline constexpr std::size_t kHeaderBytes = 389;

struct HeaderVerdict {
    bool is_world = false;  // a world to link; otherwise `reason` says why not
    WorldKind kind = WorldKind::zzt;
    std::string name;    // the name stored in the header, bytes as stored
    std::string reason;  // why the file is skipped
};

// Judges the first bytes of a file (all of it when it is shorter than
// kHeaderBytes). Little-endian 16-bit magic: -1 is a ZZT world, -2 a Super
// ZZT world. The name is a length byte and up to 20 characters (ZZT: at 29
// and 30, Super ZZT: at 27 and 28); a non-zero saved-game byte (ZZT: 264,
// Super ZZT: 388) marks a saved game.
HeaderVerdict judge_header(std::span<const unsigned char> bytes);

}  // namespace quorvel::tools
