// Turning the bytes a terminal sends into key strings. Both ways of reading a
// terminal (through curses, and directly while standard output is
// redirected) hand their raw bytes to the one decoder here, so that every
// sequence a terminal sends for one key becomes one key: the special keys of
// the xterm, VT220, rxvt and Linux console families with their Shift, Alt
// and Ctrl forms, the keypad in application mode, whatever the terminal's
// terminfo entry lists, and typed characters (UTF-8 or one byte each). A
// control sequence it does not know is read to its end by the ECMA-48
// grammar and becomes one unknown extended key, so none of its bytes ever
// acts as a typed character.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys/keys.hpp"

namespace quorvel::console {

// How long the rest of a key's sequence may take to follow its first bytes;
// an Esc with nothing after it for this long is the Esc key.
inline constexpr int kEscapeDelayMs = 25;

// How the terminal sends characters beyond ASCII.
enum class Encoding {
    utf8,
    single_byte,  // each byte one character, taken as ISO 8859-1
};

struct DecodedKey {
    Key key{};  // empty: a key or report that has no key string (swallowed)
    // Bytes this key took from the start of the input; 0 when what is there
    // is the start of a key whose rest may still come.
    std::size_t length = 0;
    bool refused = false;  // a typed character with no byte on the screen
};

// The terminfo string of a key capability ("kcuu1"), empty when the
// terminal's entry has none.
using TerminfoLookup = std::function<std::string(const char* capability)>;

class KeyDecoder {
  public:
    // `terminfo` is asked once, here, for the strings of the keys this
    // decoder knows; they are matched before the built-in forms.
    explicit KeyDecoder(Encoding encoding, const TerminfoLookup& terminfo = {});

    // Decodes the key at the start of `bytes`. `more_may_come` says that
    // further bytes may still arrive within the Esc delay: a sequence that is
    // not complete yet then gives length 0, so the caller reads on; without
    // it every input gives a key (or a swallowed one) of at least one byte.
    DecodedKey decode(std::string_view bytes, bool more_may_come) const;

  private:
    DecodedKey decode_character(std::string_view bytes, bool more_may_come) const;

    Encoding encoding_;
    std::vector<std::pair<std::string, Key>> terminfo_keys_;  // longest first
};

// Reads keys from a terminal's bytes, holding those of a key whose rest has
// not arrived yet. The bytes come from `read`, which the device supplies.
class KeyReader {
  public:
    struct Got {
        enum class Kind { byte, timeout, interrupted };
        Kind kind = Kind::timeout;
        char byte = 0;
    };
    // Waits at most wait_ms milliseconds (0: look once) for one byte.
    using ReadByte = std::function<Got(int wait_ms)>;

    explicit KeyReader(KeyDecoder decoder) : decoder_(std::move(decoder)) {}

    // The next key, waiting at most wait_ms for its first byte. Its key is
    // empty when no key came, when a read was interrupted (the bytes read so
    // far are kept for the next call) and for a swallowed key.
    DecodedKey next(int wait_ms, const ReadByte& read);

    // Drops the bytes of a key not yet complete.
    void discard() {
        held_.clear();
        dropped_ = 0;
    }

  private:
    KeyDecoder decoder_;
    std::string held_;
    std::size_t dropped_ = 0;  // bytes of the held key no longer held (a very long one)
};

}  // namespace quorvel::console
