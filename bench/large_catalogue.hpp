// A full-size catalogue for the benchmarks: a temporary directory holding a
// link file of the largest size the view can list (32,767 records, about
// 2.4 MB) and an empty category file, removed when the program ends. The
// links are spread over ten categories, so the main category holds far more
// links than the view's hundred entries and every record has to be looked
// at. Also a plain read of the same bytes, the floor a rebuild is held to.
//
// The sound layout is one the catalogue check finds nothing in: the same
// number of records in a chain of categories reached from the main category,
// each with 99 world links and a "More ..." link to the next, and a game
// directory holding every world's file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"
#include "console/posix_io.hpp"
#include "scratch_directory.hpp"

namespace quorvel::bench {

inline constexpr std::int64_t kRecords = catalogue::kLastListableRecord;
inline constexpr int kCategorySpread = 10;
inline constexpr std::int64_t kLinkFileBytes =
    kRecords * static_cast<std::int64_t>(catalogue::kLinkRecordSize);
// The plain read's block: as large as the rebuild's, so the two make about
// the same number of system calls, and on a page, as the rebuild's is, so
// the kernel's copy runs at its best speed for both.
inline constexpr std::size_t kPlainReadBlockBytes = std::size_t{256} * 1024;
inline constexpr std::size_t kPageBytes = 4096;
inline constexpr int kWorldsPerCategory = 99;

enum class Layout {
    spread,  // ten categories, far more than a hundred links each
    sound,   // nothing for the catalogue check to report
};

class LargeCatalogue {
  public:
    explicit LargeCatalogue(Layout layout = Layout::spread) {
        if (layout == Layout::spread) {
            write_link_file();
        } else {
            write_sound_catalogue();
        }
        catalogue_ = std::make_unique<catalogue::Catalogue>(scratch_.path());
        fd_ = console::open_file((scratch_.path() / catalogue::kLinkFileName).c_str(), O_RDONLY);
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
    }
    ~LargeCatalogue() {
        ::close(fd_);
        catalogue_.reset();
    }
    LargeCatalogue(const LargeCatalogue&) = delete;
    LargeCatalogue& operator=(const LargeCatalogue&) = delete;

    catalogue::Catalogue& catalogue() { return *catalogue_; }
    const std::filesystem::path& directory() const { return scratch_.path(); }
    // The game directory of the sound layout.
    std::filesystem::path game_directory() const { return scratch_.path() / "game"; }

    // Reads the whole link file from its start with read() and returns the
    // bytes read: nothing is looked at, so this is what any rebuild costs at
    // least.
    std::size_t plain_read() {
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            throw std::system_error(errno, std::generic_category(), "lseek");
        }
        std::size_t total = 0;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_->data(), buffer_->size());
            if (got < 0) {
                throw std::system_error(errno, std::generic_category(), "read");
            }
            if (got == 0) {
                return total;
            }
            total += static_cast<std::size_t>(got);
        }
    }

  private:
    void write_link_file() const {
        std::ofstream out(scratch_.path() / catalogue::kLinkFileName, std::ios::binary);
        for (std::int64_t n = 1; n <= kRecords; ++n) {
            catalogue::LinkRecord link;
            catalogue::set_field(link.name, "World " + std::to_string(n));
            link.category = static_cast<std::int16_t>(n % kCategorySpread);
            catalogue::set_field(link.address, "world" + std::to_string(n) + ".zzt");
            const auto bytes = catalogue::encode(link);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream categories(scratch_.path() / catalogue::kCategoryFileName, std::ios::binary);
        out.close();
        if (!out || !categories) {
            throw std::runtime_error("could not write the benchmark's catalogue");
        }
    }

    static void write_record(std::ofstream& out, std::string_view name, std::int64_t category,
                             std::string_view address) {
        catalogue::LinkRecord link;
        catalogue::set_field(link.name, name);
        link.category = static_cast<std::int16_t>(category);
        catalogue::set_field(link.address, address);
        const auto bytes = catalogue::encode(link);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void write_sound_catalogue() const {
        std::filesystem::create_directory(game_directory());
        std::ofstream links(scratch_.path() / catalogue::kLinkFileName, std::ios::binary);
        std::ofstream categories(scratch_.path() / catalogue::kCategoryFileName, std::ios::binary);
        write_record(links, "Worlds", 0, "%c1");
        std::int64_t category = 1;
        int in_category = 0;
        int world = 0;
        for (std::int64_t n = 2; n <= kRecords; ++n) {
            if (in_category == 0) {
                catalogue::CategoryRecord record;
                catalogue::set_field(record.name, "Worlds " + std::to_string(category));
                const auto bytes = catalogue::encode(record);
                categories.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            if (in_category == kWorldsPerCategory && n < kRecords) {
                write_record(links, "More ...", category, "%c" + std::to_string(category + 1));
                ++category;
                in_category = 0;
                continue;
            }
            const std::string file = "W" + std::to_string(++world);
            write_record(links, "World " + std::to_string(world), category, file);
            // An empty world file: made by opening it, closed at once.
            const std::ofstream world_file(game_directory() / (file + ".ZZT"));
            ++in_category;
        }
        links.close();
        if (!links || !categories) {
            throw std::runtime_error("could not write the benchmark's catalogue");
        }
    }

    ScratchDirectory scratch_;
    std::unique_ptr<catalogue::Catalogue> catalogue_;
    int fd_ = -1;
    struct alignas(kPageBytes) Block {
        std::array<char, kPlainReadBlockBytes> bytes;
        char* data() { return bytes.data(); }
        std::size_t size() const { return bytes.size(); }
    };
    std::unique_ptr<Block> buffer_ = std::make_unique<Block>();
};

// One catalogue of each layout for the whole run, made on first use.
inline LargeCatalogue& large_catalogue() {
    static LargeCatalogue instance;
    return instance;
}
inline LargeCatalogue& sound_catalogue() {
    static LargeCatalogue instance(Layout::sound);
    return instance;
}

}  // namespace quorvel::bench
