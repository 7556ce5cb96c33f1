// Link editing commands. Each asks for its text below the menu, writes one
// record of the link file in place and rebuilds the view; none asks for
// confirmation and none moves the selection.
#include "commands/link_editing.hpp"

#include <cmath>

#include "console/numbers/reals.hpp"

namespace quorvel::commands {

namespace {

// Reads the selected link into the link buffer, lets `change` alter it,
// writes it back in place and rebuilds the view. When the selection
// designates no listed link nothing is read or written, so a record of
// another category or a deleted slot is never touched.
template <typename Change>
void change_selected_link(app::Session& session, Change change) {
    const catalogue::ViewEntry* entry = session.state.view.entry_at(session.state.selection);
    if (entry == nullptr) {
        return;
    }
    const std::int16_t record = entry->record;
    catalogue::LinkRecord& link = session.state.link_buffer;
    link = session.catalogue.read_link(record);
    change(link);
    session.catalogue.write_link(record, link);
    session.rebuild_view();
}

}  // namespace

void rename_link(app::Session& session) {
    change_selected_link(session, [&](catalogue::LinkRecord& link) {
        catalogue::set_field(
            link.name, session.console.input_field(kNewLinkNamePrompt, catalogue::kNameWidth));
    });
}

void new_link(app::Session& session) {
    catalogue::LinkRecord& link = session.state.link_buffer;
    link.category = console::to_integer(session.state.current_category);
    catalogue::set_field(link.name,
                         session.console.input_field(kLinkNamePrompt, catalogue::kNameWidth));
    catalogue::set_field(link.address,
                         session.console.input_field(kAddressPrompt, catalogue::kAddressWidth));

    // The first deleted slot is reused, so the file only grows when none
    // is free.
    const long double count = session.catalogue.link_record_count();
    for (std::int64_t record = 1; record <= count; ++record) {
        const catalogue::LinkRecord scratch =
            session.catalogue.read_link(static_cast<double>(record));
        if (scratch.category == catalogue::kDeletedSlot) {
            session.catalogue.write_link(static_cast<double>(record), link);
            session.rebuild_view();
            return;
        }
    }
    session.catalogue.append_link(link);
    session.rebuild_view();
}

void delete_link(app::Session& session) {
    // Name and address stay in the file; only the category marks the slot.
    change_selected_link(
        session, [](catalogue::LinkRecord& link) { link.category = catalogue::kDeletedSlot; });
}

void change_address(app::Session& session) {
    change_selected_link(session, [&](catalogue::LinkRecord& link) {
        catalogue::set_field(
            link.address, session.console.input_field(kNewAddressPrompt, catalogue::kAddressWidth));
    });
}

}  // namespace quorvel::commands
