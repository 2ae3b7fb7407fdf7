/*
 * Checks a name against its rules in a fixed order (length, then blank, then first character, then
 * each character) and returns the message for the first rule it breaks.
 */
#include "harlib/check_name.hpp"

#include <string>

namespace har {
namespace {
// Only the ASCII letter ranges count as letters; the locale is not consulted.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

Status CheckName(std::string_view text, std::int64_t max_length, std::string_view description) {
    const std::string d(description);
    // Length is checked before everything else, so with a limit of 12 the 14-character name
    // "1ABCDEFGHIJKLM" reports its length and not its leading digit.
    if (std::int64_t(text.size()) > max_length)
        return Status::error(d + " must be at most " + std::to_string(max_length) + " characters long");
    if (text.empty()) return Status::error(d + " must not be blank");
    if (!IsLetter(text.front())) return Status::error(d + " must start with a letter A-Z");
    for (const char c : text) {
        if (!IsLetter(c) && !IsDigit(c) && c != '@' && c != '_')
            return Status::error("Illegal character \"" + std::string(1, c) + "\" in " + d);
    }
    return Status::ok();
}

} // namespace har
