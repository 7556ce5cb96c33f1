// A library the tests preload (LD_PRELOAD) into the program to give it the
// answers macOS and FreeBSD give where Linux answers otherwise: mkdir of the
// root folder fails with EISDIR (Linux: EEXIST), and open with O_NOFOLLOW
// of a symbolic link fails with EMLINK (Linux and macOS: ELOOP). Every other
// call goes on to the C library's own function.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

template <typename Function>
Function next_function(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether the BSD open would refuse `path` for `flags` with EMLINK.
bool refused_link(const char* path, int flags) {
    struct stat status {};
    return (flags & O_NOFOLLOW) != 0 && ::lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

// The mode argument open takes only when it may make the file.
mode_t mode_argument(int flags, std::va_list arguments) {
    return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenFunction = int (*)(const char*, int, ...);

int bsd_open(const char* path, int flags, mode_t mode) {
    if (refused_link(path, flags)) {
        errno = EMLINK;
        return -1;
    }
    return next_function<OpenFunction>("open")(path, flags, mode);
}

}  // namespace

extern "C" {

int mkdir(const char* path, mode_t mode) {
    if (std::strcmp(path, "/") == 0) {
        errno = EISDIR;
        return -1;
    }
    return next_function<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return bsd_open(path, flags, mode);
}

// The same function under glibc's large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

}  // extern "C"
