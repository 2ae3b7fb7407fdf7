#pragma once
// Finding a repeated element name in a set.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace combar {

// Positions (1-based) of the first repeat among elements 1..size, comparing names with a-z upper-cased:
// the position of the earlier name and the position of the name that repeats it. Nothing when all
// names differ. An empty name counts as one blank.
[[nodiscard]] std::optional<std::pair<std::int32_t, std::int32_t>>
CheckDupeElms(const std::vector<std::string>& elements, std::int32_t size);

} // namespace combar
