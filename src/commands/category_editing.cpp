// Category editing commands. The name is asked first; the count and the
// write are then one step under the catalogue's lock, flushed to the device
// before the next key is read, so that a category another program added
// while the prompt was open is counted and kept.
#include "commands/category_editing.hpp"

#include <string_view>

#include "catalogue/catalogue_lock.hpp"

namespace quorvel::commands {

namespace {

constexpr std::string_view kNewNamePrompt = "New Name :";
constexpr std::string_view kNewCategoryPrompt = "New Category Name :";
constexpr std::string_view kCreatedAs = "Created as category number";

}  // namespace

void rename_category(state::Session& session) {
    // The main category has no record, so its name cannot change.
    if (session.state.current_category == 0) {
        return;
    }
    catalogue::CategoryRecord& category = session.state.category_buffer;
    catalogue::set_field(category.name,
                         session.console.input_field(kNewNamePrompt, catalogue::kNameWidth));
    const catalogue::CatalogueLock lock(session.catalogue);
    session.catalogue.write_category(session.state.current_category, category);
    session.catalogue.flush();
}

void new_category(state::Session& session) {
    catalogue::CategoryRecord& category = session.state.category_buffer;
    catalogue::set_field(category.name,
                         session.console.input_field(kNewCategoryPrompt, catalogue::kNameWidth));
    long double created = 0;
    {
        // With a whole count this appends one record; a partial last record
        // is overwritten or the one after it written, as the count rounds.
        const catalogue::CatalogueLock lock(session.catalogue);
        session.catalogue.write_category(
            static_cast<double>(session.catalogue.category_count() + 1), category);
        created = session.catalogue.category_count();
        session.catalogue.flush();
    }
    session.console.print_text(kCreatedAs);
    session.console.print_double_line(static_cast<console::Double>(created));
    session.console.read_key();
}

}  // namespace quorvel::commands
