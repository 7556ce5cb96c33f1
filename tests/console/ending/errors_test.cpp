// The error text of an operating-system error code, checked on real
// failures: each case makes a file operation fail in a temporary directory
// the way a catalogue file or the launch batch can, and the text its errno
// gives is the one a user of the original would have seen for that cause.
// The table itself is not copied here; what holds of every code is checked
// as a property instead.
#include "console/ending/errors.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/posix_io.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::console::errors {
namespace {

using testing::TempDir;

// The errno of a failed open(2) of `path`, 0 when it succeeded.
int open_error(const std::filesystem::path& path, int flags) {
    const int fd = open_file(path.c_str(), flags);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno;
}

// Runs `body` with the soft limit `resource` set to `value`, then puts the
// limit back, so the rest of the test program runs as before.
int with_limit(int resource, rlim_t value, const std::function<int()>& body) {
    rlimit saved{};
    ::getrlimit(resource, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = value;
    ::setrlimit(resource, &lowered);
    const int error = body();
    ::setrlimit(resource, &saved);
    return error;
}

struct FailureCase {
    const char* cause;
    std::function<int(const TempDir&)> fail;  // makes the failure; its errno
    std::string_view text;
};

TEST(ErrorTexts, RealFailuresGiveTheTextOfTheirCause) {
    const std::vector<FailureCase> cases = {
        {"a missing file",
         [](const TempDir& dir) { return open_error(dir / "GREC.DAT", O_RDONLY); },
         "Path not found"},
        {"a missing directory on the way",
         [](const TempDir& dir) { return open_error(dir / "gone" / "grec.dat", O_RDONLY); },
         "Path not found"},
        {"a file where a directory should be",
         [](const TempDir& dir) {
             dir.write("plain", "x");
             return open_error(dir / "plain" / "grec.dat", O_RDONLY);
         },
         "Path not found"},
        {"a directory opened to be written",
         [](const TempDir& dir) { return open_error(dir.path(), O_WRONLY); },
         "Path/File access error"},
        {"a file that must be new but is there",
         [](const TempDir& dir) {
             dir.write("rzp.bat", "");
             return open_error(dir / "rzp.bat", O_WRONLY | O_CREAT | O_EXCL);
         },
         "Path/File access error"},
        {"a symbolic link where a file is expected",
         [](const TempDir& dir) {
             dir.write("target", "");
             std::filesystem::create_symlink(dir / "target", dir / "rzp.bat");
             return open_error(dir / "rzp.bat", O_WRONLY | O_NOFOLLOW);
         },
         "Path/File access error"},
        {"a name longer than any the system takes",
         [](const TempDir& dir) { return open_error(dir / std::string(4096, 'n'), O_RDONLY); },
         "Path/File access error"},
        {"a write to a descriptor open for reading only",
         [](const TempDir& dir) {
             dir.write("categ.dat", "");
             const int fd = open_file((dir / "categ.dat").c_str(), O_RDONLY);
             const int error = write_all(fd, "x");
             ::close(fd);
             return error;
         },
         "Path/File access error"},
        {"a lock another holder has",
         [](const TempDir& dir) {
             dir.write("grec.dat", "");
             const int holder = open_file((dir / "grec.dat").c_str(), O_RDONLY);
             const int other = open_file((dir / "grec.dat").c_str(), O_RDONLY);
             ::flock(holder, LOCK_EX);
             const int error = ::flock(other, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
             ::close(other);
             ::close(holder);
             return error;
         },
         "Permission denied"},
        {"a write past the largest file allowed",
         [](const TempDir& dir) {
             const int fd = open_file((dir / "grec.dat").c_str(), O_WRONLY | O_CREAT);
             // The limit's signal is ignored, as the program does, so the
             // write fails instead of ending the test.
             const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
             const int error = with_limit(RLIMIT_FSIZE, 64,
                                          [fd] { return write_all(fd, std::string(128, 'x'), 0); });
             std::signal(SIGXFSZ, old_handler);
             ::close(fd);
             return error;
         },
         "Disk full"},
        {"no descriptor free",
         [](const TempDir& dir) {
             dir.write("categ.dat", "");
             return with_limit(RLIMIT_NOFILE, 0,
                               [&] { return open_error(dir / "categ.dat", O_RDONLY); });
         },
         "Too many files"},
        {"a pipe nobody reads any more",
         [](const TempDir&) {
             std::array<int, 2> ends{};
             if (::pipe(ends.data()) != 0) {
                 return 0;
             }
             ::close(ends[0]);
             const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
             const int error = write_all(ends[1], "x");
             std::signal(SIGPIPE, old_handler);
             ::close(ends[1]);
             return error;
         },
         "Device I/O error"},
    };
    for (const FailureCase& c : cases) {
        const TempDir dir;
        const int error = c.fail(dir);
        ASSERT_NE(error, 0) << c.cause << ": the operation did not fail";
        EXPECT_EQ(text_for_errno(error), c.text) << c.cause << " (errno " << error << ")";
    }
}

// A file the user may not read is an access error, not a missing one. The
// superuser may read any file, so there it cannot be made to fail.
TEST(ErrorTexts, AFileWithoutPermissionIsAnAccessError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may open any file";
    }
    const TempDir dir;
    dir.write("grec.dat", "");
    std::filesystem::permissions(dir / "grec.dat", std::filesystem::perms::none);
    const int error = open_error(dir / "grec.dat", O_RDONLY);
    ASSERT_NE(error, 0);
    EXPECT_EQ(text_for_errno(error), "Path/File access error");
}

// Whatever the code, a file operation's failure is one of the texts of a
// file's failure: never one that belongs to a number, a record or the input.
TEST(ErrorTexts, EveryCodeGivesTheTextOfAFileFailure) {
    const std::array<std::string_view, 9> file_texts = {
        kDiskFull,     kPathFileAccess, kPermissionDenied, kPathNotFound, kTooManyFiles,
        kDiskNotReady, kDiskMedia,      kDeviceIo,         kOutOfMemory,
    };
    constexpr int kCodes = 4096;
    for (int code = -1; code <= kCodes; ++code) {
        const std::string_view text = text_for_errno(code);
        EXPECT_NE(std::find(file_texts.begin(), file_texts.end(), text), file_texts.end())
            << "errno " << code << " gives \"" << text << "\"";
    }
}

// A code the table does not know, no code at all included, is a failure of
// the device.
TEST(ErrorTexts, AnUnknownCodeIsADeviceError) {
    for (const int code : {0, -1, 1 << 20}) {
        EXPECT_EQ(text_for_errno(code), "Device I/O error") << code;
    }
}

}  // namespace
}  // namespace quorvel::console::errors
