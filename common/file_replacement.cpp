#include "file_replacement.hpp"

#include "temporary_cleanup.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnex {
namespace {

using Step = ReplaceError::Step;

ReplaceError Error(Step step, int code = 0) {
    return ReplaceError{step, code};
}

// 64 unpredictable bits, from the kernel's random source where it answers.
std::uint64_t RandomBits() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}

// ".NAME.<13 random letters and digits>.tmp" in the target's folder: hidden, and not guessable by
// anyone who would plant a file or link there first.
std::filesystem::path TemporaryCandidate(const std::filesystem::path& target) {
    static constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = "." + target.filename().string().substr(0, 200) + ".";
    std::uint64_t bits = RandomBits();
    for (int i = 0; i < 13; ++i) {
        name.push_back(kAlphabet[bits % kAlphabet.size()]);
        bits /= kAlphabet.size();
    }
    name += ".tmp";
    return target.parent_path() / name;
}

// Nothing, or the refusal of a target that exists as something other than a regular file (followed
// through a symbolic link: a link to a regular file is replaced by the new file, never written through).
ReplaceError CheckTarget(const std::filesystem::path& target, ReplaceMode mode) {
    struct stat info {};
    if (mode == ReplaceMode::KeepExisting) {
        // Any entry holds the name, a dangling link included.
        if (::lstat(target.c_str(), &info) == 0) return Error(Step::Exists, EEXIST);
        return {};
    }
    if (::stat(target.c_str(), &info) != 0) return {};
    if (S_ISDIR(info.st_mode)) return Error(Step::NotRegular, EISDIR);
    if (!S_ISREG(info.st_mode)) return Error(Step::NotRegular);
    return {};
}

// The rename that never replaces: renameat2 where the file system has it, else a hard link (which
// fails on an existing name) and the removal of the temporary name.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

// Makes the new name itself durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

std::string ReplaceError::Reason() const {
    switch (step) {
    case Step::None:
        return {};
    case Step::NotRegular:
        return code != 0 ? std::strerror(code) : "not a regular file";
    default:
        return std::strerror(code != 0 ? code : EIO);
    }
}

FileReplacement::~FileReplacement() {
    Discard();
}

ReplaceError FileReplacement::Open(const std::filesystem::path& target, ReplaceMode mode) {
    Discard();
    target_ = target;
    mode_ = mode;
    failure_ = {};
    written_ = handed_to_disk_ = 0;
    if (auto refused = CheckTarget(target, mode); refused.failed()) return refused;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const std::filesystem::path candidate = TemporaryCandidate(target);
        // No signal may end the process between creating the file and registering it for removal.
        detail::CleanupSignalsBlocked blocked;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            continue;
        }
        fd_ = fd;
        temporary_ = candidate;
        signal_slot_ = detail::RegisterTemporary(temporary_.c_str());
        return {};
    }
    return Error(Step::Create, error);
}

ReplaceError FileReplacement::Write(std::string_view text) {
    return Write(std::as_bytes(std::span(text.data(), text.size())));
}

ReplaceError FileReplacement::Write(std::span<const std::byte> bytes) {
    if (failure_.failed()) return failure_;
    if (fd_ < 0) return failure_ = Error(Step::Write, EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return failure_ = Error(Step::Write, put < 0 ? errno : ENOSPC);
        done += std::size_t(put);
    }
    written_ += bytes.size();
    if (written_ - handed_to_disk_ >= kWriteBackChunk) {
        // Starts the write-back without waiting for it; its errors surface in the final flush.
        (void)::sync_file_range(fd_, off64_t(handed_to_disk_), off64_t(written_ - handed_to_disk_),
                                SYNC_FILE_RANGE_WRITE);
        handed_to_disk_ = written_;
    }
    return {};
}

ReplaceError FileReplacement::Finish() {
    if (failure_.failed()) return Fail(failure_);
    if (fd_ < 0) return temporary_.empty() ? Error(Step::Write, EBADF) : ReplaceError{}; // finished before
    if (::fdatasync(fd_) != 0) return Fail(Error(Step::Write, errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(Error(Step::Write, errno));
    return {};
}

ReplaceError FileReplacement::Commit() {
    if (auto error = Finish(); error.failed()) return error;
    // The target may have changed while the file was written.
    if (auto refused = CheckTarget(target_, mode_); refused.failed()) return Fail(refused);
    if (mode_ == ReplaceMode::KeepExisting) {
        if (const int error = RenameNoReplace(temporary_.c_str(), target_.c_str()); error != 0)
            return Fail(Error(error == EEXIST ? Step::Exists : Step::Rename, error));
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(Error(Step::Rename, errno));
    }
    detail::ReleaseTemporary(signal_slot_);
    signal_slot_ = -1;
    temporary_.clear();
    SyncFolder(target_);
    return {};
}

ReplaceError FileReplacement::Fail(ReplaceError error) noexcept {
    Discard();
    failure_ = error;
    return error;
}

void FileReplacement::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    detail::ReleaseTemporary(signal_slot_);
    signal_slot_ = -1;
    temporary_.clear();
}

ReplaceError ReplaceFileContents(const std::filesystem::path& target, std::string_view contents,
                                 ReplaceMode mode) {
    FileReplacement file;
    if (auto error = file.Open(target, mode); error.failed()) return error;
    if (auto error = file.Write(contents); error.failed()) return error;
    return file.Commit();
}

} // namespace tarnex
