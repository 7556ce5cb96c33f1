// The error text for each operating-system error code a file operation can
// meet: opening, creating, reading, writing and closing the catalogue files
// and the launch batch.
#include "console/ending/errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace quorvel::console::errors {
namespace {

struct ErrnoCase {
    int error_number;
    const char* name;
    std::string_view text;
};

TEST(ErrorTexts, EachErrnoHasTheTextOfItsCause) {
    const std::vector<ErrnoCase> cases = {
        // A write cut short: no room left, over the quota, or past the
        // file-size limit.
        {ENOSPC, "ENOSPC", "Disk full"},
        {EDQUOT, "EDQUOT", "Disk full"},
        {EFBIG, "EFBIG", "Disk full"},
        // A write-protected medium, or a sharing or lock violation.
        {EROFS, "EROFS", "Permission denied"},
        {ETXTBSY, "ETXTBSY", "Permission denied"},
        {EAGAIN, "EAGAIN", "Permission denied"},
        {EDEADLK, "EDEADLK", "Permission denied"},
        {ENOLCK, "ENOLCK", "Permission denied"},
        // An open or create refused for any other reason: no permission, a
        // directory or a device in the file's place, a bad name.
        {EACCES, "EACCES", "Path/File access error"},
        {EPERM, "EPERM", "Path/File access error"},
        {EISDIR, "EISDIR", "Path/File access error"},
        {EEXIST, "EEXIST", "Path/File access error"},
        {EBADF, "EBADF", "Path/File access error"},
        {EINVAL, "EINVAL", "Path/File access error"},
        {ENAMETOOLONG, "ENAMETOOLONG", "Path/File access error"},
        {ELOOP, "ELOOP", "Path/File access error"},
        // What FreeBSD's open(O_NOFOLLOW) says of a symbolic link.
        {EMLINK, "EMLINK", "Path/File access error"},
        {ENXIO, "ENXIO", "Path/File access error"},
        {ENODEV, "ENODEV", "Path/File access error"},
        // The file's directory is not there (or is a file).
        {ENOENT, "ENOENT", "Path not found"},
        {ENOTDIR, "ENOTDIR", "Path not found"},
        {ESTALE, "ESTALE", "Path not found"},
        // No handle free, in the process or in the system.
        {EMFILE, "EMFILE", "Too many files"},
        {ENFILE, "ENFILE", "Too many files"},
    // A drive without its medium, or a network drive that is gone.
#ifdef ENOMEDIUM
        {ENOMEDIUM, "ENOMEDIUM", "Disk not ready"},
#endif
        {ENOTCONN, "ENOTCONN", "Disk not ready"},
        {EHOSTDOWN, "EHOSTDOWN", "Disk not ready"},
    // An unreadable medium: the wrong kind, data that fails its checks,
    // or a file system found corrupt.
#ifdef EMEDIUMTYPE
        {EMEDIUMTYPE, "EMEDIUMTYPE", "Disk-media error"},
#endif
        {EBADMSG, "EBADMSG", "Disk-media error"},
#ifdef EUCLEAN
        {EUCLEAN, "EUCLEAN", "Disk-media error"},
#endif
        {ENOMEM, "ENOMEM", "Out of memory"},
        // Any other device failure.
        {EIO, "EIO", "Device I/O error"},
        {EPIPE, "EPIPE", "Device I/O error"},
        {EOPNOTSUPP, "EOPNOTSUPP", "Device I/O error"},
        {EOVERFLOW, "EOVERFLOW", "Device I/O error"},
        {0, "no error code", "Device I/O error"},
    };
    for (const ErrnoCase& c : cases) {
        EXPECT_EQ(text_for_errno(c.error_number), c.text) << c.name;
    }
}

}  // namespace
}  // namespace quorvel::console::errors
