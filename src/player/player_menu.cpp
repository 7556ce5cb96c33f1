// The player's key table and its commands.
#include "player/player_menu.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "catalogue/catalogue_lock.hpp"
#include "catalogue/listing.hpp"
#include "commands/navigation.hpp"
#include "launch/launch_batch.hpp"
#include "menu/main_menu.hpp"
#include "player/find.hpp"
#include "player/help_screen.hpp"
#include "player/preview.hpp"
#include "state/recent.hpp"

namespace quorvel::player {

namespace {

// The column the help text starts in, after the key names.
constexpr std::size_t kHelpColumn = 16;

// Leaves the recently-played list for the category under it, with the
// selection it had.
void leave_recent(state::Session& session) {
    state::ProgramState& state = session.state;
    if (!state.recent_on_show) {
        return;
    }
    state.recent_on_show = false;
    state.recent_links.clear();
    state.selection = state.selection_under_recent;
    session.rebuild_view();
}

// Puts the world link about to be launched at the head of the
// recently-played list.
void note_launch(state::Session& session, std::int16_t record) {
    if (session.recent != nullptr) {
        session.recent->save(
            state::with_launch(session.recent->load(), {record, session.state.link_buffer}));
    }
}

// Space in the recently-played list: the link is launched when its record
// still holds it; otherwise the list is shown again as it now is.
void use_recent_link(state::Session& session) {
    state::ProgramState& state = session.state;
    const catalogue::ViewEntry* entry = state.view.entry_at(state.selection);
    if (entry == nullptr) {
        return;
    }
    const state::RecentLink launched =
        state.recent_links[static_cast<std::size_t>(std::nearbyint(state.selection)) - 1];
    state.link_buffer = session.catalogue.read_link(launched.record);
    if (!state::still_holds(launched, state.link_buffer)) {
        show_recently_played(session);
        return;
    }
    if (!launch::can_launch(catalogue::field_text(state.link_buffer.address))) {
        return;
    }
    // The link is shown in its own category, as the find shows a match, so
    // that the place kept for the next run is the link played.
    const state::Place from = session.place();
    if (!show_link(session, from, launched.link.category, launched.record, launched.link.name)) {
        show_recently_played(session);
        return;
    }
    note_launch(session, launched.record);
    commands::launch_link(session);
}

void move_to(state::Session& session, console::Single position) {
    state::ProgramState& state = session.state;
    if (state.view.link_count >= 1) {
        state.selection = std::clamp(position, 1.0F, state.view.link_count);
    }
}

// The records of `kept` that the menu still lists holding what was
// launched, by one walk over the link file.
std::vector<bool> still_listed(catalogue::Catalogue& catalogue,
                               const std::vector<state::RecentLink>& kept) {
    std::vector<bool> listed(kept.size(), false);
    std::unordered_multimap<std::int64_t, std::size_t> wanted;
    for (std::size_t at = 0; at < kept.size(); ++at) {
        wanted.emplace(kept[at].record, at);
    }
    constexpr std::size_t kCategorySlots = 32768;
    std::vector<std::size_t> listed_in(kCategorySlots, 0);
    catalogue::walk_links(
        catalogue, 1, catalogue::kLastListableRecord,
        [&](std::int64_t number, std::span<const char, catalogue::kLinkRecordSize> record) {
            const std::int16_t category = catalogue::link_category(record);
            if (category < 0 ||
                catalogue::listing_of(number, category,
                                      listed_in[static_cast<std::size_t>(category)]) !=
                    catalogue::Listing::listed) {
                return catalogue::Walk::go_on;
            }
            ++listed_in[static_cast<std::size_t>(category)];
            const auto [first, end] = wanted.equal_range(number);
            for (auto it = first; it != end; ++it) {
                listed[it->second] =
                    state::still_holds(kept[it->second], catalogue::decode_link(record));
            }
            return catalogue::Walk::go_on;
        });
    return listed;
}

}  // namespace

std::span<const PlayerKey> keys() {
    using console::extended_key;
    using console::Scan;
    static const std::array<PlayerKey, 17> table = {{
        {extended_key(Scan::down), "Down, Up", "move as + and -", commands::move_down},
        {extended_key(Scan::up), "", "", commands::move_up},
        {extended_key(Scan::page_down), "PgDn, PgUp", "move by the window's five links", page_down},
        {extended_key(Scan::page_up), "", "", page_up},
        {extended_key(Scan::home), "Home, End", "go to the first, the last link", move_first},
        {extended_key(Scan::end), "", "", move_last},
        {"M", "M", "the main category, as m", go_main},
        {"/", "/",
         "find a link by the words of its name, category path or file:\n"
         "Up, Down, PgUp, PgDn move among the matches,\n"
         "Enter uses one as Space would, Esc or Ctrl-C\n"
         "leaves with nothing changed",
         find, "to find"},
        // A paste starts the find with the pasted text, so that a pasted
        // name finds its link instead of running its characters as commands.
        {extended_key(Scan::paste), "", "", find_pasted},
        {"r", "r",
         "the last " + std::to_string(state::kRecentLimit) + " worlds launched here, newest first",
         show_recently_played, "for recently played"},
        {"v", "v",
         "the selected world's title board as the game\n"
         "draws it, with its file's details; Space plays it",
         preview_link},
        {"?", "?, F1", "a screen of every key; any key returns to the menu", show_help, "for help"},
        {extended_key(Scan::f1), "", "", show_help},
        // Ctrl-Z is taken before any key is handed over (the console stops
        // the program at it, in the find and at prompts too): the row is
        // here for its help, and keeps it from the original menu.
        {console::ordinary_key(console::code::ctrl('Z')), "Ctrl-Z",
         "stop the program, also in the find and at a\n"
         "prompt (fg brings it back as it was)",
         nullptr},
        // The original menu's keys that the player's menu runs its own way.
        {"m", "", "", go_main},
        {"3", "", "", go_back},
        {" ", "", "", use_link},
    }};
    return table;
}

std::vector<std::string> help_lines() {
    std::vector<std::string> lines;
    for (const PlayerKey& row : keys()) {
        if (row.shown.empty()) {
            continue;
        }
        std::string_view help = row.help;
        std::string line(row.shown);
        for (;;) {
            line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
            const std::size_t end = help.find('\n');
            line += help.substr(0, end);
            lines.push_back(line);
            if (end == std::string_view::npos) {
                break;
            }
            help.remove_prefix(end + 1);
            line.clear();
        }
    }
    return lines;
}

std::string menu_note() {
    std::string note;
    for (const PlayerKey& row : keys()) {
        if (row.on_menu.empty()) {
            continue;
        }
        if (!note.empty()) {
            note += ", ";
        }
        note += row.key;
        note += ' ';
        note += row.on_menu;
    }
    return note;
}

bool run_key(state::Session& session, const console::Key& key) {
    for (const PlayerKey& row : keys()) {
        if (row.key == key) {
            if (row.run != nullptr) {
                row.run(session);
            }
            return true;
        }
    }
    return session.state.recent_on_show && menu::changes_catalogue(key);
}

void page_down(state::Session& session) {
    move_to(session, session.state.selection + static_cast<console::Single>(state::kWindowHeight));
}

void page_up(state::Session& session) {
    move_to(session, session.state.selection - static_cast<console::Single>(state::kWindowHeight));
}

void move_first(state::Session& session) {
    move_to(session, 1);
}

void move_last(state::Session& session) {
    move_to(session, session.state.view.link_count);
}

void go_main(state::Session& session) {
    leave_recent(session);
    commands::go_main(session);
}

void go_back(state::Session& session) {
    state::ProgramState& state = session.state;
    if (state.recent_on_show) {
        leave_recent(session);
        return;
    }
    const console::Single selection = state.previous_selection;
    commands::show_category(session, state.previous_category);
    state.selection = state::fit_selection(selection, state.view.link_count);
}

void use_link(state::Session& session) {
    if (session.state.recent_on_show) {
        use_recent_link(session);
        return;
    }
    commands::use_link(session, note_launch);
}

void show_recently_played(state::Session& session) {
    state::ProgramState& state = session.state;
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
    const std::vector<state::RecentLink> kept = session.recent->load();
    if (kept.empty()) {
        return;
    }
    std::vector<bool> listed;
    {
        const catalogue::CatalogueLock lock(session.catalogue);
        listed = still_listed(session.catalogue, kept);
    }
    for (std::size_t at = 0; at < kept.size(); ++at) {
        if (listed[at]) {
            state.view.add(kept[at].record, kept[at].link.name, kept[at].link.address);
            state.recent_links.push_back(kept[at]);
        }
    }
}

bool show_link(state::Session& session, const state::Place& from, std::int16_t category,
               std::int16_t record, const catalogue::NameField& name) {
    show_at(session, from, category, 1);
    const catalogue::CategoryView& view = session.state.view;
    const auto end = view.entries.begin() + view.stored;
    const auto listed =
        std::find_if(view.entries.begin(), end, [&](const catalogue::ViewEntry& entry) {
            return entry.record == record && entry.name == name;
        });
    if (listed == end) {
        return false;
    }
    session.state.selection = static_cast<console::Single>(listed - view.entries.begin() + 1);
    return true;
}

void show_at(state::Session& session, const state::Place& from, console::Single category,
             console::Single position) {
    leave_recent(session);
    state::ProgramState& state = session.state;
    state.previous_category = from.current_category;
    state.previous_selection = from.selection;
    state.current_category = category;
    session.rebuild_view();
    state.selection = state::fit_selection(position, state.view.link_count);
}

}  // namespace quorvel::player
