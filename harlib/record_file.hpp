#pragma once
// A file opened for byte-wise reading or writing, buffered so that record-by-record access costs
// no system call per byte or per marker. Records, markers and framings live one layer up
// (fortran_records.hpp); this class only moves bytes.

#include "common/file_replacement.hpp"
#include "harlib/status.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace har {

class RecordFile {
  public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens an existing file for reading only (files that are read-only or held open elsewhere
    // can be read). False when it cannot be opened or is a folder, with errno saying why. Closes any
    // file already open.
    [[nodiscard]] bool OpenRead(const std::string& name);
    // Creates the file for writing, replacing an existing one. False when that is not possible.
    [[nodiscard]] bool Create(const std::string& name);
    // Starts a file that appears under `name` only once complete: the bytes go to an exclusive
    // temporary file beside it, which Close flushes to disk and renames into place (with KeepExisting
    // only while `name` still does not exist). A target that exists and is not a regular file is
    // refused. Failures: "Can't create file: NAME (reason)".
    [[nodiscard]] Status CreateReplacing(const std::string& name, tarnex::ReplaceMode mode);
    // Stops writing without putting anything in place: a replacing file's temporary is removed.
    void Abandon() noexcept;
    // What stopped the last replacing file from being put in place, if anything.
    const tarnex::ReplaceError& replace_error() const noexcept { return replace_error_; }

    bool is_open() const noexcept { return fd_ >= 0 || replacement_ != nullptr; }
    bool is_writing() const noexcept { return writing_; }
    const std::string& name() const noexcept { return name_; }
    // Size in bytes when opened for reading; 0 otherwise.
    std::int64_t size() const noexcept { return size_; }
    // Byte offset of the next byte to be read or written.
    std::int64_t position() const noexcept;
    // Bytes left to read in a regular file; -1 when not known (not a regular file, or writing).
    std::int64_t remaining() const noexcept;

    // With this flag set, Skip reads the bytes and discards them instead of moving the position.
    bool skip_by_reading() const noexcept { return skip_by_reading_; }
    void set_skip_by_reading(bool on) noexcept { skip_by_reading_ = on; }

    // Reads up to dst.size() bytes; fewer only at the end of the file. A failure is an error the
    // operating system reported, not a short read.
    Result<std::size_t> Read(std::span<std::byte> dst);
    // The next n bytes as a view of the file's own buffer, with no copy (fewer bytes only at the
    // end of the file). The view stays valid until the next call on this file. For n above
    // max_view() use Read.
    Result<std::span<const std::byte>> View(std::size_t n);
    static std::size_t max_view() noexcept;
    // Moves n bytes forward. Skipping past the end is not an error here; the next read finds the
    // end of the file.
    Status Skip(std::int64_t n);

    // Writes all bytes or fails with "cannot write to disk (probably no space): " and the system's
    // reason.
    Status Write(std::span<const std::byte> src);

    // Flushes what is pending and closes; a replacing file is put in place. A file written to reports a
    // failed flush or close with "cannot write to disk (probably no space): " and the reason. Closing a
    // closed file does nothing.
    Status Close();

  private:
    void EnsureBuffer(std::size_t want);
    bool Refill(std::size_t want, Status& status);
    Status Flush();
    Status WriteOut(const std::byte* data, std::size_t size);
    Status WriteFailure();
    void Reset() noexcept;

    int fd_ = -1;
    bool writing_ = false;
    bool skip_by_reading_ = false;
    bool write_failed_ = false;
    int write_errno_ = 0;
    std::unique_ptr<tarnex::FileReplacement> replacement_;
    tarnex::ReplaceError replace_error_;
    std::string name_;
    std::int64_t size_ = 0;
    bool regular_ = false;
    std::int64_t file_offset_ = 0; // offset of the byte after what the buffer holds (reading)
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t buffer_capacity_ = 0;
    std::size_t begin_ = 0;       // next unread byte in the buffer
    std::size_t end_ = 0;         // bytes held (reading) or pending (writing)
    std::size_t refill_size_ = 0; // grows while reading is sequential, shrinks after a seek
};

// The system's reason why `name` cannot be opened for reading ("Permission denied", "No such file or
// directory", "Is a directory"), or "" when it can.
std::string OpenReadFailure(const std::string& name);

} // namespace har
