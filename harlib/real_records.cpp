/*
 * Walks the data records of a seven-dimensional real array in either of two layouts, checking
 * every block or entry before handing it to a visitor. For "FULL" arrays, StartFull runs first.
 * WalkFull then reads pairs of records, a bounds record and a value record, until the pair whose
 * leading integer is 1. It converts the 1-based ranges to 0-based and keeps covered_, a map of
 * disjoint cell intervals in column order, to refuse values given twice. For "SPSE" arrays,
 * StartSparse gives the counts that WalkSparse checks its records against.
 */
#include "harlib/real_records.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace har {
namespace {

// A block's range [lo, hi] of a dimension of `size`: an empty range (hi = lo - 1) is allowed.
bool RangeInside(std::int64_t lo, std::int64_t hi, std::int64_t size) {
    // Example with size 3: 1..3 and the empty 3..2 pass; 2..4 fails on hi, 0..1 fails on lo, and
    // 3..1 fails because an empty range must end just below its start.
    return lo >= 1 && hi <= size && hi >= lo - 1;
}

std::string RangeMessage(int dimension, std::int64_t lo, std::int64_t hi, std::int64_t size) {
    return "Block range " + std::to_string(lo) + ".." + std::to_string(hi) + " of dimension " +
           std::to_string(dimension) + " outside its size " + std::to_string(size);
}

} // namespace

Status RealRecords::StartFull() {
    auto dims = GetRecBufInts(file_, 9, fujitsu_);
    if (!dims) return std::move(dims).status();
    // Slot 0 stays zero, and the sizes go in reversed: dimension 1 lands in slot 7 and dimension 7
    // in slot 1.
    std::array<std::int32_t, 8> slots{};
    for (std::size_t k = 0; k < 7; ++k)
        slots[7 - k] = std::int32_t(sizes_[k]);
    return CheckRemainingBytes(file_, DataBytesBound(slots, width_));
}

// Adds cells first..last to covered_, merging with an interval that ends at first - 1 or starts at
// last + 1 so the map stays disjoint and non-touching. On overlap it returns false and leaves the
// map unchanged. Example: with {0→9, 20→29}, adding 10..19 extends the first interval to 0→29 and
// erases the second.
bool RealRecords::CoverInterval(std::int64_t first, std::int64_t last) {
    // The usual file gives its blocks in column order, each touching the one before: one interval grows.
    auto after = covered_.upper_bound(first);
    // after is the first interval starting beyond first; it overlaps when it starts at or before
    // last.
    if (after != covered_.end() && after->first <= last + 1) {
        if (after->first <= last) return false;
    }
    if (after != covered_.begin()) {
        auto before = std::prev(after);
        // before starts at or before first, so it overlaps whenever it reaches first.
        if (before->second >= first) return false;
        if (before->second == first - 1) {
            before->second = last;
            if (after != covered_.end() && after->first == last + 1) {
                before->second = after->second;
                covered_.erase(after);
            }
            return true;
        }
    }
    // Touches only the following interval, which is re-keyed at first because a map key cannot be
    // changed in place.
    if (after != covered_.end() && after->first == last + 1) {
        const std::int64_t end = after->second;
        covered_.erase(after);
        covered_.emplace(first, end);
        return true;
    }
    covered_.emplace(first, last);
    return true;
}

