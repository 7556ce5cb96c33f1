// The mapping of operating-system error codes onto the program's error texts.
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
    {ENXIO, kPathFileAccess},
    {ENODEV, kPathFileAccess},
    {ENOENT, kPathNotFound},
    {ENOTDIR, kPathNotFound},
    {ESTALE, kPathNotFound},
    {EMFILE, kTooManyFiles},
    {ENFILE, kTooManyFiles},
    {ENOMEDIUM, kDiskNotReady},
    {ENOTCONN, kDiskNotReady},
    {EHOSTDOWN, kDiskNotReady},
    {EMEDIUMTYPE, kDiskMedia},
    {EBADMSG, kDiskMedia},
    {EUCLEAN, kDiskMedia},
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
