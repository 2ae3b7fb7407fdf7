#pragma once
// Numbers as text: the shortest form that reads back to the same 32-bit value, and strict parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hartool {

// Shortest decimal text that reads back to exactly `value` ("0.1", "1e+10", "-0").
std::string FloatText(float value);

// A real number (leading "+" and surrounding blanks allowed); nothing when the text is not one or is
// outside the 32-bit range.
std::optional<float> ParseFloat(std::string_view text);

// A whole number in the 32-bit range, written as an integer or as a real with no fraction ("3", "3.0").
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// A position 1, 2, ... written as digits only.
std::optional<std::int64_t> ParsePosition(std::string_view text);

// Text without leading and trailing blanks (spaces and tabs).
std::string_view Trimmed(std::string_view text);

} // namespace hartool
