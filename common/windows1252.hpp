#pragma once
// Texts in HAR, MIF/MID and score files are bytes; where a program needs UTF-8 (netCDF, JSON, the
// screen) bytes that are not valid UTF-8 are read as Windows-1252, each byte one character, so that every
// text has a readable form and converts back to the same bytes.
#include <optional>
#include <string>
#include <string_view>

namespace tarnex {

// Each byte as the Windows-1252 character it stands for, in UTF-8. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same code, so the
// mapping loses nothing.
std::string Windows1252ToUtf8(std::string_view bytes);

// The inverse of Windows1252ToUtf8; nothing when a character has no Windows-1252 byte (C1 controls other
// than the five above included) or the text is not valid UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// The text as UTF-8: the bytes unchanged when they are valid UTF-8, else read as Windows-1252. The
// second form also sets `converted` when it read them as Windows-1252 (and never clears it, so one flag
// can gather several texts).
std::string AsUtf8(std::string_view bytes);
std::string AsUtf8(std::string_view bytes, bool& converted);

} // namespace tarnex
