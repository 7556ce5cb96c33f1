// A full-size catalogue for the benchmarks: a temporary directory holding a
// link file of the largest size the view can list (32,767 records, about
// 2.4 MB) and an empty category file, removed when the program ends. The
// links are spread over ten categories, so the main category holds far more
// links than the view's hundred entries and every record has to be looked
// at. Also a plain read of the same bytes, the floor a rebuild is held to.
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
#include <system_error>

#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"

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

class LargeCatalogue {
  public:
    LargeCatalogue() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        directory_ = pattern;
        write_link_file();
        catalogue_ = std::make_unique<catalogue::Catalogue>(directory_);
        fd_ = ::open((directory_ / catalogue::kLinkFileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
    }
    ~LargeCatalogue() {
        ::close(fd_);
        catalogue_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    LargeCatalogue(const LargeCatalogue&) = delete;
    LargeCatalogue& operator=(const LargeCatalogue&) = delete;

    catalogue::Catalogue& catalogue() { return *catalogue_; }
    const std::filesystem::path& directory() const { return directory_; }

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
        std::ofstream out(directory_ / catalogue::kLinkFileName, std::ios::binary);
        for (std::int64_t n = 1; n <= kRecords; ++n) {
            catalogue::LinkRecord link;
            catalogue::set_field(link.name, "World " + std::to_string(n));
            link.category = static_cast<std::int16_t>(n % kCategorySpread);
            catalogue::set_field(link.address, "world" + std::to_string(n) + ".zzt");
            const auto bytes = catalogue::encode(link);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream categories(directory_ / catalogue::kCategoryFileName, std::ios::binary);
        out.close();
        if (!out || !categories) {
            throw std::runtime_error("could not write the benchmark's catalogue");
        }
    }

    std::filesystem::path directory_;
    std::unique_ptr<catalogue::Catalogue> catalogue_;
    int fd_ = -1;
    struct alignas(kPageBytes) Block {
        std::array<char, kPlainReadBlockBytes> bytes;
        char* data() { return bytes.data(); }
        std::size_t size() const { return bytes.size(); }
    };
    std::unique_ptr<Block> buffer_ = std::make_unique<Block>();
};

// One catalogue for the whole run, made on first use.
inline LargeCatalogue& large_catalogue() {
    static LargeCatalogue instance;
    return instance;
}

}  // namespace quorvel::bench
