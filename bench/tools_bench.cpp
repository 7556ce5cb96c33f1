// The catalogue tools against their floors. Importing a folder of 5,000
// world files into an empty catalogue has to open each file and read its
// header, and to write the records it makes and flush both files to the
// device once, so that the import survives a power cut: that is its floor
// (goal: at most 1.5 times). The write and the flush are in the floor
// because no import that keeps what it found can leave them out; they are
// done the cheapest way, each file's bytes in one write and one flush. Importing a
// tree of 3,000 worlds in 900 folders into an empty catalogue has to walk the
// tree, read each world's header, and write and flush its records likewise
// (goal: at most 1.5 times), and make the aliases its long names need, a
// name in a folder each, which its floor makes as symbolic links; importing
// it again with nothing new writes nothing, so its floor is the walk and the
// headers alone (goal: at most 1.5 times).
// Checking the full-size catalogue, with nothing to report, has to read the
// link file and list the game directory once at least (goal: at most 2
// times).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "directory_listing.hpp"
#include "large_catalogue.hpp"
#include "paired_timing.hpp"
#include "scratch_directory.hpp"
#include "tools/import_model.hpp"
#include "tools/tools.hpp"
#include "world/header.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kWorldFiles = 5000;
constexpr std::size_t kWorldFileBytes = 512;  // a ZZT world's header block

