/*
 * Supports the seven-dimensional arrays by converting a list of sizes into slots, estimating the
 * memory an allocation needs, wording the failure texts and copying one array into another.
 * AllocMat7UK and AllocMat2UK compare EstimateMat7KB and EstimateMat2KB with the available memory,
 * and KindTag and Mat7MemoryReport build their messages. The copy routines allocate the target
 * through AllocMat7, which empties it first, and then fill it.
 */
#include "harlib/mat7.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace har {
namespace {

// Estimates can describe arrays far beyond any machine; keep them summable.
std::int64_t ClampedRound(long double value) {
    // The cap is a quarter of the int64 range, so the three estimates summed into required_kb
    // cannot overflow however large the sizes are.
    constexpr long double cap = static_cast<long double>(std::numeric_limits<std::int64_t>::max() / 4);
    if (value >= cap) return std::numeric_limits<std::int64_t>::max() / 4;
    // In the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::int64_t(std::nearbyint(double(value)));
}

} // namespace

std::int64_t RoundHalfEven(double value) noexcept {
    return std::int64_t(std::nearbyint(value));
}

Mat7Dims Mat7DimsOf(std::span<const std::int64_t> sizes_by_dimension) {
    Mat7Dims dims{0, 1, 1, 1, 1, 1, 1, 1};
    // Dimension k lands in slot 8 - k, and sizes past the seventh are dropped, so {4, 3} gives
    // Dims[7]=4, Dims[6]=3 and 1 elsewhere.
    for (std::size_t k = 1; k <= sizes_by_dimension.size() && k <= 7; ++k)
        dims[8 - k] = sizes_by_dimension[k - 1];
    return dims;
}

Mat7Estimate EstimateMat7KB(const Mat7Dims& dims, int element_size) {
    long double elements = 1;
    long double references = 0;
    long double running = 1;
    // elements is the product of all seven slots, and references adds the running products of
    // slots 1..6, one per level of pointer tables. For slots 1..7 = 2,3,1,1,1,1,10 this gives 60
    // elements and 2+6+6+6+6+6 = 32 references.
    for (int slot = 1; slot <= 7; ++slot) {
        elements *= static_cast<long double>(dims[std::size_t(slot)]);
        if (slot <= 6) {
            running *= static_cast<long double>(dims[std::size_t(slot)]);
            references += running;
        }
    }
    Mat7Estimate estimate;
    estimate.data_kb = ClampedRound(elements * element_size / 1024);
    estimate.references_kb = ClampedRound(references * 8 / 1024);
    // Each reference costs 8 bytes of overhead when dimension 1 has size 1, otherwise 4.
    estimate.overhead_kb = ClampedRound(references * (dims[7] == 1 ? 8 : 4) / 1024);
    estimate.required_kb = estimate.data_kb + estimate.references_kb + estimate.overhead_kb;
    return estimate;
}

// The estimate is data, plus one 8-byte reference per row, plus 8 bytes of overhead per row
// doubled for a single row. For 1024 rows of 256 four-byte values: 1024 + 8 + 8 = 1040 KB.
std::int64_t EstimateMat2KB(std::int64_t rows, std::int64_t cols, int element_size) {
    const long double r = static_cast<long double>(rows);
    return ClampedRound(r * static_cast<long double>(cols) * element_size / 1024) +
           ClampedRound(r * 8 / 1024) + ClampedRound(r * 8 * (rows == 1 ? 2 : 1) / 1024);
}

namespace detail {

std::string KindTag(std::string_view routine, ElementKind kind) {
    std::string tag = "[";
    tag += routine;
    tag += " (";
    tag += ElementKindName(kind);
    tag += ")]";
    return tag;
}

std::string Mat7MemoryReport(const Mat7Dims& dims, ElementKind kind, const Mat7Estimate& estimate,
                             const MemoryStatus& memory) {
    const std::string name(ElementKindName(kind));
    std::string sizes;
    // Sizes are listed from dimension 1 to dimension 7, joined by '*'; the KB figures are divided
    // down to whole MB.
    for (int slot = 7; slot >= 1; --slot) {
        if (slot != 7) sizes += '*';
        sizes += std::to_string(dims[std::size_t(slot)]);
    }
    return "Not enough memory for " + name + " array size (" + sizes + ") \n" +
           "Required: " + std::to_string(estimate.required_kb / 1024) + " MB, " + "[" + name +
           "s:" + std::to_string(estimate.data_kb / 1024) + "MB, " +
           "Pointers:" + std::to_string(estimate.references_kb / 1024) + "MB, " +
           "Heap overhead:" + std::to_string(estimate.overhead_kb / 1024) + "MB]\n" +
           "Available: " + std::to_string(memory.available_mb) +
           " MB.   Already used: " + std::to_string(memory.used_mb) + " MB. \n";
}

} // namespace detail

Status copymat7(const Mat7& source, Mat7& target) {
    // An array with size 0 in slot 1 also counts as having no root.
    if (!source.HasRoot()) return Status::error("Unexpected nil Root").tag("copymat7");
    if (auto st = AllocMat7(target, source.Dims); !st) return std::move(st).tag("copymat7");
    std::copy(source.values().begin(), source.values().end(), target.values().begin());
    // The counts are copied along with the values because AllocMat7 has zeroed them.
    target.BadCount = source.BadCount;
    target.NonZeroCount = source.NonZeroCount;
    target.TotalCount = source.TotalCount;
    return Status::ok();
}

Status CopyDoublemat7PreAlloc(const DoubleMat7& source, Mat7& target) {
    if (!source.HasRoot()) return Status::error("Unexpected nil Root A").tag("CopyDoublemat7PreAlloc");
    if (!target.HasRoot()) return Status::error("Unexpected nil Root B").tag("CopyDoublemat7PreAlloc");
    // Every slot must match, since the values are copied one for one by position.
    for (int slot = 1; slot <= 7; ++slot) {
        if (source.Dims[std::size_t(slot)] != target.Dims[std::size_t(slot)])
            return Status::error("Sizes differ in slot " + std::to_string(slot))
                .tag("CopyDoublemat7PreAlloc");
    }
    // Each value is narrowed to float; the target's counts are left as they are.
    std::transform(source.values().begin(), source.values().end(), target.values().begin(),
                   [](double v) { return static_cast<float>(v); });
    return Status::ok();
}

Status copyDoublemat7(const DoubleMat7& source, Mat7& target) {
    if (!source.HasRoot())
        return Status::error("Unexpected nil Root A").tag("CopyDoublemat7PreAlloc").tag("copyDoublemat7");
    if (auto st = AllocMat7(target, source.Dims); !st) return std::move(st).tag("copyDoublemat7");
    // After a failed copy the freshly allocated target is released, so it is never left half
    // filled.
    if (auto st = CopyDoublemat7PreAlloc(source, target); !st) {
        target.reset();
        return std::move(st).tag("copyDoublemat7");
    }
    return Status::ok();
}

} // namespace har
