#pragma once
// UTF-8 one character at a time: the strict decoding every text check and conversion is built on, and
// the encoding of a code point.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnex {

// Decodes the character that starts at `pos` and moves `pos` past it. Nothing, with `pos` unchanged,
// when the bytes there are not a valid UTF-8 character: a stray continuation byte, a lead byte with too
// few continuation bytes, an overlong form, a surrogate or a code point beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8At(std::string_view text, std::size_t& pos);

// True when the whole text is valid UTF-8 (the empty text is).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t code);

} // namespace tarnex
