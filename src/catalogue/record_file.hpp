// A random-access file of fixed-length records, numbered from 1. Reads past
// the end give zero bytes; writes past the end extend the file. The length
// is the file's length at the moment it is asked for, so another program
// may grow, cut or replace the file while it is open. Every failure ends the
// program through fail() with the error text for it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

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
    // Anything but a regular file (a directory, a FIFO, a device) is a
    // "Path/File access error", and a FIFO is never waited on. With
    // Access::read_only the file is opened for reading alone, a missing file
    // reads as an empty one, and every write fails.
    RecordFile(const std::filesystem::path& path, std::size_t record_length,
               Access access = Access::read_write);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The file's current length divided by the record length, not rounded.
    long double count() const;
    std::uint64_t length() const;
    std::size_t record_length() const { return record_length_; }
    bool read_only() const { return read_only_; }

    // Record n occupies bytes (n - 1) * length to n * length - 1. Each read
    // or write makes the record after it the next record.
    void read(double number, std::span<char> record);
    void write(double number, std::span<const char> record);
    // Writes consecutive records from `first` on with one transfer; `records`
    // holds a whole number of them.
    void write_records(double first, std::span<const char> records);
    // Writes the next record: the one after the last record read or written.
    void append(std::span<const char> record);
    std::int64_t next_record() const { return next_record_; }

    // Reads whole records from record `first` into `block`, as many as fit,
    // none past record `last` or past the file's end as it is now. Returns
    // the part of `block` that holds them (empty at the end) and makes the
    // record after them the next record.
    std::span<const char> read_records(std::int64_t first, std::int64_t last,
                                       std::span<char> block);

    // Takes the file's exclusive advisory lock (flock), waiting while another
    // open file holds it; a signal from outside ends the wait. unlock()
    // never fails: closing the file lets the lock go in any case.
    void lock();
    void unlock();

    // When the path no longer names the open file (another program renamed
    // a file over it, or removed it), opens what the path names now, as the
    // constructor does, and returns true. The old file and any lock held on
    // it are let go.
    bool follow_path();

    // Sends what was written since the last flush to the device
    // (fdatasync), so that it survives a power cut.
    void flush();

    void close();

  private:
    void open_file();
    // Ends the program with the error report for `error_number`, met while
    // `doing` something to this file, which the line after it names.
    [[noreturn]] void fail_on(int error_number, std::string_view doing,
                              std::string_view reason = {}, const char* source = __builtin_FILE(),
                              int line = __builtin_LINE()) const;
    std::uint64_t offset_of(std::int64_t record) const;
    void check_size(std::size_t size) const;
    std::size_t read_at(std::uint64_t offset, std::span<char> bytes);
    void write_at(std::uint64_t offset, std::span<const char> bytes);

    std::filesystem::path path_;
    std::size_t record_length_;
    int fd_ = -1;
    // Which file is open, to tell when the path names another one.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Access access_;
    bool read_only_ = false;
    bool missing_ = false;     // opened with Access::read_only and not there: empty
    int read_only_error_ = 0;  // why a read-only file could not be opened for writing
    bool unflushed_ = false;
    std::int64_t next_record_ = 1;
};

}  // namespace quorvel::catalogue
