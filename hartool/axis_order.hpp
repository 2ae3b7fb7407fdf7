#pragma once
// HAR arrays keep their first dimension fastest; netCDF keeps its last dimension fastest. With the
// dimensions in the same order in both, moving values between them reverses the order of the axes.
// Both directions work on a slab of the first dimension so that only part of an array is copied at once.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace hartool {

enum class Direction { HarToNetcdf, NetcdfToHar };

// Copies the values of positions [first, last) of dimension 1 between `har` (the whole array, dimension 1
// fastest) and `slab` (just those positions, last dimension fastest), in the given direction.
template <Direction direction, class T>
void CopySlab(std::span<T> har, std::span<T> slab, const std::vector<std::int64_t>& sizes, std::int64_t first,
              std::int64_t last) {
    const std::size_t n = sizes.size();
    // The direction is a template argument so that the innermost loop holds no branch.
    auto move = [har, slab](std::int64_t har_at, std::int64_t slab_at) {
        if constexpr (direction == Direction::HarToNetcdf)
            slab[std::size_t(slab_at)] = har[std::size_t(har_at)];
        else
            har[std::size_t(har_at)] = slab[std::size_t(slab_at)];
    };
    if (n <= 1) {
        const std::int64_t count = n == 0 ? 1 : last - first;
        for (std::int64_t i = 0; i < count; ++i)
            move(first + i, i);
        return;
    }
    // The HAR array is a matrix whose rows are the positions j of the last dimension, each a contiguous
    // run over dimension 1 and the middle dimensions (dimension 1 fastest). The slab holds, for each
    // position of dimension 1 and the middle dimensions (last middle dimension fastest), a run over j.
    // Copying goes in blocks of both, so that reads and writes each stay within a few cache lines.
    const std::int64_t n1 = sizes[0];
    const std::int64_t nn = sizes[n - 1];
    std::int64_t middle = 1;
    for (std::size_t k = 1; k + 1 < n; ++k)
        middle *= sizes[k];
    const std::int64_t row_length = n1 * middle;
    // Positions of the middle dimensions, moved along in HAR order (dimension 2 fastest) block by block.
    std::vector<std::int64_t> position(n, 0);
    const std::int64_t rows = last - first;
    // A tile of j_block runs of the last dimension by up to run_block columns goes through a small buffer:
    // both arrays are then read and written in whole cache lines, whatever the power-of-two strides
    // between their rows (which would otherwise evict each other from the cache). The buffer's rows are
    // padded for the same reason.
    constexpr std::int64_t j_block = 16;
    constexpr std::int64_t run_block = 512;
    constexpr std::int64_t padded = run_block + 16;
    const std::int64_t i_block = std::min(rows, run_block);
    const std::int64_t mid_block = std::max<std::int64_t>(1, run_block / i_block);
    std::vector<T> tile(static_cast<std::size_t>(j_block * padded));
    std::vector<std::int64_t> har_column(static_cast<std::size_t>(run_block));
    std::vector<std::int64_t> slab_row(static_cast<std::size_t>(run_block));
    std::vector<std::int64_t> slab_middle(static_cast<std::size_t>(mid_block)); // of the block's middles
    const std::int64_t slab_step = middle * nn;
    for (std::int64_t m0 = 0; m0 < middle; m0 += mid_block) {
        const std::int64_t m_end = std::min(middle, m0 + mid_block);
        for (std::int64_t m = m0; m < m_end; ++m) {
            std::int64_t mid_c = 0;
            for (std::size_t k = 1; k + 1 < n; ++k)
                mid_c = mid_c * sizes[k] + position[k];
            slab_middle[std::size_t(m - m0)] = mid_c;
            for (std::size_t k = 1; k + 1 < n; ++k) {
                if (++position[k] < sizes[k]) break;
                position[k] = 0;
            }
        }
        for (std::int64_t i0 = first; i0 < last; i0 += i_block) {
            const std::int64_t i_end = std::min(last, i0 + i_block);
            std::int64_t columns = 0;
            for (std::int64_t m = m0; m < m_end; ++m)
                for (std::int64_t i = i0; i < i_end; ++i, ++columns) {
                    har_column[std::size_t(columns)] = i + n1 * m;
                    slab_row[std::size_t(columns)] =
                        slab_middle[std::size_t(m - m0)] * nn + (i - first) * slab_step;
                }
            for (std::int64_t j0 = 0; j0 < nn; j0 += j_block) {
                const std::int64_t j_count = std::min(nn - j0, j_block);
                if constexpr (direction == Direction::HarToNetcdf) {
                    for (std::int64_t jj = 0; jj < j_count; ++jj) {
                        const T* from = har.data() + row_length * (j0 + jj);
                        T* to = tile.data() + jj * padded;
                        for (std::int64_t cc = 0; cc < columns; ++cc)
                            to[cc] = from[har_column[std::size_t(cc)]];
                    }
                    for (std::int64_t cc = 0; cc < columns; ++cc) {
                        T* to = slab.data() + slab_row[std::size_t(cc)] + j0;
                        for (std::int64_t jj = 0; jj < j_count; ++jj)
                            to[jj] = tile[std::size_t(jj * padded + cc)];
                    }
                } else {
                    for (std::int64_t cc = 0; cc < columns; ++cc) {
                        const T* from = slab.data() + slab_row[std::size_t(cc)] + j0;
                        for (std::int64_t jj = 0; jj < j_count; ++jj)
                            tile[std::size_t(jj * padded + cc)] = from[jj];
                    }
                    for (std::int64_t jj = 0; jj < j_count; ++jj) {
                        T* to = har.data() + row_length * (j0 + jj);
                        const T* from = tile.data() + jj * padded;
                        for (std::int64_t cc = 0; cc < columns; ++cc)
                            to[har_column[std::size_t(cc)]] = from[cc];
                    }
                }
            }
        }
    }
}

} // namespace hartool
