/*
 * Turns one WAGG string into a normalised header/weight pair, and finds a pair by header name.
 */
#include "weighting.hpp"

#include "harlib/header_name.hpp"
#include "text_rules.hpp"

namespace combar {

namespace {

void ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
    if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}

} // namespace

WeightString ParseWeightString(std::string_view text) {
    WeightString result;
    std::string s = TrimBlanks(UpperAZ(text));
    if (s.starts_with("XX")) s.erase(0, 2);
    // "@@@@" is replaced before "@@"; the other order would turn "ABCD@@@@WGT1" into "ABCD @@WGT1"
    // and read "@@WG" as the weight.
    ReplaceFirst(s, "@@@@", " ");
    ReplaceFirst(s, "@@", " ");
    const auto blank = s.find(' ');
    // Without a blank, or with a blank first, no header name precedes it, so the string is
    // skipped.
    if (s.size() < 3 || s.front() == '?' || blank == std::string::npos || blank < 1) return result;
    // Both parts are trimmed and cut to 4 characters: "ABCDEF WEIGHTS" gives ABCD and WEIG.
    const std::string header = LeftChars(TrimBlanks(std::string_view(s).substr(0, blank)), 4);
    const std::string weight = LeftChars(TrimBlanks(std::string_view(s).substr(blank + 1)), 4);
    if (header.empty()) {
        result.kind = WeightStringKind::kStop;
        return result;
    }
    if (weight.empty()) return result;
    result.kind = WeightStringKind::kPair;
    result.pair = {har::NormHeaderName(header), har::NormHeaderName(weight)};
    return result;
}

const WeightPair* FindWeightPair(const std::vector<WeightPair>& table, std::string_view header) {
    // A linear search; when a header repeats, the first pair wins.
    const auto name = har::NormHeaderName(header);
    for (const auto& pair : table)
        if (pair.header == name) return &pair;
    return nullptr;
}

} // namespace combar
