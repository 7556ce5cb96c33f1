// How long rebuilding the category view takes over the largest link file it
// can list (32,767 records, about 2.4 MB), set against reading the same
// bytes with plain read() calls. The rebuild has to read every byte anyway,
// so the ratio between the two shows what the record handling on top of the
// reading costs; it should stay at or below about 1.3.
//
// Besides the two separate timings, one benchmark times both back to back
// in every iteration, so the two see the same cache and clock conditions,
// and reports their ratio as the counter "rebuild_over_read".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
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

namespace {

namespace fs = std::filesystem;
namespace cat = quorvel::catalogue;

constexpr std::int64_t kRecords = cat::kLastListableRecord;
// Links are spread over this many categories, so the main category has far
// more links than the view holds and every record is compared.
constexpr int kCategorySpread = 10;
constexpr std::size_t kReadBlockBytes = 256 * 1024;

// A temporary directory holding a full-size catalogue, removed at the end.
class Fixture {
  public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        directory_ = pattern;
        std::ofstream out(directory_ / cat::kLinkFileName, std::ios::binary);
        for (std::int64_t n = 1; n <= kRecords; ++n) {
            cat::LinkRecord link;
            cat::set_field(link.name, "World " + std::to_string(n));
            link.category = static_cast<std::int16_t>(n % kCategorySpread);
            cat::set_field(link.address, "world" + std::to_string(n) + ".zzt");
            const auto bytes = cat::encode(link);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        out.close();
        if (!out) {
            throw std::runtime_error("could not write the benchmark's link file");
        }
        catalogue_ = std::make_unique<cat::Catalogue>(directory_);
        fd_ = ::open((directory_ / cat::kLinkFileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "open");
        }
    }
    ~Fixture() {
        ::close(fd_);
        catalogue_.reset();
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    cat::Catalogue& catalogue() { return *catalogue_; }

    // Reads the whole link file from its start; returns the bytes read.
    std::size_t plain_read() {
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            throw std::system_error(errno, std::generic_category(), "lseek");
        }
        std::size_t total = 0;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got < 0) {
                throw std::system_error(errno, std::generic_category(), "read");
            }
            if (got == 0) {
                return total;
            }
            total += static_cast<std::size_t>(got);
            benchmark::DoNotOptimize(buffer_.data());
        }
    }

  private:
    fs::path directory_;
    std::unique_ptr<cat::Catalogue> catalogue_;
    int fd_ = -1;
    std::array<char, kReadBlockBytes> buffer_{};
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void set_bytes_processed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords *
                            static_cast<std::int64_t>(cat::kLinkRecordSize));
}

void BM_PlainRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.plain_read());
    }
    set_bytes_processed(state);
}
BENCHMARK(BM_PlainRead);

void BM_ViewRebuild(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto view = cat::load_category_view(f.catalogue(), 0.0f);
        benchmark::DoNotOptimize(view);
    }
    set_bytes_processed(state);
}
BENCHMARK(BM_ViewRebuild);

void BM_ViewRebuildOverPlainRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    Clock::duration reading{};
    Clock::duration rebuilding{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(f.plain_read());
        const auto between = Clock::now();
        auto view = cat::load_category_view(f.catalogue(), 0.0f);
        benchmark::DoNotOptimize(view);
        const auto end = Clock::now();
        reading += between - start;
        rebuilding += end - between;
    }
    const auto per_iteration = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["read_us"] = per_iteration(reading);
    state.counters["rebuild_us"] = per_iteration(rebuilding);
    state.counters["rebuild_over_read"] =
        static_cast<double>(rebuilding.count()) / static_cast<double>(reading.count());
}
BENCHMARK(BM_ViewRebuildOverPlainRead);

}  // namespace

BENCHMARK_MAIN();
