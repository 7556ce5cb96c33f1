// The preview of a world: reading its file, drawing the board and the
// panel, and the key that follows.
#include "player/preview.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/address.hpp"
#include "catalogue/records.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/posix_io.hpp"
#include "console/screen/utf8.hpp"
#include "player/player_menu.hpp"
#include "world/title_screen.hpp"

namespace quorvel::player {

namespace {

constexpr std::string_view kNeedsScreen =
    "The preview of a world needs the screen; standard output is redirected.";
constexpr std::string_view kSavedGameExtension = ".SAV";
constexpr int kPanelColumn = world::kPictureWidth + 1;
constexpr int kPanelWidth = console::kColumns - kPanelColumn;
constexpr std::size_t kSavedGamesListed = 4;

constexpr console::Attribute kPanelText{console::AttributeParts{.foreground = 7}};
constexpr console::Attribute kPanelName{console::AttributeParts{.foreground = 7, .bright = true}};
constexpr console::Attribute kPanelProblem{
    console::AttributeParts{.foreground = 4, .bright = true}};
constexpr console::Attribute kPanelKeys{console::AttributeParts{.foreground = 3}};

std::span<const std::uint8_t> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A file opened for reading only when it is a regular file: opened without
// waiting (a FIFO put in its place since would otherwise block the open)
// and given up unless fstat says regular.
class RegularFile {
  public:
    explicit RegularFile(const std::string& path) {
        fd_ = console::open_file(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd_ >= 0 && (::fstat(fd_, &status_) != 0 || !S_ISREG(status_.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RegularFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const struct stat& status() const { return status_; }

  private:
    int fd_ = -1;
    struct stat status_ {};
};

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return catalogue::CaseBlindEqual{}(a, b);
}

bool ends_ignoring_case(std::string_view name, std::string_view end) {
    return name.size() > end.size() &&
           same_ignoring_case(name.substr(name.size() - end.size()), end);
}

// The saved games among the files of the world's folder, `listed`: those
// named *.SAV whose header is a saved game of the same game with this
// world's name (the name the game reloads the world by). A world without a
// name in its header is known by its file's stem.
std::vector<std::string> find_saved_games(const std::string& folder,
                                          const catalogue::WorldLookup::Directory& listed,
                                          const world::Header& info, std::string_view file_name) {
    std::vector<std::string> found;
    std::string_view world_name = info.name;
    if (world_name.empty()) {
        world_name = file_name.substr(0, file_name.rfind('.'));
    }
    std::string head;
    for (const catalogue::WorldLookup::Entry& entry : listed.entries) {
        if (!entry.is_file || !ends_ignoring_case(entry.name, kSavedGameExtension)) {
            continue;
        }
        const console::FileReading read = console::read_regular_file(
            AT_FDCWD, (folder + "/" + entry.name).c_str(), 0, head,
            world::layout_of(info.kind).header_bytes, console::RegularBy::listing);
        if (read.outcome != console::FileReading::Outcome::read) {
            continue;
        }
        const std::optional<world::Header> saved = world::read_saved_game_header(as_bytes(head));
        if (saved && saved->kind == info.kind && same_ignoring_case(saved->name, world_name)) {
            found.push_back(entry.name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Reads the file from its start to the end of its title board and no
// further, in steps that each say how far the next goes: a ZZT header with
// the size after it, Super ZZT's longer header when the magic says so, then
// the board. No step asks past the `size` fstat gave, so the file's end
// costs no read of its own.
std::optional<std::string> read_title_bytes(int fd, std::uint64_t size) {
    std::string bytes;
    std::size_t wanted = world::kZztLayout.header_bytes + 2;
    for (;;) {
        const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(size, wanted));
        const std::size_t held = bytes.size();
        if (end <= held) {
            return bytes;
        }
        // Each step reads on into the same buffer, so nothing is copied.
        bytes.resize(end);
        std::size_t got = 0;
        if (console::read_fully(fd, std::span<char>(bytes).subspan(held), got) != 0) {
            return std::nullopt;
        }
        bytes.resize(held + got);
        if (bytes.size() < end) {
            return bytes;  // the file ended sooner than fstat said
        }
        wanted = world::title_board_extent(as_bytes(bytes));
    }
}

// Writes `text` from (row, column), cut at `width` cells.
void put_text(console::Screen& screen, int row, int column, std::string_view text,
              console::Attribute attribute, int width = kPanelWidth) {
    const int length = std::min(static_cast<int>(text.size()), width);
    for (int i = 0; i < length; ++i) {
        screen.at(row, column + i) = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]),
                                      attribute};
    }
}

// `text` broken at blanks into lines of at most `width` characters (a word
// longer than that is cut).
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word.substr(0, width - line.size());
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string with_thousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    constexpr int kGroup = 3;
    for (auto at = static_cast<int>(digits.size()) - kGroup; at > 0; at -= kGroup) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

std::string local_date(std::time_t when) {
    std::tm parts{};
    if (::localtime_r(&when, &parts) == nullptr) {
        return "date unknown";
    }
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &parts);
    return {text.data(), length};
}

void draw_panel(console::Screen& screen, const WorldPreview& preview, int rows) {
    int row = 0;
    const auto line = [&](std::string_view text, console::Attribute attribute) {
        if (row < rows) {
            put_text(screen, row, kPanelColumn, text, attribute);
        }
        ++row;
    };
    const world::Header& info = preview.info;
    line(info.name.empty() ? "(no name)" : info.name, kPanelName);
    line(preview.file_name, kPanelText);
    ++row;
    line(info.kind == world::Kind::zzt ? "ZZT world" : "Super ZZT world", kPanelText);
    line(std::to_string(info.boards) + (info.boards == 1 ? " board" : " boards"), kPanelText);
    line(with_thousands(preview.size) + " bytes", kPanelText);
    line(local_date(preview.modified), kPanelText);
    line(info.locked ? "Locked (SECRET)" : "Not locked", kPanelText);
    ++row;
    if (preview.saved_games.empty()) {
        line("No saved games", kPanelText);
    } else {
        line("Saved games: " + std::to_string(preview.saved_games.size()), kPanelText);
        for (std::size_t i = 0; i < std::min(preview.saved_games.size(), kSavedGamesListed); ++i) {
            line(" " + preview.saved_games[i], kPanelText);
        }
    }
    // The keys keep the last two rows; what is wrong fills the rows between.
    const int keys_row = rows - 2;
    if (!preview.board.problems.empty()) {
        ++row;
        std::vector<std::string> lines{"Damaged:"};
        for (const std::string& problem : preview.board.problems) {
            for (std::string& part : wrapped(problem, kPanelWidth - 1)) {
                lines.push_back(" " + part);
            }
        }
        for (const std::string& text : lines) {
            if (row >= keys_row - 1) {
                break;
            }
            line(text, kPanelProblem);
        }
    }
    row = keys_row;
    line("Space: play", kPanelKeys);
    line("Other keys: back", kPanelKeys);
}

// One line saying why there is nothing to draw.
WorldPreview failed(std::string file_name, const std::string& why) {
    WorldPreview preview;
    preview.failure = console::utf8::printable_file_name(file_name) + ": " + why;
    preview.file_name = std::move(file_name);
    return preview;
}

}  // namespace

WorldPreview read_preview(const std::filesystem::path& game_directory, std::string_view address) {
    catalogue::WorldLookup lookup(game_directory);
    // An import's alias stands for a world in a folder of its own: the
    // panel names that world's file and looks for saved games beside it,
    // not in the alias folder.
    const std::optional<std::string> aliased = catalogue::alias_target(game_directory, address);
    const std::optional<catalogue::WorldLookup::Place> place =
        lookup.place(aliased ? std::string_view(*aliased) : address);
    const catalogue::WorldLookup::Directory* listed =
        place ? &lookup.listing(place->directory) : nullptr;
    const catalogue::WorldLookup::Entry* entry =
        listed != nullptr ? catalogue::WorldLookup::world_in(*listed, place->name) : nullptr;
    if (entry == nullptr) {
        return failed(std::string(address), "no such world in " + game_directory.string() +
                                                " (looked for " + catalogue::looked_for(address) +
                                                " ignoring case)");
    }
    // The listing says a regular file; the descriptor is checked again, as
    // another program may have put something else in its place since.
    const RegularFile file(place->directory + "/" + entry->name);
    if (!file.is_open()) {
        return failed(entry->name, "not a regular file that can be read");
    }
    const std::optional<std::string> bytes =
        read_title_bytes(file.fd(), static_cast<std::uint64_t>(file.status().st_size));
    if (!bytes) {
        return failed(entry->name, "cannot be read");
    }
    const world::HeaderReading header = world::read_header(as_bytes(*bytes));
    if (!header.world) {
        return failed(entry->name, header.reason);
    }
    WorldPreview preview;
    preview.file_name = entry->name;
    preview.info = *header.world;
    preview.board = world::read_title_board(preview.info, as_bytes(*bytes));
    preview.size = static_cast<std::uint64_t>(file.status().st_size);
    preview.modified = file.status().st_mtime;
    // The game program is chosen by the extension; the other game's world
    // under it does not open.
    const bool named_super = ends_ignoring_case(preview.file_name, catalogue::kSuperZztExtension);
    if (named_super != (preview.info.kind == world::Kind::super_zzt)) {
        preview.board.problems.insert(
            preview.board.problems.begin(),
            named_super ? "a ZZT world named as a Super ZZT one: Super ZZT will not open it"
                        : "a Super ZZT world without the .SZT extension: ZZT will not open it");
    }
    preview.saved_games =
        find_saved_games(place->directory, *listed, preview.info, preview.file_name);
    return preview;
}

void draw_preview(console::Screen& screen, const WorldPreview& preview, int rows) {
    screen.clear();
    if (!preview.failure.empty()) {
        put_text(screen, 0, 0, preview.failure + "; any key returns.", kPanelText,
                 console::kColumns);
        return;
    }
    // Straight into the screen's cells, which are kColumns to a row.
    world::draw_title_screen(
        preview.board,
        std::span<console::Cell>(&screen.at(0, 0),
                                 static_cast<std::size_t>(console::kColumns) * console::kRows),
        console::kColumns, std::min(rows, world::kPictureHeight));
    draw_panel(screen, preview, rows);
}

void preview_link(state::Session& session) {
    const catalogue::ViewEntry* entry = session.state.view.entry_at(session.state.selection);
    if (entry == nullptr) {
        return;
    }
    const std::string address(catalogue::without_fill(catalogue::field_text(entry->address)));
    if (catalogue::is_category_link(address)) {
        return;
    }
    console::Console& console = session.console;
    if (!console.shows_screen()) {
        console.print_line(kNeedsScreen);
        return;
    }
    const WorldPreview preview = read_preview(session.game_directory, address);
    draw_preview(console.screen_cells(), preview, console.rows_shown());
    if (console.read_key() == " " && preview.failure.empty()) {
        use_link(session);
    }
}

}  // namespace quorvel::player
