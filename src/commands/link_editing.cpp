// Link editing commands. Each asks for its text below the menu, writes one
// record of the link file in place and rebuilds the view; none asks for
// confirmation and none moves the selection.
#include "commands/link_editing.hpp"

#include <cmath>

#include "console/reals.hpp"

namespace quorvel::commands {

namespace {

// The record of the selected link, or nothing when the selection designates
// no listed link: then no record of another category or a deleted slot is
// ever read or written.
const catalogue::ViewEntry* selected_entry(const app::Session& session) {
    return session.state.view.entry_at(session.state.selection);
}

}  // namespace

void rename_link(app::Session& session) {
    const catalogue::ViewEntry* entry = selected_entry(session);
    if (entry == nullptr) {
        return;
    }
    const std::int16_t record = entry->record;
    catalogue::LinkRecord& link = session.state.link_buffer;
    link = session.catalogue.read_link(record);
    catalogue::set_field(link.name,
                         session.console.input_field(kNewLinkNamePrompt, catalogue::kNameWidth));
    session.catalogue.write_link(record, link);
    session.rebuild_view();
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
    const catalogue::ViewEntry* entry = selected_entry(session);
    if (entry == nullptr) {
        return;
    }
    const std::int16_t record = entry->record;
    catalogue::LinkRecord& link = session.state.link_buffer;
    link = session.catalogue.read_link(record);
    link.category = catalogue::kDeletedSlot;
    session.catalogue.write_link(record, link);
    session.rebuild_view();
}

void change_address(app::Session& session) {
    const catalogue::ViewEntry* entry = selected_entry(session);
    if (entry == nullptr) {
        return;
    }
    const std::int16_t record = entry->record;
    catalogue::LinkRecord& link = session.state.link_buffer;
    link = session.catalogue.read_link(record);
    catalogue::set_field(link.address,
                         session.console.input_field(kNewAddressPrompt, catalogue::kAddressWidth));
    session.catalogue.write_link(record, link);
    session.rebuild_view();
}

}  // namespace quorvel::commands
