#pragma once
// Names are bytes in HAR files and UTF-8 in netCDF and JSON. Bytes that are not valid UTF-8 are taken
// as Windows-1252, so that every name has a readable form and converts back to the same bytes.
#include <optional>
#include <string>
#include <string_view>

namespace hartool {

bool IsValidUtf8(std::string_view text);

// Each byte as the Windows-1252 character it stands for, in UTF-8. The five bytes Windows-1252 leaves
// undefined become the C1 control characters of the same code, so the mapping loses nothing.
std::string Windows1252ToUtf8(std::string_view bytes);

// The inverse of Windows1252ToUtf8; nothing when a character has no Windows-1252 byte or the text is
// not valid UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// The text as UTF-8: unchanged when valid, else read as Windows-1252 (and `converted` set).
std::string AsUtf8(std::string_view bytes, bool& converted);

} // namespace hartool
