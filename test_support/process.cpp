/*
 * RunProcess creates two anonymous in-memory files, then forks a child whose input is /dev/null
 * and whose standard output and error go into those files. The child applies the options (working
 * folder, file size limit, environment) only after redirecting and before execv, so the test
 * process itself is never changed. The parent waits for the child to end, then rewinds and reads
 * both files into the result.
 */
#include "test_support/process.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnex::test {
namespace {

// Output goes to anonymous in-memory files rather than pipes: no reader has to keep up with the child,
// so a program that fills both streams never blocks.
std::string ReadAllFrom(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
    ProcessResult result;
    // Close-on-exec only closes these original descriptors at execv; the copies that dup2 makes on
    // 1 and 2 do not carry the flag, so the program still writes into the files.
    const int out_fd = ::memfd_create("stdout", MFD_CLOEXEC);
    const int err_fd = ::memfd_create("stderr", MFD_CLOEXEC);
    if (out_fd < 0 || err_fd < 0) {
        if (out_fd >= 0) ::close(out_fd);
        if (err_fd >= 0) ::close(err_fd);
        // If either file cannot be created, the result keeps exit_code -1 and empty texts.
        return result;
    }
    // argv holds pointers into argv_text's strings, so argv_text must stay alive until execv, and
    // execv needs the closing nullptr.
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(options.error_into_output ? out_fd : err_fd, 2);
        // A failed chdir ends the child with 127, the same code as a failed execv, so the parent
        // cannot tell it from a program that itself exits with 127.
        if (!options.working_folder.empty() && ::chdir(options.working_folder.c_str()) != 0) ::_exit(127);
        if (options.file_size_limit > 0) {
            // An ignored signal stays ignored across execv, so a write past the limit fails with
            // EFBIG instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& name : options.unset_environment)
            ::unsetenv(name.c_str());
        for (const auto& [name, value] : options.set_environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // When fork fails (-1), nothing is waited for or read and the result keeps -1.
    if (child > 0) {
        int status = 0;
        // A child ended by a signal leaves exit_code at -1.
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        result.out = ReadAllFrom(out_fd);
        result.err = ReadAllFrom(err_fd);
    }
    ::close(out_fd);
    ::close(err_fd);
    return result;
}

} // namespace tarnex::test
