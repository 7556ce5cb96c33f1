// Regression tests for drawing the menu's window of links from selections at
// the far ends of the single-precision range, found by fuzzing the menu
// screen: there, adding 1 to a position no longer changes it, and the window
// must still end after its five positions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "menu/main_menu.hpp"
#include "state/program_state.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/fake_devices.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::menu {
namespace {

constexpr console::Attribute kSelectedAttribute{console::AttributeParts{.foreground = 4}};  // red

struct WindowCase {
    const char* label;
    float selection;
    // The rows between the category title's blank row and the blank row
    // before the commands, and which of them is highlighted (-1: none).
    std::vector<std::string> links;
    int highlighted;
};

class DrawMenuWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DrawMenuWindow, ListsOnlyThePositionsAroundTheSelection) {
    const WindowCase& c = GetParam();
    testing::TempDir dir;
    dir.write(catalogue::kCategoryFileName, "");
    dir.write(catalogue::kLinkFileName, testing::link_record("Alpha", 0, "a.zzt") +
                                            testing::link_record("Beta", 0, "b.zzt") +
                                            testing::link_record("Gamma", 0, "c.zzt"));
    testing::ScriptedKeys keys;
    console::Console console(console::ConsoleDevices{keys});
    catalogue::Catalogue catalogue(dir.path());
    state::Session session{console, catalogue, dir.path(), dir.path(), state::ProgramState{}};
    session.state.selection = c.selection;
    session.rebuild_view();

    draw_menu(session);

    // Rows 0 to 3: title, blank, "Main Category", blank; then the links.
    const console::Screen& screen = console.screen();
    const int first_link_row = 4;
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        const int row = first_link_row + static_cast<int>(i);
        EXPECT_EQ(screen.row_text(row), testing::blank_filled(c.links[i], console::kColumns))
            << "row " << row;
        const bool red = screen.at(row, 0).attribute == kSelectedAttribute;
        EXPECT_EQ(red, static_cast<int>(i) == c.highlighted) << "row " << row;
    }
    const int after = first_link_row + static_cast<int>(c.links.size());
    EXPECT_EQ(screen.row_text(after), std::string(console::kColumns, ' '));
    EXPECT_EQ(screen.row_text(after + 1),
              testing::blank_filled("1. Rename Category", console::kColumns));
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Selections, DrawMenuWindow,
    ::testing::Values(
        // The ordinary window, for comparison: all three links, the second red.
        WindowCase{"middle", 2.0f, {"Alpha", "Beta", "Gamma"}, 1},
        // Positions 1.5 and 2.5 both round to entry 2; 2.5 is the selection.
        WindowCase{"fraction", 2.5f, {"Beta", "Beta"}, 1},
        // From 2^24 on a single cannot hold the next whole number.
        WindowCase{"two_to_the_24", 16777216.0f, {}, -1}, WindowCase{"huge", 1e30f, {}, -1},
        WindowCase{"huge_negative", -1e30f, {}, -1}, WindowCase{"infinity", kInfinity, {}, -1},
        WindowCase{"negative_infinity", -kInfinity, {}, -1}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.label; });

}  // namespace
}  // namespace quorvel::menu
