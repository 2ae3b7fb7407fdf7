/*
 * Character class, A-Z case folding, trimming, truncation and the NAME(size) set key used for
 * names and lookups.
 */
#include "text_rules.hpp"

namespace combar {

bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '_';
}

std::string UpperAZ(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string TrimBlanks(std::string_view text) {
    // With the unsigned cast, bytes above 127 count as non-blank instead of negative chars below
    // 32.
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

std::string LeftChars(std::string_view text, std::size_t count) {
    // substr clamps the count, so a shorter text comes back whole.
    return std::string(text.substr(0, count));
}

std::string MakeSetKey(std::string_view name, std::int32_t size) {
    return UpperAZ(name) + "(" + std::to_string(size) + ")";
}

} // namespace combar
