// Fuzz target for the catalogue files, the category view built from them and
// the menu screen drawn from that view.
//
// Input layout (missing bytes read as zero):
//   bytes 0-3   current category, an IEEE single, little-endian
//   bytes 4-7   selection, an IEEE single, little-endian
//   byte 8      flags: bit 0, the console also keeps a redirected-output
//               transcript; bit 1, the link file starts with 32760 deleted
//               slots, so that its end crosses the last record a view can list
//   bytes 9-10  length of the categ.dat part, little-endian
//   byte 11     how many times the grec.dat part is repeated (0 counts as 1),
//               so that views past their capacity are reached with short
//               inputs
//   then the categ.dat part, and the rest of the input is the grec.dat part.
//
// Both files are written into one temporary directory made for the whole run
// (rewritten for every input); then the catalogue is opened, the view of the
// current category built and the menu drawn into a console over fake
// devices. Properties checked:
// - the only failures are "Bad record number" and "Overflow";
// - the view lists exactly the whole link records up to the last listable
//   one whose category field is 0 or more and equals the current category,
//   in record order with their names, at most 100 of them, and counts them
//   all;
// - the screen's cursor stays inside the 80x25 screen.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"
#include "console/console.hpp"
#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/posix_io.hpp"
#include "console/screen/screen.hpp"
#include "fuzz_support.hpp"
#include "menu/main_menu.hpp"
#include "state/program_state.hpp"
#include "support/fake_devices.hpp"

namespace quorvel::fuzz {
namespace {

namespace errors = console::errors;

constexpr std::uint8_t kTranscriptFlag = 0x01;
constexpr std::uint8_t kPaddingFlag = 0x02;
constexpr std::size_t kPaddingRecords = 32760;

// The run's directory, removed when the process exits.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            violation("cannot make a temporary directory");
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Deleted slots: blank name and address, category -1.
const std::string& padding() {
    static const std::string bytes = [] {
        std::string slot(catalogue::kLinkRecordSize, ' ');
        slot[catalogue::kLinkCategoryOffset] = '\xFF';
        slot[catalogue::kLinkCategoryOffset + 1] = '\xFF';
        std::string all;
        all.reserve(slot.size() * kPaddingRecords);
        for (std::size_t i = 0; i < kPaddingRecords; ++i) {
            all += slot;
        }
        return all;
    }();
    return bytes;
}

const std::filesystem::path& scratch() {
    static const ScratchDirectory directory;
    return directory.path();
}

// One file of the scratch directory, rewritten for each input. The caller
// may say how many leading bytes are still as the last input left them, so
// that inputs that begin with the same long run of deleted slots stay quick
// (nothing the target calls writes to the catalogue).
class ScratchFile {
  public:
    explicit ScratchFile(std::filesystem::path path) : path_(std::move(path)) {}

    void rewrite(std::string_view bytes, std::size_t unchanged) {
        const int fd = console::open_file(path_.c_str(), O_WRONLY | O_CREAT, 0600);
        require(fd >= 0, "cannot open a catalogue file for the input");
        require(::ftruncate(fd, static_cast<off_t>(unchanged)) == 0,
                "cannot cut a catalogue file for the input");
        if (unchanged < bytes.size()) {
            require(console::write_all(fd, bytes.substr(unchanged), unchanged) == 0,
                    "cannot write a catalogue file for the input");
        }
        ::close(fd);
    }

  private:
    std::filesystem::path path_;
};

// The view the link file should give, worked out from its bytes directly.
void check_view(const catalogue::CategoryView& view, std::string_view links, float current) {
    const std::size_t whole = links.size() / catalogue::kLinkRecordSize;
    const std::size_t listable =
        std::min(whole, static_cast<std::size_t>(catalogue::kLastListableRecord));
    std::size_t matches = 0;
    for (std::size_t n = 1; n <= listable; ++n) {
        const std::string_view record =
            links.substr((n - 1) * catalogue::kLinkRecordSize, catalogue::kLinkRecordSize);
        const auto low = static_cast<unsigned char>(record[catalogue::kLinkCategoryOffset]);
        const auto high = static_cast<unsigned char>(record[catalogue::kLinkCategoryOffset + 1]);
        const auto field = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
        // A field below 0 names no category (-1 is a deleted slot), so the
        // view of a negative category lists nothing. The menu never shows
        // one: a category link only leads to 0 and up, and a saved place
        // below 0 starts at the main category.
        if (field < 0 || static_cast<float>(field) != current) {
            continue;
        }
        if (matches < catalogue::kViewCapacity) {
            const catalogue::ViewEntry& entry = view.entries[matches];
            require(entry.record == static_cast<std::int16_t>(n),
                    "a view entry names the wrong record");
            require(catalogue::field_text(entry.name) == record.substr(0, catalogue::kNameWidth),
                    "a view entry holds the wrong name");
        }
        ++matches;
    }
    require(view.stored <= catalogue::kViewCapacity, "the view holds more than 100 entries");
    require(view.stored == std::min(matches, catalogue::kViewCapacity),
            "the view holds the wrong number of entries");
    require(view.link_count == static_cast<float>(std::min(matches, catalogue::kViewCapacity)),
            "the view counts its links wrongly");
}

void check_cursor(const console::Screen& screen) {
    require(screen.cursor_row() >= 0 && screen.cursor_row() < console::kRows,
            "the cursor row left the screen");
    require(screen.cursor_column() >= 0 && screen.cursor_column() <= console::kColumns,
            "the cursor column left the screen");
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::fuzz;

    ByteReader input(data, size);
    const float current = input.single();
    const float selection = input.single();
    const std::uint8_t flags = input.byte();
    const bool padded = (flags & kPaddingFlag) != 0;
    const std::size_t category_bytes = input.u16();
    const std::size_t copies = std::max<std::size_t>(1, input.byte());
    const std::string_view categories = input.bytes(category_bytes);
    const std::string_view link_part = input.rest();

    // Kept between inputs so that its buffer is reused, not allocated afresh.
    static std::string links;
    links.clear();
    if (padded) {
        links = padding();
    }
    for (std::size_t i = 0; i < copies; ++i) {
        links += link_part;
    }

    const std::filesystem::path& directory = scratch();
    static ScratchFile category_file(directory / catalogue::kCategoryFileName);
    static ScratchFile link_file(directory / catalogue::kLinkFileName);
    static bool padded_before = false;
    category_file.rewrite(categories, 0);
    link_file.rewrite(links, padded && padded_before ? padding().size() : 0);
    padded_before = padded;

    testing::ScriptedKeys keys;
    testing::StringOutput output;
    console::Console console(
        console::ConsoleDevices{keys, nullptr, (flags & kTranscriptFlag) != 0 ? &output : nullptr});
    try {
        catalogue::Catalogue catalogue(directory);
        state::Session session{console, catalogue, directory, directory, state::ProgramState{}};
        session.state.current_category = current;
        session.state.selection = selection;
        session.rebuild_view();
        check_view(session.state.view, links, current);
        menu::draw_menu(session);
    } catch (const console::Ending& ending) {
        require_failure_among(ending, {errors::kBadRecordNumber, errors::kOverflow});
    }
    check_cursor(console.screen());
    return 0;
}
