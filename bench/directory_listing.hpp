// One plain listing of a directory, the floor of every lookup that has to
// see each name in it once: readdir to the end, nothing else.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace quorvel::bench {

inline std::size_t list_directory(const std::filesystem::path& directory) {
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) {
        throw std::system_error(errno, std::generic_category(), "opendir");
    }
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(handle)) {
        count += entry->d_name[0] != '\0' ? 1 : 0;
    }
    ::closedir(handle);
    return count;
}

}  // namespace quorvel::bench
