#pragma once
// Remapping a real array while its data records are read, so that the source array is never held:
// every value is added straight into its cell of the target (single precision) or of a double work
// array of the target's size.

#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "map_headers.hpp"
#include "remapped_header.hpp"

namespace combar {

struct AggregatedReadOptions {
    bool single_precision = false;       // always accumulate in single precision
    bool keep_names = false;             // mapped dimensions keep their own set names
    bool keep_unaffected = false;        // read a header without mapped dimension as a copy
    std::int64_t physical_memory_kb = 0; // total physical memory of the machine
};

// For a header whose description has been read and whose data records come next: the remapped header,
// or nothing (its data left unread) when no dimension is mapped and unaffected headers are dropped.
// Failures end with " [ReadRemapREHeader]".
[[nodiscard]] har::Result<RemapOutcome> ReadRemapREHeader(har::RecordFile& file, bool IsFujitsu,
                                                          const har::HeaderRec* header,
                                                          const AggregatedReadOptions& options,
                                                          const SetStore& sets, const MapStore& maps);

// Reads the data records of `header` into a new header of the mapped sizes. Refuses mappings onto
// larger sets and mapped dimensions whose target elements are unknown. Failures end with
// " [ReadInMappedHeader]".
[[nodiscard]] har::Status ReadInMappedHeader(har::RecordFile& file, bool IsFujitsu,
                                             const har::HeaderRec* header,
                                             const AggregatedReadOptions& options, const DimensionMaps& dims,
                                             std::string_view new_name, const SetStore& sets,
                                             const MapStore& maps, har::HeaderPtr& result);

// True when an array of `cells` target cells is accumulated in single precision: on request, or when a
// double work array would take more than a third of the machine's memory.
[[nodiscard]] bool UseSinglePrecision(bool requested, std::int64_t cells, std::int64_t physical_memory_kb);

// The machine's total physical memory in KB.
[[nodiscard]] std::int64_t PhysicalMemoryKB();

} // namespace combar
