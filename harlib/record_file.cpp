/*
 * Buffers reads and writes of one file through a single growable byte buffer, either over a POSIX
 * descriptor or, after CreateReplacing, through a tarnex::FileReplacement that Close commits or
 * discards. When reading, the buffer holds the unread bytes begin_..end_ and file_offset_ is where
 * the descriptor stands, so the logical position lies behind it. When writing, bytes 0..end_ await
 * output and the position lies ahead. View, Read and Skip share the buffer and refill_size_. A
 * write failure is sticky: every later write and Close reports it.
 */
#include "harlib/record_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace har {
namespace {

// Upper limit both for the buffer and for a single View.
constexpr std::size_t kBufferCapacity = std::size_t(1) << 20;
// Reads start small after opening or seeking, so that hopping from marker to marker does not pull
// in the data in between, and double while reading stays sequential.
constexpr std::size_t kMinRefill = 4096;
// Requests at least this large go straight into the caller's memory, not through the buffer.
constexpr std::size_t kDirectRead = 8192;

const char* const kWriteError = "cannot write to disk (probably no space)";

Status ReadError(int error) {
    return Status::error(std::string("Error reading file: ") + std::strerror(error));
}

} // namespace

// Close's status is dropped here, so a writer must call Close itself to learn whether its data
// reached the disk.
RecordFile::~RecordFile() {
    (void)Close();
}

RecordFile::RecordFile(RecordFile&& other) noexcept {
    *this = std::move(other);
}

// The source ends with fd_ at -1 and no buffer, so its destructor has nothing to close.
RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        (void)Close();
        fd_ = std::exchange(other.fd_, -1);
        writing_ = std::exchange(other.writing_, false);
        skip_by_reading_ = std::exchange(other.skip_by_reading_, false);
        write_failed_ = std::exchange(other.write_failed_, false);
        write_errno_ = std::exchange(other.write_errno_, 0);
        replacement_ = std::move(other.replacement_);
        replace_error_ = std::exchange(other.replace_error_, {});
        name_ = std::move(other.name_);
        size_ = std::exchange(other.size_, 0);
        regular_ = std::exchange(other.regular_, false);
        file_offset_ = std::exchange(other.file_offset_, 0);
        buffer_ = std::move(other.buffer_);
        buffer_capacity_ = std::exchange(other.buffer_capacity_, 0);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        refill_size_ = std::exchange(other.refill_size_, 0);
    }
    return *this;
}

// The buffer and replace_error_ survive. A reopened file reuses the buffer, and the error of a
// failed commit is still held after Close.
void RecordFile::Reset() noexcept {
    fd_ = -1;
    writing_ = false;
    skip_by_reading_ = false;
    write_failed_ = false;
    write_errno_ = 0;
    replacement_.reset();
    name_.clear();
    size_ = 0;
    regular_ = false;
    file_offset_ = 0;
    begin_ = end_ = 0;
    refill_size_ = kMinRefill;
}

bool RecordFile::OpenRead(const std::string& name) {
    (void)Close();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // A directory can be opened read-only but not read as a file, so it is refused with EISDIR.
    // info is zero-filled, so after a failed fstat the errno set by fstat is kept.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return false;
    }
    Reset();
    fd_ = fd;
    name_ = name;
    regular_ = S_ISREG(info.st_mode);
    // Only regular files have a known size. Pipes and devices report 0, and remaining() gives -1
    // for them.
    size_ = regular_ ? std::int64_t(info.st_size) : 0;
    return true;
}

bool RecordFile::Create(const std::string& name) {
    (void)Close();
    // Existing contents are truncated, and the mode 0666 is narrowed by the process umask.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    Reset();
    fd_ = fd;
    writing_ = true;
    name_ = name;
    return true;
}

// Empty on success; otherwise the system's message for the errno that OpenRead left. The probe
// file closes on return.
std::string OpenReadFailure(const std::string& name) {
    RecordFile file;
    if (file.OpenRead(name)) return {};
    return std::strerror(errno);
}

Status RecordFile::CreateReplacing(const std::string& name, tarnex::ReplaceMode mode) {
    (void)Close();
    // Cleared first, so that an error from an earlier file is not reported for this one.
    replace_error_ = {};
    auto replacement = std::make_unique<tarnex::FileReplacement>();
    if (auto error = replacement->Open(name, mode); error.failed()) {
        replace_error_ = error;
        return Status::error("Can't create file: " + name + " (" + error.Reason() + ")");
    }
    Reset();
    replacement_ = std::move(replacement);
    writing_ = true;
    name_ = name;
    return Status::ok();
}

// Closes without flushing, so any buffered bytes are dropped.
void RecordFile::Abandon() noexcept {
    if (replacement_) replacement_->Discard();
    if (fd_ >= 0) ::close(fd_);
    Reset();
}

std::int64_t RecordFile::position() const noexcept {
    // When writing: bytes handed out plus those still buffered. When reading: the descriptor's
    // offset minus the bytes read in but not yet taken. Example: file_offset_ 8192 with begin_ 100
    // and end_ 4096 gives 4196.
    if (writing_) return file_offset_ + std::int64_t(end_);
    return file_offset_ - std::int64_t(end_ - begin_);
}

