// Coming back where the last run left off (the --resume option). The place
// -- the category on show, the one before it for Back, and the selection --
// is kept in one small state file per catalogue directory, outside it, in
// the user's state directory. The file's text is made and read by pure
// functions; PlaceStore is the thin file layer over them. Nothing here ends
// the program: a state file that cannot be read or written only means that
// no place comes back.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/numbers/reals.hpp"

namespace quorvel::state {

// The three numbers of the program's state that make its place, reals like
// every number the menu uses.
struct Place {
    console::Single current_category = 0;
    console::Single previous_category = 0;
    console::Single selection = 1;

    bool operator==(const Place&) const = default;
};

// The state file's text for `place`, kept for the catalogue directory whose
// real path is `directory`. Each number is written in the shortest form
// that reads back as exactly the same single-precision value.
std::string format_place(const Place& place, std::string_view directory);

// The place in a state file's text, when the text is whole and in the form
// format_place() writes, its numbers are ones the program can be left with
// (categories of 0 or more, a whole selection of 1 or more), and it was
// written for `directory`. Anything else is no place.
std::optional<Place> parse_place(std::string_view text, std::string_view directory);

// The saved place as far as it still fits a catalogue of `category_count`
// categories (the real quotient of the category file's length): a category
// on show that the menu can no longer show gives the place of a plain
// start, a previous one that it cannot show becomes the main category. The
// selection is left for fit_selection(), once the view is rebuilt.
Place fit_categories(const Place& saved, long double category_count);

// A saved selection in a list of `link_count` links: past the end of the
// list it becomes the last link, or 1 when the list is empty.
console::Single fit_selection(console::Single saved, console::Single link_count);

// Where the state files live: $XDG_STATE_HOME/quorvel, or, when that is
// unset, empty or not an absolute path, $HOME/.local/state/quorvel. Without
// an absolute HOME either, nowhere (no place is kept). The arguments are
// the two variables' values, nullptr for one that is not set.
std::optional<std::filesystem::path> state_directory(const char* xdg_state_home, const char* home);

// The state file's name for the catalogue directory whose real path is
// `directory`: a hash of the path, so that each directory has a file of its
// own (the path inside the file tells a rare collision apart), and the
// extension of the kind of state (the place's, or the recently-played
// list's).
inline constexpr std::string_view kPlaceExtension = ".state";
inline constexpr std::string_view kRecentExtension = ".recent";  // the recently-played list's
inline constexpr std::array<std::string_view, 2> kStateExtensions = {kPlaceExtension,
                                                                     kRecentExtension};
std::string state_file_name(std::string_view directory,
                            std::string_view extension = kPlaceExtension);

// A state file of the catalogue in `catalogue_directory`: where it lives,
// and the directory's real path, which the file's text holds.
struct StateFile {
    std::filesystem::path file;
    std::string directory;
};

// The state file with `extension` for the catalogue in `catalogue_directory`,
// or nullopt when its real path or the state directory cannot be known.
std::optional<StateFile> state_file_for(const std::filesystem::path& catalogue_directory,
                                        const char* xdg_state_home, const char* home,
                                        std::string_view extension);

// A state file's whole text; nullopt when it is missing, not a regular
// file, unreadable or larger than any state this program writes.
std::optional<std::string> read_state_text(const std::filesystem::path& file);

// Writes a state file whole, through a temporary file renamed into place
// (creating the state directory, mode 0700, when missing), then removes the
// state files of catalogue directories that are gone (see
// remove_stale_state_files). When the write fails, the old file (if any)
// stays as it was and nothing is said.
void write_state_text(const std::filesystem::path& file, const std::string& text);

// The catalogue directory a state file named `file_name` was written for,
// from its text: the path after a line's "directory " up to the text's last
// LF whose hash the name holds (so a place's file and a recently-played
// list alike, whatever the records before it hold). Nothing for a name or
// a text this program does not write.
std::optional<std::string> state_file_directory(std::string_view file_name, std::string_view text);

// Removes each state file in `folder` (a regular file directly in it, named
// as state_file_name() names them) whose catalogue directory no longer
// exists. Everything else there is spared: files of other names, damaged
// ones, subfolders and what they hold, and the state of a directory that
// cannot be looked at (a folder without permission, say).
void remove_stale_state_files(const std::filesystem::path& folder);

class PlaceStore {
  public:
    // The store for the catalogue in `catalogue_directory`, or nullopt when
    // its real path or the state directory cannot be known.
    static std::optional<PlaceStore> for_directory(const std::filesystem::path& catalogue_directory,
                                                   const char* xdg_state_home, const char* home);

    // The place the last run here kept; nullopt when the state file is
    // missing, unreadable or damaged.
    std::optional<Place> load() const;

    // Writes the state file whole, through a temporary file renamed into
    // place (creating the state directory, mode 0700, when missing). When
    // that fails, the old file (if any) stays as it was and nothing is said.
    void save(const Place& place) const;

    const std::filesystem::path& file() const { return file_; }

  private:
    explicit PlaceStore(StateFile file)
        : file_(std::move(file.file)), directory_(std::move(file.directory)) {}

    std::filesystem::path file_;
    std::string directory_;  // the catalogue directory's real path
};

}  // namespace quorvel::state
