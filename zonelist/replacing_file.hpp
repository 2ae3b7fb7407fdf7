#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace zonelist {

// A text file that replaces its target only when it is complete. The text goes to a new temporary file
// in the target's folder; Commit renames it over the target in one step. Until then an existing target
// is left as it was, and a file that is never committed is removed, so a failed run leaves nothing new.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Creates the temporary file beside `target`. On failure returns false and sets `error` to a
    // message naming the target (for example when its folder does not exist).
    [[nodiscard]] bool Open(const std::filesystem::path& target, std::string& error);

    // Appends text; failures are remembered and reported by Commit.
    void Write(std::string_view text);

    // Flushes, syncs and closes the temporary file, then renames it over the target.
    [[nodiscard]] bool Commit(std::string& error);

    // Closes and removes the temporary file; the target stays as it was.
    void Discard();

    const std::filesystem::path& TempPath() const { return temp_; }

  private:
    bool Flush();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int write_errno_ = 0;
    std::string buffer_;
};

} // namespace zonelist
