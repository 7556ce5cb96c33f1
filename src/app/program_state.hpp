// The program's whole state for one run, and the session that bundles it
// with the console and the catalogue for the commands.
#pragma once

#include <filesystem>

#include "app/resume.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"
#include "console/console.hpp"

namespace quorvel::app {

// Every counter, position and category number is a single-precision real,
// rounded to nearest, ties to even, where it becomes a record number or a
// list position.
struct ProgramState {
    console::Single current_category = 0;   // 0 is the main category
    console::Single previous_category = 0;  // the one shown before the last change, for Back
    console::Single selection = 1;          // 1-based position of the highlighted link
    catalogue::CategoryView view;
    catalogue::CategoryRecord category_buffer;
    catalogue::LinkRecord link_buffer;
};

struct Session {
    console::Console& console;
    catalogue::Catalogue& catalogue;
    // The folder that holds the catalogue and the launch batch.
    std::filesystem::path directory;
    ProgramState state;
    // With --resume, where the place is kept between runs; otherwise none.
    const PlaceStore* places = nullptr;

    void rebuild_view() {
        state.view = catalogue::load_category_view(catalogue, state.current_category);
    }

    // Keeps the place for the next run with --resume (and does nothing
    // without it). Called just before the program ends by Exit or by the
    // launch of a world, the two endings the next run comes back from.
    void keep_place() const {
        if (places != nullptr) {
            places->save({state.current_category, state.previous_category, state.selection});
        }
    }
};

}  // namespace quorvel::app
