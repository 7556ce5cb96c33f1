// A library the tests preload (LD_PRELOAD) into `quorvel play` to swap the
// world between its lookup and the start, at the one moment play leaves
// for it: once the run's link to the world is made. When the first link
// made leads to QUORVEL_TEST_SWAP_WORLD, that file is replaced as
// QUORVEL_TEST_SWAP_BY says: "file" (another file renamed over it), "fifo"
// or "device" (a link to /dev/zero). Every call goes on to the C library's
// own symlink.
//
// Only once: a Zeta run also records the world's path in a second link,
// and a second swap would free the first replacement's inode while the
// looked-up file's number is free again, so the file-system could give the
// second replacement the looked-up file's very number (it often does when
// nothing else takes the number in between) and it would pass as the same
// file.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using SymlinkFunction = int (*)(const char*, const char*);

SymlinkFunction real_symlink() {
    return reinterpret_cast<SymlinkFunction>(::dlsym(RTLD_NEXT, "symlink"));
}

void swap(const std::string& world, std::string_view by) {
    if (by == "file") {
        const std::string other = world + ".other";
        const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::rename(other.c_str(), world.c_str());
        }
    } else if (by == "fifo") {
        ::unlink(world.c_str());
        ::mkfifo(world.c_str(), 0600);
    } else if (by == "device") {
        ::unlink(world.c_str());
        real_symlink()("/dev/zero", world.c_str());
    }
}

}  // namespace

extern "C" int symlink(const char* target, const char* path) {
    const int result = real_symlink()(target, path);
    const char* world = std::getenv("QUORVEL_TEST_SWAP_WORLD");
    const char* by = std::getenv("QUORVEL_TEST_SWAP_BY");
    static bool swapped = false;
    if (result == 0 && world != nullptr && by != nullptr && std::string_view(target) == world &&
        !swapped) {
        swapped = true;
        swap(world, by);
    }
    return result;
}
