#pragma once
// Running a piece of a test in a child process: as an unprivileged user (a root test cannot otherwise
// meet "Permission denied"), or to be ended by a signal at a known point.
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnex::test {

// What the child wrote to the pipe, and its exit code (-1 when it did not exit normally).
struct ChildResult {
    std::string output;
    int exit_code = -1;
};

// Runs `body` in a child process that has given up root for the user "nobody"; the text it returns is
// passed back. Nothing when the test does not run as root or there is no such user (the caller skips).
inline std::optional<ChildResult> RunAsNobody(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        const std::string text = body();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put = ::write(pipe_fds[1], text.data() + done, text.size() - done);
            if (put <= 0) ::_exit(98);
            done += std::size_t(put);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, std::size_t(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (result.exit_code == 99) return std::nullopt;
    return result;
}

// Runs `body` in a child process, which calls `ready()` at the point where the test wants it ended;
// the parent then sends `signal_number` and waits. The child's termination signal, or -1 when it was
// not ended by a signal.
inline int RunUntilSignalled(const std::function<void(const std::function<void()>& ready)>& body,
                             int signal_number) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(pipe_fds[0]);
        body([&] {
            const char byte = 1;
            (void)::write(pipe_fds[1], &byte, 1);
            for (;;)
                ::pause();
        });
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    char byte = 0;
    const bool reached = ::read(pipe_fds[0], &byte, 1) == 1;
    ::close(pipe_fds[0]);
    if (reached) ::kill(child, signal_number);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace tarnex::test
