// One plain listing of a directory, the floor of every lookup that has to
// see each name in it once: readdir to the end, nothing else.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "console/posix_io.hpp"

namespace quorvel::bench {

inline std::size_t list_directory(const std::filesystem::path& directory) {
    const console::Directory handle = console::open_directory(directory.c_str());
    if (!handle) {
        throw std::system_error(errno, std::generic_category(), "opendir");
    }
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(handle.get())) {
        count += entry->d_name[0] != '\0' ? 1 : 0;
    }
    return count;
}

}  // namespace quorvel::bench