// A ZZT world's header block with its name.
void write_world(const fs::path& path, const std::string& name) {
    std::string bytes(kWorldFileBytes, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFF';
    bytes[29] = static_cast<char>(name.size());
    bytes.replace(30, name.size(), name);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A temporary game directory with a folder of world files and the catalogue
// beside it.
class WorldFolder {
  public:
    WorldFolder() {
        fs::create_directories(folder());
        for (int n = 0; n < kWorldFiles; ++n) {
            write_world(folder() / ("W" + std::to_string(n) + ".ZZT"),
                        "World " + std::to_string(n));
        }
    }

    const fs::path& directory() const { return scratch_.path(); }
    fs::path folder() const { return directory() / "worlds"; }

  private:
    ScratchDirectory scratch_;
};

// Opens every world file and reads its header, as an import must.
std::size_t read_headers(const fs::path& folder) {
    std::array<char, world::kHeaderBytes> head{};
    std::size_t total = 0;
    for (int n = 0; n < kWorldFiles; ++n) {
        const fs::path path = folder / ("W" + std::to_string(n) + ".ZZT");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
        const ssize_t got = ::read(fd, head.data(), head.size());
        ::close(fd);
        total += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return total;
}

// What an import into an empty catalogue must write, and flush to the device
// so that it survives a power cut: the byte counts of the two files that one
// import of the fixture made.
struct WrittenCatalogue {
    std::uintmax_t category_bytes = 0;
    std::uintmax_t link_bytes = 0;
};

WrittenCatalogue written_by(const fs::path& directory) {
    return {fs::file_size(directory / catalogue::kCategoryFileName),
            fs::file_size(directory / catalogue::kLinkFileName)};
}

// The floor's share of that work: each file made afresh with its bytes in
// one write and flushed once, as the least an import that keeps its records
// can do. The files are the floor's own, beside the catalogue.
std::size_t write_and_flush(const fs::path& directory, const WrittenCatalogue& written) {
    std::size_t total = 0;
    const auto one_file = [&](const char* name, std::uintmax_t bytes) {
        const std::string contents(static_cast<std::size_t>(bytes), '\0');
        const fs::path path = directory / (std::string("floor-") + name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
        const ssize_t put = ::write(fd, contents.data(), contents.size());
        const int flushed = ::fdatasync(fd);
        ::close(fd);
        if (put != static_cast<ssize_t>(contents.size()) || flushed != 0) {
            throw std::system_error(errno, std::generic_category(), "write");
        }
        total += contents.size();
    };
    one_file(catalogue::kCategoryFileName, written.category_bytes);
    one_file(catalogue::kLinkFileName, written.link_bytes);
    return total;
}

void BM_ImportOverHeaderReads(benchmark::State& state) {
    static const WorldFolder fixture;
    std::ofstream nowhere("/dev/null");
    tools::ToolOutput output{nowhere, nowhere, tools::Charset::utf8, false};
    const tools::ImportOptions options{.game_directory = fixture.directory(),
                                       .folders = {fixture.folder()}};
    const auto empty_catalogue = [&] {
        fs::remove(fixture.directory() / catalogue::kLinkFileName);
        fs::remove(fixture.directory() / catalogue::kCategoryFileName);
    };
    empty_catalogue();
    tools::import_worlds(fixture.directory(), options, output);
    const WrittenCatalogue written = written_by(fixture.directory());
    time_against_floor(
        state, {"import", "headers"},
        // Each run imports into an empty catalogue.
        empty_catalogue,
        [&] {
            benchmark::DoNotOptimize(tools::import_worlds(fixture.directory(), options, output));
        },
        [&] {
            benchmark::DoNotOptimize(read_headers(fixture.folder()));
            benchmark::DoNotOptimize(write_and_flush(fixture.directory(), written));
        });
}
BENCHMARK(BM_ImportOverHeaderReads)->Unit(benchmark::kMillisecond);

constexpr int kTreeFolders = 900;

// The name of game folder n: a quarter with long names and blanks, and the
// last 275 each inside one of the first 625.
std::string tree_folder(int n) {
    const auto name = [](int number) {
        return (number % 4 == 0 ? "A Game Folder With A Long Name Number " : "GAME") +
               std::to_string(number);
    };
    constexpr int kTopFolders = 625;
    return n < kTopFolders ? name(n) : name(n % kTopFolders) + "/" + name(n);
}

// A game directory holding an archive of 3,000 worlds in 900 folders: a
// third of them with one world, the others with four or five.
class WorldTree {
  public:
    WorldTree() {
        for (int n = 0; n < kTreeFolders; ++n) {
            const fs::path folder = games() / tree_folder(n);
            fs::create_directories(folder);
            const int worlds = n % 3 == 0 ? 1 : n % 3 == 1 ? 4 : 5;
            for (int w = 0; w < worlds; ++w) {
                write_world(folder / ("W" + std::to_string(w) + ".ZZT"),
                            "World " + std::to_string(n) + "-" + std::to_string(w));
            }
        }
    }
    const fs::path& directory() const { return directory_.path(); }
    fs::path games() const { return directory_.path() / "games"; }

  private:
    ScratchDirectory directory_;
};

// Walks the tree and reads each world's header, as an import must: each
// file opened by its name in its open folder.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the fixture's tree, two levels.
std::size_t walk_and_read_headers(const std::string& folder) {
    DIR* handle = ::opendir(folder.c_str());
    if (handle == nullptr) {
        throw std::system_error(errno, std::generic_category(), "opendir");
    }
    const int folder_fd = ::dirfd(handle);
    std::array<char, world::kHeaderBytes> head{};
    std::size_t total = 0;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + std::string(name);
        if (entry->d_type == DT_DIR) {
            total += walk_and_read_headers(path);
            continue;
        }
        const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t got = ::read(fd, head.data(), head.size());
            total += got > 0 ? static_cast<std::size_t>(got) : 0;
            ::close(fd);
        }
    }
    ::closedir(handle);
    return total;
}

const WorldTree& world_tree() {
    static const WorldTree tree;
    return tree;
}

// The floor's share of the aliases: as many symbolic links made in a
// folder of its own, fresh each run (`run` numbers it).
std::size_t make_links(const fs::path& directory, std::size_t count, int run) {
    const fs::path folder = directory / ("floor-links-" + std::to_string(run));
    fs::create_directory(folder);
    for (std::size_t n = 0; n < count; ++n) {
        const std::string name = "W" + std::to_string(n) + ".ZZT";
        if (::symlinkat("../games/W.ZZT", AT_FDCWD, (folder / name).c_str()) != 0) {
            throw std::system_error(errno, std::generic_category(), "symlink");
        }
    }
    return count;
}

void BM_TreeImportOverWalk(benchmark::State& state) {
    const WorldTree& fixture = world_tree();
    std::ofstream nowhere("/dev/null");
    tools::ToolOutput output{nowhere, nowhere, tools::Charset::utf8, false};
    const tools::ImportOptions options{.game_directory = fixture.directory(),
                                       .folders = {fixture.games()}};
    const auto empty_catalogue = [&] {
        fs::remove(fixture.directory() / catalogue::kLinkFileName);
        fs::remove(fixture.directory() / catalogue::kCategoryFileName);
        fs::remove_all(fixture.directory() / catalogue::kAliasFolder);
    };
    empty_catalogue();
    tools::import_worlds(fixture.directory(), options, output);
    const WrittenCatalogue written = written_by(fixture.directory());
    const auto aliases = static_cast<std::size_t>(
        std::distance(fs::directory_iterator(fixture.directory() / catalogue::kAliasFolder),
                      fs::directory_iterator()));
    int run = 0;
    const auto remove_floor_links = [&] {
        for (int made = 0; made < run; ++made) {
            fs::remove_all(fixture.directory() / ("floor-links-" + std::to_string(made)));
        }
    };
    time_against_floor(
        state, {"tree_import", "walk"},
        // Each run imports into an empty catalogue and makes the aliases of
        // the long names afresh.
        [&] {
            empty_catalogue();
            remove_floor_links();
        },
        [&] {
            benchmark::DoNotOptimize(tools::import_worlds(fixture.directory(), options, output));
        },
        [&] {
            benchmark::DoNotOptimize(walk_and_read_headers(fixture.games().native()));
            benchmark::DoNotOptimize(write_and_flush(fixture.directory(), written));
            benchmark::DoNotOptimize(make_links(fixture.directory(), aliases, run++));
        });
    remove_floor_links();
    state.counters["aliases"] = static_cast<double>(aliases);
}
BENCHMARK(BM_TreeImportOverWalk)->Unit(benchmark::kMillisecond);

void BM_TreeReimportOverWalk(benchmark::State& state) {
    const WorldTree& fixture = world_tree();
    std::ofstream nowhere("/dev/null");
    tools::ToolOutput output{nowhere, nowhere, tools::Charset::utf8, false};
    const tools::ImportOptions options{.game_directory = fixture.directory(),
                                       .folders = {fixture.games()}};
    fs::remove(fixture.directory() / catalogue::kLinkFileName);
    fs::remove(fixture.directory() / catalogue::kCategoryFileName);
    tools::import_worlds(fixture.directory(), options, output);
    const std::uintmax_t links = fs::file_size(fixture.directory() / catalogue::kLinkFileName);
    time_against_floor(
        state, {"tree_reimport", "walk"},
        [&] {
            benchmark::DoNotOptimize(tools::import_worlds(fixture.directory(), options, output));
        },
        [&] { benchmark::DoNotOptimize(walk_and_read_headers(fixture.games().native())); });
    if (fs::file_size(fixture.directory() / catalogue::kLinkFileName) != links) {
        state.SkipWithError("the re-import added links");
    }
}
BENCHMARK(BM_TreeReimportOverWalk)->Unit(benchmark::kMillisecond);

void BM_CheckOverReadAndListing(benchmark::State& state) {
    LargeCatalogue& fixture = sound_catalogue();
    std::ofstream nowhere("/dev/null");
    tools::ToolOutput output{nowhere, nowhere, tools::Charset::utf8, false};
    const tools::CheckOptions options{.game_directory = fixture.game_directory()};
    time_against_floor(
        state, {"check", "read_and_list"},
        [&] {
            const int status = tools::check_catalogue(fixture.directory(), options, output);
            if (status != tools::kSuccess) {
                state.SkipWithError("the sound catalogue has something to report");
            }
        },
        [&] {
            benchmark::DoNotOptimize(fixture.plain_read());
            benchmark::DoNotOptimize(list_directory(fixture.game_directory()));
        });
}
BENCHMARK(BM_CheckOverReadAndListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench
