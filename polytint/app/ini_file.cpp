/*
 * Holds a settings file as its list of raw lines and edits that list in place. Load reads the
 * lines, Value scans them for a key within a section, SetValue rewrites, inserts or appends a
 * single line, and Save writes every line back by replacing the whole file. Section headers and
 * key lines are recognised again on each call and never stored, so the lines the code does not
 * change keep their exact text.
 */
#include "ini_file.hpp"

#include "common/file_replacement.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace polytint {
namespace {

// Settings files are a few lines long; a larger file is not ours and is treated as empty rather
// than read into memory whole.
constexpr std::uintmax_t kMaxIniBytes = 1 << 20;

// Gives an empty view when the text is all blanks; otherwise gives the part between the first and
// last non-blank, so "  a b \r" gives "a b".
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Compares one byte at a time, ignoring case. The cast to unsigned char keeps toupper defined for
// bytes above 127.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    // A header needs "[" and at least one more character. Any text after the first "]" is ignored,
    // so "[Map] ;x" names the section "Map".
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key name when the line is a key line.
std::optional<std::string_view> KeyOf(std::string_view line) {
    const auto trimmed = Trim(line);
    // Lines that start with ";" or "#" are never keys, even when they contain "=".
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return std::nullopt;
    // The name is the text before the first "=", so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

} // namespace

void IniFile::Load(const std::string& file_name) {
    lines_.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_name, ec);
    // A missing file, a size error or a file over the limit leaves the list empty, because it was
    // cleared first.
    if (ec || size > kMaxIniBytes) return;
    std::ifstream in(file_name, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps CR bytes. Removing one CR at the end of each line makes CR LF files
        // and LF files read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

std::string IniFile::Value(std::string_view section, std::string_view key) const {
    bool in_section = false;
    for (const auto& line : lines_) {
        if (const auto name = SectionOf(line)) {
            // Each header turns matching on or off, so a section name that appears again later in
            // the file is searched as well.
            in_section = SameName(*name, section);
            continue;
        }
        if (!in_section) continue;
        // The first matching key wins. Its value is the trimmed text after the first "=", so " Max
        // = 10 " gives "10".
        if (const auto name = KeyOf(line); name && SameName(*name, key))
            return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
    }
    return {};
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string new_line = std::string(key) + "=" + std::string(value);
    bool in_section = false;
    std::optional<std::size_t> section_end; // index after the last line of the section
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = SectionOf(lines_[i])) {
            // The loop stops at the header after the first matching section, so only that section
            // is updated or extended.
            if (in_section) break;
            in_section = SameName(*name, section);
            if (in_section) section_end = i + 1;
            continue;
        }
        if (!in_section) continue;
        // section_end follows the last non-blank line, so a new key goes before the blank lines
        // that separate sections.
        if (!Trim(lines_[i]).empty()) section_end = i + 1;
        if (const auto name = KeyOf(lines_[i]); name && SameName(*name, key)) {
            lines_[i] = new_line;
            return;
        }
    }
    if (section_end) {
        // The key is missing from an existing section: it is inserted after the section's last
        // non-blank line, or straight after the header.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*section_end), new_line);
        return;
    }
    // The section is missing: a blank line is added first unless the list is empty or already ends
    // with a blank line, and then the header and the key are appended.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    std::string header(1, '[');
    header.append(section).push_back(']');
    lines_.push_back(std::move(header));
    lines_.push_back(new_line);
}

Status IniFile::Save(const std::string& file_name) const {
    std::string text;
    for (const auto& line : lines_)
        text.append(line).append("\r\n");
    // Replaced as every file is, so a full disk or a second window never leaves half a list.
    const tarnex::ReplaceError error = tarnex::ReplaceFileContents(file_name, text);
    if (!error.failed()) return Status::Ok();
    // A failure at the write step is reported differently from a failure at any other step. The
    // reason text comes from the replacement error.
    const char* what =
        error.step == tarnex::ReplaceError::Step::Write ? "Cannot write file " : "Cannot create file ";
    return Status::WriteError(what + file_name + ": " + error.Reason());
}

} // namespace polytint
