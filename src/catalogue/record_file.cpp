// Fixed-length record files over a POSIX file descriptor. Every transfer is
// a positioned read or write straight to the file, so nothing is buffered
// in the program and a completed write is on disk (in the kernel's cache)
// before the next key is read. The file's length is kept in the object: the
// file is only changed through it, so it stays right without a stat per
// count.
#include "catalogue/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"

namespace quorvel::catalogue {

namespace {

namespace errors = console::errors;

constexpr mode_t kCreateMode = 0666;  // narrowed by the umask
// A scan reads about this many bytes per system call, in whole records.
constexpr std::size_t kScanBlockBytes = std::size_t{256} * 1024;
// The scan's buffer starts on a page, and each block is also a whole number
// of pages where the record length allows it, so every read copies from the
// start of a page of the file's cache to the start of a page of the buffer.
// The kernel's copy is several times slower when the two are out of step
// (by 16 bytes, say, which is where a plain allocation of this size puts
// its first byte).
constexpr std::size_t kPageBytes = 4096;
constexpr std::align_val_t kScanBufferAlignment{kPageBytes};

// How many records one block of a scan holds.
std::uint64_t scan_block_records(std::size_t record_length) {
    const std::size_t aligned_unit = std::lcm(record_length, kPageBytes);
    if (aligned_unit > kScanBlockBytes) {
        return std::max<std::size_t>(1, kScanBlockBytes / record_length);
    }
    return (kScanBlockBytes / aligned_unit) * (aligned_unit / record_length);
}

[[noreturn]] void fail_with_errno(int error_number) {
    console::fail(errors::text_for_errno(error_number));
}

bool denied_writing(int error_number) {
    return error_number == EACCES || error_number == EROFS || error_number == EPERM;
}

}  // namespace

std::int64_t record_number(double number) {
    const double whole = std::nearbyint(number);
    constexpr auto kLowest = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr auto kHighest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Written so that a NaN, which compares false both ways, is an overflow.
    if (!(whole >= kLowest && whole <= kHighest)) {
        console::fail(errors::kOverflow);
    }
    if (whole <= 0) {
        console::fail(errors::kBadRecordNumber);
    }
    return static_cast<std::int64_t>(whole);
}

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length, Access access)
    : path_(path), record_length_(record_length) {
    if (record_length_ == 0) {
        throw std::invalid_argument("a record file needs a record length above zero");
    }
    if (access == Access::read_only) {
        open_for_reading();
        return;
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kCreateMode);
    if (fd_ < 0) {
        const int write_error = errno;
        if (!denied_writing(write_error)) {
            fail_with_errno(write_error);
        }
        // The file may still be readable; then it is used read-only and the
        // first write to it fails. If not, the reason reported is the one
        // that stopped the read-write open.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            fail_with_errno(write_error);
        }
        read_only_ = true;
        read_only_error_ = write_error;
    }
    take_length();
}

void RecordFile::open_for_reading() {
    read_only_ = true;
    read_only_error_ = EACCES;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno != ENOENT) {
            fail_with_errno(errno);
        }
        missing_ = true;  // an empty file, as one would be created
        return;
    }
    take_length();
}

void RecordFile::take_length() {
    struct stat status {};
    int stat_error = 0;
    if (::fstat(fd_, &status) != 0) {
        stat_error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        // Only reachable through the read-only opens, which a directory
        // would otherwise pass.
        stat_error = EISDIR;
    }
    if (stat_error != 0) {
        ::close(fd_);
        fd_ = -1;
        fail_with_errno(stat_error);
    }
    length_ = static_cast<std::uint64_t>(status.st_size);
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

long double RecordFile::count() const {
    return static_cast<long double>(length_) / static_cast<long double>(record_length_);
}

std::uint64_t RecordFile::length() const {
    return length_;
}

std::uint64_t RecordFile::offset_of(std::int64_t record) const {
    return static_cast<std::uint64_t>(record - 1) * record_length_;
}

void RecordFile::check_size(std::size_t size) const {
    if (size != record_length_) {
        throw std::invalid_argument("a record buffer must hold exactly one record");
    }
}

void RecordFile::read_at(std::uint64_t offset, std::span<char> bytes) {
    if (missing_) {
        std::fill(bytes.begin(), bytes.end(), '\0');
        return;
    }
    if (fd_ < 0) {
        fail_with_errno(EBADF);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail_with_errno(errno);
        }
        if (got == 0) {
            break;  // the end of the file
        }
        done += static_cast<std::size_t>(got);
    }
    // What lies past the end reads as zero bytes.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end(), '\0');
}

