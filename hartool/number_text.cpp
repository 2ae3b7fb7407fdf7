/*
 * Converts between numbers and text for tables and CSV. FloatText gives the shortest round-trip
 * form. The parsers accept only text that std::from_chars consumes completely once Trimmed has
 * removed the surrounding blanks.
 */
#include "number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace hartool {

std::string FloatText(float value) {
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same float, and 32
    // bytes hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

std::optional<double> ParseDouble(std::string_view text) {
    text = Trimmed(text);
    // from_chars takes no leading "+", so one is dropped here, and a second one, as in "++1", is
    // refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<float> ParseFloat(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    float value = 0;
    // Parsed directly as a 32-bit value so that the shortest text of a float reads back bit for bit.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    // from_chars accepts "inf" and "nan", so these are refused here; values out of float range
    // have already failed with an error code.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    const auto value = ParseDouble(text);
    // "3.0" gives 3, while "3.5", "inf" and "2147483648" give nothing.
    if (!value || !std::isfinite(*value) || std::trunc(*value) != *value) return std::nullopt;
    if (*value < double(std::numeric_limits<std::int32_t>::min()) ||
        *value > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(*value);
}

std::optional<std::int64_t> ParsePosition(std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // No "+" is stripped here, so "+3" is refused, and "0" and "-1" fail the lower bound.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

} // namespace hartool
