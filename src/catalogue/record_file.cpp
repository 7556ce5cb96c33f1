// Fixed-length record files over a POSIX file descriptor. Every transfer is
// a positioned read or write straight to the file, so nothing is buffered
// in the program, and the length is asked of the file each time it is
// needed: another instance of the program, or any other program, may change
// the file between two commands.
#include "catalogue/record_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/ending/signals.hpp"
#include "console/posix_io.hpp"

namespace quorvel::catalogue {

namespace {

namespace errors = console::errors;

constexpr std::string_view kNotRegular = "not a regular file";

constexpr mode_t kCreateMode = 0666;  // narrowed by the umask

bool denied_writing(int error_number) {
    return error_number == EACCES || error_number == EROFS || error_number == EPERM;
}

}  // namespace

void RecordFile::fail_on(int error_number, std::string_view doing, std::string_view reason,
                         const char* source, int line) const {
    console::fail_on_file(error_number, path_, doing, reason, source, line);
}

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
    : path_(path), record_length_(record_length), access_(access) {
    if (record_length_ == 0) {
        // A caller's fault, never the user's; it ends the program through
        // the one failure path like any other, with the nearest report.
        console::fail(errors::kBadRecordNumber);
    }
    open_file();
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void RecordFile::open_file() {
    // O_NONBLOCK only so that opening a FIFO does not wait for a writer; it
    // is refused below, and a regular file ignores the flag.
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK;
    const bool reading_only = access_ == Access::read_only;
    int fd = reading_only
                 ? console::open_file(path_.c_str(), O_RDONLY | kFlags)
                 : console::open_file(path_.c_str(), O_RDWR | O_CREAT | kFlags, kCreateMode);
    bool read_only = reading_only;
    int read_only_error = reading_only ? EACCES : 0;
    if (fd < 0 && reading_only) {
        if (errno != ENOENT) {
            fail_on(errno, console::kOpening);
        }
        // Read as the empty file the read-write open would have created.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        missing_ = true;
        read_only_ = true;
        read_only_error_ = read_only_error;
        return;
    }
    if (fd < 0) {
        const int write_error = errno;
        if (!denied_writing(write_error)) {
            fail_on(write_error, console::kOpening);
        }
        // The file may still be readable; then it is used read-only and the
        // first write to it fails. If not, the reason reported is the one
        // that stopped the read-write open.
        fd = console::open_file(path_.c_str(), O_RDONLY | kFlags);
        if (fd < 0) {
            fail_on(write_error, console::kOpening);
        }
        read_only = true;
        read_only_error = write_error;
    }
    struct stat status {};
    int error_number = 0;
    std::string_view reason;
    if (::fstat(fd, &status) != 0) {
        error_number = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error_number = EACCES;  // a FIFO, a device, or a directory opened read-only
        reason = kNotRegular;
    }
    if (error_number != 0) {
        ::close(fd);
        fail_on(error_number, console::kOpening, reason);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    missing_ = false;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    read_only_ = read_only;
    read_only_error_ = read_only_error;
    unflushed_ = false;
}

std::uint64_t RecordFile::length() const {
    if (missing_) {
        return 0;
    }
    if (fd_ < 0) {
        fail_on(EBADF, console::kReading);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        fail_on(errno, console::kReading);
    }
    return static_cast<std::uint64_t>(status.st_size);
}

long double RecordFile::count() const {
    return static_cast<long double>(length()) / static_cast<long double>(record_length_);
}

std::uint64_t RecordFile::offset_of(std::int64_t record) const {
    return static_cast<std::uint64_t>(record - 1) * record_length_;
}

void RecordFile::check_size(std::size_t size) const {
    if (size != record_length_) {
        // A caller's fault, as in the constructor.
        console::fail(errors::kBadRecordNumber);
    }
}

// Reads up to bytes.size() bytes from `offset`; returns how many there
// were before the end of the file.
std::size_t RecordFile::read_at(std::uint64_t offset, std::span<char> bytes) {
    if (missing_) {
        return 0;
    }
    if (fd_ < 0) {
        fail_on(EBADF, console::kReading);
    }
    std::size_t done = 0;
    if (const int error_number = console::read_fully(fd_, bytes, done, offset); error_number != 0) {
        fail_on(error_number, console::kReading);
    }
    return done;
}

void RecordFile::read(double number, std::span<char> record) {
    const std::int64_t n = record_number(number);
    check_size(record.size());
    const std::size_t got = read_at(offset_of(n), record);
    // What lies past the end reads as zero bytes.
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(), '\0');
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
        // A caller's fault, as in the constructor.
        console::fail(errors::kBadRecordNumber);
    }
    write_at(offset_of(n), records);
    next_record_ = n + static_cast<std::int64_t>(records.size() / record_length_);
}

void RecordFile::write_at(std::uint64_t offset, std::span<const char> bytes) {
    if (read_only_) {
        // A file without write permission is an access error; one on a
        // read-only file system is a write-protected disk.
        fail_on(read_only_error_, console::kWriting);
    }
    const std::uint64_t old_length = length();
    unflushed_ = true;
    const int error_number =
        console::write_all(fd_, std::string_view(bytes.data(), bytes.size()), offset);
    if (error_number != 0) {
        // A write that stopped part-way (a full disk, a file-size limit) may
        // have added the first bytes of a record past the old end; cutting
        // them off again keeps the file's records whole. Should that fail
        // too, the first failure is still the one reported.
        if (offset + bytes.size() > old_length) {
            static_cast<void>(::ftruncate(fd_, static_cast<off_t>(old_length)));
        }
        fail_on(error_number, console::kWriting);
    }
}

void RecordFile::append(std::span<const char> record) {
    write(static_cast<double>(next_record_), record);
}

std::span<const char> RecordFile::read_records(std::int64_t first, std::int64_t last,
                                               std::span<char> block) {
    if (first < 1) {
        return {};
    }
    const auto room = static_cast<std::int64_t>(block.size() / record_length_);
    const std::int64_t wanted = std::clamp<std::int64_t>(last - first + 1, 0, room);
    const std::size_t got =
        wanted == 0 ? 0
                    : read_at(offset_of(first),
                              block.first(static_cast<std::size_t>(wanted) * record_length_));
    // A partial record at the end of the file is left out.
    const std::size_t records = got / record_length_;
    next_record_ = first + static_cast<std::int64_t>(records);
    return block.first(records * record_length_);
}

void RecordFile::lock() {
    if (missing_) {
        return;  // nothing to lock, and nothing is written through it
    }
    if (fd_ < 0) {
        fail_on(EBADF, console::kLocking);
    }
    for (;;) {
        // A signal that came before the wait would not interrupt it.
        console::check_signals();
        if (::flock(fd_, LOCK_EX) == 0) {
            return;
        }
        if (errno != EINTR) {
            fail_on(errno, console::kLocking);
        }
    }
}

void RecordFile::unlock() {
    if (fd_ >= 0 && !missing_) {
        ::flock(fd_, LOCK_UN);
    }
}

bool RecordFile::follow_path() {
    struct stat status {};
    const bool exists = ::stat(path_.c_str(), &status) == 0;
    if (exists ? !missing_ && status.st_dev == device_ && status.st_ino == inode_ : missing_) {
        return false;
    }
    open_file();
    return true;
}

void RecordFile::flush() {
    if (!unflushed_ || fd_ < 0) {
        return;
    }
    // EINVAL: a file system that cannot sync, where there is nothing more
    // the program can do.
    const int error = console::flush_to_device(fd_);
    if (error != 0 && error != EINVAL) {
        fail_on(error, console::kFlushing);
    }
    unflushed_ = false;
}

void RecordFile::close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    // After an interrupted close the descriptor is gone all the same.
    if (::close(fd) != 0 && errno != EINTR) {
        fail_on(errno, console::kClosing);
    }
}

}  // namespace quorvel::catalogue
