// The original menu: its table, its drawing and one pass of its loop.
#include "menu/main_menu.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "commands/category_editing.hpp"
#include "commands/link_editing.hpp"
#include "commands/navigation.hpp"

namespace quorvel::menu {

namespace {

constexpr int kSelectedColour = 4;  // red

constexpr std::string_view kTitle = "Vandrel Quorvel";
constexpr std::string_view kBannerLine = "A catalogue and launcher for ZZT worlds";
constexpr std::string_view kNumberLabel = "Number :";

void exit_program(state::Session& session) {
    session.keep_place();
    console::end_program();
}

// One entry of the menu: a command's line in the list the menu prints, and
// the key that runs it. "+ and - to move" stands for two keys; the entry of
// "-" prints nothing of its own.
struct MenuEntry {
    std::string_view line;
    std::string_view key;
    void (*run)(state::Session&);
    bool changes_catalogue = false;
};

// The entries in the order their lines are printed. A key is looked up in
// the same order; no two entries share a key, so the order of the lookup
// decides nothing.
constexpr std::array<MenuEntry, 12> kMenu = {{
    {"1. Rename Category", "1", commands::rename_category, true},
    {"2. Rename Link", "2", commands::rename_link, true},
    {"3. Back", "3", commands::go_back},
    {"4. Exit", "4", exit_program},
    {"5. New Link", "5", commands::new_link, true},
    {"6. Delete Link", "6", commands::delete_link, true},
    {"7. New Category", "7", commands::new_category, true},
    {"8. Change Address", "8", commands::change_address, true},
    {"Space to use link", " ", commands::use_link},
    {"M to return to Main Menu", "m", commands::go_main},
    {"+ and - to move", "+", commands::move_down},
    {"", "-", commands::move_up},
}};

}  // namespace

bool changes_catalogue(const console::Key& key) {
    return std::any_of(kMenu.begin(), kMenu.end(), [&](const MenuEntry& entry) {
        return entry.changes_catalogue && entry.key == key;
    });
}

void draw_heading(state::Session& session, const MenuAdditions& additions) {
    console::Console& console = session.console;
    state::ProgramState& state = session.state;

    console.clear_screen();
    console.print_line(kTitle);
    console.print_line(additions.note);
    const std::string_view title =
        additions.title != nullptr ? additions.title(session) : std::string_view{};
    if (!title.empty()) {
        console.print_line(title);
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

std::vector<std::string_view> command_lines() {
    std::vector<std::string_view> lines;
    for (const MenuEntry& entry : kMenu) {
        if (!entry.line.empty()) {
            lines.push_back(entry.line);
        }
    }
    return lines;
}

void draw_commands(console::Console& console) {
    for (const std::string_view line : command_lines()) {
        console.print_line(line);
    }
    console.print_line();
}

void draw_menu(state::Session& session, const MenuAdditions& additions) {
    console::Console& console = session.console;
    state::ProgramState& state = session.state;
    draw_heading(session, additions);

    // The window of five links around the selection; positions outside the
    // list print nothing. The five positions are counted by a whole-number
    // step: from 2^24 on, adding 1 to a single no longer changes it, and a
    // loop over the real positions would never end.
    constexpr int kWindowReach = state::kWindowHeight / 2;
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

    // The row under the window is empty unless the additions fill it.
    const catalogue::ViewEntry* selected = state.view.entry_at(state.selection);
    if (additions.under_window != nullptr && selected != nullptr) {
        additions.under_window(session, *selected);
    } else {
        console.print_line();
    }
    draw_commands(console);
}

namespace {

// Runs the command of `key`, if it has one (in the additions' keys first).
void dispatch(state::Session& session, const console::Key& key, const MenuAdditions& additions) {
    if (additions.run_key != nullptr && additions.run_key(session, key)) {
        return;
    }
    for (const MenuEntry& entry : kMenu) {
        if (entry.key == key) {
            entry.run(session);
            return;
        }
    }
}

}  // namespace

void menu_pass(state::Session& session, const MenuAdditions& additions) {
    draw_menu(session, additions);
    const console::Key key = session.console.read_key();
    try {
        dispatch(session, key, additions);
    } catch (const console::CommandLeft&) {
        // Esc in an empty field left the command; the next pass draws the
        // menu as it was.
    }
}

void draw_banner(console::Console& console) {
    console.set_colour(kTextColour);
    console.clear_screen();
    console.print_line(kTitle);
    console.print_line(kBannerLine);
    console.print_line();
}

}  // namespace quorvel::menu
