// The rows the player's menu draws on the original menu's screen: the row
// under the window, with the selected link's address, and the
// recently-played list's title in place of the category's.
#include "player/menu_rows.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "menu/main_menu.hpp"
#include "state/program_state.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/fake_devices.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::player {
namespace {

// The player's menu shows the selected link's address on the row under the
// window; a category link says where it leads, and a world reached through
// an import's alias is shown by the file the alias leads to, cut in the
// middle to fit. The catalogue has two categories, "Dungeons" (1) and
// "Nowhere Else" (2).
TEST(PlayersMenuRows, TheRowUnderTheWindowShowsTheSelectedLinksAddress) {
    struct AddressCase {
        std::string address;
        std::string row;
        std::string alias_holds = {};  // what the alias the address names holds
    };
    const std::string long_folder = "Author Name/" + std::string(70, 'x');
    const std::vector<AddressCase> cases = {
        {"worlds/TOWN", "Address: worlds/TOWN"},
        {"%c1", "Address: %c1  (category 1, Dungeons)"},
        {"%c2", "Address: %c2  (category 2, Nowhere Else)"},
        {"%c0", "Address: %c0  (category 0, Main Category)"},
        {"%c3", "Address: %c3  (leads nowhere)"},
        {"%c-1", "Address: %c-1  (leads nowhere)"},
        // A fraction shows a list, but none of a category's own.
        {"%c1.5", "Address: %c1.5"},
        // Using it would end the program with "Overflow": nothing said.
        {"%c1e99", "Address: %c1e99"},
        {"QVLINKS/RIVE0001", "File: Some Author/Beta Game/RIVER.ZZT",
         "../Some Author/Beta Game/RIVER.ZZT"},
        {"QVLINKS/LONG0001",
         "File: Author Name/" + std::string(23, 'x') + "..." + std::string(25, 'x') + "/WORLD.ZZT",
         "../" + long_folder + "/WORLD.ZZT"},
        // A file name in UTF-8 is shown by its letters ("\u0141\u00f3d\u017a",
        // "Mar\u00eda"); an address that is not UTF-8 by its bytes.
        {"QVLINKS/LODZ0001",
         "File: L\xA2"
         "dz/X.ZZT",
         "../\xC5\x81\xC3\xB3"
         "d\xC5\xBA/X.ZZT"},
        {"Mar\xC3\xAD"
         "a/TOWN",
         "Address: Mar\xA1"
         "a/TOWN"},
        {"Mar\xA1"
         "a/TOWN",
         "Address: Mar\xA1"
         "a/TOWN"},
        // Not an alias the import made: the address as it is.
        {"QVLINKS/NONE0001", "Address: QVLINKS/NONE0001"},
        {"QVLINKS/ABS00001", "Address: QVLINKS/ABS00001", "/elsewhere/ABS.ZZT"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.address);
        testing::TempDir dir;
        dir.write(catalogue::kCategoryFileName,
                  testing::category_record("Dungeons") + testing::category_record("Nowhere Else"));
        dir.write(catalogue::kLinkFileName, testing::link_record("Link", 0, c.address));
        // The game directory apart from the catalogue's, as QUORVEL_ZZT_DIR
        // makes it: the aliases are read where the game is.
        const std::filesystem::path games = dir / "games";
        std::filesystem::create_directory(games);
        if (!c.alias_holds.empty()) {
            std::filesystem::create_directory(games / "QVLINKS");
            std::filesystem::create_symlink(c.alias_holds,
                                            games / (c.address.substr(0, 16) + ".ZZT"));
        }
        testing::ScriptedKeys keys;
        console::Console console(console::ConsoleDevices{keys});
        catalogue::Catalogue catalogue(dir.path());
        state::Session session{console, catalogue, dir.path(), games, state::ProgramState{}};
        session.rebuild_view();
        menu::draw_menu(session, menu_additions());
        // Rows 0 to 3 the title and the category, row 4 the link.
        EXPECT_EQ(console.screen().row_text(5), testing::blank_filled(c.row, console::kColumns));
        EXPECT_EQ(console.screen().row_text(6),
                  testing::blank_filled("1. Rename Category", console::kColumns));
    }
}

// The title row (row 2) shows "Recently played" only while that list is on
// show and only with the player's additions; the original menu knows no
// such list and names the category.
TEST(PlayersMenuRows, TheTitleNamesTheRecentlyPlayedListWhileItIsOnShow) {
    struct TitleCase {
        bool recent_on_show;
        bool players_menu;
        std::string title;
    };
    const std::vector<TitleCase> cases = {
        {false, false, "Main Category"},
        {false, true, "Main Category"},
        {true, false, "Main Category"},
        {true, true, "Recently played"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.recent_on_show) + std::to_string(c.players_menu));
        testing::TempDir dir;
        dir.write(catalogue::kCategoryFileName, "");
        dir.write(catalogue::kLinkFileName, testing::link_record("Link", 0, "W.ZZT"));
        testing::ScriptedKeys keys;
        console::Console console(console::ConsoleDevices{keys});
        catalogue::Catalogue catalogue(dir.path());
        state::Session session{console, catalogue, dir.path(), dir.path(), state::ProgramState{}};
        session.rebuild_view();
        session.state.recent_on_show = c.recent_on_show;
        menu::draw_menu(session, c.players_menu ? menu_additions() : menu::MenuAdditions{});
        EXPECT_EQ(console.screen().row_text(2), testing::blank_filled(c.title, console::kColumns));
    }
}

}  // namespace
}  // namespace quorvel::player
