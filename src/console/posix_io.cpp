// The write-everything loop with its retry after a signal.
#include "console/posix_io.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::console {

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
        bytes.remove_prefix(static_cast<std::size_t>(put));
        done += static_cast<std::uint64_t>(put);
    }
    return 0;
}

}  // namespace quorvel::console
