// The player's preview of a world, from the key to the drawn picture: the
// world's file looked up in the game directory, its title board read and
// drawn with the panel (its folder searched for saved games), set against
// its floor, a plain read of the title board's bytes plus one redraw of the
// menu. For a small world (a title board of a few hundred bytes) and for a
// 400 KB one (a busy title board of about 20 KB, then the other boards,
// which a preview never reads); the goal is at most 2 times the floor for
// both, the same whatever the size of the file.
//
// The floor leaves out what the preview must do in the world's folder:
// listing it, which finds the file as the game does (ignoring case) and
// gives the saved games, and opening each saved game to read its header.
// That work is timed alone, against the same floor, to say how much of the
// preview it is: on the machine of the README's figures about 6.4 µs, more
// than the whole floor; beside it the rest of the preview is about 1.6
// times the floor for the small world and about 2 for the 400 KB one. The
// floor stays as the goal defines it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "catalogue/world_lookup.hpp"
#include "console/console.hpp"
#include "console/posix_io.hpp"
#include "large_catalogue.hpp"
#include "menu/main_menu.hpp"
#include "no_keys.hpp"
#include "paired_timing.hpp"
#include "player/preview.hpp"
#include "scratch_directory.hpp"
#include "state/program_state.hpp"
#include "world/board.hpp"

namespace quorvel::bench {
namespace {

void put16(std::string& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A ZZT world of `boards` title-board-like boards: the first with `busy`
// runs of tiles (a run of one tile each, the worst the encoding has) and
// `objects` objects with a program of `program` bytes each.
std::string zzt_world(int busy, int objects, std::size_t program, std::size_t file_size) {
    std::string file(512, '\0');
    put16(file, 0, -1);
    file[29] = 4;
    file.replace(30, 4, "TOWN");
    std::string board(51, '\0');
    int tiles = 0;
    for (int i = 0; i < busy && tiles < 1499; ++i, ++tiles) {
        board += '\x01';
        board += static_cast<char>(21 + i % 3);
        board += static_cast<char>(1 + i % 15);
    }
    for (int left = 1500 - tiles; left > 0; left -= 255) {
        board += static_cast<char>(left >= 255 ? 255 : left);
        board += '\0';
        board += '\0';
    }
    board += std::string(86, '\0');
    std::string count(2, '\0');
    put16(count, 0, objects);
    board += count;
    for (int i = 0; i <= objects; ++i) {
        std::string stat(33, '\0');
        stat[0] = static_cast<char>(1 + i % 60);
        stat[1] = static_cast<char>(1 + i / 60);
        const std::size_t length = i == 0 ? 0 : program;
        put16(stat, 23, static_cast<int>(length));
        board += stat;
        board += std::string(length, '#');
    }
    std::string size(2, '\0');
    put16(size, 0, static_cast<int>(board.size()));
    file += size + board;
    if (file.size() < file_size) {
        file.resize(file_size, '\x01');  // the other boards
    }
    return file;
}

struct PreviewFixture {
    ScratchDirectory games;
    NoKeys keys;
    console::Console console{console::ConsoleDevices{keys}};
    state::Session session;
    std::string path;
    std::string saved_game;

    explicit PreviewFixture(const std::string& world)
        : session{console, large_catalogue().catalogue(), large_catalogue().directory(),
                  games.path(), state::ProgramState{}} {
        session.rebuild_view();
        path = (games.path() / "TOWN.ZZT").string();
        std::ofstream(path, std::ios::binary) << world;
        saved_game = (games.path() / "TOWN1.SAV").string();
        std::ofstream(saved_game, std::ios::binary) << world.substr(0, 512);
    }

    void preview() {
        const player::WorldPreview shown = player::read_preview(games.path(), "TOWN");
        player::draw_preview(console.screen_cells(), shown);
        benchmark::DoNotOptimize(console.screen());
    }

    // The preview's work in the folder alone: the listing that finds the
    // world and its saved games, and the saved game's header.
    void folder() {
        catalogue::WorldLookup lookup(games.path());
        const std::optional<catalogue::WorldLookup::Place> place = lookup.place("TOWN");
        benchmark::DoNotOptimize(
            catalogue::WorldLookup::world_in(lookup.listing(place->directory), place->name));
        std::string head;
        console::read_regular_file(AT_FDCWD, saved_game.c_str(), 0, head,
                                   world::kZztLayout.header_bytes, console::RegularBy::listing);
        benchmark::DoNotOptimize(head);
    }

    void floor() {
        const int fd = console::open_file(path.c_str(), O_RDONLY);
        std::string bytes;
        console::read_up_to(fd, bytes, world::kZztLayout.header_bytes + 2);
        const std::size_t extent = world::title_board_extent(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        std::string rest;
        if (extent > bytes.size()) {
            console::read_up_to(fd, rest, extent - bytes.size());
        }
        ::close(fd);
        benchmark::DoNotOptimize(rest);
        menu::draw_menu(session);
        benchmark::DoNotOptimize(console.screen());
    }
};

void run(benchmark::State& state, const std::string& world) {
    PreviewFixture fixture(world);
    time_against_floor(
        state, {"preview", "read_and_redraw"}, [&] { fixture.preview(); },
        [&] { fixture.floor(); });
    state.counters["file_bytes"] = static_cast<double>(world.size());
}

void BM_PreviewOverReadSmallWorld(benchmark::State& state) {
    run(state, zzt_world(20, 2, 40, 0));
}
BENCHMARK(BM_PreviewOverReadSmallWorld);

void BM_PreviewOverReadLargeWorld(benchmark::State& state) {
    run(state, zzt_world(1400, 150, 80, std::size_t{400} * 1024));
}
BENCHMARK(BM_PreviewOverReadLargeWorld);

void BM_PreviewFolderOverRead(benchmark::State& state) {
    PreviewFixture fixture(zzt_world(20, 2, 40, 0));
    time_against_floor(
        state, {"folder", "read_and_redraw"}, [&] { fixture.folder(); }, [&] { fixture.floor(); });
}
BENCHMARK(BM_PreviewFolderOverRead);

}  // namespace
}  // namespace quorvel::bench
