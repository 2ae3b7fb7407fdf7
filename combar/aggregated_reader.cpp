/*
 * Reads a real-array header from a record file and remaps it onto target dimensions through set
 * mappings, adding every source value into its target cell. ReadRemapREHeader works out which
 * dimensions are mapped and, when none are and unaffected headers are not kept, returns without
 * reading. Otherwise ReadInMappedHeader plans the remap, chooses the precision, starts the FULL
 * records, builds the target header and a TargetIndex, then streams the FULL or SPSE records into
 * the target. Sums are gathered either straight into the single-precision target or in a double
 * work array that is rounded into it afterwards.
 */
#include "aggregated_reader.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/real_records.hpp"
#include "remap_arrays.hpp"
#include "set_headers.hpp"

#include <unistd.h>
#include <vector>

namespace combar {

namespace {

// Decodes one little-endian value at p: an 8-byte double, or a 4-byte float widened to double. The
// width is chosen at compile time.
template <bool kEightBytes> double LoadValue(const std::byte* p) {
    if constexpr (kEightBytes)
        return har::LoadF64LE(p);
    else
        return static_cast<double>(har::LoadF32LE(p));
}

// Copies the seven source sizes into the form RealRecords takes.
har::RealSizes SourceSizes(const Sizes7& source) {
    har::RealSizes sizes{};
    for (std::size_t k = 0; k < 7; ++k)
        sizes[k] = source[k];
    return sizes;
}

// The "FULL" records, every value added into its target cell.
// (StartFull has been called.)
template <class Cell>
har::Status ReadFullRecords(har::RealRecords& records, const TargetIndex& index, bool eight_bytes,
                            Cell* cells) {
    // WalkFull hands over blocks of values, each with a lo and hi bound per dimension. Each
    // block's values are spread over its cells through the index.
    return records.WalkFull([&](const har::FullBlock& block) {
        std::array<std::int32_t, 7> lo{};
        std::array<std::int32_t, 7> hi{};
        for (std::size_t k = 0; k < 7; ++k) {
            lo[k] = static_cast<std::int32_t>(block.lo[k]);
            hi[k] = static_cast<std::int32_t>(block.hi[k]);
        }
        const std::byte* value = block.values;
        // One loop per value width keeps the width test out of the innermost loop.
        if (eight_bytes) {
            // Each call of the generator decodes the next 8 bytes and moves value on by 8.
            index.AddBlock(lo, hi, cells, [&value] {
                const double v = LoadValue<true>(value);
                value += 8;
                return v;
            });
        } else {
            // Four-byte values are passed as the raw pointer, and AddFloatBlock decodes them
            // itself.
            index.AddFloatBlock(lo, hi, cells, value);
        }
    });
}

// The "SPSE" records, every value added into its target cell.
template <class Cell>
har::Status ReadSparseRecords(har::RealRecords& records, const TargetIndex& index, bool eight_bytes,
                              Cell* cells) {
    // StartSparse reports the integer and real widths. Anything other than 4-byte integers and
    // reals of the header's value width is refused, for example "Expected 4 byte integer and
    // reals: found 4  8".
    auto counts = records.StartSparse();
    if (!counts) return std::move(counts).status();
    if (counts->int_size != 4 || counts->real_size != (eight_bytes ? 8 : 4)) {
        const std::string found = std::to_string(counts->int_size) + "  " + std::to_string(counts->real_size);
        return har::Status::error(eight_bytes ? "Expected 4 byte integer and 8 byte reals: found " + found
                                              : "Expected 4 byte integer and reals: found " + found);
    }
    const auto& sizes = index.source();
    std::array<std::int64_t, 7> stride{};
    std::int64_t product = 1;
    // Source strides, with the first dimension fastest. A size of 0 counts as 1, so no stride
    // becomes 0 and the divisions below stay defined. For sizes 3 and 4 followed by 1s, the
    // strides are 1, 3, 12, 12, and so on.
    for (std::size_t k = 0; k < 7; ++k) {
        stride[k] = product;
        product *= std::max(sizes[k], 1);
    }
    const std::ptrdiff_t value_size = eight_bytes ? 8 : 4;
    return records.WalkSparse(*counts, [&](const har::SparseEntries& entries) {
        for (std::int32_t e = 0; e < entries.count; ++e) {
            // Offsets are stored 1-based, so 1 is taken off before dividing from the last
            // dimension down to get 0-based subscripts. With the strides above, offset 8 gives
            // rest 7, then 7 / 3 = 2 remainder 1, so sub = {1, 2, 0, …}.
            std::int64_t rest = har::LoadI32LE(entries.offsets + 4 * e) - 1;
            std::array<std::int32_t, 7> sub{};
            for (std::size_t k = 7; k-- > 0;) {
                sub[k] = static_cast<std::int32_t>(rest / stride[k]);
                rest %= stride[k];
            }
            // The e-th value lies value_size × e bytes into the block's values.
            const std::byte* at = entries.values + value_size * e;
            // Values are summed rather than assigned, so several source cells mapped to one target
            // cell add up.
            cells[index.Offset(sub)] +=
                static_cast<Cell>(eight_bytes ? LoadValue<true>(at) : LoadValue<false>(at));
        }
    });
}

// Source dimension k goes into slot 8 − k: the first into slot 7, the seventh into slot 1. Slot 0
// stays 0.
har::Mat7Dims SlotsOf(const Sizes7& sizes) {
    har::Mat7Dims dims{};
    for (int k = 1; k <= 7; ++k)
        dims[static_cast<std::size_t>(8 - k)] = sizes[static_cast<std::size_t>(k - 1)];
    return dims;
}

bool IsFull(const har::HeaderRec& header) {
    return header.StoreMethod == "FULL";
}

bool HasEightByteValues(const har::HeaderRec& header) {
    // Only file types "DE" and "DL" hold 8-byte values; every other type is read as 4-byte.
    return header.FileType == "DE" || header.FileType == "DL";
}

// Names the reader by storage method and precision. The name is added as a tag to any error from
// reading the values.
std::string_view ReaderTag(const har::HeaderRec& header, bool single) {
    if (IsFull(header)) return single ? "ReadAggRLData" : "ReadAggRLDataAcc";
    return single ? "ReadAggRLDataSparse" : "ReadAggRLDataAccSparse";
}

// Reads the header's records into the target values, in single precision or through a double work array.
// The "FULL" records have been started.
har::Status ReadRemappedValues(har::RealRecords& records, const har::HeaderRec& header,
                               const TargetIndex& index, bool single, std::span<float> target) {
    const bool full = IsFull(header);
    const bool eight_bytes = HasEightByteValues(header);
    const std::string_view tag = ReaderTag(header, single);
    // In single precision the records are summed straight into the float target.
    if (single) {
        auto st = full ? ReadFullRecords(records, index, eight_bytes, target.data())
                       : ReadSparseRecords(records, index, eight_bytes, target.data());
        return std::move(st).tag(tag);
    }
    har::DoubleMat7 work;
    // The double work array has the target's shape. It is rounded into target only after every
    // record has been read, so target is written only when reading succeeds.
    if (auto st = har::AllocDoubleMat7(work, SlotsOf(index.target())); !st) return std::move(st).tag(tag);
    har::AdviseHugePages(work.values());
    auto st = full ? ReadFullRecords(records, index, eight_bytes, work.values().data())
                   : ReadSparseRecords(records, index, eight_bytes, work.values().data());
    if (!st) return std::move(st).tag(tag);
    RoundToSingle(work.values(), target);
    return har::Status::ok();
}

} // namespace

// Physical memory in KB, from the page count times the KB per page (4,096-byte pages give 4).
// Returns 0 when either figure is unavailable.
std::int64_t PhysicalMemoryKB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::int64_t>(pages) * (page_size / 1024);
}

