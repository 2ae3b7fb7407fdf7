#pragma once
// The mappings Combar knows, each from a source set to a target set of the set store: for every
// source element the position of its target element. Positions (1-based) are stable; records are only
// appended.

#include "harlib/status.hpp"
#include "set_store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combar {

struct MapRecord {
    std::string name;          // at most 12 characters
    std::int32_t from_set = 0; // positions in the set store
    std::int32_t to_set = 0;
    std::string from_key; // keys of the sets when the mapping was made
    std::string to_key;
    std::vector<std::int32_t> int_mapping; // entry i - 1: target position of source element i
    std::string key;                       // e.g. "REGMAP/REG(10)AGG(3)"
    bool used = false;
    bool covers = false;

    [[nodiscard]] std::int32_t IntMappingSize() const {
        return static_cast<std::int32_t>(int_mapping.size());
    }
};

inline constexpr std::int32_t kMaxMappings = 2000;

struct MapStore {
    std::vector<MapRecord> maps; // position p at index p - 1

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(maps.size()); }
    [[nodiscard]] MapRecord& At(std::int32_t position) {
        return maps.at(static_cast<std::size_t>(position - 1));
    }
    [[nodiscard]] const MapRecord& At(std::int32_t position) const {
        return maps.at(static_cast<std::size_t>(position - 1));
    }
};

// "REGMAP/REG(10)AGG(3)".
[[nodiscard]] std::string MakeMappingKey(std::string_view name, std::string_view from_name,
                                         std::int32_t from_size, std::string_view to_name,
                                         std::int32_t to_size);

struct MapValidity {
    bool valid = false;
    std::string reason;
};

// Checks the sizes and every entry (the first bad one is the reason); a valid mapping gets its covers
// flag and its key rebuilt.
[[nodiscard]] MapValidity CheckMapValid(MapRecord& mapping, const SetStore& sets);

// A mapping made in code. With no positions, source elements go to the target element of the same name,
// or else proportionally (round(m * i / n), halves to even, kept within 1..m). Fails with the reason
// when the result is not valid.
[[nodiscard]] har::Result<MapRecord> CreateMap(std::string_view name, std::int32_t from_set,
                                               std::int32_t to_set, const SetStore& sets,
                                               std::optional<std::vector<std::int32_t>> positions);

struct AddedMap {
    std::int32_t position = 0;
    bool added = false;
};

// Appends a valid mapping unless one with the same key is stored (then that one's position is the
// result and nothing is added). Fails with "Bad mapping -- reason:" for an invalid one and with
// "Too many Mappings" beyond 2000.
[[nodiscard]] har::Result<AddedMap> AddToMapStore(MapStore& store, const SetStore& sets, MapRecord mapping);

// "Mapping REGMAP from REG(10) to AGG(3)", or "?" for no mapping.
[[nodiscard]] std::string MappingDisplayText(const MapRecord* mapping, const SetStore& sets);

} // namespace combar
