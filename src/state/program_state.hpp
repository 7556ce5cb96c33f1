// The program's whole state for one run, and the session that bundles it
// with the console and the catalogue for the commands.
#pragma once

#include <filesystem>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"
#include "console/console.hpp"
#include "state/recent.hpp"
#include "state/resume.hpp"

namespace quorvel::state {

// The links the menu's window shows at once, the selection in the middle.
inline constexpr int kWindowHeight = 5;

// Every counter, position and category number is a single-precision real,
// rounded to nearest, ties to even, where it becomes a record number or a
// list position.
struct ProgramState {
    console::Single current_category = 0;   // 0 is the main category
    console::Single previous_category = 0;  // the one shown before the last change, for Back
    console::Single selection = 1;          // 1-based position of the highlighted link
    // The selection the previous category had when it was left, to which
    // the player's Back returns (the original menu's Back starts at 1).
    console::Single previous_selection = 1;
    // The player's recently-played list is on show in place of the current
    // category (whose selection is kept here meanwhile), listing
    // recent_links in the view.
    bool recent_on_show = false;
    console::Single selection_under_recent = 1;
    std::vector<RecentLink> recent_links;
    catalogue::CategoryView view;
    catalogue::CategoryRecord category_buffer;
    catalogue::LinkRecord link_buffer;
};

// Which menu runs: the original one, or the player's (--player), which adds
// the find, more moving keys, Back to the place left, the recently-played
// list and the selected link's address.
enum class MenuKind { original, player };

struct Session {
    console::Console& console;
    catalogue::Catalogue& catalogue;
    // The folder that holds the catalogue and the launch batch.
    std::filesystem::path directory;
    // The folder the game and its worlds are in, where an import's aliases
    // lead from: QUORVEL_ZZT_DIR when set, else the current folder, as
    // quorvel play looks them up.
    std::filesystem::path game_directory;
    ProgramState state;
    // With --resume, where the place is kept between runs; otherwise none.
    const PlaceStore* places = nullptr;
    // With the player's menu, where the recently-played list is kept (none
    // when no state directory is known: the list then stays empty).
    const RecentStore* recent = nullptr;

    void rebuild_view() {
        state.view = catalogue::load_category_view(catalogue, state.current_category);
    }

    // Keeps the place for the next run with --resume (and does nothing
    // without it). Called just before the program ends by Exit or by the
    // launch of a world, the two endings the next run comes back from.
    void keep_place() const {
        if (places != nullptr) {
            places->save(place());
        }
    }

    // Where the menu is: the category on show (the one under the
    // recently-played list while that is on show) with its selection.
    Place place() const {
        return {state.current_category, state.previous_category,
                state.recent_on_show ? state.selection_under_recent : state.selection};
    }
};

}  // namespace quorvel::state
