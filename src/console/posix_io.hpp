// The one loop that writes a whole buffer to a file descriptor, shared by
// the record files, the launch batch and the redirected output, and the one
// that reads a file's first bytes. A write may
// take only part of the bytes, or be interrupted by a signal before it took
// any; both are simply carried on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel::console {

// Writes all of `bytes` to `fd`: at the file offset `at` (a positioned
// write, which leaves the descriptor's own offset alone) or, without it, at
// the descriptor's offset. Returns 0 when everything was written, otherwise
// the errno value of the write that failed; a write that took nothing is
// ENOSPC, a full device.
int write_all(int fd, std::string_view bytes, std::optional<std::uint64_t> at = std::nullopt);

// Reads from `fd` into `buffer` until it is full or the file ends, carrying
// on after a signal. Returns 0 and sets `got` to the bytes read, or the
// errno value of the read that failed.
int read_up_to(int fd, std::span<char> buffer, std::size_t& got);

}  // namespace quorvel::console
