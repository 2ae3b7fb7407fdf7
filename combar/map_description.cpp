/*
 * Parses a header's long name as an eight-word mapping description: "Mapping NAME from SET size to
 * SET size". The text is split into at most eight words made of name characters, and each position
 * is then checked in turn. The first missing or wrong word stops the parse with a reason and
 * leaves ok false. Names are cut to the maximum name length and checked by the library name rule.
 * Sizes come from the digits of their word.
 */
#include "map_description.hpp"

#include "harlib/check_name.hpp"
#include "text_rules.hpp"

#include <optional>
#include <vector>

namespace combar {

namespace {

// Every non-name character splits words, so "REG(10)" gives "REG" and "10". Scanning stops as soon
// as max_words words are collected, so later text is never read.
std::vector<std::string> SplitWords(std::string_view description, std::size_t max_words) {
    std::vector<std::string> words;
    std::string current;
    for (const char c : description) {
        if (IsNameChar(c)) {
            current += c;
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
            if (words.size() == max_words) return words;
        }
    }
    // The last word has no separator after it, so it is added here unless the limit was already
    // reached.
    if (!current.empty() && words.size() < max_words) words.push_back(std::move(current));
    return words;
}

// The digits of a word as a non-negative 32-bit value.
std::optional<std::int32_t> ReadSize(const std::string& word) {
    std::int64_t value = 0;
    bool any = false;
    for (const char c : word) {
        // Other characters inside the word are skipped, so "1a0" reads as 10.
        if (c < '0' || c > '9') continue;
        any = true;
        value = value * 10 + (c - '0');
        // The check runs after each digit, so the 64-bit running value cannot overflow before the
        // limit is noticed.
        if (value > INT32_MAX) return std::nullopt;
    }
    if (!any) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string CheckedName(const std::string& word, const char* description, const char* which,
                        std::string& reason) {
    std::string name = LeftChars(word, kMaxNameLength);
    // A failed check still returns the cut name but sets reason, which the caller tests before
    // going on.
    if (auto check = har::CheckName(name, kMaxNameLength, description); !check)
        reason = std::string("Illegal ") + which + " -- reason:\r\n" + check.message();
    return name;
}

} // namespace

MapDescription ParseMapDescription(std::string_view description) {
    MapDescription result;
    const auto words = SplitWords(description, 8);
    auto fail = [&](std::string reason) {
        result.reason = std::move(reason);
        return result;
    };
    // Each word is checked only after its presence is confirmed, so a short description reports
    // "incomplete" rather than a wrong word.
    auto incomplete = [&](std::size_t needed) { return words.size() < needed; };

    if (words.empty() || UpperAZ(words[0]) != "MAPPING")
        return fail("First word of description must be \"Mapping\".");
    if (incomplete(2)) return fail("Mapping description is incomplete.");
    result.name = CheckedName(words[1], "Mapping name", "mapping name", result.reason);
    if (!result.reason.empty()) return result;
    if (incomplete(3)) return fail("Mapping description is incomplete.");
    if (UpperAZ(words[2]) != "FROM") return fail("Third word of description must be \"from\".");
    if (incomplete(4)) return fail("Mapping description is incomplete.");
    result.from_name = CheckedName(words[3], "Set name", "source set name", result.reason);
    if (!result.reason.empty()) return result;
    if (incomplete(5)) return fail("Mapping description is incomplete.");
    const auto from_size = ReadSize(words[4]);
    if (!from_size) return fail("Cannot read size of source set");
    result.from_size = *from_size;
    if (incomplete(6)) return fail("Mapping description is incomplete.");
    if (UpperAZ(words[5]) != "TO") return fail("Fifth word of description must be \"to\".");
    if (incomplete(7)) return fail("Mapping description is incomplete.");
    result.to_name = CheckedName(words[6], "Set name", "target set name", result.reason);
    if (!result.reason.empty()) return result;
    if (incomplete(8)) return fail("Mapping description is incomplete.");
    const auto to_size = ReadSize(words[7]);
    if (!to_size) return fail("Cannot read size of target set");
    result.to_size = *to_size;
    result.ok = true;
    return result;
}

} // namespace combar
