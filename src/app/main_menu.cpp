// Start-up and the main menu loop.
#include "app/main_menu.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "app/find.hpp"
#include "app/resume.hpp"
#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "commands/category_editing.hpp"
#include "commands/link_editing.hpp"
#include "commands/navigation.hpp"
#include "launch/launch_batch.hpp"
#include "player/preview.hpp"

namespace quorvel::app {

namespace {

constexpr int kTextColour = 3;      // cyan
constexpr int kSelectedColour = 4;  // red

constexpr std::string_view kTitle = "Vandrel Quorvel";
constexpr std::string_view kBannerLine = "A catalogue and launcher for ZZT worlds";
constexpr std::string_view kNumberLabel = "Number :";
constexpr std::string_view kRecentTitle = "Recently played";
constexpr std::string_view kAddressLabel = "Address: ";

void exit_program(Session& session) {
    session.keep_place();
    console::end_program();
}

// One entry of the menu: a command's line in the list the menu prints, and
// the key that runs it. "+ and - to move" stands for two keys; the entry of
// "-" prints nothing of its own.
struct MenuEntry {
    std::string_view line;
    std::string_view key;
    void (*run)(Session&);
};

// The entries in the order their lines are printed. A key is looked up in
// the same order; no two entries share a key, so the order of the lookup
// decides nothing.
constexpr std::array<MenuEntry, 12> kMenu = {{
    {"1. Rename Category", "1", commands::rename_category},
    {"2. Rename Link", "2", commands::rename_link},
    {"3. Back", "3", commands::go_back},
    {"4. Exit", "4", exit_program},
    {"5. New Link", "5", commands::new_link},
    {"6. Delete Link", "6", commands::delete_link},
    {"7. New Category", "7", commands::new_category},
    {"8. Change Address", "8", commands::change_address},
    {"Space to use link", " ", commands::use_link},
    {"M to return to Main Menu", "m", commands::go_main},
    {"+ and - to move", "+", commands::move_down},
    {"", "-", commands::move_up},
}};

// The player's keys, looked up before the original menu's: more moving
// keys, M beside m, the find (also started by a paste, with the pasted
// text), the recently-played list and the preview of a world.
struct PlayerKey {
    console::Key key;
    void (*run)(Session&);
};

const std::array<PlayerKey, 11>& player_keys() {
    using console::Scan;
    static const std::array<PlayerKey, 11> keys = {{
        {console::extended_key(Scan::down), commands::move_down},
        {console::extended_key(Scan::up), commands::move_up},
        {console::extended_key(Scan::page_down), commands::page_down},
        {console::extended_key(Scan::page_up), commands::page_up},
        {console::extended_key(Scan::home), commands::move_first},
        {console::extended_key(Scan::end), commands::move_last},
        {"M", commands::go_main},
        {"/", find},
        {console::extended_key(Scan::paste), find_pasted},
        {"r", commands::show_recently_played},
        {"v", player::preview_link},
    }};
    return keys;
}

// The commands that change the catalogue, which do nothing while the
// recently-played list is on show.
bool is_editing_key(std::string_view key) {
    constexpr std::string_view kEditingKeys = "125678";
    return key.size() == 1 && kEditingKeys.find(key[0]) != std::string_view::npos;
}

// With --resume, the place the last run in this directory kept, as far as
// it still fits the catalogue as it now is; the place of a plain start when
// there is none.
void come_back(Session& session, const PlaceStore& places) {
    const std::optional<Place> saved = places.load();
    if (!saved) {
        session.rebuild_view();
        return;
    }
    const Place place = fit_categories(*saved, session.catalogue.category_count());
    ProgramState& state = session.state;
    state.current_category = place.current_category;
    state.previous_category = place.previous_category;
    session.rebuild_view();
    state.selection = fit_selection(place.selection, state.view.link_count);
}

}  // namespace

void draw_heading(Session& session) {
    console::Console& console = session.console;
    ProgramState& state = session.state;

    console.clear_screen();
    console.print_line(kTitle);
    console.print_line();
    if (state.recent_on_show) {
        console.print_line(kRecentTitle);
    } else if (state.current_category == 0) {
        console.print_line(catalogue::kMainCategoryName);
    } else {
        state.category_buffer = session.catalogue.read_category(state.current_category);
        console.print_line(catalogue::field_text(state.category_buffer.name));
        console.print_text(kNumberLabel);
        console.print_single_line(state.current_category);
    }
    console.print_line();
}

void draw_window_line(console::Console& console, std::string_view name, bool selected) {
    if (selected) {
        console.set_colour(kSelectedColour);
    }
    console.print_line(name);
    if (selected) {
        console.set_colour(kTextColour);
    }
}

void draw_address_line(Session& session, const catalogue::AddressField& address) {
    const std::string_view text = catalogue::without_fill(catalogue::field_text(address));
    std::string line(kAddressLabel);
    line += text;
    if (catalogue::is_category_link(text)) {
        const long double count = session.catalogue.category_count();
        const catalogue::CategoryTarget target = catalogue::category_target(text, count);
        if (!target.failure && !target.shown) {
            line += "  (leads nowhere)";
        } else if (target.shown && target.target == 0) {
            line += "  (category 0, ";
            line += catalogue::kMainCategoryName;
            line += ")";
        } else if (target.shown && std::trunc(target.target) == target.target) {
            const catalogue::CategoryRecord category =
                session.catalogue.read_category(target.target);
            line += "  (category " + std::to_string(static_cast<long>(target.target)) + ", ";
            line += catalogue::without_fill(catalogue::field_text(category.name));
            line += ")";
        }
    }
    // One row, never wrapped onto the next.
    line.resize(std::min<std::size_t>(line.size(), console::kColumns - 1));
    session.console.print_line(line);
}

void draw_commands(console::Console& console) {
    for (const MenuEntry& entry : kMenu) {
        if (!entry.line.empty()) {
            console.print_line(entry.line);
        }
    }
    console.print_line();
}

void draw_menu(Session& session) {
    console::Console& console = session.console;
    ProgramState& state = session.state;
    draw_heading(session);

    // The window of five links around the selection; positions outside the
    // list print nothing. The five positions are counted by a whole-number
    // step: from 2^24 on, adding 1 to a single no longer changes it, and a
    // loop over the real positions would never end.
    constexpr int kWindowReach = kWindowHeight / 2;
    for (int step = -kWindowReach; step <= kWindowReach; ++step) {
        const console::Single i = state.selection + static_cast<console::Single>(step);
        if (i < 1 || i > state.view.link_count) {
            continue;
        }
        const catalogue::ViewEntry* entry = state.view.entry_at(i);
        if (entry == nullptr) {
            continue;
        }
        draw_window_line(console, catalogue::field_text(entry->name), i == state.selection);
    }

    // The player's menu shows the selected link's address on the row the
    // original leaves empty.
    const catalogue::ViewEntry* selected = state.view.entry_at(state.selection);
    if (session.menu == MenuKind::player && selected != nullptr) {
        draw_address_line(session, selected->address);
    } else {
        console.print_line();
    }
    draw_commands(console);
}

void menu_pass(Session& session) {
    draw_menu(session);
    const console::Key key = session.console.read_key();
    if (session.menu == MenuKind::player) {
        for (const PlayerKey& entry : player_keys()) {
            if (entry.key == key) {
                entry.run(session);
                return;
            }
        }
        if (session.state.recent_on_show && is_editing_key(key)) {
            return;
        }
    }
    for (const MenuEntry& entry : kMenu) {
        if (entry.key == key) {
            entry.run(session);
            return;
        }
    }
}

void run(console::Console& console, const std::filesystem::path& directory,
         const RunOptions& options) {
    launch::empty_launch_batch(directory);
    console.set_colour(kTextColour);
    console.clear_screen();
    console.print_line(kTitle);
    console.print_line(kBannerLine);
    console.print_line();

    catalogue::Catalogue catalogue(directory);
    Session session{console,        catalogue,    directory,     ProgramState{},
                    options.places, options.menu, options.recent};
    console.read_key();
    if (options.places != nullptr) {
        come_back(session, *options.places);
    } else {
        session.rebuild_view();
    }
    for (;;) {
        menu_pass(session);
    }
}

}  // namespace quorvel::app