void RecordFile::write_at(std::uint64_t offset, std::span<const char> bytes) {
    if (fd_ < 0) {
        fail_with_errno(EBADF);
    }
    if (read_only_) {
        // A file without write permission is an access error; one on a
        // read-only file system is a write-protected disk.
        fail_with_errno(read_only_error_);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error_number = errno;
            drop_partial_extension(offset + done);
            fail_with_errno(error_number);
        }
        if (put == 0) {
            drop_partial_extension(offset + done);
            console::fail(errors::kDiskFull);
        }
        done += static_cast<std::size_t>(put);
    }
    length_ = std::max(length_, offset + done);
}

void RecordFile::drop_partial_extension(std::uint64_t written_end) {
    // A write that stopped part-way (a full disk, a file-size limit) may have
    // added the first bytes of a record past the old end; cutting them off
    // again keeps the file's records whole. When even that fails, the length
    // kept is the one the file now has.
    if (written_end > length_ && ::ftruncate(fd_, static_cast<off_t>(length_)) != 0) {
        length_ = written_end;
    }
}

void RecordFile::read(double number, std::span<char> record) {
    const std::int64_t n = record_number(number);
    check_size(record.size());
    read_at(offset_of(n), record);
    next_record_ = n + 1;
}

void RecordFile::write(double number, std::span<const char> record) {
    const std::int64_t n = record_number(number);
    check_size(record.size());
    write_at(offset_of(n), record);
    next_record_ = n + 1;
}

void RecordFile::write_records(double first, std::span<const char> records) {
    const std::int64_t n = record_number(first);
    if (records.empty() || records.size() % record_length_ != 0) {
        throw std::invalid_argument("a run of records must hold whole records");
    }
    write_at(offset_of(n), records);
    next_record_ = n + static_cast<std::int64_t>(records.size() / record_length_);
}

void RecordFile::append(std::span<const char> record) {
    write(static_cast<double>(next_record_), record);
}

void RecordFile::scan_blocks(std::int64_t last, const BlockVisitor& visit_block) {
    const std::uint64_t whole_records = length_ / record_length_;
    const std::uint64_t end =
        last <= 0 ? 0 : std::min(static_cast<std::uint64_t>(last), whole_records);
    const std::uint64_t block_records = std::min(scan_block_records(record_length_), end);
    // The buffer is never cleared: every byte of it that a visitor sees has
    // just been read.
    const std::size_t block_bytes = block_records * record_length_;
    if (scan_buffer_size_ < block_bytes) {
        scan_buffer_.reset();
        scan_buffer_size_ = 0;
        scan_buffer_.reset(static_cast<char*>(::operator new[](block_bytes, kScanBufferAlignment)));
        scan_buffer_size_ = block_bytes;
    }
    char* const buffer = scan_buffer_.get();
    std::uint64_t done = 0;
    while (done < end) {
        const std::uint64_t count = std::min(block_records, end - done);
        const std::span<char> block(buffer, count * record_length_);
        read_at(done * record_length_, block);
        visit_block(static_cast<std::int64_t>(done + 1), block);
        done += count;
    }
    next_record_ = static_cast<std::int64_t>(end) + 1;
}

void RecordFile::ScanBufferDelete::operator()(char* bytes) const {
    ::operator delete[](bytes, kScanBufferAlignment);
}

void RecordFile::close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    // After an interrupted close the descriptor is gone all the same.
    if (::close(fd) != 0 && errno != EINTR) {
        fail_with_errno(errno);
    }
}

}  // namespace quorvel::catalogue
