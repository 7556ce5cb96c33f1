// A key source for benchmarks that draw the menu but never read a key: a
// key asked for all the same ends the program, as the end of a redirected
// input would.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"

namespace quorvel::bench {

class NoKeys final : public console::KeySource {
  public:
    console::Key next_key(int /*wait_ms*/, const console::KeyWaits& /*waits*/) override {
        console::end_program();
    }
    bool is_stream() const override { return true; }
    std::optional<std::string> read_line() override { return std::nullopt; }
    void discard_typed() override {}
};

}  // namespace quorvel::bench
