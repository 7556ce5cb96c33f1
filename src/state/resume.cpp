// The state file of --resume: its text, where it lives, and reading and
// writing it.
//
// The text, each line ended by LF:
//
//   quorvel resume 1
//   current 1
//   previous 0
//   selection 2
//   directory /home/player/zzt
//
// The directory is the rest of the file after "directory " up to the final
// LF, so a path that holds a line end still reads back as itself.
#include "state/resume.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "console/fnv1a.hpp"
#include "console/numbers/decimal_text.hpp"
#include "console/posix_io.hpp"

namespace quorvel::state {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "quorvel resume 1\n";
constexpr std::string_view kCurrentKey = "current ";
constexpr std::string_view kPreviousKey = "previous ";
constexpr std::string_view kSelectionKey = "selection ";
constexpr std::string_view kDirectoryKey = "directory ";
constexpr char kLineEnd = '\n';

constexpr std::string_view kStateFolder = "quorvel";
constexpr std::string_view kStateHomeUnderHome = ".local/state";

// Far more than the header, three numbers and the longest path take, or
// the recently-played list's 20 links; a larger file is not one this
// program wrote.
constexpr std::size_t kLargestStateFile = 16384;

// The shortest text that reads back as exactly `value`.
std::string number_text(console::Single value) {
    std::array<char, 32> text{};
    const std::to_chars_result result =
        std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

// Takes the line "<key><number>\n" off the front of `text`.
std::optional<console::Single> take_number_line(std::string_view& text, std::string_view key) {
    if (!text.starts_with(key)) {
        return std::nullopt;
    }
    text.remove_prefix(key.size());
    const std::size_t end = text.find(kLineEnd);
    if (end == std::string_view::npos || end == 0) {
        return std::nullopt;
    }
    // A value beyond the single range, either way, is not one this program
    // wrote.
    const std::optional<console::Decimal<console::Single>> read =
        console::read_single_text(text.substr(0, end));
    if (!read || read->range != console::DecimalRange::within) {
        return std::nullopt;
    }
    text.remove_prefix(end + 1);
    return read->value;
}

// Whether the menu can show `category` without failing: the main category,
// or a number that rounds to a record (as the record files round, to
// nearest, ties to even) and lies within the count, the test a category
// link passes.
bool can_show(console::Single category, long double category_count) {
    return category == 0 ||
           (std::nearbyint(category) >= 1 && static_cast<long double>(category) <= category_count);
}

// Makes each missing folder of `directory` with mode 0700, as the state
// directory's folders are to be made. A folder that is there already is
// EEXIST, or EISDIR on macOS and FreeBSD for the root ("/").
bool make_folders(const fs::path& directory) {
    fs::path partial;
    for (const fs::path& part : directory) {
        partial /= part;
        if (::mkdir(partial.c_str(), S_IRWXU) != 0 && errno != EEXIST && errno != EISDIR) {
            return false;
        }
    }
    return true;
}

// Writes `text` to a new temporary file beside `file` and renames it over
// `file`, so the file is either the old one or the whole new one. The
// temporary file's name holds the process number; one left by an earlier
// process of that number (cut short by a crash) is taken over.
void replace_file(const fs::path& file, const std::string& text) {
    const std::string temporary = file.string() + "." + std::to_string(::getpid()) + ".new";
    ::unlink(temporary.c_str());
    const int fd =
        console::open_file(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return;
    }
    // Flushed to the device before the rename, so that a crash cannot
    // leave the name on a file whose data never arrived.
    const bool written = console::write_all(fd, text) == 0 && console::flush_to_device(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

}  // namespace

std::string format_place(const Place& place, std::string_view directory) {
    std::string text(kHeader);
    text.append(kCurrentKey).append(number_text(place.current_category)).push_back(kLineEnd);
    text.append(kPreviousKey).append(number_text(place.previous_category)).push_back(kLineEnd);
    text.append(kSelectionKey).append(number_text(place.selection)).push_back(kLineEnd);
    text.append(kDirectoryKey).append(directory).push_back(kLineEnd);
    return text;
}

std::optional<Place> parse_place(std::string_view text, std::string_view directory) {
    if (!text.starts_with(kHeader)) {
        return std::nullopt;
    }
    text.remove_prefix(kHeader.size());
    const std::optional<console::Single> current = take_number_line(text, kCurrentKey);
    const std::optional<console::Single> previous =
        current ? take_number_line(text, kPreviousKey) : std::nullopt;
    const std::optional<console::Single> selection =
        previous ? take_number_line(text, kSelectionKey) : std::nullopt;
    if (!selection) {
        return std::nullopt;
    }
    // No category link leads below 0, and the selection only ever moves by
    // whole steps from 1.
    if (!(*current >= 0) || !(*previous >= 0) || !(*selection >= 1) ||
        std::trunc(*selection) != *selection) {
        return std::nullopt;
    }
    if (!text.starts_with(kDirectoryKey) || !text.ends_with(kLineEnd)) {
        return std::nullopt;
    }
    text.remove_prefix(kDirectoryKey.size());
    text.remove_suffix(1);
    if (text != directory) {
        return std::nullopt;
    }
    return Place{*current, *previous, *selection};
}

Place fit_categories(const Place& saved, long double category_count) {
    if (!can_show(saved.current_category, category_count)) {
        return Place{};
    }
    Place fitted = saved;
    if (!can_show(saved.previous_category, category_count)) {
        fitted.previous_category = 0;
    }
    return fitted;
}

console::Single fit_selection(console::Single saved, console::Single link_count) {
    if (saved <= link_count) {
        return saved;
    }
    return link_count >= 1 ? link_count : 1;
}

std::optional<fs::path> state_directory(const char* xdg_state_home, const char* home) {
    // The base directory rules: a relative path in the variable is ignored.
    if (xdg_state_home != nullptr && fs::path(xdg_state_home).is_absolute()) {
        return fs::path(xdg_state_home) / kStateFolder;
    }
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / kStateHomeUnderHome / kStateFolder;
    }
    return std::nullopt;
}

std::string state_file_name(std::string_view directory, std::string_view extension) {
    const std::uint64_t hash = console::fnv1a(directory);
    std::array<char, 16> digits{};
    const std::to_chars_result result =
        std::to_chars(digits.data(), digits.data() + digits.size(), hash, 16);
    std::string name(digits.size() - static_cast<std::size_t>(result.ptr - digits.data()), '0');
    name.append(digits.data(), result.ptr);
    return name.append(extension);
}

std::optional<StateFile> state_file_for(const fs::path& catalogue_directory,
                                        const char* xdg_state_home, const char* home,
                                        std::string_view extension) {
    const std::optional<fs::path> folder = state_directory(xdg_state_home, home);
    if (!folder) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path real = fs::canonical(catalogue_directory, error);
    if (error) {
        return std::nullopt;
    }
    return StateFile{*folder / state_file_name(real.string(), extension), real.string()};
}

std::optional<std::string> read_state_text(const fs::path& file) {
    // Only a regular file is read, so that nothing else at the name (a
    // FIFO, a directory) can hold up the start or be taken for a state:
    // the open of a FIFO does not wait for a writer.
    std::string text;
    const bool read =
        console::read_regular_file(AT_FDCWD, file.c_str(), 0, text, kLargestStateFile + 1)
            .outcome == console::FileReading::Outcome::read;
    if (!read || text.size() > kLargestStateFile) {
        return std::nullopt;
    }
    return text;
}

void write_state_text(const fs::path& file, const std::string& text) {
    if (!make_folders(file.parent_path())) {
        return;
    }
    replace_file(file, text);
    remove_stale_state_files(file.parent_path());
}

std::optional<std::string> state_file_directory(std::string_view file_name, std::string_view text) {
    std::string_view extension;
    for (const std::string_view known : kStateExtensions) {
        if (file_name.ends_with(known)) {
            extension = known;
        }
    }
    if (extension.empty() || !text.ends_with(kLineEnd)) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(0, text.size() - 1);
    // Each line that starts with the key is a candidate, the first line of
    // the text included.
    std::size_t at = 0;
    for (;;) {
        const std::string_view line = body.substr(at);
        if (line.starts_with(kDirectoryKey)) {
            const std::string_view directory = line.substr(kDirectoryKey.size());
            if (state_file_name(directory, extension) == file_name) {
                return std::string(directory);
            }
        }
        const std::size_t end = body.find(kLineEnd, at);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        at = end + 1;
    }
}

void remove_stale_state_files(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::optional<std::string> text = read_state_text(entry->path());
        const std::optional<std::string> directory =
            text ? state_file_directory(name, *text) : std::nullopt;
        if (!directory) {
            continue;
        }
        struct stat status {};
        const bool gone = ::stat(directory->c_str(), &status) != 0
                              ? errno == ENOENT || errno == ENOTDIR
                              : !S_ISDIR(status.st_mode);
        if (gone) {
            ::unlink(entry->path().c_str());
        }
    }
}

std::optional<PlaceStore> PlaceStore::for_directory(const fs::path& catalogue_directory,
                                                    const char* xdg_state_home, const char* home) {
    std::optional<StateFile> file =
        state_file_for(catalogue_directory, xdg_state_home, home, kPlaceExtension);
    if (!file) {
        return std::nullopt;
    }
    return PlaceStore(std::move(*file));
}

std::optional<Place> PlaceStore::load() const {
    const std::optional<std::string> text = read_state_text(file_);
    if (!text) {
        return std::nullopt;
    }
    return parse_place(*text, directory_);
}

void PlaceStore::save(const Place& place) const {
    write_state_text(file_, format_place(place, directory_));
}

}  // namespace quorvel::state
