/*
 * Starts a program with posix_spawnp and collects its output through two pipes. One poll loop
 * serves both pipes, since draining them one after the other could leave the child blocked on the
 * full one. The child is reaped after both pipes have closed, and its status then fills the
 * outcome.
 */
#include "utils/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "utils/atomic_file.h"

extern char** environ;

namespace tvq {
namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() { close_both(); }
    void close_both() {
        for (int& f : fd) {
            if (f >= 0) ::close(f);
            // With -1 stored, a second close_both or the destructor leaves the descriptor number
            // alone, which may belong to another file by then.
            f = -1;
        }
    }
};

}  // namespace

Result<ProcessOutcome> run_process(const std::vector<std::string>& argv, size_t capture_limit) {
    if (argv.empty()) return Failure{os_error_text(EINVAL)};
    Pipe out, err;
    if (pipe2(out.fd, O_CLOEXEC) != 0 || pipe2(err.fd, O_CLOEXEC) != 0) {
        return Failure{os_error_text(errno)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec, but the copies made by dup2 are not, so they survive into
    // the program.
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return Failure{os_error_text(rc)};
    ::close(out.fd[1]);
    ::close(err.fd[1]);
    // While the parent holds a write end open, the reads below would never see end of file.
    out.fd[1] = err.fd[1] = -1;

    ProcessOutcome outcome;
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open_count = 2;
    char buf[8192];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // poll skips negative descriptors, so a finished pipe stays in the array without
                // waking the loop.
                fds[i].fd = -1;
                --open_count;
                continue;
            }
            // With a limit of 100 and 90 bytes held, a read of 30 adds 10. At the limit room is 0,
            // yet reading goes on so that the child does not block.
            const size_t room = capture_limit - std::min(capture_limit, sinks[i]->size());
            sinks[i]->append(buf, std::min(room, size_t(n)));
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exited = WIFEXITED(status);
    outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace tvq
