#pragma once
// Per-user settings shared by the TARNEX programs, kept in an INI file: section [TARNEX] of
// ${XDG_CONFIG_HOME:-$HOME/.config}/TARNEX/TARNEX.ini, or of the file named by TARNEX_CONFIG.
#include <filesystem>
#include <optional>
#include <string_view>

namespace har {

// The settings file in use: $TARNEX_CONFIG when set and not empty, otherwise TARNEX.ini in the user's
// configuration folder. The file need not exist.
std::filesystem::path TarnexConfigPath();

// The Boolean `key` of section [TARNEX] in `file`. Accepts true/false, 1/0 and yes/no in any case, with
// blanks around; keys compare case-insensitively. Returns nothing when the file, the section or the key
// is missing or the value is none of these words, so the caller's default applies.
std::optional<bool> ReadTarnexBool(const std::filesystem::path& file, std::string_view key);

// "UseSparse" from the settings file; true when absent.
bool UseSparseSetting();

// "ForceDecimalPoint" from the settings file; false when absent.
bool ForceDecimalPointSetting();

// The least share of zero values, in percent, above which the writer stores a real array sparse:
// 60, or 100 (never sparse) when UseSparse is false. Read from the settings on first use; a program
// may override it once at start (Gapfinder writes every real array full).
int SparsePercent();
void SetSparsePercent(int percent);

} // namespace har
