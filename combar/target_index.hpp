#pragma once
// Where each source cell of a real array lands in the remapped array. Arrays are held contiguous in
// column order (dimension 1 fastest) with seven sizes; a mapped dimension sends source subscript i to
// target subscript p[i], an unmapped one keeps i.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // AddBlock for values stored as 32-bit little-endian reals from `values` on (a record or an array
    // in memory; any alignment), with the same sums: whole rows in double precision go through a
    // loop without a call per value, which the compiler turns into vector instructions.
    template <class Cell>
    void AddFloatBlock(const std::array<std::int32_t, 7>& lo, const std::array<std::int32_t, 7>& hi,
                       Cell* cells, const std::byte* values) const {
        const bool whole_rows = lo[0] == 0 && hi[0] == source_[0] - 1;
        if constexpr (std::is_same_v<Cell, double> && std::endian::native == std::endian::little) {
            if (whole_rows) {
                std::array<std::int32_t, 7> sub = lo;
                for (;;) {
                    std::int64_t base = 0;
                    for (std::size_t k = 1; k < 7; ++k)
                        base += parts_[k][static_cast<std::size_t>(sub[k])];
                    for (const auto& run : runs_)
                        cells[base + run.target] +=
                            SumRun(values + 4 * std::int64_t(run.first), run.last - run.first + 1);
                    values += 4 * std::int64_t(source_[0]);
                    if (!NextOuterSubscripts(sub, lo, hi)) return;
                }
            }
        }
        AddBlock(lo, hi, cells, [&values] {
            float v;
            std::memcpy(&v, values, 4);
            if constexpr (std::endian::native != std::endian::little)
                v = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(v)));
            values += 4;
            return static_cast<double>(v);
        });
    }

  private:
    // The sum of n reals in the order of AddBlock's double path: four interleaved partial sums, the
    // values left over added to the first, then (s0 + s1) + (s2 + s3).
    static double SumRun(const std::byte* p, std::int32_t n) {
        // Partial sums s0, s1 in one pair of lanes and s2, s3 in another: the same additions in the same
        // order, two at a time.
        using Pair = double __attribute__((vector_size(16)));
        Pair low = {0.0, 0.0};
        Pair high = {0.0, 0.0};
        std::int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
#if defined(__SSE2__)
            // One conversion instruction for each pair of reals (the generic form takes four).
            const __m128 four = _mm_loadu_ps(reinterpret_cast<const float*>(p + 4 * i));
            low += Pair(_mm_cvtps_pd(four));
            high += Pair(_mm_cvtps_pd(_mm_movehl_ps(four, four)));
#else
            using FloatPair = float __attribute__((vector_size(8)));
            FloatPair x;
            FloatPair y;
            std::memcpy(&x, p + 4 * i, sizeof x);
            std::memcpy(&y, p + 4 * i + 8, sizeof y);
            low += __builtin_convertvector(x, Pair);
            high += __builtin_convertvector(y, Pair);
#endif
        }
        double s0 = low[0];
        const double s1 = low[1];
        const double s2 = high[0];
        const double s3 = high[1];
        for (; i < n; ++i) {
            float v;
            std::memcpy(&v, p + 4 * i, 4);
            s0 += static_cast<double>(v);
        }
        return (s0 + s1) + (s2 + s3);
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