bool RealRecords::Cover(const FullBlock& block) {
    // A cell's index in column order is the sum of each subscript times its stride, the product of
    // the sizes of the dimensions below it.
    std::array<std::int64_t, 7> stride{};
    std::int64_t product = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        stride[k] = product;
        product *= sizes_[k];
    }
    // Dimensions below `m` run over their whole size, so each combination of the subscripts above m is
    // one contiguous piece of the array.
    std::size_t m = 0;
    // Example: sizes 3, 4, 1, …, 1 and a block 0..2, 1..2 (0-based). Dimension 1 is whole, so m =
    // 1, and one interval covers cells 3..8, a length of 2 × 3.
    while (m < 6 && block.lo[m] == 0 && block.hi[m] == sizes_[m] - 1)
        ++m;
    std::array<std::int64_t, 7> sub = block.lo;
    for (;;) {
        std::int64_t first = 0;
        for (std::size_t k = 0; k < 7; ++k)
            first += sub[k] * stride[k];
        const std::int64_t length = (block.hi[m] - block.lo[m] + 1) * stride[m];
        if (!CoverInterval(first, first + length - 1)) return false;
        // Steps the subscripts above m like an odometer, lowest first; once all have wrapped back
        // to lo, every piece has been covered.
        std::size_t k = m + 1;
        for (; k < 7; ++k) {
            if (sub[k] < block.hi[k]) {
                ++sub[k];
                break;
            }
            sub[k] = block.lo[k];
        }
        if (k >= 7) return true;
    }
}

std::span<std::byte> RealRecords::PieceOf(std::span<std::byte> target, const FullBlock& block,
                                          std::int64_t count) const {
    if (target.empty() || count <= 0) return {};
    // Dimensions below the first one the block does not run over whole may be anything; those above it
    // must be single subscripts.
    std::size_t m = 0;
    while (m < 6 && block.lo[m] == 0 && block.hi[m] == sizes_[m] - 1)
        ++m;
    for (std::size_t k = m + 1; k < 7; ++k)
        if (block.lo[k] != block.hi[k]) return {};
    std::int64_t first = 0;
    std::int64_t stride = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        first += block.lo[k] * stride;
        stride *= sizes_[k];
    }
    const std::int64_t width = width_;
    // The piece must end inside the target, counted in whole values. With the example block in
    // Cover, a 12-value target and width 4, it gives bytes 12..35.
    if (first + count > std::int64_t(target.size()) / width) return {};
    return target.subspan(std::size_t(first * width), std::size_t(count * width));
}

Status RealRecords::WalkFull(const std::function<void(const FullBlock&)>& visit,
                             std::span<std::byte> target) {
    // covered_ records only the cells of the current walk.
    covered_.clear();
    for (;;) {
        auto bounds = GetRecBufInts(file_, 15, fujitsu_);
        if (!bounds) return std::move(bounds).status();
        FullBlock block;
        bool empty = false;
        for (std::size_t k = 0; k < 7; ++k) {
            // Entries 2k+2 and 2k+3 of the bounds record are the 1-based range of dimension k+1.
            const std::int64_t lo = bounds->ints[2 * k + 2];
            const std::int64_t hi = bounds->ints[2 * k + 3];
            if (!RangeInside(lo, hi, sizes_[k]))
                return Status::error(RangeMessage(int(k) + 1, lo, hi, sizes_[k]));
            empty |= hi < lo;
            block.lo[k] = lo - 1;
            block.hi[k] = hi - 1;
        }
        // Ranges lie inside the sizes, so their product fits unless one of them is empty.
        std::int64_t expected = empty ? 0 : 1;
        for (std::size_t k = 0; k < 7 && !empty; ++k)
            expected *= block.hi[k] - block.lo[k] + 1;
        // A block going straight into the target is first checked to give no value an earlier block
        // gave: its values would overwrite that block's.
        std::span<std::byte> piece = PieceOf(target, block, expected);
        // Cover runs at most once per block: a second run would find the block's own cells and
        // refuse it.
        std::optional<bool> covers;
        if (!piece.empty()) {
            covers = Cover(block);
            // A block that repeats cells is kept out of the target; its record is still read, and
            // is refused below together with its KREC.
            if (!*covers) piece = {};
        }
        std::array<std::byte, 4> krec_bytes{};
        auto into = GetRecBufInto(
            file_, krec_bytes, width_, fujitsu_, [&](std::span<const std::byte>, std::int64_t element_bytes) {
                // The values go into the piece only when the record's value bytes match the
                // piece's size exactly; an empty span leaves them to be read as usual.
                return std::int64_t(piece.size()) == element_bytes ? piece : std::span<std::byte>{};
            });
        if (!into) return std::move(into).status();
        const RecBuf& rec = into->record;
        const bool placed = into->placed;
        // Checked before the block is handed on, so a visitor only sees value counts equal to the
        // product of the ranges.
        if (rec.count != expected) return Status::error("RL record wrong length");
        const std::int32_t krec = LoadI32LE(rec.ints.data());
        if (expected > 0) {
            if (!covers) covers = Cover(block);
            if (!*covers)
                return Status::error("Block at KREC=" + std::to_string(krec) +
                                     " gives values an earlier block gave");
            block.count = expected;
            block.values = rec.elements.data();
            block.in_place = placed;
            visit(block);
        }
        // Records are read up to the one whose KREC is 1; empty blocks before it are read and
        // skipped.
        if (krec == 1) return Status::ok();
    }
}

