// Reading the fields of a world header from its bytes, and those bytes from
// a file.
#include "world/header.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "console/little_endian.hpp"
#include "console/posix_io.hpp"

namespace quorvel::world {

namespace {

// Where a game's header keeps each field.
struct Layout {
    std::int16_t magic;
    std::size_t name_length_at;
    std::size_t flags_at;
    std::size_t flag_count;
    std::size_t saved_at;
};

constexpr std::size_t kTextMax = 20;              // a name's or a flag's characters
constexpr std::size_t kTextField = 1 + kTextMax;  // its length byte and characters
constexpr Layout kZzt{-1, 29, 29 + kTextField, 10, 264};
constexpr Layout kSuperZzt{-2, 27, 27 + kTextField, 16, 388};
constexpr std::size_t kMagicBytes = 2;
constexpr std::size_t kBoardsAt = 2;
// The flag that marks a world its maker locked against the game's editor.
constexpr std::string_view kLockFlag = "SECRET";

// The text of the length-prefixed field at `at`; a length beyond the
// field's twenty characters is taken as twenty.
std::string_view text_at(std::span<const unsigned char> bytes, std::size_t at) {
    const std::size_t length = std::min<std::size_t>(bytes[at], kTextMax);
    return {reinterpret_cast<const char*>(bytes.data()) + at + 1, length};
}

bool has_lock_flag(std::span<const unsigned char> bytes, const Layout& layout) {
    for (std::size_t flag = 0; flag < layout.flag_count; ++flag) {
        if (text_at(bytes, layout.flags_at + flag * kTextField) == kLockFlag) {
            return true;
        }
    }
    return false;
}

// What a saved game's byte says is wanted of the file.
enum class Wanted { world, saved_game };

HeaderReading read_fields(std::span<const unsigned char> bytes, Wanted wanted) {
    HeaderReading reading;
    if (bytes.size() < kMagicBytes) {
        reading.reason = "too short to hold a world header";
        return reading;
    }
    const std::int16_t magic = console::int16_from_le(bytes[0], bytes[1]);
    const Layout* layout = nullptr;
    Header header;
    if (magic == kZzt.magic) {
        layout = &kZzt;
        header.kind = Kind::zzt;
    } else if (magic == kSuperZzt.magic) {
        layout = &kSuperZzt;
        header.kind = Kind::super_zzt;
    } else {
        reading.reason =
            "not a world file (its header starts with " + std::to_string(magic) + ", not -1 or -2)";
        return reading;
    }
    if (bytes.size() <= layout->saved_at) {
        reading.reason =
            "too short to hold a world header (" + std::to_string(bytes.size()) + " bytes)";
        return reading;
    }
    if ((bytes[layout->saved_at] != 0) != (wanted == Wanted::saved_game)) {
        reading.reason =
            wanted == Wanted::world ? "a saved game, not a world" : "a world, not a saved game";
        return reading;
    }
    header.name = text_at(bytes, layout->name_length_at);
    header.boards = console::int16_from_le(bytes[kBoardsAt], bytes[kBoardsAt + 1]) + 1;
    header.locked = has_lock_flag(bytes, *layout);
    reading.world = std::move(header);
    return reading;
}

}  // namespace

HeaderReading read_header(std::span<const unsigned char> bytes) {
    return read_fields(bytes, Wanted::world);
}

std::optional<Header> read_saved_game_header(std::span<const unsigned char> bytes) {
    return read_fields(bytes, Wanted::saved_game).world;
}

namespace {

// The header of the file `name` in the directory open at `folder`.
FileHeader read_file(int folder, const char* name, console::RegularBy regular_by) {
    // One buffer for all the files a walk reads, rather than one each.
    thread_local std::string bytes;
    FileHeader file;
    const console::FileReading read =
        console::read_regular_file(folder, name, 0, bytes, kHeaderBytes, regular_by);
    using Outcome = console::FileReading::Outcome;
    if (read.outcome == Outcome::not_opened || read.outcome == Outcome::not_read) {
        file.error_number = read.error_number;
        return file;
    }
    file.reading = read_header(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return file;
}

}  // namespace

FileHeader read_header_file(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {errno, {}};
    }
    if (!S_ISREG(status.st_mode)) {
        return {0, read_header({})};
    }
    return read_file(AT_FDCWD, path.c_str(), console::RegularBy::descriptor);
}

FileHeader read_header_file(int folder, const std::string& name) {
    return read_file(folder, name.c_str(), console::RegularBy::listing);
}

}  // namespace quorvel::world
