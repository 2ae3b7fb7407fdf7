#include "aggregated_reader.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "remap_arrays.hpp"
#include "set_headers.hpp"

#include <unistd.h>
#include <vector>

namespace combar {

namespace {

struct ValueFormat {
    bool eight_bytes = false; // "DE" headers hold 64-bit reals
};

template <bool kEightBytes> double LoadValue(const std::byte* p) {
    if constexpr (kEightBytes)
        return har::LoadF64LE(p);
    else
        return static_cast<double>(har::LoadF32LE(p));
}

// The "FULL" records: a dimension record, then pairs of a bounds record and a value record until the
// value record whose counter is 1.
template <class Cell>
har::Status ReadFullRecords(har::RecordFile& file, bool IsFujitsu, const TargetIndex& index, bool eight_bytes,
                            Cell* cells) {
    if (auto dims = har::GetRecBufInts(file, 9, IsFujitsu); !dims) return std::move(dims).status();
    const auto& sizes = index.source();
    const std::int64_t value_size = eight_bytes ? 8 : 4;
    for (;;) {
        auto bounds = har::GetRecBufInts(file, 15, IsFujitsu);
        if (!bounds) return std::move(bounds).status();
        std::array<std::int32_t, 7> lo{};
        std::array<std::int32_t, 7> hi{};
        std::int64_t expected = 1;
        bool empty = false;
        for (int k = 0; k < 7; ++k) {
            const std::int64_t first = bounds->ints[2 + 2 * k];
            const std::int64_t last = bounds->ints[3 + 2 * k];
            const auto size = sizes[static_cast<std::size_t>(k)];
            if (last == first - 1) {
                empty = true; // a range of no subscripts (arrays with a size of 0)
            } else if (first < 1 || last < first || last > size) {
                return har::Status::error("RL block range " + std::to_string(first) + ".." +
                                          std::to_string(last) + " outside size " + std::to_string(size) +
                                          " of dimension " + std::to_string(k + 1));
            }
            lo[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(first - 1);
            hi[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(last - 1);
            expected *= empty ? 0 : (last - first + 1);
        }
        if (empty) expected = 0;
        auto record = har::GetRecBuf(file, 4, value_size, IsFujitsu);
        if (!record) return std::move(record).status();
        if (record->count != expected) return har::Status::error("RL record wrong length");
        const std::byte* value = record->elements.data();
        if (expected > 0) {
            // One loop per value width keeps the width test out of the innermost loop.
            if (eight_bytes) {
                index.AddBlock(lo, hi, cells, [&value] {
                    const double v = LoadValue<true>(value);
                    value += 8;
                    return v;
                });
            } else {
                index.AddBlock(lo, hi, cells, [&value] {
                    const double v = LoadValue<false>(value);
                    value += 4;
                    return v;
                });
            }
        }
        if (har::LoadI32LE(record->ints.data()) == 1) return har::Status::ok();
    }
}

// The "SPSE" records: a count record, then records of offsets and values until the one whose counter is 1.
template <class Cell>
har::Status ReadSparseRecords(har::RecordFile& file, bool IsFujitsu, const TargetIndex& index,
                              bool eight_bytes, Cell* cells) {
    auto counts = har::GetRecBufInts(file, 3, IsFujitsu);
    if (!counts) return std::move(counts).status();
    const auto nnz = counts->ints[1];
    const auto int_size = counts->ints[2];
    const auto real_size = counts->ints[3];
    if (int_size != 4 || real_size != (eight_bytes ? 8 : 4)) {
        const std::string found = std::to_string(int_size) + "  " + std::to_string(real_size);
        return har::Status::error(eight_bytes ? "Expected 4 byte integer and 8 byte reals: found " + found
                                              : "Expected 4 byte integer and reals: found " + found);
    }
    const auto& sizes = index.source();
    const std::int64_t total_cells = index.SourceCells();
    std::array<std::int64_t, 7> stride{};
    std::int64_t product = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        stride[k] = product;
        product *= std::max(sizes[k], 1);
    }
    const std::int64_t units_per_entry = eight_bytes ? 3 : 2;
    std::int64_t read = 0;
    for (;;) {
        auto record = har::GetRecBuf(file, 12, 4, IsFujitsu);
        if (!record) return std::move(record).status();
        const std::byte* ints = record->ints.data();
        const auto krec = har::LoadI32LE(ints);
        const auto total = har::LoadI32LE(ints + 4);
        const auto here = har::LoadI32LE(ints + 8);
        const auto extra = record->count;
        if (extra / units_per_entry != here)
            return har::Status::error("Nhere(" + std::to_string(here) + ") <>(Extra(" +
                                      std::to_string(extra) + ") div " + std::to_string(units_per_entry) +
                                      ") at KREC=" + std::to_string(krec));
        if (total != nnz) return har::Status::error("TOTAL <> NNZ");
        const std::byte* offsets = record->elements.data();
        const std::byte* values = offsets + 4 * static_cast<std::ptrdiff_t>(here);
        const std::ptrdiff_t value_size = eight_bytes ? 8 : 4;
        for (std::int32_t e = 0; e < here; ++e) {
            const std::int64_t offset = har::LoadI32LE(offsets + 4 * e);
            if (offset < 0) return har::Status::error("unexpected offset<0");
            if (offset < 1 || offset > total_cells)
                return har::Status::error("Sparse offset " + std::to_string(offset) + " outside array of " +
                                          std::to_string(total_cells) + " values");
            std::int64_t rest = offset - 1;
            std::array<std::int32_t, 7> sub{};
            for (std::size_t k = 7; k-- > 0;) {
                sub[k] = static_cast<std::int32_t>(rest / stride[k]);
                rest %= stride[k];
            }
            const std::byte* at = values + value_size * e;
            cells[index.Offset(sub)] +=
                static_cast<Cell>(eight_bytes ? LoadValue<true>(at) : LoadValue<false>(at));
            ++read;
        }
        if (krec == 1) break;
    }
    if (read != nnz)
        return har::Status::error("NRead(" + std::to_string(read) + ") <> NNZ(" + std::to_string(nnz) + ")");
    return har::Status::ok();
}

har::Mat7Dims SlotsOf(const Sizes7& sizes) {
    har::Mat7Dims dims{};
    for (int k = 1; k <= 7; ++k)
        dims[static_cast<std::size_t>(8 - k)] = sizes[static_cast<std::size_t>(k - 1)];
    return dims;
}

// Reads the header's records into the target values, in single precision or through a double work array.
har::Status ReadRemappedValues(har::RecordFile& file, bool IsFujitsu, const har::HeaderRec& header,
                               const TargetIndex& index, bool single, std::span<float> target) {
    const bool full = header.StoreMethod == "FULL";
    const bool eight_bytes = header.FileType == "DE" || header.FileType == "DL";
    if (single) {
        auto st = full ? ReadFullRecords(file, IsFujitsu, index, eight_bytes, target.data())
                       : ReadSparseRecords(file, IsFujitsu, index, eight_bytes, target.data());
        return std::move(st).tag(full ? "ReadAggRLData" : "ReadAggRLDataSparse");
    }
    const std::string_view tag = full ? "ReadAggRLDataAcc" : "ReadAggRLDataAccSparse";
    har::DoubleMat7 work;
    if (auto st = har::AllocDoubleMat7(work, SlotsOf(index.target())); !st) return std::move(st).tag(tag);
    auto st = full ? ReadFullRecords(file, IsFujitsu, index, eight_bytes, work.values().data())
                   : ReadSparseRecords(file, IsFujitsu, index, eight_bytes, work.values().data());
    if (!st) return std::move(st).tag(tag);
    RoundToSingle(work.values(), target);
    return har::Status::ok();
}

} // namespace

std::int64_t PhysicalMemoryKB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::int64_t>(pages) * (page_size / 1024);
}

bool UseSinglePrecision(bool requested, std::int64_t cells, std::int64_t physical_memory_kb) {
    return requested || physical_memory_kb < (cells / 1024) * 24;
}

har::Status ReadInMappedHeader(har::RecordFile& file, bool IsFujitsu, const har::HeaderRec* header,
                               const AggregatedReadOptions& options, const DimensionMaps& dims,
                               std::string_view new_name, const SetStore& sets, const MapStore& maps,
                               har::HeaderPtr& result) {
    constexpr std::string_view kTag = "ReadInMappedHeader";
    if (header == nullptr) return har::Status::error("Unexpected Nil Pointer").tag(kTag);
    if (result) return har::Status::error("Expected Nil Pointer").tag(kTag);
    if (!IsRealArrayType(header->HeadType)) return har::Status::error("Expected RE header").tag(kTag);
    auto plan = PlanRemap(*header, dims, maps, sets, RemapMode::kReading);
    if (!plan) return std::move(plan).status().tag(kTag);

    har::HeaderPtr made;
    if (auto st = StartTargetHeader(*header, *plan, new_name, made); !st) return std::move(st).tag(kTag);
    for (int k = 1; k <= 7; ++k) {
        const auto slot = static_cast<std::size_t>(8 - k);
        if (plan->maps[static_cast<std::size_t>(k - 1)] != nullptr || header->SetElements[slot].is_nil())
            continue;
        const auto count = static_cast<std::int64_t>(header->SetElements[slot].size()) - 1;
        if (auto st = har::DupePStrVec(header->SetElements[slot], made->SetElements[slot], count); !st)
            return std::move(st).status().tag(kTag);
    }
    const TargetIndex index(plan->source, plan->positions, plan->target);
    const bool single =
        UseSinglePrecision(options.single_precision, index.TargetCells(), options.physical_memory_kb);
    if (auto st = ReadRemappedValues(file, IsFujitsu, *header, index, single, made->HeadMat.values()); !st)
        return std::move(st).tag(kTag);
    if (auto st = FinishTargetHeader(*made, *plan, sets, options.keep_names, true); !st)
        return std::move(st).tag(kTag);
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
    auto dims = SetUpMapsAndDims(header, maps, sets);
    if (!dims) return std::move(dims).status().tag(kTag);
    RemapOutcome outcome;
    outcome.mapped_dimensions = dims->count;
    if (dims->count == 0 && !options.keep_unaffected) return outcome;
    if (auto st = ReadInMappedHeader(file, IsFujitsu, header, options, *dims, header->Name, sets, maps,
                                     outcome.header);
        !st)
        return std::move(st).tag(kTag);
    return outcome;
}

} // namespace combar
