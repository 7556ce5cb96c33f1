// The catalogue: the category file categ.dat and the link file grec.dat,
// opened together at start-up and closed together at the end, with their
// record operations and counts.
#pragma once

#include <filesystem>
#include <span>

#include "catalogue/record_file.hpp"
#include "catalogue/records.hpp"

namespace quorvel::catalogue {

inline constexpr const char* kCategoryFileName = "categ.dat";
inline constexpr const char* kLinkFileName = "grec.dat";

class Catalogue {
  public:
    // Opens (or creates) both files in `directory`; with Access::read_only
    // opens them for reading only and takes a missing one as empty.
    explicit Catalogue(const std::filesystem::path& directory,
                       RecordFile::Access access = RecordFile::Access::read_write);

    long double category_count() const { return categories_.count(); }
    long double link_record_count() const { return links_.count(); }

    CategoryRecord read_category(double number);
    void write_category(double number, const CategoryRecord& record);
    LinkRecord read_link(double number);
    void write_link(double number, const LinkRecord& record);
    // Writes links to consecutive records from `first` on in one transfer.
    void write_links(double first, std::span<const LinkRecord> links);
    // Writes the link file's next record (floor(count) + 1 after a full scan).
    void append_link(const LinkRecord& record);

    // Every whole record of the file up to `last`, in record order, in one
    // pass: visit(record number, bytes).
    template <typename Visit>
    void scan_links(std::int64_t last, Visit&& visit) {
        links_.scan(last, visit);
    }
    template <typename Visit>
    void scan_categories(std::int64_t last, Visit&& visit) {
        categories_.scan(last, visit);
    }

    RecordFile& link_file() { return links_; }
    RecordFile& category_file() { return categories_; }

    void close();

  private:
    RecordFile categories_;
    RecordFile links_;
};

}  // namespace quorvel::catalogue
