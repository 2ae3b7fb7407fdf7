#pragma once
// Mappings read from headers of the supplementary file, and the choice of mapping per dimension of a
// real array.

#include "harlib/header_rec.hpp"
#include "map_store.hpp"

#include <array>

namespace combar {

struct HeaderMapping {
    std::optional<MapRecord> mapping; // nothing when the header describes no usable mapping
    std::string reason;               // why not
};

// A mapping from a "2I" vector of target positions or a "1C" list of target element names, whose long
// name reads "Mapping NAME from SET(n) to SET(m)". A header that is no usable mapping gives nothing and
// the reason; that is no failure.
[[nodiscard]] HeaderMapping MapFromHeader(const SetStore& sets, const har::HeaderRec* header);

// Adds the mapping a header describes, if any; a mapping already stored under the same key is dropped.
[[nodiscard]] har::Status StoreHeaderMaps(MapStore& maps, const SetStore& sets, const har::HeaderRec* header);

// Every "2I" and "1C" header of the image in order through StoreHeaderMaps.
[[nodiscard]] har::Status StoreHARFileMaps(MapStore& maps, const SetStore& sets,
                                           const har::HarFileRec* image);

// Per dimension (index k - 1 for dimension k) the mapping to apply and the new size.
struct DimensionMaps {
    std::array<std::int32_t, 7> mapping{}; // position in the mapping store, 0 for none
    std::array<std::int32_t, 7> new_size{};
    std::int32_t count = 0; // dimensions that got a mapping
};

// For each dimension, the first used mapping whose source set has the dimension's size and whose
// source set name equals the dimension's set name ignoring case. "Expected RE header" for others.
[[nodiscard]] har::Result<DimensionMaps> SetUpMapsAndDims(const har::HeaderRec* header, const MapStore& maps,
                                                          const SetStore& sets);

} // namespace combar
