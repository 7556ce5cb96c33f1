// World files for fixtures, built byte by byte from the header layout: a
// 16-bit little-endian magic (-1 ZZT, -2 Super ZZT), the name's length byte
// and up to 20 characters (ZZT at 29 and 30, Super ZZT at 27 and 28), and
// the flags after the name (each a length byte and 20 characters), the
// number of boards besides the title board at 2, and the saved-game byte
// (ZZT 264, Super ZZT 388); ZZT's torch ticks at 21. The rest is zero
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

enum class Game {
    zzt,
    super_zzt,
};

struct WorldFile {
    Game game = Game::zzt;
    std::string_view name{};  // stored as given, at most 20 bytes
    bool saved = false;
    std::size_t size = 0;                   // 0: a whole header (512 bytes ZZT, 1024 Super ZZT)
    int length_byte = -1;                   // -1: the name's own length
    int later_boards = 0;                   // boards besides the title board, 0 to 255 here
    std::vector<std::string_view> flags{};  // from the first flag's place on
    int torch_ticks = 0;                    // ZZT only: a torch lit when the world opens
};

inline std::string world_bytes(const WorldFile& world) {
    const bool zzt = world.game == Game::zzt;
    const std::size_t length_at = zzt ? 29 : 27;
    const std::size_t saved_at = zzt ? 264 : 388;
    std::string bytes(zzt ? 512 : 1024, '\0');
    bytes[0] = zzt ? '\xFF' : '\xFE';
    bytes[1] = '\xFF';
    const std::string_view name = world.name.substr(0, 20);
    bytes[length_at] = static_cast<char>(world.length_byte >= 0 ? world.length_byte
                                                                : static_cast<int>(name.size()));
    bytes.replace(length_at + 1, name.size(), name);
    bytes[2] = static_cast<char>(world.later_boards);
    std::size_t flag_at = length_at + 21;
    for (const std::string_view flag : world.flags) {
        bytes[flag_at] = static_cast<char>(flag.size());
        bytes.replace(flag_at + 1, flag.size(), flag);
        flag_at += 21;
    }
    bytes[saved_at] = world.saved ? '\x01' : '\0';
    if (zzt) {
        bytes[21] = static_cast<char>(world.torch_ticks & 0xFF);
        bytes[22] = static_cast<char>((world.torch_ticks >> 8) & 0xFF);
    }
    if (world.size != 0) {
        bytes.resize(world.size, '\0');
    }
    return bytes;
}

}  // namespace quorvel::testing
