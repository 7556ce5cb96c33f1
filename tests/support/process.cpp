// Running a child process with pipes for its standard streams.
#include "support/process.hpp"

#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

// Runs a child process to its end and returns its output, errors and way of ending. The child gets
// a rebuilt environment and three pipes as its standard streams; the parent then feeds input and
// drains both outputs from a single poll loop, so that a child filling one pipe is not left stuck
// while the parent waits on the other. One deadline covers that loop, and the child is reaped
// after it.
extern char** environ;

namespace quorvel::testing {

// A path in the environment wins over the one compiled in, so the same test binary can be pointed
// at another program.
std::string program_path() {
    if (const char* path = std::getenv("QUORVEL_PROGRAM")) {
        return path;
    }
#ifdef QUORVEL_BINARY
    return QUORVEL_BINARY;
#else
    throw std::runtime_error("QUORVEL_BINARY is not set");
#endif
}

namespace {

// A pipe whose ends are closed on exec. pipe() and fcntl() rather than
// pipe2(), which macOS does not have; the tests start no process from
// another thread in between.
bool make_pipe(int (&ends)[2]) {
    // Without close-on-exec the child would keep the write end of its own input pipe and never see
    // end of file there.
    return ::pipe(ends) == 0 && ::fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
           ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& given) {
    // Every run writes its state into a home of its own: a fresh one,
    // removed after the run, unless the test names one, and never the state
    // folder of the user running the tests.
    ProcessOptions options = given;
    // Declared at function level so that the directory outlives the child; it stays empty when the
    // test names a home.
    std::optional<TempDir> home;
    const auto named = [&options](std::string_view name) {
        return std::any_of(options.environment.begin(), options.environment.end(),
                           [name](const std::string& entry) { return entry.starts_with(name); });
    };
    if (!named("HOME=")) {
        options.environment.push_back("HOME=" + home.emplace().path().string());
    }
    if (!named("XDG_STATE_HOME=")) {
        options.environment.emplace_back("XDG_STATE_HOME=");
    }
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (!make_pipe(in_pipe) || !make_pipe(out_pipe) || !make_pipe(err_pipe)) {
        throw std::runtime_error("pipe failed");
    }
    // The options' settings replace inherited ones of the same name: with
    // two entries a child's getenv sees the first, the inherited one.
    std::vector<std::string> env_storage;
    const auto set_by_options = [&options](std::string_view entry) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        // The name keeps its equals sign, so an option "HOME=/x" replaces "HOME=/y" but leaves
        // "HOMEPAGE=z" alone.
        const std::string_view name = entry.substr(0, equals + 1);
        for (const std::string& extra : options.environment) {
            if (extra.starts_with(name)) {
                return true;
            }
        }
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        if (!set_by_options(*e)) {
            env_storage.emplace_back(*e);
        }
    }
    for (const std::string& extra : options.environment) {
        env_storage.push_back(extra);
    }
    // The pointers are taken only once env_storage is complete, since growing it could move the
    // strings they point into.
    std::vector<char*> envp;
    for (std::string& e : env_storage) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // dup2 clears close-on-exec on the copies, so the standard streams survive the exec while the
    // original pipe ends close.
    if (pid == 0) {
        ::dup2(in_pipe[0], STDIN_FILENO);
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(kNotFoundStatus);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ProcessResult result;
    std::string_view pending = options.input;
    int in_fd = in_pipe[1];
    // With nothing to send, the child sees end of file at once; -1 marks the input as closed from
    // here on.
    if (pending.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool out_open = true, err_open = true;
    ::signal(SIGPIPE, SIG_IGN);
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        if (out_open)
            fds[n++] = {out_pipe[0], POLLIN, 0};
        if (err_open)
            fds[n++] = {err_pipe[0], POLLIN, 0};
        if (in_fd >= 0)
            fds[n++] = {in_fd, POLLOUT, 0};
        // Recomputed each round, so steady output cannot extend the deadline. Less than a whole
        // millisecond rounds down to 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left.count())) < 0 &&
            errno != EINTR) {
            break;
        }
        // Closed streams are left out of the array, so a position does not identify a stream and
        // the descriptors are compared. After an interrupted poll every revents is still 0 and the
        // round does nothing.
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == in_fd) {
                const ssize_t put = ::write(in_fd, pending.data(), pending.size());
                if (put > 0)
                    pending.remove_prefix(static_cast<std::size_t>(put));
                // A write may take only part: of 100 bytes pending, 60 written leave 40 for a
                // later round. SIGPIPE is ignored, so a child that stopped reading shows up as a
                // failed write, which ends the input.
                if (put < 0 || pending.empty()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buffer[65536];
            // A hang-up also sets revents, so the remaining bytes are read before a result of 0
            // closes the stream.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == out_pipe[0] ? result.output : result.errors;
            if (got > 0) {
                sink.append(buffer, static_cast<std::size_t>(got));
            } else {
                (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
            }
        }
    }
    if (in_fd >= 0)
        ::close(in_fd);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    // Reaps the child after a timeout too; one killed there reports SIGKILL as its signal, unless
    // it had already exited.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

ProcessResult run_program(const ProcessOptions& options) {
    return run_process({program_path()}, options);
}

}  // namespace quorvel::testing
