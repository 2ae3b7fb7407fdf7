#pragma once
// Making the remapped form of a real header: the chosen dimensions replaced by their mappings' target
// sets, the values summed (or averaged with weights) onto them.

#include "harlib/header_rec.hpp"
#include "map_headers.hpp"
#include "target_index.hpp"

namespace combar {

// The shape of one remapping: sizes before and after, and the position vector of each mapped dimension.
struct RemapPlan {
    Sizes7 source{};
    Sizes7 target{};
    Positions7 positions{};
    std::array<const MapRecord*, 7> maps{};
};

enum class RemapMode {
    kInMemory, // the whole array is at hand; mappings onto larger sets are allowed
    kReading,  // values are added while they are read; mappings must not enlarge a set
};

// Checks each mapped dimension against its mapping and gives the plan. Messages: "FromSetSize<1",
// "FromSetSize <> IntMappingSize" (in memory), "Mapping Size mismatch: n<>m", "ToSetSize > FromSetSize"
// (reading), "MapTo<1", "MapTo>ToSetSize". No tag is added.
[[nodiscard]] har::Result<RemapPlan> PlanRemap(const har::HeaderRec& header, const DimensionMaps& dims,
                                               const MapStore& maps, const SetStore& sets, RemapMode mode);

// A new header with the source's description, the new name and the plan's sizes, and a zeroed array.
[[nodiscard]] har::Status StartTargetHeader(const har::HeaderRec& source, const RemapPlan& plan,
                                            std::string_view new_name, har::HeaderPtr& target);

// Set details of the target: a mapped dimension takes the target set's name (its own with keep_names)
// and a copy of the target set's elements; other dimensions keep theirs. With require_elements, a
// mapped dimension whose target elements are unknown fails ("Unexpected Nil Pointer [DupePStrVec]").
// Ends with the completion of the header.
[[nodiscard]] har::Status FinishTargetHeader(har::HeaderRec& target, const RemapPlan& plan,
                                             const SetStore& sets, bool keep_names, bool require_elements);

// Remaps a real header read whole, by sum or (with a weight header of the same sizes) by weighted mean.
// Failures end with " [CreateRemappedHeader]".
[[nodiscard]] har::Status CreateRemappedHeader(const har::HeaderRec* header, const har::HeaderRec* weights,
                                               bool keep_names, const DimensionMaps& dims,
                                               std::string_view new_name, const MapStore& maps,
                                               const SetStore& sets, har::HeaderPtr& result);

struct RemapOutcome {
    har::HeaderPtr header; // null when the header is dropped
    std::int32_t mapped_dimensions = 0;
};

// The remapped header, or for a header with nothing to remap (not a real array, or no mapped
// dimension) a copy when keep_unaffected is set and nothing otherwise.
// Failures end with " [MakeRemappedHeader]".
[[nodiscard]] har::Result<RemapOutcome> MakeRemappedHeader(const har::HeaderRec* header,
                                                           const har::HeaderRec* weights, bool keep_names,
                                                           bool keep_unaffected, const SetStore& sets,
                                                           const MapStore& maps);

} // namespace combar
