// The launch batch on disk: writing it armed or empty (only ever as a regular
// file, never through a link), reading and parsing what an earlier run left
// in it, whether an address can go into it safely, and the launch itself.
#include "launch/launch_batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "console/ending/ending.hpp"
#include "console/posix_io.hpp"

namespace quorvel::launch {

namespace {

constexpr std::string_view kStartBatchName = "quorvel.bat";
constexpr std::string_view kLineEnd = "\r\n";

// Opens the launch batch for output (creating it when missing), empties it,
// writes `contents` and closes it, so the text is on disk when this returns.
// Only a regular file is written: a symbolic link is not followed (the file
// it leads to is not the batch, and stays as it is), a FIFO is not waited
// on, and either, like a directory or a device, is a "Path/File access
// error". The file is emptied only once it is known to be a regular file.
void write_batch_file(const std::filesystem::path& path, std::string_view contents) {
    const int fd = console::create_empty_regular_file(path.c_str());
    if (fd < 0) {
        const int error_number = errno;
        // What the open met, rather than how the refusal of it is worded
        // (ELOOP for a link, ENXIO for a FIFO without a reader).
        struct stat status {};
        const bool other_than_a_file =
            ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
        console::fail_on_file(error_number, path, console::kOpening,
                              other_than_a_file ? "not a regular file" : "");
    }
    if (const int error_number = console::write_all(fd, contents); error_number != 0) {
        ::close(fd);
        console::fail_on_file(error_number, path, console::kWriting);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        console::fail_on_file(errno, path, console::kClosing);
    }
}

void write_launch_batch(const std::filesystem::path& directory, std::string_view contents) {
    write_batch_file(directory / kLaunchBatchName, contents);
}

// An armed batch's first line is short; anything past this is not read.
constexpr std::size_t kMostRead = 4096;

}  // namespace

void empty_launch_batch(const std::filesystem::path& directory) {
    write_launch_batch(directory, {});
}

void empty_batch_file(const std::filesystem::path& file) {
    write_batch_file(file, {});
}

BatchReading parse_batch(std::string_view bytes) {
    using State = BatchReading::State;
    if (bytes.empty()) {
        return {State::idle};
    }
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (!line.starts_with(kGameCommand)) {
        return {State::foreign};
    }
    line.remove_prefix(kGameCommand.size());
    const std::size_t end = line.find_last_not_of(' ');
    return {State::armed,
            std::string(end == std::string_view::npos ? "" : line.substr(0, end + 1))};
}

BatchReading read_batch_file(const std::filesystem::path& file) {
    using State = BatchReading::State;
    using Outcome = console::FileReading::Outcome;
    std::string bytes;
    const console::FileReading reading =
        console::read_regular_file(AT_FDCWD, file.c_str(), O_NOFOLLOW, bytes, kMostRead);
    const int error_number = reading.error_number;
    switch (reading.outcome) {
        case Outcome::read:
            return parse_batch(bytes);
        case Outcome::not_regular:
            return {State::not_regular};
        case Outcome::not_opened:
            if (error_number == ENOENT) {
                return {State::missing};
            }
            // O_NOFOLLOW's refusal of a symbolic link (EMLINK on FreeBSD).
            if (error_number == ELOOP || error_number == EMLINK) {
                return {State::not_regular};
            }
            break;
        case Outcome::not_read:
            break;
    }
    return {State::unreadable, {}, error_number};
}

std::string armed_contents(std::string_view address) {
    std::string contents;
    contents.append(kGameCommand).append(address).append(kLineEnd);
    contents.append(kStartBatchName).append(kLineEnd);
    return contents;
}

bool can_launch(std::string_view address) {
    // A table of the bytes, so that an address is read once rather than
    // searched once for each of them: a check asks this of every link.
    constexpr std::size_t kByteValues = 256;
    static constexpr std::array<bool, kByteValues> kBreaks = [] {
        std::array<bool, kByteValues> breaks{};
        for (const char c : kBatchBreakers) {
            breaks[static_cast<unsigned char>(c)] = true;
        }
        return breaks;
    }();
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return kBreaks[static_cast<unsigned char>(c)]; });
}

void launch(const std::filesystem::path& directory, catalogue::Catalogue& catalogue,
            std::string_view address) {
    write_launch_batch(directory, armed_contents(address));
    catalogue.close();
    console::end_program();
}

}  // namespace quorvel::launch
