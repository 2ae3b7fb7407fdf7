#pragma once
// Per-user settings shared by the TARNEX programs, kept in an INI file: section [TARNEX] of
// ${XDG_CONFIG_HOME:-$HOME/.config}/TARNEX/TARNEX.ini, or of the file named by TARNEX_CONFIG.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnex {

// Settings files larger than this are not read.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t(1) << 20;

// The settings file in use: $TARNEX_CONFIG when set and not empty, otherwise TARNEX.ini in the user's
// configuration folder; empty when neither is known. The file need not exist.
std::filesystem::path TarnexConfigPath();

// The text of the settings file, read only from a regular file of at most kMaxSettingsBytes. A missing
// file gives empty text and no problem; a FIFO, a device, a folder, a larger file or one that cannot be
// read gives empty text and `problem` saying why, as if the file were absent.
struct SettingsFile {
    std::string text;
    std::string problem;
};
SettingsFile LoadSettingsFile(const std::filesystem::path& file);

// The Boolean `key` of section [TARNEX] (written "[TARNEX]" or "[ TARNEX ]", any case) in `text`.
// Accepts true/false, 1/0 and yes/no in any case; blanks and control characters around names and values
// are ignored, keys compare case-insensitively and the last valid occurrence wins. Nothing when the
// section or the key is missing or no value is one of these words, so the caller's default applies.
std::optional<bool> FindTarnexBool(std::string_view text, std::string_view key);

// FindTarnexBool on the settings file `file`. When the file is not read (see LoadSettingsFile) the
// reason goes to standard error, once per file and process.
std::optional<bool> ReadTarnexBool(const std::filesystem::path& file, std::string_view key);

// ReadTarnexBool on TarnexConfigPath().
std::optional<bool> ReadTarnexSetting(std::string_view key);

} // namespace tarnex
