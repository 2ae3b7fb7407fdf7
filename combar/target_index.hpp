#pragma once
// Where each source cell of a real array lands in the remapped array. Arrays are held contiguous in
// column order (dimension 1 fastest) with seven sizes; a mapped dimension sends source subscript i to
// target subscript p[i], an unmapped one keeps i.

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace combar {

using Sizes7 = std::array<std::int32_t, 7>;                         // dimension 1 first
using Positions7 = std::array<const std::vector<std::int32_t>*, 7>; // null: subscript unchanged

// The product of the sizes (0 when any size is 0 or negative).
[[nodiscard]] std::int64_t CellCount(const Sizes7& sizes);

class TargetIndex {
  public:
    // The positions must already be checked: one entry per source subscript, each within 1..target size.
    TargetIndex(const Sizes7& source, const Positions7& positions, const Sizes7& target);

    // Offset in the target of source cell (i1, ..., i7), 0-based subscripts.
    [[nodiscard]] std::int64_t Offset(const std::array<std::int32_t, 7>& subscripts) const {
        std::int64_t offset = 0;
        for (std::size_t k = 0; k < 7; ++k)
            offset += parts_[k][static_cast<std::size_t>(subscripts[k])];
        return offset;
    }
    // The share of dimension k (0-based) with 0-based source subscript i.
    [[nodiscard]] std::int64_t Part(std::size_t k, std::int32_t i) const {
        return parts_[k][static_cast<std::size_t>(i)];
    }
    [[nodiscard]] const Sizes7& source() const { return source_; }
    [[nodiscard]] const Sizes7& target() const { return target_; }
    [[nodiscard]] std::int64_t SourceCells() const { return CellCount(source_); }
    [[nodiscard]] std::int64_t TargetCells() const { return CellCount(target_); }

    // Calls visit(target_offset) for every source cell of a block, in column order (dimension 1
    // fastest); lo and hi are 0-based inclusive ranges per dimension, already checked against the sizes.
    template <class Visit>
    void ForEachInBlock(const std::array<std::int32_t, 7>& lo, const std::array<std::int32_t, 7>& hi,
                        Visit&& visit) const {
        std::array<std::int32_t, 7> sub = lo;
        const std::int64_t* first_parts = parts_[0].data();
        for (;;) {
            std::int64_t base = 0;
            for (std::size_t k = 1; k < 7; ++k)
                base += parts_[k][static_cast<std::size_t>(sub[k])];
            for (std::int32_t i = lo[0]; i <= hi[0]; ++i)
                visit(base + first_parts[i]);
            if (!NextOuterSubscripts(sub, lo, hi)) return;
        }
    }

    // Adds the values of a block (column order, as ForEachInBlock visits them) into `cells`; next()
    // gives the next value. In single precision every value is added to its cell in turn, each sum
    // rounded to single precision. In double precision a run of source cells of dimension 1 that land
    // in the same target cell is summed first (in four interleaved partial sums, which lets the
    // processor overlap the additions) and added to the cell once.
    template <class Cell, class Next>
    void AddBlock(const std::array<std::int32_t, 7>& lo, const std::array<std::int32_t, 7>& hi, Cell* cells,
                  Next&& next) const {
        const bool whole_rows = lo[0] == 0 && hi[0] == source_[0] - 1;
        std::array<std::int32_t, 7> sub = lo;
        const std::int64_t* first_parts = parts_[0].data();
        for (;;) {
            std::int64_t base = 0;
            for (std::size_t k = 1; k < 7; ++k)
                base += parts_[k][static_cast<std::size_t>(sub[k])];
            if constexpr (std::is_same_v<Cell, double>) {
                if (whole_rows) {
                    for (const auto& run : runs_) {
                        double s0 = 0.0;
                        double s1 = 0.0;
                        double s2 = 0.0;
                        double s3 = 0.0;
                        std::int32_t i = run.first;
                        for (; i + 3 <= run.last; i += 4) {
                            s0 += next();
                            s1 += next();
                            s2 += next();
                            s3 += next();
                        }
                        for (; i <= run.last; ++i)
                            s0 += next();
                        cells[base + run.target] += (s0 + s1) + (s2 + s3);
                    }
                } else {
                    for (std::int32_t i = lo[0]; i <= hi[0]; ++i)
                        cells[base + first_parts[i]] += next();
                }
            } else {
                std::int64_t at = base + first_parts[lo[0]];
                Cell sum = cells[at];
                for (std::int32_t i = lo[0]; i <= hi[0]; ++i) {
                    const std::int64_t to = base + first_parts[i];
                    if (to != at) {
                        cells[at] = sum;
                        at = to;
                        sum = cells[at];
                    }
                    sum += static_cast<Cell>(next());
                }
                cells[at] = sum;
            }
            if (!NextOuterSubscripts(sub, lo, hi)) return;
        }
    }

  private:
    // Steps subscripts 2..7 on within [lo, hi], the lowest first, as an odometer does; false once every
    // combination has been visited.
    static bool NextOuterSubscripts(std::array<std::int32_t, 7>& sub, const std::array<std::int32_t, 7>& lo,
                                    const std::array<std::int32_t, 7>& hi) {
        for (std::size_t k = 1; k < 7; ++k) {
            if (sub[k] < hi[k]) {
                ++sub[k];
                return true;
            }
            sub[k] = lo[k];
        }
        return false;
    }

    Sizes7 source_{};
    Sizes7 target_{};
    std::array<std::vector<std::int64_t>, 7> parts_;
    // Dimension 1 as runs of consecutive subscripts first..last (0-based) with one target share.
    struct Run {
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::int64_t target = 0;
    };
    std::vector<Run> runs_;
};

} // namespace combar
