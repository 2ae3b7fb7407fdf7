#pragma once
// The catalogue of sets Combar knows: each set identified by its name (ignoring case) and its size,
// with its elements when they are known, and the subset relations between sets with known elements.
// Sets keep their position (1-based) for the whole run; the first record stored under a key is kept.

#include "harlib/status.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace combar {

using ElementList = std::vector<std::string>; // element k at index k - 1

struct SetRecord {
    std::string name;        // as found, case kept, at most 12 characters
    std::string header_name; // header the set came from; "????" for sets Combar makes
    std::int32_t num_elements = 0;
    std::int32_t longest_element = 0; // 0 while the elements are unknown
    std::optional<ElementList> elements;
    std::string key;                   // e.g. "REG(10)"
    std::int32_t mapping_position = 0; // mapping chosen to map from this set, 0 for none

    [[nodiscard]] bool ElementsKnown() const { return elements.has_value(); }
};

inline constexpr std::int32_t kMaxSets = 2000;

struct SetStore {
    std::vector<SetRecord> sets; // position p at index p - 1

    // Entry (i, j) exists exactly when set i is a subset of set j (i != j, both known when FindSubsets
    // last ran); it holds for each element of i its position in j.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> subset_arr;
    std::int32_t subset_table_size = 0; // number of sets when the table was made
    std::int32_t relations = 0;

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(sets.size()); }
    [[nodiscard]] SetRecord& At(std::int32_t position) {
        return sets.at(static_cast<std::size_t>(position - 1));
    }
    [[nodiscard]] const SetRecord& At(std::int32_t position) const {
        return sets.at(static_cast<std::size_t>(position - 1));
    }
    // The positions of the elements of set i within set j, or null when i is not a subset of j.
    [[nodiscard]] const std::vector<std::int32_t>* Subset(std::int32_t i, std::int32_t j) const;
};

struct AddedSet {
    std::int32_t position = 0; // 0 when the set was not stored
    bool added = false;
    std::string reason; // why a set with elements was not stored (bad or repeated element name)
};

// Stores a set unless its key is already there (then the existing position is the result). A set whose
// elements include an illegal or repeated name is not stored and is no failure (position 0, with the
// reason). Fails with "Too many sets" beyond 2000 sets.
[[nodiscard]] har::Result<AddedSet> AddToSetStore(SetStore& store, std::string_view name,
                                                  const ElementList* elements, std::string_view header_name,
                                                  std::int32_t size);

// Position of the set with exactly this key, 0 when absent.
[[nodiscard]] std::int32_t FindSetByKey(const SetStore& store, std::string_view key);

struct FoundSet {
    bool found = false;
    std::int32_t position = 0;
    const ElementList* elements = nullptr; // null when absent or unknown
};
[[nodiscard]] FoundSet FindSetElems(const SetStore& store, std::string_view name, std::int32_t size);

// A name of at most 12 characters whose key with `size` is not in the store: the base itself, else
// base + 1, base + 2, ...; a candidate longer than 12 characters keeps its last 12.
[[nodiscard]] std::string MakeSetName(const SetStore& store, std::string_view base, std::int32_t size);

// Rebuilds the subset table for the sets now in the store. Fails with "Subset Transitivity error"
// when the relation found is not transitive.
[[nodiscard]] har::Status FindSubsets(SetStore& store);

// "Reg(10)": the name as stored and the size; "?" for no set.
[[nodiscard]] std::string SetDisplayText(const SetRecord* set);

// True when both lists exist and elements 1..n agree ignoring case, in order.
[[nodiscard]] bool SameElements(const ElementList* a, const ElementList* b, std::int32_t n);

// True when every element of a (upper-cased, cut to 12) is found in b ignoring case; positions[k] is
// then the first matching position in b (1-based) of element k + 1 of a.
[[nodiscard]] bool FindElementPositions(const ElementList* a, std::int32_t count_a, const ElementList* b,
                                        std::int32_t count_b, std::vector<std::int32_t>& positions);

} // namespace combar
