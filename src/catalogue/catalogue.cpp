// The two catalogue files opened side by side, with record operations that
// speak in decoded records rather than bytes, and the lock over both.
#include "catalogue/catalogue.hpp"

#include <algorithm>
#include <vector>

#include "catalogue/catalogue_lock.hpp"
#include "console/ending/signals.hpp"

namespace quorvel::catalogue {

namespace {

// Records laid end to end, for one transfer.
template <typename Record>
std::vector<char> encode_all(std::span<const Record> records) {
    std::vector<char> bytes;
    for (const Record& record : records) {
        const auto encoded = encode(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

}  // namespace

Catalogue::Catalogue(const std::filesystem::path& directory, RecordFile::Access access)
    // The members are declared in this order, so the category file is
    // opened (or created) first and a failure there leaves grec.dat alone.
    : categories_(directory / kCategoryFileName, kCategoryRecordSize, access),
      links_(directory / kLinkFileName, kLinkRecordSize, access) {}

RecordFile& Catalogue::categories() {
    if (lock_depth_ > 0 && !categories_followed_) {
        categories_.follow_path();
        categories_followed_ = true;
    }
    return categories_;
}

// Each record operation and count holds the lock, as a step of its own
// when the caller holds none (the menu reading the category's name), so it
// sees the files as they now are.

long double Catalogue::category_count() {
    const CatalogueLock lock(*this);
    return categories().count();
}

long double Catalogue::link_record_count() {
    const CatalogueLock lock(*this);
    return links_.count();
}

CategoryRecord Catalogue::read_category(double number) {
    const CatalogueLock lock(*this);
    std::array<char, kCategoryRecordSize> bytes{};
    categories().read(number, bytes);
    return decode_category(bytes);
}

std::vector<CategoryRecord> Catalogue::read_categories(std::size_t count) {
    // In blocks, so that a huge category file costs no second copy of itself.
    constexpr std::size_t kBlock = 4096;
    std::vector<CategoryRecord> records;
    records.reserve(count);
    std::vector<char> bytes;
    const CatalogueLock lock(*this);
    while (records.size() < count) {
        const std::size_t first = records.size() + 1;
        const std::size_t wanted = std::min(kBlock, count - records.size());
        bytes.assign(wanted * kCategoryRecordSize, '\0');
        categories().read_records(static_cast<std::int64_t>(first),
                                  static_cast<std::int64_t>(first + wanted - 1), bytes);
        for (std::size_t at = 0; at < bytes.size(); at += kCategoryRecordSize) {
            records.push_back(decode_category(
                std::span<const char>(bytes).subspan(at).first<kCategoryRecordSize>()));
        }
    }
    return records;
}

void Catalogue::write_category(double number, const CategoryRecord& record) {
    const CatalogueLock lock(*this);
    categories().write(number, encode(record));
}

void Catalogue::write_categories(double first, std::span<const CategoryRecord> records) {
    const std::vector<char> bytes = encode_all(records);
    const CatalogueLock lock(*this);
    categories().write_records(first, bytes);
}

LinkRecord Catalogue::read_link(double number) {
    const CatalogueLock lock(*this);
    std::array<char, kLinkRecordSize> bytes{};
    links_.read(number, bytes);
    return decode_link(bytes);
}

void Catalogue::write_link(double number, const LinkRecord& record) {
    const CatalogueLock lock(*this);
    links_.write(number, encode(record));
}

void Catalogue::write_links(double first, std::span<const LinkRecord> links) {
    const std::vector<char> bytes = encode_all(links);
    const CatalogueLock lock(*this);
    links_.write_records(first, bytes);
}

void Catalogue::append_link(const LinkRecord& record) {
    const CatalogueLock lock(*this);
    links_.append(encode(record));
}

std::span<const char> Catalogue::read_link_block(std::int64_t first, std::int64_t last) {
    console::check_signals();
    const CatalogueLock lock(*this);
    if (!link_block_) {
        // Left unfilled (default-initialized, as make_unique_for_overwrite
        // would, which libc++ 14 lacks): only pages a read reaches are ever
        // touched.
        link_block_ = std::unique_ptr<LinkBlock>(new LinkBlock);  // NOLINT(modernize-make-unique)
    }
    return links_.read_records(first, last, link_block_->bytes);
}

void Catalogue::flush() {
    categories_.flush();
    links_.flush();
}

// The lock is the link file's; it stands for both files. Before it is held,
// the path may have come to name another file (a copy renamed over it): then
// that file is opened and locked instead, so that every program that locks
// the catalogue locks the same file, and works on the files as they now are
// (the category file is checked likewise when the step first uses it).
void Catalogue::lock() {
    if (lock_depth_ > 0) {
        ++lock_depth_;
        return;
    }
    try {
        do {
            links_.lock();
        } while (links_.follow_path());
    } catch (...) {
        links_.unlock();
        throw;
    }
    lock_depth_ = 1;
    categories_followed_ = false;
}

void Catalogue::unlock() {
    if (--lock_depth_ == 0) {
        links_.unlock();
    }
}

void Catalogue::close() {
    categories_.close();
    links_.close();
}

}  // namespace quorvel::catalogue
