// Which addresses the launch batch refuses to write: a world link holding
// one of these bytes does nothing when used. One place, so that the tools
// judge an address exactly as the launch does.
#pragma once

#include <algorithm>
#include <string_view>

namespace quorvel::tools {

// CR and LF would add lines of their own to the batch; NUL and byte 26 (the
// end-of-file mark of DOS text) would cut it short.
inline bool launch_refuses(std::string_view address) {
    constexpr char kEndOfFile = '\x1a';
    return std::ranges::any_of(
        address, [](char c) { return c == '\r' || c == '\n' || c == '\0' || c == kEndOfFile; });
}

}  // namespace quorvel::tools
