/*
 * Builds keys for mappings between sets of the set store, and validates, creates and stores those
 * mappings. CheckMapValid is the common gate: CreateMap runs it on mappings built in code, and
 * AddToMapStore runs it again before storing. Each run also refreshes the covers flag and the key
 * from the sets' current names and sizes. AddToMapStore keeps keys unique by returning the
 * position of an existing record with the same key.
 */
#include "map_store.hpp"

#include "text_rules.hpp"

#include <algorithm>
#include <cmath>

namespace combar {

std::string MakeMappingKey(std::string_view name, std::string_view from_name, std::int32_t from_size,
                           std::string_view to_name, std::int32_t to_size) {
    // The upper-cased mapping name and "/" are followed by the two set keys joined with no
    // separator.
    return UpperAZ(name) + "/" + MakeSetKey(from_name, from_size) + MakeSetKey(to_name, to_size);
}

MapValidity CheckMapValid(MapRecord& mapping, const SetStore& sets) {
    MapValidity result;
    const auto& from = sets.At(mapping.from_set);
    const auto& to = sets.At(mapping.to_set);
    const auto from_size = from.num_elements;
    const auto to_size = to.num_elements;
    auto invalid = [&](std::string reason) {
        result.reason = std::move(reason);
        return result;
    };
    if (from_size < 1) return invalid("FromSetSize<1");
    if (to_size < 1) return invalid("ToSetSize<1");
    if (mapping.IntMappingSize() != from_size) return invalid("IntMappingSize <>FromSet^.NumElements");
    // hit has to_size + 1 slots, so target positions 1..to_size index it directly and slot 0 stays
    // unused.
    std::vector<bool> hit(static_cast<std::size_t>(to_size) + 1, false);
    for (const auto v : mapping.int_mapping) {
        // The first out-of-range entry gives the reason, and later entries are not examined.
        if (v < 1) return invalid("MapTo<1");
        if (v > to_size)
            return invalid("MapTo=" + std::to_string(v) + ">ToSetSize=" + std::to_string(to_size));
        hit[static_cast<std::size_t>(v)] = true;
    }
    // covers stays true only when every target position 1..m gets at least one source element. For
    // example, entries {1,1,3} with m = 3 leave 2 unhit, so covers becomes false.
    mapping.covers = true;
    for (std::int32_t t = 1; t <= to_size; ++t)
        if (!hit[static_cast<std::size_t>(t)]) mapping.covers = false;
    // The key is rebuilt from the sets' own names and sizes, not from names the caller supplied.
    mapping.key = MakeMappingKey(mapping.name, from.name, from_size, to.name, to_size);
    result.valid = true;
    return result;
}

har::Result<MapRecord> CreateMap(std::string_view name, std::int32_t from_set, std::int32_t to_set,
                                 const SetStore& sets, std::optional<std::vector<std::int32_t>> positions) {
    if (from_set < 1 || from_set > sets.Count()) return har::Status::error("TheFromSet=nil").tag("CreateMap");
    if (to_set < 1 || to_set > sets.Count()) return har::Status::error("TheToSet=nil").tag("CreateMap");
    const auto& from = sets.At(from_set);
    const auto& to = sets.At(to_set);
    MapRecord mapping;
    mapping.name = LeftChars(name, kMaxNameLength);
    mapping.from_set = from_set;
    mapping.to_set = to_set;
    mapping.from_key = from.key;
    mapping.to_key = to.key;
    if (positions) {
        mapping.int_mapping = std::move(*positions);
    } else {
        // A negative source size counts as empty and gives no entries.
        const auto n = std::max(from.num_elements, 0);
        const auto m = to.num_elements;
        mapping.int_mapping.assign(static_cast<std::size_t>(n), 0);
        const bool names_known = from.elements && to.elements;
        for (std::int32_t i = 1; i <= n; ++i) {
            std::int32_t entry = 0;
            if (names_known) {
                const auto wanted =
                    LeftChars(UpperAZ((*from.elements)[static_cast<std::size_t>(i - 1)]), kMaxNameLength);
                // Matching by name comes first: the position of the first target element with the
                // same upper-cased name is used.
                for (std::int32_t t = 1; t <= m && entry == 0; ++t)
                    if (UpperAZ((*to.elements)[static_cast<std::size_t>(t - 1)]) == wanted) entry = t;
            }
            if (entry == 0) {
                // nearbyint rounds halves to the even neighbour in the default rounding mode.
                const double proportional = std::nearbyint(static_cast<double>(m) * i / n);
                entry = static_cast<std::int32_t>(
                    std::clamp(proportional, 1.0, static_cast<double>(std::max(m, 1))));
            }
            mapping.int_mapping[static_cast<std::size_t>(i - 1)] = entry;
        }
    }
    if (auto validity = CheckMapValid(mapping, sets); !validity.valid)
        return har::Status::error(validity.reason).tag("CreateMap");
    return mapping;
}

har::Result<AddedMap> AddToMapStore(MapStore& store, const SetStore& sets, MapRecord mapping) {
    if (auto validity = CheckMapValid(mapping, sets); !validity.valid)
        return har::Status::error("Bad mapping -- reason:\r\n" + validity.reason).tag("AddToMapStore");
    AddedMap result;
    for (std::int32_t p = 1; p <= store.Count(); ++p) {
        // Keys are compared exactly. The stored record wins, the new mapping is dropped, and added
        // stays false.
        if (store.At(p).key == mapping.key) {
            result.position = p;
            return result;
        }
    }
    // The limit is checked only after the duplicate search, so an existing key is still found when
    // the store is full.
    if (store.Count() >= kMaxMappings) return har::Status::error("Too many Mappings").tag("AddToMapStore");
    store.maps.push_back(std::move(mapping));
    result.position = store.Count();
    result.added = true;
    return result;
}

std::string MappingDisplayText(const MapRecord* mapping, const SetStore& sets) {
    if (mapping == nullptr) return "?";
    return "Mapping " + mapping->name + " from " + SetDisplayText(&sets.At(mapping->from_set)) + " to " +
           SetDisplayText(&sets.At(mapping->to_set));
}

} // namespace combar
