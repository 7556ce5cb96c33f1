// Start-up, and the loop that puts the player's keys before the original
// menu's.
#include "app/start.hpp"

#include <optional>

#include "catalogue/catalogue.hpp"
#include "launch/launch_batch.hpp"
#include "launch/play.hpp"
#include "menu/main_menu.hpp"
#include "player/menu_rows.hpp"

namespace quorvel::app {

namespace {

// With --resume, the place the last run in this directory kept, as far as
// it still fits the catalogue as it now is; the place of a plain start when
// there is none.
void restore_place(state::Session& session, const state::PlaceStore& places) {
    const std::optional<state::Place> saved = places.load();
    if (!saved) {
        session.rebuild_view();
        return;
    }
    const state::Place place = state::fit_categories(*saved, session.catalogue.category_count());
    state::ProgramState& state = session.state;
    state.current_category = place.current_category;
    state.previous_category = place.previous_category;
    session.rebuild_view();
    state.selection = state::fit_selection(place.selection, state.view.link_count);
}

}  // namespace

void run(console::Console& console, const std::filesystem::path& directory,
         const RunOptions& options) {
    launch::empty_launch_batch(directory);
    menu::draw_banner(console);

    catalogue::Catalogue catalogue(directory);
    const state::PlaceStore* const places = options.places ? &*options.places : nullptr;
    state::Session session{console,
                           catalogue,
                           directory,
                           launch::default_game_directory(),
                           state::ProgramState{},
                           places,
                           options.recent ? &*options.recent : nullptr};
    console.read_key();
    if (places != nullptr) {
        restore_place(session, *places);
    } else {
        session.rebuild_view();
    }
    menu::MenuAdditions additions;
    if (options.menu == state::MenuKind::player) {
        additions = player::menu_additions();
        // In the player's menu Esc in a prompt's empty field leaves the
        // command, so that one begun by mistake can be left.
        console.set_empty_field_escape(console::EmptyFieldEscape::leaves_command);
    }
    for (;;) {
        menu::menu_pass(session, additions);
    }
}

}  // namespace quorvel::app
