// A session for unit tests of the commands: catalogue files in a temporary
// directory, a console over scripted keys, and buffers and a view marked so
// that what a command read, rebuilt or left alone shows.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "console/console.hpp"
#include "console/keys/keys.hpp"
#include "state/program_state.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/fake_devices.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

namespace quorvel::testing {

// What the buffers hold before a command, so a read or an answer shows.
inline const std::string kSentinelLink = link_record("sentinel", 77, "untouched");
inline const std::string kSentinelName = blank_filled("sentinel", catalogue::kNameWidth);

inline std::string bytes_of(const catalogue::LinkRecord& record) {
    const auto bytes = catalogue::encode(record);
    return std::string(bytes.data(), bytes.size());
}

// The name CommandFixture::show() marks its view with.
inline const std::string kNotRebuilt = blank_filled("not rebuilt", catalogue::kNameWidth);

// The view as "count: name@record, ...", names without their trailing
// blanks, and " (not rebuilt)" while show()'s mark is there.
inline std::string listing(const catalogue::CategoryView& view) {
    std::ostringstream out;
    out << view.link_count << ":";
    for (std::size_t i = 0; i < view.stored; ++i) {
        out << (i == 0 ? " " : ", ") << trimmed(catalogue::field_text(view.entries[i].name)) << "@"
            << view.entries[i].record;
    }
    if (view.stored < view.entries.size() &&
        catalogue::field_text(view.entries[view.stored].name) == kNotRebuilt) {
        out << " (not rebuilt)";
    }
    return out.str();
}

// A session over catalogue files written from `categories` and `links`.
// show() puts a category on show with its view built, then marks the first
// entry past the listed ones, which no command may use: a command that
// rebuilds the view clears the mark, one that leaves it alone keeps it. The
// listed entries stay as built, since commands check a link against them.
class CommandFixture {
  public:
    // A previous category for tests in which no command may change it.
    static constexpr console::Single kPrevious = 1;

    CommandFixture(std::string_view categories, std::string_view links) {
        dir.write("categ.dat", categories);
        dir.write("grec.dat", links);
        catalogue_.emplace(dir.path());
        session_.emplace(state::Session{console, *catalogue_, dir.path(), dir.path(), {}});
        catalogue::LinkRecord& link = state().link_buffer;
        catalogue::set_field(link.name, "sentinel");
        link.category = 77;
        catalogue::set_field(link.address, "untouched");
        catalogue::set_field(state().category_buffer.name, "sentinel");
    }

    void show(console::Single current, console::Single previous, console::Single selection) {
        state().current_category = current;
        state().previous_category = previous;
        state().selection = selection;
        session().rebuild_view();
        if (state().view.stored < state().view.entries.size()) {
            catalogue::set_field(state().view.entries[state().view.stored].name, kNotRebuilt);
        }
    }
    void show(console::Single current, console::Single selection) {
        show(current, kPrevious, selection);
    }

    // Each answer is typed and ended with Enter.
    void type(const std::vector<std::string>& answers) {
        for (const std::string& answer : answers) {
            keys.add_text(answer);
            keys.add(console::ordinary_key(console::code::kEnter));
        }
    }

    std::vector<std::string> screen_rows(int count) const {
        std::vector<std::string> rows;
        for (int row = 0; row < count; ++row) {
            rows.push_back(trimmed(console.screen().row_text(row)));
        }
        return rows;
    }

    state::Session& session() { return *session_; }
    state::ProgramState& state() { return session_->state; }
    catalogue::Catalogue& catalogue() { return *catalogue_; }

    TempDir dir;
    ScriptedKeys keys;
    RecordingDisplay display;
    console::Console console{{keys, &display, nullptr}};

  private:
    std::optional<catalogue::Catalogue> catalogue_;
    std::optional<state::Session> session_;
};

}  // namespace quorvel::testing
