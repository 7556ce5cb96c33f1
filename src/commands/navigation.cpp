// Navigation commands. Every number here is a single-precision real, as the
// state holds them; a category link's target is taken as it reads, fraction
// included (catalogue/address.hpp).
#include "commands/navigation.hpp"

#include <string_view>

#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "launch/launch_batch.hpp"

namespace quorvel::commands {

void show_category(state::Session& session, console::Single category) {
    state::ProgramState& state = session.state;
    state.previous_category = state.current_category;
    state.previous_selection = state.selection;
    state.current_category = category;
    state.selection = 1;
    session.rebuild_view();
}

void launch_link(state::Session& session) {
    session.keep_place();
    launch::launch(session.directory, session.catalogue,
                   catalogue::field_text(session.state.link_buffer.address));
}

void move_down(state::Session& session) {
    state::ProgramState& state = session.state;
    if (state.selection < state.view.link_count) {
        state.selection = state.selection + 1;
    }
}

void move_up(state::Session& session) {
    state::ProgramState& state = session.state;
    if (state.selection > 1) {
        state.selection = state.selection - 1;
    }
}

void go_main(state::Session& session) {
    show_category(session, 0);
}

void go_back(state::Session& session) {
    show_category(session, session.state.previous_category);
}

void use_link(state::Session& session) {
    use_link(session, nullptr);
}

void use_link(state::Session& session, BeforeLaunch before_launch) {
    state::ProgramState& state = session.state;
    // A selection that designates no listed link (an empty category, one
    // past the end after a delete, past the view's capacity) does nothing.
    const catalogue::ViewEntry* entry = state.view.entry_at(state.selection);
    if (entry == nullptr) {
        return;
    }
    long double category_count = 0;
    {
        const catalogue::CatalogueLock lock(session.catalogue);
        state.link_buffer = session.catalogue.read_link(entry->record);
        category_count = session.catalogue.category_count();
    }
    // Another program may have renamed, deleted or reused the link since the
    // view was built: then the view is rebuilt and nothing else done.
    if (!catalogue::still_listed(*entry, state.current_category, state.link_buffer)) {
        session.rebuild_view();
        return;
    }
    const std::string_view address = catalogue::field_text(state.link_buffer.address);
    if (catalogue::is_category_link(address)) {
        const catalogue::CategoryTarget target =
            catalogue::category_target(address, category_count);
        if (target.failure) {
            throw *target.failure;
        }
        if (target.shown) {
            show_category(session, target.target);
        }
        return;
    }
    if (launch::can_launch(address)) {
        if (before_launch != nullptr) {
            before_launch(session, entry->record);
        }
        launch_link(session);
    }
}

}  // namespace quorvel::commands
