// The find's loop: the index is built once when the find opens; every key
// either moves among the matches, ends the find, or edits the text, after
// which the matches are found again and the first one selected.
#include "player/find.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "catalogue/address.hpp"
#include "console/field/line_editor.hpp"
#include "console/keys/keys.hpp"
#include "menu/main_menu.hpp"
#include "player/menu_rows.hpp"
#include "player/player_menu.hpp"

namespace quorvel::player {

namespace {

// The selection after a moving key, or nullopt for a key that does not
// move among the matches.
std::optional<std::size_t> moved(const console::Key& key, std::size_t selected, std::size_t count) {
    if (!console::is_extended(key) || count == 0) {
        return std::nullopt;
    }
    const auto height = static_cast<std::size_t>(state::kWindowHeight);
    const std::size_t last = count - 1;
    switch (console::scan_of(key)) {
        case console::Scan::down:
            return std::min(selected + 1, last);
        case console::Scan::up:
            return selected == 0 ? 0 : selected - 1;
        case console::Scan::page_down:
            return std::min(selected + height, last);
        case console::Scan::page_up:
            return selected < height ? 0 : selected - height;
        default:
            return std::nullopt;
    }
}

bool leaves_find(const console::Key& key) {
    return key == console::ordinary_key(console::code::kEsc) ||
           key == console::ordinary_key(console::code::kCtrlC) ||
           key == console::extended_key(console::Scan::ctrl_break);
}

// Enter on a match: its category on show with it selected, as if the player
// had gone there from where the find began, then the link used as Space
// uses it. A category link's category is then shown with Back leading to
// where the find began.
void use_match(state::Session& session, const IndexedLink& match) {
    const state::Place from = session.place();
    // Another program may have changed the link file since the find began.
    if (!show_link(session, from, match.category, match.record, match.name)) {
        return;
    }
    const catalogue::ViewEntry* listed = session.state.view.entry_at(session.state.selection);
    const bool category_link = catalogue::is_category_link(catalogue::field_text(listed->address));
    if (!category_link) {
        // The menu as Space would find it, the find's row gone: a world
        // launched from here leaves the screen as a launch by Space does,
        // with the game's first line on the row after the commands.
        menu::draw_menu(session, menu_additions());
    }
    use_link(session);
    if (category_link) {
        session.state.previous_category = from.current_category;
        session.state.previous_selection = from.selection;
    }
}

}  // namespace

std::string find_row(std::string_view text, std::size_t match_count) {
    std::string row(kFindPrompt);
    row += text;
    row.resize(static_cast<std::size_t>(kFindFieldColumn) + kFindLength + 2, ' ');
    row += std::to_string(match_count);
    row += match_count == 1 ? " match" : " matches";
    return row;
}

void draw_find(state::Session& session, const FindIndex& index,
               const std::vector<std::size_t>& matches, std::size_t selected,
               std::string_view text) {
    console::Console& console = session.console;
    // The row under the title stays empty while the find's row names what
    // is being found.
    menu::draw_heading(session, {.title = heading_title});
    constexpr std::size_t kReach = state::kWindowHeight / 2;
    const std::size_t first = selected < kReach ? 0 : selected - kReach;
    const std::size_t end = std::min(matches.size(), selected + kReach + 1);
    for (std::size_t i = first; i < end; ++i) {
        menu::draw_window_line(console, catalogue::field_text(index.links()[matches[i]].name),
                               i == selected);
    }
    if (matches.empty()) {
        console.print_line();
    } else {
        const IndexedLink& link = index.links()[matches[selected]];
        draw_address_line(session, link.address, index.path_of(link.category));
    }
    menu::draw_commands(console);
    console.print_text(find_row(text, matches.size()));
}

namespace {

// The find's loop, its field starting with `text` (typed as a paste is).
void run_find(state::Session& session, std::string_view text) {
    const FindIndex index = FindIndex::build(session.catalogue, session.game_directory);
    console::LineEditor editor(kFindLength);
    editor.paste(text);
    session.console.beep(editor.take_beeps());
    std::vector<std::size_t> matches;
    index.find(editor.text(), matches);
    std::size_t selected = 0;
    for (;;) {
        draw_find(session, index, matches, selected, editor.text());
        const int row = session.console.screen().cursor_row();
        const console::Key key = session.console.read_field_key(
            row, kFindFieldColumn + static_cast<int>(editor.cursor()), editor.insert_mode());
        if (leaves_find(key)) {
            return;
        }
        if (const std::optional<std::size_t> to = moved(key, selected, matches.size())) {
            selected = *to;
            continue;
        }
        const std::string before = editor.text();
        const console::LineEditor::Result result = session.console.type_key(editor, key);
        if (result == console::LineEditor::Result::accepted) {
            if (!matches.empty()) {
                use_match(session, index.links()[matches[selected]]);
                return;
            }
            continue;
        }
        if (editor.text() != before) {
            index.find(editor.text(), matches);
            selected = 0;
        }
    }
}

}  // namespace

void find(state::Session& session) {
    run_find(session, {});
}

void find_pasted(state::Session& session) {
    run_find(session, session.console.pasted_text());
}

}  // namespace quorvel::player
