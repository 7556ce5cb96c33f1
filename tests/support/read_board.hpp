// Reading a built world file's title board in the tests: the file's bytes
// as the reader takes them, and its header and title board read in one
// step, a header that does not read failing the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "world/board.hpp"

namespace quorvel::testing {

inline std::span<const std::uint8_t> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

inline world::TitleBoard read_title(const std::string& file) {
    const world::HeaderReading header = world::read_header(as_bytes(file));
    if (!header.world) {
        ADD_FAILURE() << header.reason;
        return {};
    }
    return world::read_title_board(*header.world, as_bytes(file));
}

}  // namespace quorvel::testing
