// The player's look at a world before playing it: `v` on a world link shows
// its title board as the game draws it when the world opens, with a panel
// of what the file is to its right. Space then plays the world as Space on
// its link would; any other key returns to the menu as it was.
//
// The file is read only as far as the end of its title board, and only
// when it is a regular file (never a FIFO or a device). A damaged world is
// drawn as far as it is valid, with the panel saying what is wrong; a file
// that holds no world header shows one line saying why.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.hpp"
#include "state/program_state.hpp"
#include "world/board.hpp"
#include "world/header.hpp"

namespace quorvel::player {

// What the preview shows of one world file.
struct WorldPreview {
    std::string file_name;  // the file's own name, bytes as stored
    // Set when there is nothing to draw: the one line saying why.
    std::string failure;
    world::Header info;
    world::TitleBoard board;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    // The saved games in the world's folder whose header names this world
    // (their file names, in byte order).
    std::vector<std::string> saved_games;
};

// Looks the world of `address` up in `game_directory` as the game does,
// reads its file (a regular file, as far as its title board) and looks for
// its saved games beside it, in the listing the lookup made.
WorldPreview read_preview(const std::filesystem::path& game_directory, std::string_view address);

// Draws the preview into `screen` cell by cell: the board in columns 0 to
// 59 and the panel in columns 61 to 79, on `rows` rows (25, or 24 on a
// terminal without line 25, which leaves the board's last line out).
void draw_preview(console::Screen& screen, const WorldPreview& preview, int rows = console::kRows);

// The player's key `v`: previews the selected world link, then plays it on
// Space. Does nothing on a category link or where nothing is selected.
void preview_link(state::Session& session);

}  // namespace quorvel::player
