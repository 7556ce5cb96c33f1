// The catalogue: the category file categ.dat and the link file grec.dat,
// opened together at start-up and closed together at the end, with their
// record operations and counts. Several programs may use the same catalogue
// at once; each step of file work that must not be split holds the
// catalogue's lock (catalogue_lock.hpp) while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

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

    // From the files' lengths as they are now.
    long double category_count();
    long double link_record_count();

    // Each of these holds the lock while it runs (catalogue_lock.hpp); a step
    // of several holds it around them all.

    CategoryRecord read_category(double number);
    // Categories 1 to `count` in one transfer, as read_category() reads
    // each (a record past the file's end reads as zero bytes).
    std::vector<CategoryRecord> read_categories(std::size_t count);
    void write_category(double number, const CategoryRecord& record);
    // Writes categories to consecutive records from `first` on in one transfer.
    void write_categories(double first, std::span<const CategoryRecord> records);
    LinkRecord read_link(double number);
    void write_link(double number, const LinkRecord& record);
    // Writes links to consecutive records from `first` on in one transfer.
    void write_links(double first, std::span<const LinkRecord> links);
    // Writes the link file's next record (floor(count) + 1 after a full scan).
    void append_link(const LinkRecord& record);
    // The record append_link() would write: the one after the last link
    // record read or written.
    std::int64_t next_link_record() const { return links_.next_record(); }

    // The whole link records from record `first` on, as many as one large
    // block holds, none past record `last` or the file's end: the read of
    // the scans that look at every record. Empty past the end. A signal
    // from outside ends the program here, before the read. The block stays
    // valid until the next call.
    std::span<const char> read_link_block(std::int64_t first, std::int64_t last);

    // Sends the records written since the last flush to the device, so that
    // a completed edit survives a power cut. Called at the end of each
    // step that writes, before its lock is let go.
    void flush();

    void close();

  private:
    friend class CatalogueLock;
    void lock();
    void unlock();

    RecordFile categories_;
    RecordFile links_;
    int lock_depth_ = 0;  // locks held by this program; only the outermost one locks
    // Whether the category file was checked against its path since the
    // outermost lock was taken. It is checked when first used, so that a
    // rebuild, which only reads the link file, does not pay for it.
    bool categories_followed_ = false;
    RecordFile& categories();

    // 3,584 records of 72 bytes are 63 pages exactly, so every read of a
    // scan starts on a page of the file's cache and lands on a page of the
    // buffer: the kernel copies several times faster than between pages
    // that are out of step. It is made once and kept, so that a rebuild
    // allocates nothing and touches no new memory.
    static constexpr std::size_t kPageBytes = 4096;
    static constexpr std::size_t kBlockRecords = 3584;
    struct alignas(kPageBytes) LinkBlock {
        std::array<char, kBlockRecords * kLinkRecordSize> bytes;
    };
    static_assert(sizeof(LinkBlock::bytes) % kPageBytes == 0);
    std::unique_ptr<LinkBlock> link_block_;
};

}  // namespace quorvel::catalogue
