#pragma once
#include "status.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace polytint {

// A settings file in the INI layout: "[Section]" lines followed by "Key=Value" lines. Section and key
// names match without regard to letter case. Lines the program does not touch (comments, other
// sections, other keys) are written back as they were read; written files end lines with CR LF.
class IniFile {
  public:
    // Reads the file; a missing or unreadable file gives an empty settings file.
    void Load(const std::string& file_name);

    // The value of the key in the section, trimmed of blanks; empty when the key is missing.
    [[nodiscard]] std::string Value(std::string_view section, std::string_view key) const;

    // Sets a key, adding the section and key when missing.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // Writes the file. A failure is a write error "Cannot create file NAME: REASON" or
    // "Cannot write file NAME: REASON".
    Status Save(const std::string& file_name) const;

    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

} // namespace polytint
