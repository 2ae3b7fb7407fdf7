#pragma once
// A fresh, empty folder below the system's temporary folder for one test, removed with everything in it
// when the test ends, and small helpers to write and read files in it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnex::test {

class TempFolder {
  public:
    // The folder's name starts with `label`; the rest is unique (mkdtemp), so parallel tests never meet.
    explicit TempFolder(std::string_view label = "tarnex-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full name of `name` inside the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `contents` byte for byte to `name` (replacing it) and returns its full name.
    std::string Write(std::string_view name, std::string_view contents) const;
    // The bytes of `name`, empty when it cannot be read.
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;
    // Every name in the folder, sorted, so a test sees any file left behind.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

} // namespace tarnex::test
