// The error texts the program can end with, and the one table that maps the
// operating system's error codes onto them.
#pragma once

#include <string_view>

namespace quorvel::console::errors {

inline constexpr std::string_view kBadRecordNumber = "Bad record number";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kPathFileAccess = "Path/File access error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kTooManyFiles = "Too many files";
inline constexpr std::string_view kDiskNotReady = "Disk not ready";
inline constexpr std::string_view kDiskMedia = "Disk-media error";
inline constexpr std::string_view kDeviceIo = "Device I/O error";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kTypeMismatch = "Type mismatch";
inline constexpr std::string_view kInputPastEnd = "Input past end of file";

// The error text for an errno value met while opening, creating, reading,
// writing or closing a file. Codes the table does not name are device
// failures ("Device I/O error").
std::string_view text_for_errno(int error_number);

}  // namespace quorvel::console::errors
