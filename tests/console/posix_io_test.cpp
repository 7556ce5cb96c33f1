// Tests of the system-call helpers: the write-everything loop (the bytes
// land where asked, at the descriptor's offset or at a given one, and a
// failure comes back as its errno value), the open and flush calls, and the
// wait for input, which tells a closed descriptor from one with no input yet;
// the reads (positioned, and of a regular file by its name, which nothing
// else at the name is), the listing, and the empty file made without
// following a link.
#include "console/posix_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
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

TEST(ReadFully, ReadsAtAGivenPlaceUpToTheEnd) {
    testing::TempDir dir;
    dir.write("f", "0123456789");
    const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string bytes(4, '.');
    std::size_t done = 0;
    EXPECT_EQ(read_fully(fd, bytes, done, 3), 0);
    EXPECT_EQ(bytes, "3456");
    // Past the end: what there is, and `done` says how much.
    EXPECT_EQ(read_fully(fd, bytes, done, 8), 0);
    EXPECT_EQ(done, 2U);
    EXPECT_EQ(bytes.substr(0, done), "89");
    ::close(fd);
}

TEST(ReadRegularFile, ReadsARegularFileAloneAndSaysWhyNotOtherwise) {
    using Outcome = FileReading::Outcome;
    testing::TempDir dir;
    dir.write("f", "0123456789");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("f", (dir / "link").c_str()), 0);
    struct Case {
        std::string name;
        int flags;
        Outcome outcome;
        int error_number;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"f", 0, Outcome::read, 0, "0123"},
        {"link", 0, Outcome::read, 0, "0123"},
        // O_NOFOLLOW refuses the link itself (EMLINK on FreeBSD).
        {"link", O_NOFOLLOW, Outcome::not_opened, ELOOP, ""},
        // Neither waited on for a writer nor read.
        {"fifo", 0, Outcome::not_regular, 0, ""},
        {".", 0, Outcome::not_regular, 0, ""},
        {"missing", 0, Outcome::not_opened, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "left over";
        const FileReading reading =
            read_regular_file(AT_FDCWD, (dir / c.name).c_str(), c.flags, bytes, 4);
        EXPECT_EQ(reading.outcome, c.outcome);
        if (c.error_number != ELOOP || reading.error_number != EMLINK) {
            EXPECT_EQ(reading.error_number, c.error_number);
        }
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(CreateEmptyRegularFile, EmptiesARegularFileAndLeavesWhatALinkLeadsTo) {
    testing::TempDir dir;
    dir.write("f", "old text");
    dir.write("target", "kept");
    ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    const int made = create_empty_regular_file((dir / "new").c_str());
    ASSERT_GE(made, 0);
    ::close(made);
    EXPECT_EQ(dir.read("new"), "");
    const int emptied = create_empty_regular_file((dir / "f").c_str());
    ASSERT_GE(emptied, 0);
    ::close(emptied);
    EXPECT_EQ(dir.read("f"), "");

    errno = 0;
    EXPECT_EQ(create_empty_regular_file((dir / "link").c_str()), -1);
    EXPECT_TRUE(errno == ELOOP || errno == EMLINK);
    EXPECT_EQ(dir.read("target"), "kept");
    // Opened without waiting for a reader, then refused.
    errno = 0;
    EXPECT_EQ(create_empty_regular_file((dir / "fifo").c_str()), -1);
    EXPECT_TRUE(errno == EACCES || errno == ENXIO);
}

TEST(ListDirectory, GivesEachEntryButTheDotsOnce) {
    testing::TempDir dir;
    dir.write("a", "");
    dir.write("b", "");
    ASSERT_EQ(::mkdir((dir / "c").c_str(), 0700), 0);
    const Directory handle = open_directory(dir.path().c_str());
    ASSERT_TRUE(handle);
    std::multiset<std::string> names;
    list_directory(handle.get(), [&](const dirent& item) { names.insert(item.d_name); });
    EXPECT_EQ(names, (std::multiset<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(is_directory((dir / "c").c_str()));
    EXPECT_FALSE(is_directory((dir / "a").c_str()));
    EXPECT_FALSE(is_directory((dir / "none").c_str()));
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
