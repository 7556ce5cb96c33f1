// Tests of the system-call helpers: the write-everything loop (the bytes
// land where asked, at the descriptor's offset or at a given one, and a
// failure comes back as its errno value), the open and flush calls, and the
// wait for input, which tells a closed descriptor from one with no input yet.
#include "console/posix_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace quorvel::console {
namespace {

TEST(WriteAll, WritesEverythingAtTheOffsetOrAtAGivenPlace) {
    testing::TempDir dir;
    dir.write("f", "0123456789");
    const int fd = ::open((dir / "f").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_all(fd, "ab"), 0);
    EXPECT_EQ(write_all(fd, "XYZ", 6), 0);  // leaves the descriptor's offset at 2
    EXPECT_EQ(write_all(fd, "cd"), 0);
    EXPECT_EQ(write_all(fd, "tail", 12), 0);  // past the end: a gap of zeros
    EXPECT_EQ(write_all(fd, ""), 0);
    ::close(fd);
    EXPECT_EQ(dir.read("f"), std::string("abcd45XYZ9\0\0tail", 16));
}

TEST(WriteAll, AFailureIsItsErrnoValue) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
        EXPECT_EQ(write_all(full, "x"), ENOSPC);
        ::close(full);
    }
    testing::TempDir dir;
    dir.write("f", "");
    const int read_only = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only, 0);
    EXPECT_EQ(write_all(read_only, "x"), EBADF);
    EXPECT_EQ(write_all(read_only, "x", 0), EBADF);
    ::close(read_only);
}

TEST(OpenFile, OpensWithTheCallersFlagsAndClosesOnExec) {
    testing::TempDir dir;
    const int fd = open_file((dir / "made").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(write_all(fd, "x"), 0);
    EXPECT_EQ(flush_to_device(fd), 0);
    ::close(fd);
    EXPECT_EQ(dir.read("made"), "x");
    // O_EXCL on a file that is there: open(2)'s own failure and errno.
    errno = 0;
    EXPECT_EQ(open_file((dir / "made").c_str(), O_WRONLY | O_CREAT | O_EXCL), -1);
    EXPECT_EQ(errno, EEXIST);
}

TEST(OpenDirectory, ListsTheDirectoryOrSaysWhyNot) {
    testing::TempDir dir;
    dir.write("only", "");
    std::vector<std::string> names;
    {
        const Directory listing = open_directory(dir.path().c_str());
        ASSERT_TRUE(listing);
        while (const dirent* entry = ::readdir(listing.get())) {
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "only"}));
    errno = 0;
    EXPECT_FALSE(open_directory((dir / "only").c_str()));
    EXPECT_EQ(errno, ENOTDIR);
}

TEST(ReadUpTo, ReadsToTheEndOrTheLimitFromTheOffset) {
    testing::TempDir dir;
    dir.write("f", "0123456789");
    const int fd = open_file((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string bytes = "left over";
    EXPECT_EQ(read_up_to(fd, bytes, 4), 0);
    EXPECT_EQ(bytes, "0123");
    EXPECT_EQ(read_up_to(fd, bytes, 100), 0);  // the rest, to the end
    EXPECT_EQ(bytes, "456789");
    EXPECT_EQ(read_up_to(fd, bytes, 100), 0);  // at the end: nothing
    EXPECT_EQ(bytes, "");
    ::close(fd);
    const int write_only = open_file((dir / "f").c_str(), O_WRONLY);
    ASSERT_GE(write_only, 0);
    EXPECT_EQ(read_up_to(write_only, bytes, 4), EBADF);
    ::close(write_only);
}

TEST(WaitForInput, TellsInputTimeoutEndAndAClosedDescriptor) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(wait_for_input(ends[0], 0), Input::timeout);
    EXPECT_FALSE(input_closed(ends[0]));
    ASSERT_EQ(::write(ends[1], "k", 1), 1);
    EXPECT_EQ(wait_for_input(ends[0], -1), Input::ready);
    EXPECT_FALSE(input_closed(ends[0]));
    // The writer gone: a read no longer waits (it gives the byte, then the
    // end), and the input is over for good.
    ::close(ends[1]);
    EXPECT_EQ(wait_for_input(ends[0], 0), Input::ready);
    char byte = 0;
    ASSERT_EQ(::read(ends[0], &byte, 1), 1);
    EXPECT_TRUE(input_closed(ends[0]));
    ::close(ends[0]);
    // A descriptor that is not open is closed input (POLLNVAL on Linux).
    EXPECT_EQ(wait_for_input(ends[0], 0), Input::closed);
    EXPECT_TRUE(input_closed(ends[0]));
}

}  // namespace
}  // namespace quorvel::console
