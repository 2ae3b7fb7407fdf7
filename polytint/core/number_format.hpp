#pragma once
// Number texts: the process decimal separator, strict real and integer literals, and the fixed-point
// formats the map files use. Everything here ignores the C library's locale, so results do not change
// when a toolkit calls setlocale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace polytint {

// The separator MIF coordinates are read with and displayed scores use; "." until set.
char ProcessDecimalSeparator();
void SetProcessDecimalSeparator(char separator);
// The separator the user's locale gave at start-up (remembered; nothing reads it back).
char LocaleDecimalSeparator();

// Start-up: takes the separator from the user's LC_NUMERIC locale, then forces "." when the settings
// file says ForceDecimalPoint=true.
void InitProcessNumberFormat();

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent; `separator`
// stands for the decimal point. The whole text must match; the value must be finite.
[[nodiscard]] bool ParseRealLiteral(std::string_view text, char separator, double& value);

// A whole decimal integer with an optional sign that fits 32 bits; nothing else may follow.
[[nodiscard]] bool ParseInt32(std::string_view text, std::int32_t& value);

// As ParseInt32, also accepting hexadecimal with a "$" or "0x" prefix (after the sign).
[[nodiscard]] bool ParseInt32OrHex(std::string_view text, std::int32_t& value);

// x in fixed-point notation with exactly `decimals` digits after a "." (no point for 0 decimals).
std::string FormatFixed(double x, int decimals);

// Trims characters with codes up to 32 from both ends.
std::string_view TrimControl(std::string_view text);

} // namespace polytint
