// The open, read, list, write-everything and flush calls with their retry
// after a signal. Which flush the system offers is found by the build
// (QUORVEL_HAVE_F_FULLFSYNC, QUORVEL_HAVE_FDATASYNC), not by its name.
#include "console/posix_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::console {

// Goes upward from 0 because open() returns the lowest free descriptor: with 0 open and 1 closed,
// the next open gives 1. A gap left here could be taken by a later file, which would then receive
// the program's output.
bool open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // Inherited by whatever the program runs, as the stream it stands
        // for would have been. The lower descriptors are open by now, so
        // open() gives this very one.
        int opened = -1;
        do {
            opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        } while (opened < 0 && errno == EINTR);
        // Also true when open() failed and gave -1, in which case there is nothing to close.
        if (opened != fd) {
            if (opened >= 0) {
                ::close(opened);
            }
            return false;
        }
    }
    return true;
}

// O_CLOEXEC is added whatever the caller passes, so the descriptor does not survive an exec. On
// -1, errno is still that of open().
int open_file(const char* path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void DirectoryClose::operator()(DIR* directory) const {
    ::closedir(directory);
}

Directory open_directory(const char* path) {
    return Directory(::opendir(path));
}

// stat() follows symbolic links, so a link to a directory counts; a path that cannot be examined
// reads as false.
bool is_directory(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// One read may give fewer bytes than asked, so it loops until the span is full or the file ends.
// With `at` 100 and 30 bytes read, the next pread starts at 130 and the descriptor's own offset
// stays put. A return of 0 with `done` short of the span means end of file; on an error `done`
// still counts what arrived.
int read_fully(int fd, std::span<char> bytes, std::size_t& done, std::optional<std::uint64_t> at) {
    done = 0;
    while (done < bytes.size()) {
        const ssize_t got = at ? ::pread(fd, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(*at + done))
                               : ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            break;  // the end of the file
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Allocates the whole `limit` up front, then trims to what was read. A longer file is cut at
// `limit` without an error, and a failed read leaves `bytes` empty.
int read_up_to(int fd, std::string& bytes, std::size_t limit) {
    bytes.assign(limit, '\0');
    std::size_t done = 0;
    const int error_number = read_fully(fd, bytes, done);
    if (error_number != 0) {
        bytes.clear();
        return error_number;
    }
    bytes.resize(done);
    return 0;
}

FileReading read_regular_file(int folder, const char* path, int flags, std::string& bytes,
                              std::size_t limit, RegularBy regular_by) {
    using Outcome = FileReading::Outcome;
    bytes.clear();
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, and O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        fd = ::openat(folder, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return {Outcome::not_opened, errno};
    }
    struct stat status {};
    FileReading reading;
    // Checked on the open descriptor, not the path, so the answer concerns the very file that is
    // read next.
    if (regular_by == RegularBy::descriptor &&
        (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        reading.outcome = Outcome::not_regular;
    } else if (const int error_number = read_up_to(fd, bytes, limit); error_number != 0) {
        reading = {Outcome::not_read, error_number};
    }
    ::close(fd);
    return reading;
}

int create_empty_regular_file(const char* path) {
    // O_TRUNC is left out: the file is emptied only once fstat() has shown it to be regular.
    // O_NOFOLLOW refuses a symbolic link as the last part of the path.
    const int fd = open_file(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    int error_number = 0;
    if (::fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0)) {
        error_number = errno;
    } else if (!S_ISREG(status.st_mode)) {
        // No call has failed here, so errno holds nothing useful and a code is chosen.
        error_number = EACCES;
    }
    if (error_number != 0) {
        ::close(fd);
        // Set again because close() may have changed it.
        errno = error_number;
        return -1;
    }
    return fd;
}

// After a partial write the rest follows where it stopped: 4 of 10 bytes put leaves 6, written at
// `at` + 4. On an error, earlier bytes may already be in the file.
int write_all(int fd, std::string_view bytes, std::optional<std::uint64_t> at) {
    std::uint64_t done = 0;
    while (!bytes.empty()) {
        const ssize_t put =
            at ? ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*at + done))
               : ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Without this, a write that takes nothing would repeat forever.
        if (put == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        done += static_cast<std::uint64_t>(put);
    }
    return 0;
}

namespace {

// One flush of the data, without the retry.
int flush_once(int fd) {
#if defined(QUORVEL_HAVE_F_FULLFSYNC)
    // A file system that has no full flush (a network or FAT volume) still
    // takes the plain one.
    if (::fcntl(fd, F_FULLFSYNC) == 0) {
        return 0;
    }
    // Goes back to flush_to_device() for another try, as falling through would settle for the
    // weaker fsync().
    if (errno == EINTR) {
        return -1;
    }
    return ::fsync(fd);
#elif defined(QUORVEL_HAVE_FDATASYNC)
    return ::fdatasync(fd);
#else
    return ::fsync(fd);
#endif
}

}  // namespace

int flush_to_device(int fd) {
    int result = 0;
    do {
        result = flush_once(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

namespace {

// Whether `fd` is an open descriptor: what tells poll()'s POLLNVAL for a
// closed one from macOS's for a terminal device.
bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// The wait by select(), for a descriptor poll() cannot watch.
Input select_input(int fd, int wait_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    constexpr int kMillisecondsPerSecond = 1000;
    constexpr suseconds_t kMicrosecondsPerMillisecond = 1000;
    // 2500 ms becomes 2 s and 500000 µs. A negative wait passes a null pointer instead, which
    // waits without limit.
    timeval limit{.tv_sec = wait_ms / kMillisecondsPerSecond,
                  .tv_usec = static_cast<suseconds_t>(wait_ms % kMillisecondsPerSecond) *
                             kMicrosecondsPerMillisecond};
    const int selected =
        ::select(fd + 1, &readable, nullptr, nullptr, wait_ms < 0 ? nullptr : &limit);
    if (selected < 0) {
        return errno == EINTR ? Input::interrupted : Input::ready;
    }
    return selected == 0 ? Input::timeout : Input::ready;
}

}  // namespace

// Unlike the file calls, a signal is not retried but reported as interrupted, since a retry would
// start the full wait again. A negative `wait_ms` waits without limit and 0 only looks.
Input wait_for_input(int fd, int wait_ms) {
    pollfd watched{fd, POLLIN, 0};
    const int polled = ::poll(&watched, 1, wait_ms);
    if (polled < 0) {
        return errno == EINTR ? Input::interrupted : Input::ready;
    }
    if (polled == 0) {
        return Input::timeout;
    }
    if ((watched.revents & POLLNVAL) != 0) {
        return is_open(fd) ? select_input(fd, wait_ms) : Input::closed;
    }
    // A hangup or error also ends up here, because poll() reports both unasked; the read that
    // follows then meets it.
    return Input::ready;
}

bool input_closed(int fd) {
    // With no events requested, waiting data does not count, while POLLHUP, POLLERR and POLLNVAL
    // are still reported. The zero timeout keeps the call from blocking.
    pollfd watched{fd, 0, 0};
    if (::poll(&watched, 1, 0) != 1) {
        return false;
    }
    if ((watched.revents & POLLNVAL) != 0) {
        return !is_open(fd);
    }
    return (watched.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace quorvel::console
