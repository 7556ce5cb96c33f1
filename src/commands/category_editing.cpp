// Category editing commands.
#include "commands/category_editing.hpp"

#include <string_view>

namespace quorvel::commands {

namespace {

constexpr std::string_view kNewNamePrompt = "New Name :";
constexpr std::string_view kNewCategoryPrompt = "New Category Name :";
constexpr std::string_view kCreatedAs = "Created as category number";

}  // namespace

void rename_category(app::Session& session) {
    // The main category has no record, so its name cannot change.
    if (session.state.current_category == 0) {
        return;
    }
    catalogue::CategoryRecord& category = session.state.category_buffer;
    catalogue::set_field(category.name,
                         session.console.input_field(kNewNamePrompt, catalogue::kNameWidth));
    session.catalogue.write_category(session.state.current_category, category);
}

void new_category(app::Session& session) {
    catalogue::CategoryRecord& category = session.state.category_buffer;
    catalogue::set_field(category.name,
                         session.console.input_field(kNewCategoryPrompt, catalogue::kNameWidth));
    // With a whole count this appends one record; a partial last record is
    // overwritten or the one after it written, as the count rounds.
    session.catalogue.write_category(static_cast<double>(session.catalogue.category_count() + 1),
                                     category);
    session.console.print_text(kCreatedAs);
    session.console.print_double_line(
        static_cast<console::Double>(session.catalogue.category_count()));
    session.console.read_key();
}

}  // namespace quorvel::commands
