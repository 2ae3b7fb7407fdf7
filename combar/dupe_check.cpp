/*
 * Finds the first repeated element name in a set by inserting upper-cased names into an ordered
 * map keyed by name. The first insertion that fails gives both positions.
 */
#include "dupe_check.hpp"

#include "text_rules.hpp"

#include <algorithm>
#include <map>

namespace combar {

std::optional<std::pair<std::int32_t, std::int32_t>> CheckDupeElms(const std::vector<std::string>& elements,
                                                                   std::int32_t size) {
    // A negative size checks nothing, and a size past the vector stops at its end.
    const auto count = std::min<std::size_t>(elements.size(), static_cast<std::size_t>(std::max(size, 0)));
    // An ordered tree keeps the check at m log m comparisons for large sets.
    std::map<std::string, std::int32_t> seen;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = UpperAZ(elements[i]);
        if (key.empty()) key.push_back(' ');
        const auto position = static_cast<std::int32_t>(i + 1);
        const auto [it, inserted] = seen.emplace(std::move(key), position);
        // For example, {"a", "B", "A"} gives (1, 3).
        if (!inserted) return std::pair{it->second, position};
    }
    return std::nullopt;
}

} // namespace combar
