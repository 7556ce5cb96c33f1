// Link editing commands. Each asks for its text below the menu, writes one
// record of the link file in place and rebuilds the view; none asks for
// confirmation and none moves the selection. Another program may change
// the link file while a prompt is open, so the file work comes after the
// prompts, as one step under the catalogue's lock, and is flushed to the
// device before the next key is read.
#include "commands/link_editing.hpp"

#include <cmath>
#include <string_view>

#include "catalogue/catalogue_lock.hpp"
#include "catalogue/listing.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::commands {

namespace {

constexpr std::string_view kNewLinkNamePrompt = "New Link Name :";
constexpr std::string_view kLinkNamePrompt = "Link Name :";
constexpr std::string_view kAddressPrompt = "Address (use %c then number for a category) :";
constexpr std::string_view kNewAddressPrompt =
    "New Link Address (use %c then number for a category) :";
constexpr std::string_view kChangedElsewhere =
    "This link was changed by another program; nothing was written";

// What a command does to the selected link: the prompt it asks (none for
// Delete) and how the answer changes the record.
struct SelectedLinkChange {
    std::string_view prompt;
    std::size_t width;
    void (*apply)(catalogue::LinkRecord& link, std::string_view answer);
};

// Reads the selected link into the link buffer, asks for the answer, then,
// in one locked step, reads the record again, changes it and writes it back
// in place; the view is rebuilt. When the selection designates no listed
// link nothing is read or written, so a record of another category or a
// deleted slot is never touched. When the record no longer holds the link
// the view listed (another program renamed, deleted or reused it), before
// the prompt or while it was open, nothing is written: the prompt is still
// asked and answered as usual, so that what the user types for it never
// runs as menu commands, and a line says why nothing happened and waits for
// a key before the view is rebuilt to show the catalogue as it now is.
void change_selected_link(state::Session& session, const SelectedLinkChange& change) {
    const catalogue::ViewEntry* listed = session.state.view.entry_at(session.state.selection);
    if (listed == nullptr) {
        return;
    }
    // A copy: the view may be rebuilt below.
    const catalogue::ViewEntry entry = *listed;
    const console::Single category = session.state.current_category;
    catalogue::LinkRecord& link = session.state.link_buffer;
    link = session.catalogue.read_link(entry.record);
    std::string answer;
    if (!change.prompt.empty()) {
        answer = session.console.input_field(change.prompt, change.width);
    }
    bool written = false;
    {
        const catalogue::CatalogueLock lock(session.catalogue);
        link = session.catalogue.read_link(entry.record);
        if (catalogue::still_listed(entry, category, link)) {
            change.apply(link, answer);
            session.catalogue.write_link(entry.record, link);
            session.catalogue.flush();
            written = true;
        }
    }
    if (!written) {
        session.console.print_line(kChangedElsewhere);
        session.console.read_key();
    }
    session.rebuild_view();
}

// The first deleted slot of the link file, or 0 when there is none. The
// whole file is searched, in large blocks; a signal from outside ends a long
// search before anything is written. Leaves the record after the last whole
// one as the next record.
std::int64_t first_free_slot(catalogue::Catalogue& catalogue) {
    const auto last = static_cast<std::int64_t>(catalogue.link_record_count());
    std::int64_t free_slot = 0;
    catalogue::walk_links(
        catalogue, 1, last,
        [&](std::int64_t number, std::span<const char, catalogue::kLinkRecordSize> record) {
            if (catalogue::link_category(record) != catalogue::kDeletedSlot) {
                return catalogue::Walk::go_on;
            }
            free_slot = number;
            return catalogue::Walk::stop;
        });
    return free_slot;
}

}  // namespace

void rename_link(state::Session& session) {
    change_selected_link(session,
                         {.prompt = kNewLinkNamePrompt,
                          .width = catalogue::kNameWidth,
                          .apply = [](catalogue::LinkRecord& link, std::string_view answer) {
                              catalogue::set_field(link.name, answer);
                          }});
}

void new_link(state::Session& session) {
    catalogue::LinkRecord& link = session.state.link_buffer;
    link.category = console::to_integer(session.state.current_category);
    catalogue::set_field(link.name,
                         session.console.input_field(kLinkNamePrompt, catalogue::kNameWidth));
    catalogue::set_field(link.address,
                         session.console.input_field(kAddressPrompt, catalogue::kAddressWidth));
    {
        const catalogue::CatalogueLock lock(session.catalogue);
        const std::int64_t free_slot = first_free_slot(session.catalogue);
        // The first deleted slot is reused, so the file only grows when none
        // is free.
        if (free_slot != 0) {
            session.catalogue.write_link(static_cast<double>(free_slot), link);
        } else {
            // Directly after the last whole record, which the search read last.
            session.catalogue.append_link(link);
        }
        session.catalogue.flush();
    }
    session.rebuild_view();
}

void delete_link(state::Session& session) {
    // Name and address stay in the file; only the category marks the slot.
    change_selected_link(session,
                         {.prompt = {},
                          .width = 0,
                          .apply = [](catalogue::LinkRecord& link, std::string_view /*answer*/) {
                              link.category = catalogue::kDeletedSlot;
                          }});
}

void change_address(state::Session& session) {
    change_selected_link(session,
                         {.prompt = kNewAddressPrompt,
                          .width = catalogue::kAddressWidth,
                          .apply = [](catalogue::LinkRecord& link, std::string_view answer) {
                              catalogue::set_field(link.address, answer);
                          }});
}

}  // namespace quorvel::commands
