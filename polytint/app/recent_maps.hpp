#pragma once
#include "status.hpp"

#include <functional>
#include <string>
#include <vector>

namespace polytint {

// The list of maps opened most recently, newest first, kept in section "MRUFiles" of a settings file
// under the keys MRU1, MRU2, ... The window shows entry i as a menu item with caption Entries()[i-1],
// visible exactly when that caption is not empty.
class RecentMaps {
  public:
    static constexpr int kMaxEntries = 60;

    using FileExists = std::function<bool(const std::string&)>;
    using SameName = std::function<bool(const std::string&, const std::string&)>;

    // The default existence test asks the file system; the default comparison ignores ASCII letter
    // case (the window passes a Unicode-aware one).
    RecentMaps();
    RecentMaps(FileExists file_exists, SameName same_name);

    // Uses `maximum` entries (at most 60) and loads them from the settings file: empty values, names
    // of missing files and repeats of a name already taken are skipped.
    void SetUp(int maximum, std::string ini_name);

    // Puts a name at the top; a name already listed moves there, else the oldest entry drops off.
    void Add(const std::string& file_name);

    // Writes the entries naming existing files as MRU1.. in order; keys after the last one written
    // stay as they were. A failure is IniFile::Save's write error.
    Status Finish() const;

    [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
    [[nodiscard]] int MaxMRU() const { return static_cast<int>(entries_.size()); }
    [[nodiscard]] const std::string& IniName() const { return ini_name_; }

  private:
    FileExists file_exists_;
    SameName same_name_;
    std::string ini_name_;
    std::vector<std::string> entries_;
};

} // namespace polytint
