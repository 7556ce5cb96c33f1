// A catalogue in a temporary directory with its game directory "game"
// inside it, for the import's tests: import() runs the tool and keeps what it
// printed.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/world_tree.hpp"
#include "tools/tools.hpp"

namespace quorvel::testing {

struct ImportFixture {
    TempDir dir;
    std::filesystem::path game = dir / "game";
    std::ostringstream out;
    std::ostringstream err;

    ImportFixture() { std::filesystem::create_directories(game); }

    void world(const std::string& path, const std::string& bytes) const {
        std::filesystem::create_directories((game / path).parent_path());
        dir.write("game/" + path, bytes);
    }

    int import(tools::ImportOptions options) {
        out.str("");
        err.str("");
        options.game_directory = game;
        tools::ToolOutput output{out, err, tools::Charset::utf8, false};
        return tools::import_worlds(dir.path(), options, output);
    }

    std::vector<ReadLink> links() const { return read_links(dir.read("grec.dat")); }
};

}  // namespace quorvel::testing