// Chooses single precision when it is requested, or when memory is below 24 KB per 1,024 target
// cells. For example, 100,000,000 cells need 97,656 × 24 = 2,343,744 KB. Below 1,024 cells the
// memory test never chooses it for a memory figure of 0 or more, while a figure of 0 chooses it
// for any larger array.
bool UseSinglePrecision(bool requested, std::int64_t cells, std::int64_t physical_memory_kb) {
    return requested || physical_memory_kb < (cells / 1024) * 24;
}

har::Status ReadInMappedHeader(har::RecordFile& file, bool IsFujitsu, const har::HeaderRec* header,
                               const AggregatedReadOptions& options, const DimensionMaps& dims,
                               std::string_view new_name, const SetStore& sets, const MapStore& maps,
                               har::HeaderPtr& result) {
    constexpr std::string_view kTag = "ReadInMappedHeader";
    // Requires a header and an empty result. result is set only at the very end, so it stays empty
    // on any failure.
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag(kTag);
    if (result) return har::Status::error("Expected Nil Pointer").tag(kTag);
    if (!IsRealArrayType(header->HeadType)) return har::Status::error("Expected RE header").tag(kTag);
    auto plan = PlanRemap(*header, dims, maps, sets, RemapMode::kReading);
    if (!plan) return std::move(plan).status().tag(kTag);

    // Precision is decided from the target cell count before anything is allocated.
    const bool single =
        UseSinglePrecision(options.single_precision, CellCount(plan->target), options.physical_memory_kb);
    // The value width comes from the header's file type.
    har::RealRecords records(file, IsFujitsu, SourceSizes(plan->source), HasEightByteValues(*header) ? 8 : 4);
    // Values announced beyond the end of the file are refused before the index and the target are
    // made, as the whole-array reader refuses them before allocating.
    if (IsFull(*header))
        if (auto st = records.StartFull(); !st)
            return std::move(st).tag(ReaderTag(*header, single)).tag(kTag);

    har::HeaderPtr made;
    if (auto st = StartTargetHeader(*header, *plan, new_name, made); !st) return std::move(st).tag(kTag);
    // Set element names are copied for each source dimension that has no map and carries names.
    for (int k = 1; k <= 7; ++k) {
        const auto slot = static_cast<std::size_t>(8 - k);
        if (plan->maps[static_cast<std::size_t>(k - 1)] != nullptr || header->SetElements[slot].is_nil())
            continue;
        const auto count = static_cast<std::int64_t>(header->SetElements[slot].size()) - 1;
        if (auto st = har::DupePStrVec(header->SetElements[slot], made->SetElements[slot], count); !st)
            return std::move(st).status().tag(kTag);
    }
    // Made once the target exists, so that the target's own memory check comes first: the index holds
    // one entry per source position and an unmapped dimension is as long in the target as in the source.
    const TargetIndex index(plan->source, plan->positions, plan->target);
    // The values are read into the array of the header just made.
    if (auto st = ReadRemappedValues(records, *header, index, single, made->HeadMat.values()); !st)
        return std::move(st).tag(kTag);
    if (auto st = FinishTargetHeader(*made, *plan, sets, options.keep_names, true); !st)
        return std::move(st).tag(kTag);
    // Ownership passes to result only after every step has succeeded.
    result = std::move(made);
    return har::Status::ok();
}

har::Result<RemapOutcome> ReadRemapREHeader(har::RecordFile& file, bool IsFujitsu,
                                            const har::HeaderRec* header,
                                            const AggregatedReadOptions& options, const SetStore& sets,
                                            const MapStore& maps) {
    constexpr std::string_view kTag = "ReadRemapREHeader";
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag(kTag);
    if (!IsRealArrayType(header->HeadType)) return har::Status::error("Expected RE header").tag(kTag);
    // Finds which dimensions have a mapping; count is how many of them do.
    auto dims = SetUpMapsAndDims(header, maps, sets);
    if (!dims) return std::move(dims).status().tag(kTag);
    RemapOutcome outcome;
    outcome.mapped_dimensions = dims->count;
    // With no mapped dimension and keep_unaffected off, the outcome is returned with an empty
    // header and nothing is read from the file.
    if (dims->count == 0 && !options.keep_unaffected) return outcome;
    // Otherwise the header is read in under its own name.
    if (auto st = ReadInMappedHeader(file, IsFujitsu, header, options, *dims, header->Name, sets, maps,
                                     outcome.header);
        !st)
        return std::move(st).tag(kTag);
    return outcome;
}

} // namespace combar
