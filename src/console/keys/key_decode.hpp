// Turning the bytes a terminal sends into key strings. Both ways of reading a
// terminal (through curses, and directly while standard output is
// redirected) hand their raw bytes to the one decoder here, so that every
// sequence a terminal sends for one key becomes one key: the special keys of
// the xterm, VT220, rxvt and Linux console families with their Shift, Alt
// and Ctrl forms, the keypad in application mode, whatever the terminal's
// terminfo entry lists, and typed characters (UTF-8 or one byte each). A
// control sequence it does not know is read to its end by the ECMA-48
// grammar and becomes one unknown extended key, so none of its bytes ever
// acts as a typed character; so is a control string (a terminal's reply),
// and the 8-bit forms of the introducers are read as the 7-bit ones. The
// reader on top of it waits for a sequence's bytes long enough for a slow
// link, and makes a whole bracketed paste one key that carries its text.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys/keys.hpp"

namespace quorvel::console {

// How long a field waits after an Esc for what may follow it: an Esc with
// nothing after it for this long is the Esc key (or Alt with the byte
// before the pause).
inline constexpr int kEscapeDelayMs = 25;

// How long the next byte of a sequence that has begun may take, and how
// long a wait with no use for a lone Esc (the menu, "Hit any key") waits
// after one. Curses waits a second after an Esc by default and tmux half a
// second; a second also covers the delays of a loaded link, so a key split
// by up to half a second is always one key.
inline constexpr int kSequenceGapMs = 1000;

// The longest pasted text kept, as long as a field's line.
inline constexpr std::size_t kPastedTextLimit = 255;

// How long a paste whose end marker has not come may stay silent before it
// ends as the text it has: long enough for any pause of a slow link or a
// busy terminal, short enough that a lost marker does not hold the keyboard.
inline constexpr int kPasteSilenceMs = 10000;

// How long a key reader waits for the bytes of a key after its first one.
struct KeyWaits {
    int escape_ms = kEscapeDelayMs;    // after an Esc that may be the Esc key (or an Alt key)
    int sequence_ms = kSequenceGapMs;  // between the bytes of a sequence that has begun
};

// How the terminal sends characters beyond ASCII.
enum class Encoding {
    utf8,
    single_byte,  // each byte one character, taken as ISO 8859-1
};

// What a typed character the screen's code page lacks (L with a stroke)
// becomes. The original menu refuses every character it cannot show; the
// player's menu, whose names are made from file names by near letters,
// lets such a letter be typed as it shows in them.
enum class NearLetters {
    refused,  // refused, as any character the screen cannot show
    typed,    // typed as its near letter where that is one letter (L)
};

struct DecodedKey {
    // With length 0, what the bytes there may still become, which says how
    // long the rest may take.
    enum class Pending {
        escape,     // Esc alone, or Esc and a string introducer alone (an Alt
                    // key): the Esc delay
        sequence,   // a control sequence that has begun: the long gap, then a
                    // second one for its late bytes
        string,     // a control string that has begun: the long gap
        character,  // a character's bytes, sent at once: the long gap
    };
    // A marker of a bracketed paste (the key itself is swallowed).
    enum class Marker { none, paste_start, paste_end };

    Key key{};  // empty: a key or report that has no key string (swallowed)
    // Bytes this key took from the start of the input; 0 when what is there
    // is the start of a key whose rest may still come.
    std::size_t length = 0;
    bool refused = false;  // a typed character with no byte on the screen
    Pending pending = Pending::character;
    Marker marker = Marker::none;
    std::string text{};  // a paste key's text (KeyReader only)
};

// The terminfo string of a key capability ("kcuu1"), empty when the
// terminal's entry has none.
using TerminfoLookup = std::function<std::string(const char* capability)>;

class KeyDecoder {
  public:
    // `terminfo` is asked once, here, for the strings of the keys this
    // decoder knows; they are matched before the built-in forms.
    explicit KeyDecoder(Encoding encoding, const TerminfoLookup& terminfo = {});

    // What a typed character the code page lacks becomes (refused unless
    // set).
    void set_near_letters(NearLetters use) { near_letters_ = use; }

