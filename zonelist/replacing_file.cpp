/*
 * Writes a file so that it replaces its target only when complete. `Open` creates a hidden
 * temporary file beside the target, `Write` collects text and writes it out in 64 KiB chunks, and
 * `Commit` flushes, syncs, closes and renames the temporary file over the target. `Discard` closes
 * and removes it. The first write error is kept in `write_errno_`; once it is set, later writes
 * are skipped and `Commit` reports it.
 */
#include "replacing_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace zonelist {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// "Cannot create file "NAME". Reason" in the form the system's own file errors take.
std::string FileError(std::string_view what, const std::filesystem::path& path, std::string_view reason) {
    std::string text(what);
    text.append(" \"").append(path.string()).append("\". ").append(reason);
    return text;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open(const std::filesystem::path& target, std::string& error) {
    Discard();
    target_ = target;
    const std::filesystem::path folder = target.parent_path();
    // The temporary name is "." + target name + "." + random number + ".tmp"; for example, target
    // out.txt gives .out.txt.123456789.tmp in the same folder, so the rename stays within one
    // directory.
    std::string stem(1, '.');
    stem.append(target.filename().string()).push_back('.');
    // A random suffix with O_EXCL: never opens a file some other process made, never follows a link.
    std::random_device entropy;
    int err = 0;
    // Up to 100 names are tried. Only EEXIST (name already taken) leads to another try; any other
    // errno ends the loop and is reported against the target.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        name.append(std::to_string(entropy() % 1000000000u)).append(".tmp");
        const std::filesystem::path candidate = folder / name;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = candidate;
            write_errno_ = 0;
            buffer_.clear();
            buffer_.reserve(kBufferSize);
            return true;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    error = FileError("Cannot create file", target, std::strerror(err));
    return false;
}

void ReplacingFile::Write(std::string_view text) {
    if (fd_ < 0 || write_errno_ != 0) return;
    buffer_.append(text);
    if (buffer_.size() >= kBufferSize) Flush();
}

bool ReplacingFile::Flush() {
    std::size_t done = 0;
    // Short writes resume where they stopped and EINTR is retried. A write of zero bytes is
    // recorded as ENOSPC so the loop cannot spin. The buffer is cleared even after an error
    // because later text is dropped anyway.
    while (done < buffer_.size() && write_errno_ == 0) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            write_errno_ = n < 0 ? errno : ENOSPC;
    }
    buffer_.clear();
    return write_errno_ == 0;
}

bool ReplacingFile::Commit(std::string& error) {
    if (fd_ < 0) {
        error = FileError("Cannot write file", target_, "File not open");
        return false;
    }
    Flush();
    if (write_errno_ == 0 && ::fsync(fd_) != 0) write_errno_ = errno;
    // Errors from close are recorded as well, but only when no earlier error was kept, so the
    // first failure is the one reported.
    if (::close(fd_) != 0 && write_errno_ == 0) write_errno_ = errno;
    fd_ = -1;
    if (write_errno_ != 0) {
        error = FileError("Cannot write file", target_, std::strerror(write_errno_));
        Discard();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = FileError("Cannot create file", target_, std::strerror(errno));
        Discard();
        return false;
    }
    // Clearing `temp_` keeps `Discard`, and so the destructor, from unlinking the file that now
    // sits at the target.
    temp_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
}

} // namespace zonelist
