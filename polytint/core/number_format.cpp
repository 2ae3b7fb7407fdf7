/*
 * Holds the decimal separator as process-wide state and converts number text without the C
 * library's locale. The parsers accept only a fixed grammar and pass the checked digits to
 * std::from_chars, and FormatFixed uses std::to_chars. Both separators stay '.' until
 * InitProcessNumberFormat or SetProcessDecimalSeparator changes them.
 */
#include "number_format.hpp"

#include "common/tarnex_settings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace polytint {
namespace {

// g_process_separator differs from g_locale_separator only through ForceDecimalPoint or
// SetProcessDecimalSeparator.
char g_process_separator = '.';
char g_locale_separator = '.';

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

char ProcessDecimalSeparator() {
    return g_process_separator;
}
void SetProcessDecimalSeparator(char separator) {
    g_process_separator = separator;
}
char LocaleDecimalSeparator() {
    return g_locale_separator;
}

void InitProcessNumberFormat() {
    char separator = '.';
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    // The first variable that is set decides, in POSIX precedence order. A name the C++ library
    // cannot build a locale from yields '.' and still ends the search.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        try {
            separator = std::use_facet<std::numpunct<char>>(std::locale(value)).decimal_point();
        } catch (const std::exception&) {
            separator = '.'; // a locale that is not installed behaves like "C"
        }
        break;
    }
    g_locale_separator = separator;
    g_process_separator = separator;
    // A missing setting counts as false, and the locale separator is kept either way.
    if (tarnex::ReadTarnexSetting("ForceDecimalPoint").value_or(false)) g_process_separator = '.';
}

bool ParseRealLiteral(std::string_view text, char separator, double& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t body = i;
    std::size_t int_digits = 0, frac_digits = 0, separator_at = std::string_view::npos;
    while (i < n && IsDigit(text[i]))
        ++i, ++int_digits;
    // A separator must be followed by digits, so ".5" is accepted and "5." is not.
    if (i < n && text[i] == separator) {
        separator_at = i++;
        while (i < n && IsDigit(text[i]))
            ++i, ++frac_digits;
        if (frac_digits == 0) return false;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < n && IsDigit(text[i]))
            ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    if (i != n) return false;
    // The sign is kept out of the text given to from_chars, which does not take '+'. A foreign
    // separator is swapped for '.', so "-1,5" with ',' parses as -1.5.
    std::string_view digits = text.substr(body);
    std::string copy;
    if (separator != '.' && separator_at != std::string_view::npos) {
        copy.assign(digits);
        copy[separator_at - body] = '.';
        digits = copy;
    }
    double result = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // from_chars reports out-of-range for values such as "1e999", so overflow fails instead of
    // giving infinity.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(result)) return false;
    value = negative ? -result : result;
    return true;
}

bool ParseInt32(std::string_view text, std::int32_t& value) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    std::int64_t result = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        result = result * 10 + (text[i] - '0');
        // Stopping just past INT32_MAX + 1 keeps the 64-bit sum from overflowing on long digit
        // strings while still letting "-2147483648" through.
        if (result > std::int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) result = -result;
    if (result < INT32_MIN || result > INT32_MAX) return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

bool ParseInt32OrHex(std::string_view text, std::int32_t& value) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view rest = text.substr(i);
    if (!rest.empty() && rest[0] == '$')
        rest.remove_prefix(1);
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        rest.remove_prefix(2);
    else
        return ParseInt32(text, value);
    if (rest.empty()) return false;
    std::int64_t result = 0;
    for (char c : rest) {
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * 16 + digit;
        // The value may use all 32 bits, with any leading zeros, and is read as two's complement:
        // "$FFFFFFFF" and "-$1" are both -1, and "0x80000000" is INT32_MIN.
        if (result > 0xFFFFFFFFLL) return false;
    }
    // Hexadecimal literals cover the full 32 bits, as two's complement.
    auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    value = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
    return true;
}

std::string FormatFixed(double x, int decimals) {
    std::array<char, 400> buffer{};
    // Decimals are clamped to 0..30. The 400-byte buffer fits the widest double in fixed form, and
    // any failure gives "0".
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed,
                                   std::clamp(decimals, 0, 30));
    if (ec != std::errc()) return "0";
    return std::string(buffer.data(), ptr);
}

std::string_view TrimControl(std::string_view text) {
    // This compares unsigned bytes, so bytes of 128 and above stay, while spaces, tabs, CR, LF and
    // NUL are trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

} // namespace polytint
