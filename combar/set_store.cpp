/*
 * Keeps the set catalogue. AddToSetStore validates and appends SetRecords, and FindSetByKey,
 * FindSetElems and MakeSetName look them up by the name-and-size key. FindSubsets builds the
 * subset table from the element lists. Records are only appended, so a 1-based position stays
 * valid for later calls, while the subset table covers only the sets present at the last
 * FindSubsets call.
 */
#include "set_store.hpp"

#include "dupe_check.hpp"
#include "harlib/check_name.hpp"
#include "text_rules.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace combar {

const std::vector<std::int32_t>* SetStore::Subset(std::int32_t i, std::int32_t j) const {
    const auto it = subset_arr.find({i, j});
    return it == subset_arr.end() ? nullptr : &it->second;
}

std::int32_t FindSetByKey(const SetStore& store, std::string_view key) {
    for (std::int32_t p = 1; p <= store.Count(); ++p)
        if (store.At(p).key == key) return p;
    return 0;
}

har::Result<AddedSet> AddToSetStore(SetStore& store, std::string_view name, const ElementList* elements,
                                    std::string_view header_name, std::int32_t size) {
    AddedSet result;
    const std::string key = MakeSetKey(name, size);
    // A key already present returns its position with added false, even if the element list
    // differs. This test comes before the limit, so an existing set is still found when the store
    // is full.
    if (const auto existing = FindSetByKey(store, key); existing != 0) {
        result.position = existing;
        return result;
    }
    if (store.Count() >= kMaxSets) return har::Status::error("Too many sets").tag("AddToSetStore");

    // Element checks run only when elements are given. A failed check is no error: position stays
    // 0 and reason says why.
    if (elements != nullptr) {
        // A list that does not hold `size` names cannot describe the set; treat it like a bad name.
        if (size < 0 || elements->size() < static_cast<std::size_t>(size)) {
            result.reason = "Element list shorter than the set";
            return result;
        }
        for (std::int32_t k = 0; k < size; ++k) {
            if (auto check =
                    har::CheckName((*elements)[static_cast<std::size_t>(k)], kMaxNameLength, "Element name");
                !check) {
                result.reason = check.message();
                return result;
            }
        }
        if (const auto repeat = CheckDupeElms(*elements, size)) {
            result.reason = "Elements " + std::to_string(repeat->first) + " and " +
                            std::to_string(repeat->second) + " are the same";
            return result;
        }
    }

    SetRecord record;
    record.name = LeftChars(name, kMaxNameLength);
    record.header_name = LeftChars(header_name, 4);
    record.num_elements = size;
    record.key = key;
    if (elements != nullptr) {
        // Only the first size names are copied, so a longer list is trimmed. longest_element
        // starts at 1, so a set of size 0 still records 1.
        record.elements = ElementList(elements->begin(), elements->begin() + size);
        record.longest_element = 1;
        for (const auto& element : *record.elements)
            record.longest_element =
                std::max(record.longest_element, static_cast<std::int32_t>(element.size()));
    }
    store.sets.push_back(std::move(record));
    result.position = store.Count();
    result.added = true;
    return result;
}

FoundSet FindSetElems(const SetStore& store, std::string_view name, std::int32_t size) {
    FoundSet result;
    const auto position = FindSetByKey(store, MakeSetKey(name, size));
    // The elements pointer points into the store's vector, so it stays valid only until another
    // set is appended.
    if (position == 0 || store.At(position).num_elements != size) return result;
    result.found = true;
    result.position = position;
    const auto& set = store.At(position);
    result.elements = set.elements ? &*set.elements : nullptr;
    return result;
}

std::string MakeSetName(const SetStore& store, std::string_view base, std::int32_t size) {
    std::string candidate(base);
    // With size 10, base "REGION" is tried first, then "REGION1", then "REGION2". A 12-character
    // base "ABCDEFGHIJKL" becomes "BCDEFGHIJKL1" on the first retry, because the cut keeps the
    // last 12 characters.
    for (std::int64_t suffix = 1;; ++suffix) {
        if (candidate.size() > kMaxNameLength)
            candidate = candidate.substr(candidate.size() - kMaxNameLength);
        if (FindSetByKey(store, MakeSetKey(candidate, size)) == 0) return candidate;
        candidate = std::string(base) + std::to_string(suffix);
    }
}

std::string SetDisplayText(const SetRecord* set) {
    if (set == nullptr) return "?";
    return set->name + "(" + std::to_string(set->num_elements) + ")";
}

bool SameElements(const ElementList* a, const ElementList* b, std::int32_t n) {
    // If n is zero or less, the result is true whenever both lists exist. Lists shorter than n
    // give false instead of being read past their end.
    if (a == nullptr || b == nullptr) return false;
    if (n > 0 && (a->size() < static_cast<std::size_t>(n) || b->size() < static_cast<std::size_t>(n)))
        return false;
    for (std::int32_t k = 0; k < n; ++k)
        if (UpperAZ((*a)[static_cast<std::size_t>(k)]) != UpperAZ((*b)[static_cast<std::size_t>(k)]))
            return false;
    return true;
}

