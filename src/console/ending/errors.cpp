// The mapping of operating-system error codes onto the program's error texts.
// The codes POSIX names are in every build; those only some systems define
// (Linux's medium codes, the BSDs' EFTYPE) are in the table where they exist.
#include "console/ending/errors.hpp"

#include <cerrno>

namespace quorvel::console::errors {

namespace {

struct ErrnoText {
    int error_number;
    std::string_view text;
};

// One row per error code a file operation can meet. A sharing or lock
// violation and a write-protected medium are "Permission denied"; a file
// that may not be opened or written for another reason is an access error.
// A symbolic link where open(O_NOFOLLOW) expects a file is ELOOP on Linux and
// macOS, EMLINK on FreeBSD and EFTYPE on NetBSD: all three are that error.
constexpr ErrnoText kTable[] = {
    {ENOSPC, kDiskFull},
    {EFBIG, kDiskFull},
    {EDQUOT, kDiskFull},
    {EROFS, kPermissionDenied},
    {ETXTBSY, kPermissionDenied},
    {EAGAIN, kPermissionDenied},
    {EDEADLK, kPermissionDenied},
    {ENOLCK, kPermissionDenied},
    {EACCES, kPathFileAccess},
    {EPERM, kPathFileAccess},
    {EISDIR, kPathFileAccess},
    {EEXIST, kPathFileAccess},
    {EBADF, kPathFileAccess},
    {EINVAL, kPathFileAccess},
    {ENAMETOOLONG, kPathFileAccess},
    {ELOOP, kPathFileAccess},
    {EMLINK, kPathFileAccess},
#ifdef EFTYPE
    {EFTYPE, kPathFileAccess},
#endif
    {ENXIO, kPathFileAccess},
    {ENODEV, kPathFileAccess},
    {ENOENT, kPathNotFound},
    {ENOTDIR, kPathNotFound},
    {ESTALE, kPathNotFound},
    {EMFILE, kTooManyFiles},
    {ENFILE, kTooManyFiles},
#ifdef ENOMEDIUM
    {ENOMEDIUM, kDiskNotReady},
#endif
    {ENOTCONN, kDiskNotReady},
    {EHOSTDOWN, kDiskNotReady},
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, kDiskMedia},
#endif
    {EBADMSG, kDiskMedia},
#ifdef EUCLEAN
    {EUCLEAN, kDiskMedia},
#endif
    {ENOMEM, kOutOfMemory},
    {EIO, kDeviceIo},
};

}  // namespace

std::string_view text_for_errno(int error_number) {
    for (const auto& row : kTable) {
        if (row.error_number == error_number) {
            return row.text;
        }
    }
    return kDeviceIo;
}

}  // namespace quorvel::console::errors
