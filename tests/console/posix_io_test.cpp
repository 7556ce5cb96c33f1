// Tests of the one write-everything loop: the bytes land where asked, at the
// descriptor's offset or at a given one, and a failure comes back as its
// errno value (a full device, a descriptor that is not open for writing).
#include "console/posix_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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

}  // namespace
}  // namespace quorvel::console