Result<SparseCounts> RealRecords::StartSparse() {
    auto counts = GetRecBufInts(file_, 3, fujitsu_);
    if (!counts) return std::move(counts).status();
    return SparseCounts{counts->ints[1], counts->ints[2], counts->ints[3]};
}

Status RealRecords::WalkSparse(const SparseCounts& counts,
                               const std::function<void(const SparseEntries&)>& visit) {
    // Saturating: offsets are 32-bit, so any count beyond them is as good as the true one.
    std::int64_t total_cells = 1;
    for (const std::int64_t size : sizes_)
        total_cells = size <= 0 ? 0 : std::min<std::int64_t>(total_cells * size, std::int64_t(1) << 40);
    // Each entry is a 4-byte offset plus a value, counted in 4-byte units: two units for 4-byte
    // values, three for 8-byte ones. Example: 10 entries of width 8 need Extra = 30.
    const std::int64_t units_per_entry = width_ == 4 ? 2 : 3;
    std::int64_t read = 0;
    std::int64_t previous = 0;
    for (;;) {
        auto rec = GetRecBuf(file_, 12, 4, fujitsu_);
        if (!rec) return std::move(rec).status();
        const std::int32_t krec = LoadI32LE(rec->ints.data());
        // The record's first 12 bytes are three little-endian 32-bit integers: KREC, TOTAL and the
        // count of entries in this record.
        const std::int32_t total = LoadI32LE(rec->ints.data() + 4);
        const std::int32_t here = LoadI32LE(rec->ints.data() + 8);
        const std::int64_t extra = rec->count;
        // Every entry is exactly an offset and a value; a spare unit means the record is not what it says.
        if (here < 0 || extra != units_per_entry * std::int64_t(here))
            return Status::error("Nhere(" + std::to_string(here) + ") <>(Extra(" + std::to_string(extra) +
                                 ") div " + std::to_string(units_per_entry) +
                                 ") at KREC=" + std::to_string(krec));
        if (total != counts.nnz) return Status::error("TOTAL <> NNZ");
        const std::byte* offsets = rec->elements.data();
        for (std::int32_t i = 0; i < here; ++i) {
            const std::int64_t offset = LoadI32LE(offsets + 4 * i);
            if (offset < 0) return Status::error("unexpected offset<0");
            if (offset == 0 || offset > total_cells)
                return Status::error("Sparse offset " + std::to_string(offset) + " outside the array's " +
                                     std::to_string(total_cells) + " values");
            if (offset <= previous)
                return Status::error("Sparse offset " + std::to_string(offset) + " after offset " +
                                     std::to_string(previous) + ": offsets must rise");
            // previous carries over from record to record, so offsets must rise across the whole
            // array, not only within one record.
            previous = offset;
        }
        // The values start right after the `here` offsets.
        if (here > 0) visit({here, offsets, offsets + 4 * std::int64_t(here)});
        read += here;
        if (krec == 1) {
            if (read != counts.nnz)
                return Status::error("NRead(" + std::to_string(read) + ") <> NNZ(" +
                                     std::to_string(counts.nnz) + ")");
            return Status::ok();
        }
    }
}

} // namespace har
