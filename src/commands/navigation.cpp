// Navigation commands. Every number here is a single-precision real, as the
// state holds them; a category link's target is taken as it reads, fraction
// included (catalogue/address.hpp).
#include "commands/navigation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/recent.hpp"
#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "launch/launch_batch.hpp"

namespace quorvel::commands {

namespace {

bool is_player(const app::Session& session) {
    return session.menu == app::MenuKind::player;
}

// Leaves the recently-played list for the category under it, with the
// selection it had.
void leave_recent(app::Session& session) {
    app::ProgramState& state = session.state;
    if (!state.recent_on_show) {
        return;
    }
    state.recent_on_show = false;
    state.recent_links.clear();
    state.selection = state.selection_under_recent;
    session.rebuild_view();
}

void show_category(app::Session& session, console::Single category) {
    leave_recent(session);
    app::ProgramState& state = session.state;
    state.previous_category = state.current_category;
    state.previous_selection = state.selection;
    state.current_category = category;
    state.selection = 1;
    session.rebuild_view();
}

// Launches the world link the selection designates (already read afresh
// into the link buffer), first putting it at the head of the
// recently-played list and keeping the place.
[[noreturn]] void launch_selected(app::Session& session, std::int16_t record) {
    if (is_player(session) && session.recent != nullptr) {
        session.recent->save(
            app::with_launch(session.recent->load(), {record, session.state.link_buffer}));
    }
    session.keep_place();
    launch::launch(session.directory, session.catalogue,
                   catalogue::field_text(session.state.link_buffer.address));
}

// Space in the recently-played list: the link is launched when its record
// still holds it; otherwise the list is shown again as it now is.
void use_recent_link(app::Session& session) {
    app::ProgramState& state = session.state;
    const catalogue::ViewEntry* entry = state.view.entry_at(state.selection);
    if (entry == nullptr) {
        return;
    }
    const app::RecentLink launched =
        state.recent_links[static_cast<std::size_t>(std::nearbyint(state.selection)) - 1];
    state.link_buffer = session.catalogue.read_link(launched.record);
    if (!app::still_holds(launched, state.link_buffer)) {
        show_recently_played(session);
        return;
    }
    if (launch::can_launch(catalogue::field_text(state.link_buffer.address))) {
        launch_selected(session, launched.record);
    }
}

void move_to(app::Session& session, console::Single position) {
    app::ProgramState& state = session.state;
    if (state.view.link_count >= 1) {
        state.selection = std::clamp(position, 1.0F, state.view.link_count);
    }
}

}  // namespace

void move_down(app::Session& session) {
    app::ProgramState& state = session.state;
    if (state.selection < state.view.link_count) {
        state.selection = state.selection + 1;
    }
}

void move_up(app::Session& session) {
    app::ProgramState& state = session.state;
    if (state.selection > 1) {
        state.selection = state.selection - 1;
    }
}

void page_down(app::Session& session) {
    move_to(session, session.state.selection + static_cast<console::Single>(app::kWindowHeight));
}

void page_up(app::Session& session) {
    move_to(session, session.state.selection - static_cast<console::Single>(app::kWindowHeight));
}

void move_first(app::Session& session) {
    move_to(session, 1);
}

void move_last(app::Session& session) {
    move_to(session, session.state.view.link_count);
}

void go_main(app::Session& session) {
    show_category(session, 0);
}

void go_back(app::Session& session) {
    app::ProgramState& state = session.state;
    if (!is_player(session)) {
        show_category(session, state.previous_category);
        return;
    }
    // From the recently-played list, Back shows the category under it.
    if (state.recent_on_show) {
        leave_recent(session);
        return;
    }
    const console::Single selection = state.previous_selection;
    show_category(session, state.previous_category);
    state.selection = app::fit_selection(selection, state.view.link_count);
}

void show_recently_played(app::Session& session) {
    app::ProgramState& state = session.state;
    if (!state.recent_on_show) {
        state.selection_under_recent = state.selection;
    }
    state.recent_on_show = true;
    state.recent_links.clear();
    state.view = catalogue::CategoryView{};
    state.selection = 1;
    if (session.recent == nullptr) {
        return;
    }
    const std::vector<app::RecentLink> kept = session.recent->load();
    const catalogue::CatalogueLock lock(session.catalogue);
    const auto records = static_cast<std::int64_t>(session.catalogue.link_record_count());
    for (const app::RecentLink& launched : kept) {
        if (launched.record > records) {
            continue;
        }
        if (!app::still_holds(launched, session.catalogue.read_link(launched.record))) {
            continue;
        }
        catalogue::ViewEntry& entry = state.view.entries[state.recent_links.size()];
        entry = {.name = launched.link.name,
                 .record = launched.record,
                 .address = launched.link.address};
        state.recent_links.push_back(launched);
    }
    state.view.stored = state.recent_links.size();
    state.view.link_count = static_cast<console::Single>(state.view.stored);
}

void show_at(app::Session& session, const app::Place& from, console::Single category,
             console::Single position) {
    leave_recent(session);
    app::ProgramState& state = session.state;
    state.previous_category = from.current_category;
    state.previous_selection = from.selection;
    state.current_category = category;
    session.rebuild_view();
    state.selection = app::fit_selection(position, state.view.link_count);
}

void use_link(app::Session& session) {
    app::ProgramState& state = session.state;
    if (state.recent_on_show) {
        use_recent_link(session);
        return;
    }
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
        launch_selected(session, entry->record);
    }
}

}  // namespace quorvel::commands
