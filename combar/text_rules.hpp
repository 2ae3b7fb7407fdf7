#pragma once
// Small text rules shared by the set store, the mapping store and the weighting instructions:
// which characters make up names, the case folding used for comparisons, and the set key.

#include <cstdint>
#include <string>
#include <string_view>

namespace combar {

// Digits, the letters A-Z and a-z, '@' and '_'.
[[nodiscard]] bool IsNameChar(char c);

// Upper-cases the letters a-z only; every other byte is kept as it is.
[[nodiscard]] std::string UpperAZ(std::string_view text);

// Removes leading and trailing characters with codes up to 32.
[[nodiscard]] std::string TrimBlanks(std::string_view text);

// The first `count` characters of `text` (all of it when shorter).
[[nodiscard]] std::string LeftChars(std::string_view text, std::size_t count);

// The set key: upper-cased name + "(" + size + ")", for example "REG(10)".
[[nodiscard]] std::string MakeSetKey(std::string_view name, std::int32_t size);

// Longest set, element, mapping and coefficient names.
inline constexpr std::size_t kMaxNameLength = 12;

} // namespace combar