    // Decodes the key at the start of `bytes`. `more_may_come` says that
    // further bytes may still arrive: a sequence that is not complete yet
    // then gives length 0 (and what it may become), so the caller reads on;
    // without it every input gives a key (or a swallowed one) of at least
    // one byte.
    DecodedKey decode(std::string_view bytes, bool more_may_come) const;

  private:
    DecodedKey decode_character(std::string_view bytes, bool more_may_come) const;
    DecodedKey decode_introduced(std::string_view bytes, bool more_may_come) const;

    Encoding encoding_;
    NearLetters near_letters_ = NearLetters::refused;
    std::vector<std::pair<std::string, Key>> terminfo_keys_;  // longest first
};

// Reads keys from a terminal's bytes, holding those of a key whose rest has
// not arrived yet. The bytes come from `read`, which the device supplies.
//
// A sequence whose next byte does not come within the long gap is one
// unknown key, and so are those of its bytes that still come within a
// second gap: a link slower than the gap never turns a key's last bytes into
// typed keys.
//
// Where a lone Esc acts sooner than the long gap (a field), what follows it
// within the gap is dropped when it arrives whole, all waiting at once, and
// is the tail of a control sequence or string (`[6~`, `Ou`, `P...ST`): the
// rest of one key whose Esc came early, never typed text. A dropped paste
// start still opens the paste. A person typing after Esc types key by key,
// and so keeps every key.
//
// A bracketed paste is one key (Scan::paste) whose text holds the characters
// it types (control bytes dropped but Tab, at most kPastedTextLimit). It
// lasts until an end marker after which the input is quiet: an end marker
// with more bytes already waiting behind it, and a start marker inside the
// paste, are part of its text, and a pause of any length short of
// kPasteSilenceMs leaves it open (the reader gives no key meanwhile). After
// that long a silence it ends as the text it has.
class KeyReader {
  public:
    struct Got {
        enum class Kind { byte, timeout, interrupted };
        Kind kind = Kind::timeout;
        char byte = 0;
    };
    // Waits at most wait_ms milliseconds (0: look once) for one byte.
    using ReadByte = std::function<Got(int wait_ms)>;

    // The time on a clock that only goes forwards.
    using Clock = std::function<std::chrono::milliseconds()>;

    explicit KeyReader(KeyDecoder decoder, Clock clock = steady_milliseconds)
        : decoder_(std::move(decoder)), clock_(std::move(clock)) {}

    static std::chrono::milliseconds steady_milliseconds();

    // The next key, waiting at most wait_ms for its first byte and as
    // `waits` says for the rest. Its key is empty when no key came, when a
    // read was interrupted (the bytes read so far are kept for the next
    // call) and for a swallowed key.
    DecodedKey next(int wait_ms, const KeyWaits& waits, const ReadByte& read);

    // Drops the bytes of a key not yet complete, and a paste being read.
    void discard();

    // What a typed character the code page lacks becomes, in keys and in a
    // paste's text alike.
    void set_near_letters(NearLetters use) { decoder_.set_near_letters(use); }

  private:
    struct Step {
        enum class Kind { key, timeout, interrupted };
        Kind kind = Kind::timeout;
        DecodedKey key{};
    };
    Step step(int wait_ms, const KeyWaits& waits, const ReadByte& read);
    std::optional<DecodedKey> cut_tail(const ReadByte& read);
    bool more_waiting(const ReadByte& read);
    void hold(char byte);
    void add_pasted(const DecodedKey& key);
    DecodedKey end_paste();

    KeyDecoder decoder_;
    Clock clock_;
    std::chrono::milliseconds last_byte_at_{};  // when the last byte came
    std::chrono::milliseconds key_began_at_{};  // when the held key's first byte came
    // The last key was a lone Esc whose first byte came at esc_at_, and no
    // byte has come since.
    bool after_lone_esc_ = false;
    std::chrono::milliseconds esc_at_{};
    std::string held_;
    std::size_t dropped_ = 0;  // bytes of the held key no longer held (a very long one)
    bool late_ = false;        // the held sequence went on after its gap: an unknown key
    bool tail_held_ = false;   // held_ is a cut key's rest with an Esc put back before it
    bool pasting_ = false;
    DecodedKey paste_{};  // the paste being read: its bytes so far and its text
};

}  // namespace quorvel::console
