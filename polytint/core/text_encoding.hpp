#pragma once
// Region names and other texts are kept as the bytes read and written back unchanged. For display
// (labels, status line, EMF text) they are decoded as UTF-8 when valid, else as Windows-1252.
#include <string>
#include <string_view>

namespace polytint {

// UTF-8 for display: the bytes themselves when valid UTF-8, else decoded as Windows-1252.
std::string DisplayUtf8(std::string_view bytes);
// The same text as UTF-16.
std::u16string DisplayUtf16(std::string_view bytes);
// Each byte that is no part of a valid UTF-8 character becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// A surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// A region name as shown: a MID line that is one double-quoted field, as MapInfo and GDAL write names,
// shows the field's text, with each doubled quote inside as one ("""A"" B" shows "A" B). Any other line,
// several fields included, shows as it is. The name itself stays the MID line, byte for byte.
std::string_view ShownName(std::string_view regname, std::string& storage);

// A text file's bytes as one 8-bit text: a UTF-8 byte-order mark is dropped; UTF-16 (by its mark, or
// recognised by zero bytes in the first characters) is converted to UTF-8; anything else is kept as is.
// The result views either `bytes` or `storage`.
std::string_view DecodeTextFile(std::string_view bytes, std::string& storage);

} // namespace polytint
