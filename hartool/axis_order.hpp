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
    const std::int64_t n1 = sizes[0];
    const std::int64_t nn = sizes[n - 1];
    std::int64_t middle = 1;
    for (std::size_t k = 1; k + 1 < n; ++k)
        middle *= sizes[k];
    const std::int64_t har_last_stride = n1 * middle;
    std::vector<std::int64_t> position(n, 0); // positions of the middle dimensions 1..n-2
    constexpr std::int64_t tile = 32;
    for (std::int64_t mid_c = 0; mid_c < middle; ++mid_c) {
        // Offset of the middle positions in HAR order (dimension 2 fastest).
        std::int64_t mid_f = 0;
        for (std::size_t k = n - 2; k >= 1; --k)
            mid_f = mid_f * sizes[k] + position[k];
        const std::int64_t har_base = n1 * mid_f;
        for (std::int64_t i0 = first; i0 < last; i0 += tile)
            for (std::int64_t j0 = 0; j0 < nn; j0 += tile) {
                const std::int64_t i_end = std::min(last, i0 + tile);
                const std::int64_t j_end = std::min(nn, j0 + tile);
                for (std::int64_t i = i0; i < i_end; ++i) {
                    const std::int64_t slab_row = ((i - first) * middle + mid_c) * nn;
                    for (std::int64_t j = j0; j < j_end; ++j)
                        move(har_base + i + har_last_stride * j, slab_row + j);
                }
            }
        for (std::size_t k = n - 2; k >= 1; --k) {
            if (++position[k] < sizes[k]) break;
            position[k] = 0;
        }
    }
}

} // namespace hartool
