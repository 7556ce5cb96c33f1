// Integers stored low byte first, as the link file and a world file's header
// hold them, read whatever the host's byte order.
#pragma once

#include <cstdint>

namespace quorvel::console {

// A signed 16-bit integer from its two bytes, the low one first.
inline std::int16_t int16_from_le(unsigned char low, unsigned char high) {
    constexpr unsigned kByteBits = 8;
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(low | (static_cast<unsigned>(high) << kByteBits)));
}

}  // namespace quorvel::console