bool FindElementPositions(const ElementList* a, std::int32_t count_a, const ElementList* b,
                          std::int32_t count_b, std::vector<std::int32_t>& positions) {
    // Fails at once when a has more elements than b. With count_a at zero or below it succeeds
    // without touching positions; after a miss, positions may be partly filled.
    if (a == nullptr || b == nullptr || count_b < count_a) return false;
    if (count_a <= 0) return true;
    if (a->size() < static_cast<std::size_t>(count_a) || b->size() < static_cast<std::size_t>(count_b))
        return false;
    positions.assign(static_cast<std::size_t>(count_a), 0);
    for (std::int32_t k = 0; k < count_a; ++k) {
        // Only the searched name is cut to 12 characters. Names in b are compared whole, so an
        // element of b longer than 12 characters never matches.
        const std::string wanted = LeftChars(UpperAZ((*a)[static_cast<std::size_t>(k)]), kMaxNameLength);
        std::int32_t found = 0;
        for (std::int32_t m = 0; m < count_b && found == 0; ++m)
            if (UpperAZ((*b)[static_cast<std::size_t>(m)]) == wanted) found = m + 1;
        if (found == 0) return false;
        positions[static_cast<std::size_t>(k)] = found;
    }
    return true;
}

har::Status FindSubsets(SetStore& store) {
    store.relations = 0;
    store.subset_arr.clear();
    // The table is rebuilt from nothing on each call, and subset_table_size records how many sets
    // it covers.
    store.subset_table_size = store.Count();
    const auto n = store.Count();

    // Each set's names are hashed once: as a superset (its upper-cased names, sorted hashes) and as a
    // subset (the names as searched, cut to the longest name length). A pair is compared by name only
    // when every hash of the smaller set is among the larger one's; the name index of a superset
    // candidate (first position of each upper-cased name, as a linear search finds it) is built then.
    const auto count = static_cast<std::size_t>(n);
    std::vector<std::vector<std::uint64_t>> superset_hashes(count), subset_hashes(count);
    const std::hash<std::string> hash;
    for (std::int32_t j = 1; j <= n; ++j) {
        const auto& set = store.At(j);
        if (!set.elements) continue;
        auto& as_superset = superset_hashes[static_cast<std::size_t>(j - 1)];
        auto& as_subset = subset_hashes[static_cast<std::size_t>(j - 1)];
        for (std::int32_t m = 0; m < set.num_elements; ++m) {
            const std::string upper = UpperAZ((*set.elements)[static_cast<std::size_t>(m)]);
            as_superset.push_back(hash(upper));
            as_subset.push_back(hash(LeftChars(upper, kMaxNameLength)));
        }
        // Sorting allows the binary searches below. Equal names always hash alike, so the filter
        // never drops a true subset; a hash collision only lets a pair through to the exact name
        // comparison.
        std::sort(as_superset.begin(), as_superset.end());
    }
    std::vector<std::unordered_map<std::string, std::int32_t>> index(count);
    auto index_of = [&](std::int32_t j) -> const std::unordered_map<std::string, std::int32_t>& {
        auto& lookup = index[static_cast<std::size_t>(j - 1)];
        const auto& set = store.At(j);
        // An empty map means the index is not built yet. emplace keeps the first position of a
        // repeated name, as a linear search would.
        if (lookup.empty())
            for (std::int32_t m = 0; m < set.num_elements; ++m)
                lookup.emplace(UpperAZ((*set.elements)[static_cast<std::size_t>(m)]), m + 1);
        return lookup;
    };

    for (std::int32_t i = 1; i <= n; ++i) {
        const auto& small = store.At(i);
        if (!small.elements) continue;
        const auto& wanted_hashes = subset_hashes[static_cast<std::size_t>(i - 1)];
        for (std::int32_t j = 1; j <= n; ++j) {
            const auto& large = store.At(j);
            // A set is never its own subset. Two sets with the same elements under different names
            // each become a subset of the other.
            if (j == i || !large.elements || large.num_elements < small.num_elements) continue;
            const auto& present = superset_hashes[static_cast<std::size_t>(j - 1)];
            // A known set with no elements has no hashes, so it passes here and is recorded as a
            // subset of every other known set, with an empty position list.
            if (!std::all_of(wanted_hashes.begin(), wanted_hashes.end(), [&](std::uint64_t h) {
                    return std::binary_search(present.begin(), present.end(), h);
                }))
                continue;
            const auto& lookup = index_of(j);
            std::vector<std::int32_t> positions(static_cast<std::size_t>(small.num_elements));
            bool all_found = true;
            for (std::int32_t k = 0; k < small.num_elements && all_found; ++k) {
                const auto wanted =
                    LeftChars(UpperAZ((*small.elements)[static_cast<std::size_t>(k)]), kMaxNameLength);
                const auto it = lookup.find(wanted);
                if (it == lookup.end())
                    all_found = false;
                else
                    positions[static_cast<std::size_t>(k)] = it->second;
            }
            if (!all_found) continue;
            // For example, set 1 = {a, b} and set 2 = {B, C, A} give entry (1, 2) = {3, 1}.
            store.subset_arr.emplace(std::pair{i, j}, std::move(positions));
            ++store.relations;
        }
    }

    // Each entry (i, j) and entry (j, k) with k != i must be matched by an entry (i, k). The map
    // is ordered by pair, and positions start at 1, so lower_bound({j, 0}) lands on j's first
    // entry.
    for (const auto& [pair, positions] : store.subset_arr) {
        const auto [i, j] = pair;
        for (auto it = store.subset_arr.lower_bound({j, 0});
             it != store.subset_arr.end() && it->first.first == j; ++it) {
            const auto k = it->first.second;
            if (k != i && store.Subset(i, k) == nullptr)
                return har::Status::error("Subset Transitivity error").tag("FindSubsets");
        }
    }
    return har::Status::ok();
}

} // namespace combar
