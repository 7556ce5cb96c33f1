// Writes a few sample files into a folder, for trying the catalogue tools
// without the game's own worlds: three worlds (two ZZT, one Super ZZT), a
// saved game and a file that is no world. Usage: quorvel-sample-worlds FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/world_files.hpp"

int main(int argc, char** argv) {
    using quorvel::testing::Game;
    using quorvel::testing::world_bytes;
    if (argc != 2) {
        std::cerr << "Usage: quorvel-sample-worlds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const struct {
        const char* file;
        std::string bytes;
    } samples[] = {
        {"TOWN.ZZT", world_bytes({.name = "The Town of Quorvel"})},
        {"caves.zzt", world_bytes({.name = "Caves of Ash"})},
        {"ZOO.SZT", world_bytes({.game = Game::super_zzt, .name = "Monster Zoo"})},
        {"TOWN1.ZZT", world_bytes({.name = "The Town of Quorvel", .saved = true})},
        {"readme.zzt", "Not a world, only a text.\n"},
    };
    for (const auto& sample : samples) {
        std::ofstream out(folder / sample.file, std::ios::binary);
        out << sample.bytes;
        if (!out) {
            std::cerr << "quorvel-sample-worlds: cannot write " << (folder / sample.file) << "\n";
            return 1;
        }
    }
    return 0;
}
