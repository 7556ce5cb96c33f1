// Start-up and the main menu loop.
#include "app/main_menu.hpp"

#include <array>
#include <optional>

#include "app/resume.hpp"
#include "catalogue/catalogue.hpp"
#include "commands/category_editing.hpp"
#include "commands/link_editing.hpp"
#include "commands/navigation.hpp"
#include "launch/launch_batch.hpp"

namespace quorvel::app {

namespace {

constexpr int kTextColour = 3;      // cyan
constexpr int kSelectedColour = 4;  // red

constexpr std::string_view kTitle = "Vandrel Quorvel";
constexpr std::string_view kBannerLine = "A catalogue and launcher for ZZT worlds";
constexpr std::string_view kMainCategory = "Main Category";
constexpr std::string_view kNumberLabel = "Number :";

constexpr std::array<std::string_view, 11> kCommandLines = {
    "1. Rename Category", "2. Rename Link",           "3. Back",         "4. Exit",
    "5. New Link",        "6. Delete Link",           "7. New Category", "8. Change Address",
    "Space to use link",  "M to return to Main Menu", "+ and - to move",
};

void exit_program(Session& session) {
    session.keep_place();
    console::end_program();
}

constexpr std::array<MenuCommand, 12> kMenuCommands = {{
    {"1", commands::rename_category},
    {"2", commands::rename_link},
    {"3", commands::go_back},
    {" ", commands::use_link},
    {"5", commands::new_link},
    {"6", commands::delete_link},
    {"7", commands::new_category},
    {"8", commands::change_address},
    {"4", exit_program},
    {"+", commands::move_down},
    {"-", commands::move_up},
    {"m", commands::go_main},
}};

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

std::span<const MenuCommand> menu_commands() {
    return kMenuCommands;
}

void draw_menu(Session& session) {
    console::Console& console = session.console;
    ProgramState& state = session.state;

    console.clear_screen();
    console.print_line(kTitle);
    console.print_line();
    if (state.current_category == 0) {
        console.print_line(kMainCategory);
    } else {
        state.category_buffer = session.catalogue.read_category(state.current_category);
        console.print_line(catalogue::field_text(state.category_buffer.name));
        console.print_text(kNumberLabel);
        console.print_number_line(state.current_category);
    }
    console.print_line();

    // The window of five links around the selection; positions outside the
    // list print nothing. The five positions are counted by a whole-number
    // step: from 2^24 on, adding 1 to a single no longer changes it, and a
    // loop over the real positions would never end.
    constexpr int kWindowReach = 2;
    for (int step = -kWindowReach; step <= kWindowReach; ++step) {
        const float i = state.selection + static_cast<float>(step);
        if (i < 1 || i > state.view.link_count) {
            continue;
        }
        const catalogue::ViewEntry* entry = state.view.entry_at(i);
        if (entry == nullptr) {
            continue;
        }
        const bool selected = i == state.selection;
        if (selected) {
            console.set_colour(kSelectedColour);
        }
        console.print_line(catalogue::field_text(entry->name));
        if (selected) {
            console.set_colour(kTextColour);
        }
    }

    console.print_line();
    for (const std::string_view line : kCommandLines) {
        console.print_line(line);
    }
    console.print_line();
}

void menu_pass(Session& session) {
    draw_menu(session);
    const console::Key key = session.console.read_key();
    for (const MenuCommand& command : kMenuCommands) {
        if (command.key == key) {
            command.run(session);
            return;
        }
    }
}

void run(console::Console& console, const std::filesystem::path& directory,
         const PlaceStore* places) {
    launch::empty_launch_batch(directory);
    console.set_colour(kTextColour);
    console.clear_screen();
    console.print_line(kTitle);
    console.print_line(kBannerLine);
    console.print_line();

    catalogue::Catalogue catalogue(directory);
    Session session{console, catalogue, directory, ProgramState{}, places};
    console.read_key();
    if (places != nullptr) {
        come_back(session, *places);
    } else {
        session.rebuild_view();
    }
    for (;;) {
        menu_pass(session);
    }
}

}  // namespace quorvel::app
