#pragma once
// The weighting instructions of the "WAGG" header: pairs of an OLD header name and the SUP header that
// holds its weights ("ABCD WGT1", also "ABCD@@WGT1", "ABCD@@@@WGT1", with an optional leading "XX").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combar {

struct WeightPair {
    std::string header; // 4 characters, normalised
    std::string weight; // 4 characters, normalised
};

inline constexpr std::size_t kMaxWeightPairs = 100;

enum class WeightStringKind { kPair, kSkip, kStop };

struct WeightString {
    WeightStringKind kind = WeightStringKind::kSkip;
    WeightPair pair;
};

// One string of the WAGG header: a pair, a string to pass over, or the end of the list (empty header
// name).
[[nodiscard]] WeightString ParseWeightString(std::string_view text);

// The weight header named for an OLD header, or nothing.
[[nodiscard]] const WeightPair* FindWeightPair(const std::vector<WeightPair>& table, std::string_view header);

} // namespace combar
