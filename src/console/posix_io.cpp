// The write-everything and read-to-the-end loops with their retry after a
// signal.
#include "console/posix_io.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::console {

// Both loops keep calling the system until the whole buffer is handled, and report a failure as
// the errno value instead of throwing. write_all shrinks its view after each partial write, while
// read_up_to keeps the buffer whole and advances got.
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
        if (put == 0) {
            return ENOSPC;
        }
        // With at = 100 and 10 bytes, a first write of 4 leaves 6 bytes and done = 4, so the next
        // goes to offset 104.
        bytes.remove_prefix(static_cast<std::size_t>(put));
        done += static_cast<std::uint64_t>(put);
    }
    return 0;
}

int read_up_to(int fd, std::span<char> buffer, std::size_t& got) {
    got = 0;
    while (got < buffer.size()) {
        const ssize_t count = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        // End of file counts as success; a short file shows only as got below buffer.size().
        if (count == 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace quorvel::console
