// Writing the launch batch.
#include "launch/launch_batch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"

namespace quorvel::launch {

namespace {

[[noreturn]] void fail_with_errno() {
    console::fail(console::errors::text_for_errno(errno));
}

// Opens the launch batch for output (truncating or creating it), writes
// `contents` and closes it, so the text is on disk when this returns.
void write_launch_batch(const std::filesystem::path& directory, std::string_view contents) {
    const std::filesystem::path path = directory / kLaunchBatchName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail_with_errno();
    }
    while (!contents.empty()) {
        const ssize_t put = ::write(fd, contents.data(), contents.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC;
            ::close(fd);
            console::fail(console::errors::text_for_errno(error));
        }
        contents.remove_prefix(static_cast<std::size_t>(put));
    }
    if (::close(fd) != 0 && errno != EINTR) {
        fail_with_errno();
    }
}

}  // namespace

void empty_launch_batch(const std::filesystem::path& directory) {
    write_launch_batch(directory, {});
}

std::string armed_contents(std::string_view address) {
    std::string contents;
    contents.append(kGameCommand).append(address).append(kLineEnd);
    contents.append(kStartBatchName).append(kLineEnd);
    return contents;
}

bool can_launch(std::string_view address) {
    return address.find_first_of("\r\n") == std::string_view::npos;
}

void launch(const std::filesystem::path& directory, catalogue::Catalogue& catalogue,
            std::string_view address) {
    write_launch_batch(directory, armed_contents(address));
    catalogue.close();
    console::end_program();
}

}  // namespace quorvel::launch
