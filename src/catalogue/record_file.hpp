// A random-access file of fixed-length records, numbered from 1. Reads past
// the end give zero bytes; writes past the end extend the file. Every
// failure ends the program through fail() with the error text for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

namespace quorvel::catalogue {

// The whole record number for a real one: rounded to nearest, ties to even;
// "Overflow" outside the 32-bit range, "Bad record number" for 0 or less.
std::int64_t record_number(double number);

class RecordFile {
  public:
    enum class Access {
        read_write,
        read_only,  // for tools that only look: nothing is created or written
    };

    // Opens `path` for reading and writing, creating it empty when missing.
    // A file that can only be read is opened for reading; the first write to
    // it then fails with "Path/File access error", or with "Permission
    // denied" when it lies on a read-only (write-protected) file system.
    // With Access::read_only the file is opened for reading alone, a missing
    // file reads as an empty one, and every write fails.
    RecordFile(const std::filesystem::path& path, std::size_t record_length,
               Access access = Access::read_write);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The file's length divided by the record length, not rounded.
    long double count() const;
    std::uint64_t length() const;
    std::size_t record_length() const { return record_length_; }
    bool read_only() const { return read_only_; }

    // Record n occupies bytes (n - 1) * length to n * length - 1. Each read
    // or write makes the record after it the next record.
    void read(double number, std::span<char> record);
    void write(double number, std::span<const char> record);
    // Writes consecutive records from `first` on with one transfer; `records`
    // holds a whole number of them. A failure leaves none of those past the
    // file's old end.
    void write_records(double first, std::span<const char> records);
    // Writes the next record: the one after the last record read or written.
    void append(std::span<const char> record);
    std::int64_t next_record() const { return next_record_; }

    // Reads whole records 1 up to `last` (or the file's end) in large blocks
    // and calls visit(record number, bytes) for each. Leaves the next record
    // after the last one visited. A template, so the call per record is
    // inlined into the caller's loop; only each block passes through a
    // std::function. `visit` must not write to this file.
    template <typename Visit>
    void scan(std::int64_t last, Visit&& visit) {
        scan_blocks(last, [&visit, length = record_length_](std::int64_t first,
                                                            std::span<const char> block) {
            // Locals, so the loop keeps them in registers although a visitor
            // may store through char pointers, which could alias anything.
            auto& each = visit;
            const std::size_t step = length;
            const std::size_t size = block.size();
            const char* const bytes = block.data();
            std::int64_t number = first;
            for (std::size_t at = 0; at < size; at += step, ++number) {
                each(number, std::span<const char>(bytes + at, step));
            }
        });
    }

    void close();

  private:
    using BlockVisitor = std::function<void(std::int64_t, std::span<const char>)>;
    void scan_blocks(std::int64_t last, const BlockVisitor& visit_block);
    void open_for_reading();
    void take_length();
    std::uint64_t offset_of(std::int64_t record) const;
    void check_size(std::size_t size) const;
    void read_at(std::uint64_t offset, std::span<char> bytes);
    void write_at(std::uint64_t offset, std::span<const char> bytes);
    void drop_partial_extension(std::uint64_t written_end);

    std::filesystem::path path_;
    std::size_t record_length_;
    int fd_ = -1;
    bool read_only_ = false;
    bool missing_ = false;     // opened for reading only and not there: empty
    int read_only_error_ = 0;  // why a read-only file could not be opened for writing
    std::int64_t next_record_ = 1;
    std::uint64_t length_ = 0;

    // The buffer of scan(), made by the first scan and kept for the next
    // ones, so that a rebuild allocates nothing and touches no new memory.
    struct ScanBufferDelete {
        void operator()(char* bytes) const;
    };
    std::unique_ptr<char[], ScanBufferDelete> scan_buffer_;
    std::size_t scan_buffer_size_ = 0;
};

}  // namespace quorvel::catalogue
