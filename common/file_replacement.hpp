#pragma once
// Replacing a file so that nobody loses or sees a half-written one. The new content goes to a temporary
// file created new and exclusive beside the target (unguessable name, never through a symbolic link,
// mode 0666 less the umask as for any new file); every write, the flush to disk and the close are
// checked, and only then is the temporary renamed over the target. A failed or abandoned replacement
// removes its temporary and leaves the target as it was, also when the process ends on SIGINT, SIGTERM
// or SIGHUP. A target that exists and is not a regular file (a device, a FIFO, a folder) is refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tarnex {

enum class ReplaceMode {
    Replace,      // an existing regular file is replaced
    KeepExisting, // the target must not exist, neither at the start nor when the file is put in place
};

// What stopped a replacement, with the system's error number where the system reported one.
struct ReplaceError {
    enum class Step {
        None,
        Create,     // the temporary file could not be created
        NotRegular, // the target exists and is not a regular file
        Exists,     // ReplaceMode::KeepExisting and the target exists
        Write,      // a write, the flush to disk or the close failed
        Rename,     // the temporary could not be put in place
    };
    Step step = Step::None;
    int code = 0;

    bool failed() const { return step != Step::None; }
    // The system's reason ("No space left on device", "Permission denied"), or for a refused target
    // "not a regular file" ("Is a directory" for a folder) / "File exists".
    std::string Reason() const;
};

class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file beside `target`. Discards a replacement already open.
    [[nodiscard]] ReplaceError Open(const std::filesystem::path& target,
                                    ReplaceMode mode = ReplaceMode::Replace);

    // Appends bytes. As the file grows, what is written is handed to the disk in the background, so that
    // Commit waits only for the tail. After a failure every later call reports that failure.
    [[nodiscard]] ReplaceError Write(std::span<const std::byte> bytes);
    [[nodiscard]] ReplaceError Write(std::string_view text);

    // Flushes to disk and closes the temporary, so that only putting it in place is left: files that
    // belong together can all be written in full before any of them replaces its target. On failure
    // the temporary is removed and the target is as it was.
    [[nodiscard]] ReplaceError Finish();

    // Finishes the temporary when that was not done, then renames it over the target. On failure the
    // temporary is removed and the target is as it was.
    [[nodiscard]] ReplaceError Commit();

    // Closes and removes the temporary; the target stays as it was. Does nothing when not open.
    void Discard() noexcept;

    bool is_open() const { return fd_ >= 0; }
    const std::filesystem::path& target() const { return target_; }
    // The temporary file's name while open; empty otherwise.
    const std::filesystem::path& temporary() const { return temporary_; }
    std::uint64_t bytes_written() const { return written_; }

  private:
    ReplaceError Fail(ReplaceError error) noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    ReplaceMode mode_ = ReplaceMode::Replace;
    int fd_ = -1;
    int signal_slot_ = -1;
    ReplaceError failure_;
    std::uint64_t written_ = 0;
    std::uint64_t handed_to_disk_ = 0;
};

// Replaces `target` with `contents` in one call.
[[nodiscard]] ReplaceError ReplaceFileContents(const std::filesystem::path& target, std::string_view contents,
                                               ReplaceMode mode = ReplaceMode::Replace);

// The bytes after which a growing file is handed to the disk.
inline constexpr std::uint64_t kWriteBackChunk = std::uint64_t(32) << 20;

} // namespace tarnex
