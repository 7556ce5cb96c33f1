// The player's rows on the menu's screen and the additions that hand them,
// with the player's keys, to the original menu.
#include "player/menu_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "catalogue/address.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/screen/near_letters.hpp"
#include "player/player_menu.hpp"

namespace quorvel::player {

namespace {

constexpr std::string_view kRecentTitle = "Recently played";
constexpr std::string_view kAddressLabel = "Address: ";
constexpr std::string_view kFileLabel = "File: ";
constexpr std::string_view kCutMark = "...";
constexpr std::string_view kPathGap = "  ";
// The least of a file's row worth showing after a find's category path.
constexpr std::size_t kLeastFileRoom = 16;

// `text` in at most `width` bytes: whole when it fits, otherwise its start
// and its end (the file's name) around "...".
std::string cut_in_middle(std::string_view text, std::size_t width) {
    if (text.size() <= width) {
        return std::string(text);
    }
    if (width <= kCutMark.size()) {
        return std::string(text.substr(0, width));
    }
    const std::size_t kept = width - kCutMark.size();
    const std::size_t head = kept / 2;
    return std::string(text.substr(0, head))
        .append(kCutMark)
        .append(text.substr(text.size() - (kept - head)));
}

// What the row under the window says of a category link: its address and
// the category it leads to.
std::string category_link_row(state::Session& session, std::string_view text) {
    std::string line(kAddressLabel);
    line += text;
    const long double count = session.catalogue.category_count();
    const catalogue::CategoryTarget target = catalogue::category_target(text, count);
    if (!target.failure && !target.shown) {
        line += "  (leads nowhere)";
    } else if (target.shown && target.target == 0) {
        line += "  (category 0, ";
        line += catalogue::kMainCategoryName;
        line += ")";
    } else if (target.shown && std::trunc(target.target) == target.target) {
        const catalogue::CategoryRecord category = session.catalogue.read_category(target.target);
        line += "  (category " + std::to_string(static_cast<long>(target.target)) + ", ";
        line += catalogue::without_fill(catalogue::field_text(category.name));
        line += ")";
    }
    return line;
}

void draw_selected_address(state::Session& session, const catalogue::ViewEntry& selected) {
    draw_address_line(session, selected.address);
}

}  // namespace

std::string_view heading_title(const state::Session& session) {
    return session.state.recent_on_show ? kRecentTitle : std::string_view{};
}

void draw_address_line(state::Session& session, const catalogue::AddressField& address,
                       std::string_view category_path) {
    constexpr std::size_t kRow = console::kColumns - 1;  // one row, never wrapped onto the next
    const std::string_view text = catalogue::without_fill(catalogue::field_text(address));
    std::string line;
    if (!category_path.empty()) {
        line = cut_in_middle(category_path, kRow);
        if (line.size() + kPathGap.size() + kLeastFileRoom > kRow) {
            session.console.print_line(line);
            return;
        }
        line += kPathGap;
    }
    if (catalogue::is_category_link(text)) {
        line += category_link_row(session, text);
        line.resize(std::min(line.size(), kRow));
    } else {
        // A world reached through an import's alias is shown by its own
        // file, and a file name in UTF-8 by its letters.
        const std::optional<std::string> file =
            catalogue::alias_target(session.game_directory, text);
        line += file ? kFileLabel : kAddressLabel;
        line += cut_in_middle(console::cp437::decoded_if_utf8(file ? *file : text),
                              kRow - std::min(kRow, line.size()));
    }
    session.console.print_line(line);
}

menu::MenuAdditions menu_additions() {
    return {.title = heading_title,
            .under_window = draw_selected_address,
            .run_key = run_key,
            .note = menu_note()};
}

}  // namespace quorvel::player
