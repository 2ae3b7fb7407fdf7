#include "set_description.hpp"

#include "text_rules.hpp"

namespace combar {

namespace {

// Takes the next word off the front of `rest`: leading non-name characters are dropped, the word runs
// to the next blank (which is removed with it), and the word keeps only its name characters.
std::string TakeWord(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && !IsNameChar(rest[start]))
        ++start;
    rest.remove_prefix(start);
    std::string_view raw;
    if (const auto blank = rest.find(' '); blank == std::string_view::npos) {
        raw = rest;
        rest = {};
    } else {
        raw = rest.substr(0, blank);
        rest.remove_prefix(blank + 1);
    }
    std::string word;
    for (const char c : raw)
        if (IsNameChar(c)) word += c;
    return word;
}

} // namespace

std::optional<std::string> ParseSetDescription(std::string_view description, std::int32_t count,
                                               std::string_view header_name) {
    std::string word;
    do {
        word = TakeWord(description);
    } while (UpperAZ(word) == "SET");
    if (UpperAZ(word) == "MAPPING") return std::nullopt;
    if (word.empty()) return "Set" + std::to_string(count) + "_" + std::string(header_name);
    return LeftChars(word, kMaxNameLength);
}

} // namespace combar