std::int64_t RecordFile::remaining() const noexcept {
    if (!regular_ || writing_) return -1;
    // Clamped at 0, so a file that shrank after opening never gives a negative count.
    return std::max<std::int64_t>(size_ - position(), 0);
}

// The buffer grows with the reads and writes that need it, so that opening a small file (or
// many of them) costs little.
void RecordFile::EnsureBuffer(std::size_t want) {
    // Example: capacity 4096 and want 5000 gives 8192, because the buffer doubles rather than
    // growing to the exact need; it never exceeds 1 MiB.
    want = std::min(want, kBufferCapacity);
    if (buffer_capacity_ >= want) return;
    const std::size_t grown = std::min(kBufferCapacity, std::max(want, buffer_capacity_ * 2));
    auto fresh = std::make_unique_for_overwrite<std::byte[]>(grown);
    // Keeps what is pending: unread bytes when reading, unwritten bytes when writing.
    const std::size_t from = writing_ ? 0 : begin_;
    // Pending bytes keep their indices, so begin_ and end_ stay valid without adjustment.
    if (end_ > from) std::memcpy(fresh.get() + from, buffer_.get() + from, end_ - from);
    buffer_ = std::move(fresh);
    buffer_capacity_ = grown;
}

// Reads up to `want` bytes into the empty buffer. False with status left ok at the end of the file.
bool RecordFile::Refill(std::size_t want, Status& status) {
    // Called only when the buffer holds nothing unread, so resetting the indices loses no data.
    begin_ = end_ = 0;
    EnsureBuffer(want);
    for (;;) {
        // Retries on EINTR; a short read is accepted, and the callers loop for more.
        const ssize_t got = ::read(fd_, buffer_.get(), std::min(want, buffer_capacity_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            status = ReadError(errno);
            return false;
        }
        end_ = std::size_t(got);
        file_offset_ += got;
        return got > 0;
    }
}

std::size_t RecordFile::max_view() noexcept {
    return kBufferCapacity;
}

Result<std::span<const std::byte>> RecordFile::View(std::size_t n) {
    if (fd_ < 0 || writing_) return Status::error("Error reading file: not open for reading");
    n = std::min(n, kBufferCapacity);
    // The returned span points into the buffer and holds only until the next call that reads,
    // skips or reopens, which may move or replace the buffer. It is shorter than n only at end of
    // file.
    if (end_ - begin_ < n) {
        // Move what is left to the front and read in behind it, in one piece where the file and
        // the buffer allow.
        const std::size_t held = end_ - begin_;
        // Example: 100 bytes held at begin_ 4000 with n = 200 move to index 0, and reads then
        // continue at end_ 100 until at least 200 bytes are held.
        if (held > 0 && begin_ > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, held);
        begin_ = 0;
        end_ = held;
        EnsureBuffer(std::max(n, std::min(refill_size_, kBufferCapacity)));
        while (end_ < n) {
            const std::size_t room = buffer_capacity_ - end_;
            // Reads at least refill_size_ bytes when room allows, so a run of small views does not
            // cost a system call each.
            const std::size_t want = std::min(room, std::max(n - end_, refill_size_));
            const ssize_t got = ::read(fd_, buffer_.get() + end_, want);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ReadError(errno);
            if (got == 0) break;
            end_ += std::size_t(got);
            file_offset_ += got;
        }
        // Doubles after each refill, capped at 1 MiB; Skip and opening bring it back to 4 KB.
        refill_size_ = std::min(refill_size_ * 2, kBufferCapacity);
    }
    const std::size_t take = std::min(n, end_ - begin_);
    const std::span<const std::byte> view(buffer_.get() + begin_, take);
    begin_ += take;
    return view;
}

Result<std::size_t> RecordFile::Read(std::span<std::byte> dst) {
    if (fd_ < 0 || writing_) return Status::error("Error reading file: not open for reading");
    std::size_t done = 0;
    // Returns fewer bytes than dst holds only at end of file.
    while (done < dst.size()) {
        if (begin_ < end_) {
            const std::size_t n = std::min(end_ - begin_, dst.size() - done);
            std::memcpy(dst.data() + done, buffer_.get() + begin_, n);
            begin_ += n;
            done += n;
            continue;
        }
        const std::size_t need = dst.size() - done;
        if (need >= kDirectRead) {
            // The bulk of a record goes straight to its destination; the same call brings in the
            // next few KB, which hold the markers that follow.
            EnsureBuffer(kMinRefill);
            iovec parts[2] = {{dst.data() + done, need}, {buffer_.get(), kMinRefill}};
            const ssize_t got = ::readv(fd_, parts, 2);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ReadError(errno);
            if (got == 0) break;
            file_offset_ += got;
            // Example: with need 10000, a result of 12000 fills dst and leaves 2000 bytes buffered
            // for the next calls; a result of 6000 leaves 4000 still to read.
            if (std::size_t(got) <= need) {
                done += std::size_t(got);
            } else {
                done += need;
                begin_ = 0;
                end_ = std::size_t(got) - need;
            }
            continue;
        }
        Status status = Status::ok();
        // Small requests fill the buffer with at least refill_size_ bytes, and the copy at the top
        // of the loop hands them on.
        const std::size_t want = std::max(refill_size_, need);
        if (!Refill(want, status)) {
            if (!status) return status;
            break;
        }
        refill_size_ = std::min(refill_size_ * 2, kBufferCapacity);
    }
    return done;
}

Status RecordFile::Skip(std::int64_t n) {
    if (fd_ < 0 || writing_) return Status::error("Error reading file: not open for reading");
    if (n <= 0) return Status::ok();
    const std::int64_t held = std::int64_t(end_ - begin_);
    // Inside the buffer a skip only advances begin_.
    if (n <= held) {
        begin_ += std::size_t(n);
        return Status::ok();
    }
    n -= held;
    begin_ = end_ = 0;
    refill_size_ = kMinRefill;
    if (!skip_by_reading_) {
        // Seeks to an absolute offset from the descriptor's position; the held bytes have already
        // been taken off n.
        const off_t target = off_t(file_offset_ + n);
        if (::lseek(fd_, target, SEEK_SET) == target) {
            file_offset_ += n;
            return Status::ok();
        }
        // Not seekable (a pipe): fall through and read.
    }
    while (n > 0) {
        Status status = Status::ok();
        if (!Refill(kBufferCapacity, status)) return status; // end of file: the next read finds it
        const std::int64_t take = std::min<std::int64_t>(n, std::int64_t(end_));
        begin_ = std::size_t(take);
        n -= take;
    }
    return Status::ok();
}

Status RecordFile::WriteFailure() {
    return Status::error(std::string(kWriteError) + ": " +
                         std::strerror(write_errno_ != 0 ? write_errno_ : EIO));
}

// Every byte leaves through here: straight to the file, or through the replacement, which also hands
// a growing file to the disk as it goes.
Status RecordFile::WriteOut(const std::byte* data, std::size_t size) {
    if (replacement_) {
        if (auto error = replacement_->Write(std::span(data, size)); error.failed()) {
            // write_failed_ stays set, so every later Write and Close reports this failure instead
            // of writing on past lost bytes.
            write_failed_ = true;
            write_errno_ = error.code;
            return WriteFailure();
        }
        file_offset_ += std::int64_t(size);
        return Status::ok();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd_, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that puts nothing is taken as a full disk.
        if (put <= 0) {
            write_failed_ = true;
            write_errno_ = put < 0 ? errno : ENOSPC;
            return WriteFailure();
        }
        done += std::size_t(put);
        file_offset_ += put;
    }
    return Status::ok();
}

Status RecordFile::Flush() {
    // end_ is cleared before writing, so a failed flush drops its bytes, and write_failed_ then
    // stops any further output.
    const std::size_t pending = end_;
    end_ = 0;
    return WriteOut(buffer_.get(), pending);
}

Status RecordFile::Write(std::span<const std::byte> src) {
    if (write_failed_) return WriteFailure();
    if (!is_open() || !writing_) return Status::error(kWriteError);
    if (src.empty()) return Status::ok();
    // The buffer grows toward the need. Once it is at 1 MiB, a write that does not fit flushes it
    // first, which keeps bytes in order. Example: with 1,000,000 bytes pending and 100,000 more
    // arriving, the pending bytes go out and the new ones start the buffer.
    if (end_ + src.size() > buffer_capacity_) EnsureBuffer(end_ + src.size());
    if (end_ + src.size() <= buffer_capacity_) {
        std::memcpy(buffer_.get() + end_, src.data(), src.size());
        end_ += src.size();
        return Status::ok();
    }
    if (auto st = Flush(); !st) return st;
    if (src.size() < buffer_capacity_) {
        std::memcpy(buffer_.get(), src.data(), src.size());
        end_ = src.size();
        return Status::ok();
    }
    // A chunk at least as large as the whole buffer bypasses it.
    return WriteOut(src.data(), src.size());
}

Status RecordFile::Close() {
    if (!is_open()) return Status::ok();
    Status status = Status::ok();
    // Buffered bytes go out before the file is committed or closed. A replacement is committed
    // only when all bytes reached it, and is discarded otherwise.
    if (writing_) status = write_failed_ ? WriteFailure() : Flush();
    if (replacement_) {
        if (!status) {
            replacement_->Discard();
        } else if (auto error = replacement_->Commit(); error.failed()) {
            replace_error_ = error;
            // A commit that fails at its write step is reported as a disk write error; a failure
            // at any other step is reported as failure to create the file.
            if (error.step == tarnex::ReplaceError::Step::Write) {
                write_errno_ = error.code;
                status = WriteFailure();
            } else {
                status = Status::error("Can't create file: " + name_ + " (" + error.Reason() + ")");
            }
        }
    } else if (::close(fd_) != 0 && writing_ && status) {
        write_errno_ = errno;
        status = WriteFailure();
    }
    // Reset runs even on failure, so the object ends closed and reusable either way.
    Reset();
    return status;
}

} // namespace har
