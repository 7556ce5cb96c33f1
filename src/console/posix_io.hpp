// The few system calls every file of the program goes through: opening a
// file or a directory, reading a file (a regular one only, when it is named
// by a path the user may have pointed anywhere), listing a directory,
// writing a whole buffer, flushing what was written to the device, and
// waiting for input.
// A call interrupted by a signal is simply made again, and a read or write
// that took only part of the bytes is carried on: the program's other files
// call these rather than read(2), write(2) or readdir(3) in loops of their
// own. The key readers alone read a byte at a time by themselves, as an
// interruption there is news for their caller (a resize, a suspend), not a
// call to make again.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::console {

// Makes sure descriptors 0, 1 and 2 are open before any file is: a closed
// one gets /dev/null (read-only for standard input, write-only for the
// other two), so that the first file opened later can never become a
// standard stream, a closed standard input reads as its end and what goes
// to a closed output is dropped. False when /dev/null cannot be opened.
bool open_standard_descriptors();

// Opens `path` with open(2)'s `flags` (O_CLOEXEC is always added: no file of
// the program is for the game it hands over to) and, when a file is made,
// `mode`. Returns the descriptor, or -1 with errno set, as open(2) does.
int open_file(const char* path, int flags, mode_t mode = 0666);

// A directory open for listing (readdir), closed with its handle.
struct DirectoryClose {
    void operator()(DIR* directory) const;
};
using Directory = std::unique_ptr<DIR, DirectoryClose>;

// Opens the directory `path` for listing; an empty handle, with errno set,
// when it cannot be.
Directory open_directory(const char* path);

// Calls `visit` with each entry of the open `directory` but "." and "..",
// in the order readdir(3) gives them.
template <typename Visit>
void list_directory(DIR* directory, Visit&& visit) {
    while (const dirent* item = ::readdir(directory)) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") {
            visit(*item);
        }
    }
}

// Whether `path` leads to a directory (through symbolic links).
bool is_directory(const char* path);

// Reads into `bytes` until it is full or the file ends: at the file offset
// `at` (a positioned read) or, without it, at the descriptor's offset.
// `done` is how many bytes came; returns 0, or the errno value of the read
// that failed.
int read_fully(int fd, std::span<char> bytes, std::size_t& done,
               std::optional<std::uint64_t> at = std::nullopt);

// Reads from `fd`'s offset to the end of the file, but no more than `limit`
// bytes, into `bytes` (replacing what it held). Returns 0, or the errno
// value of the read that failed.
int read_up_to(int fd, std::string& bytes, std::size_t limit);

// What reading a file by its name found.
struct FileReading {
    enum class Outcome {
        read,         // `bytes` holds the file's first bytes
        not_opened,   // open(2) failed with `error_number`
        not_regular,  // a FIFO, device, directory or socket, not read
        not_read,     // read(2) failed with `error_number`
    };
    Outcome outcome = Outcome::read;
    int error_number = 0;
};

// Who tells that a name is a regular file.
enum class RegularBy {
    descriptor,  // a look at the file once it is open
    listing,     // its folder's listing, just read: a walk over thousands of
                 // files saves the look, and a file that has become a FIFO
                 // since still does not hold it up, as it is opened without
                 // waiting
};

// Opens `path` (relative to the directory open at `folder`, or AT_FDCWD)
// read-only with open(2)'s extra `flags` (O_NOFOLLOW, say), without waiting
// on a FIFO and without becoming its terminal, and reads its first `limit`
// bytes into `bytes` when it is a regular file. Nothing else is read, so a
// name the user points at a FIFO or a device never holds the program up.
FileReading read_regular_file(int folder, const char* path, int flags, std::string& bytes,
                              std::size_t limit, RegularBy regular_by = RegularBy::descriptor);

// Opens `path` for writing, creating it when missing, and empties it once it
// is known to be a regular file. A symbolic link is not followed (the file it
// leads to stays as it is) and a FIFO is not waited on. Returns the
// descriptor, or -1 with errno set: EACCES for what is not a regular file.
int create_empty_regular_file(const char* path);

// Writes all of `bytes` to `fd`: at the file offset `at` (a positioned
// write, which leaves the descriptor's own offset alone) or, without it, at
// the descriptor's offset. Returns 0 when everything was written, otherwise
// the errno value of the write that failed; a write that took nothing is
// ENOSPC, a full device.
int write_all(int fd, std::string_view bytes, std::optional<std::uint64_t> at = std::nullopt);

// Flushes the file's written data to the device, so that it survives a power
// cut: fcntl(F_FULLFSYNC) where the system has it (Apple's fsync leaves the
// data in the drive's cache), else fdatasync, else fsync. Returns 0, or the
// errno value of the failure; EINVAL means a file that cannot be flushed
// (a pipe, some special file systems).
int flush_to_device(int fd);

// What waiting for input on a descriptor found.
enum class Input {
    ready,        // a read will not wait: a byte, the end of input or an error
    timeout,      // nothing came within the wait
    interrupted,  // a signal came first
    closed,       // the descriptor is not open
};

// Waits up to `wait_ms` milliseconds (-1: without a limit) for input on
// `fd`. poll() reports POLLNVAL for a descriptor that is not open, and on
// macOS also for an open terminal device it cannot watch: there the wait is
// made with select() instead, so that POLLNVAL is "closed" only where the
// descriptor really is.
Input wait_for_input(int fd, int wait_ms);

// Whether input on `fd` is over for good, without waiting: a hang-up, an
// error, or a descriptor that is not open.
bool input_closed(int fd);

}  // namespace quorvel::console
