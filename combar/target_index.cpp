/*
 * Counts array cells and builds the offset tables that turn source indices into flat positions in
 * the remapped target array.
 */
#include "target_index.hpp"

#include <limits>

namespace combar {

std::int64_t CellCount(const Sizes7& sizes) {
    std::int64_t cells = 1;
    for (const auto size : sizes)
        if (size <= 0) return 0;
    // Seven 32-bit sizes can overflow 64 bits; such a count saturates (no memory holds it anyway).
    for (const auto size : sizes) {
        if (cells > std::numeric_limits<std::int64_t>::max() / size)
            return std::numeric_limits<std::int64_t>::max();
        cells *= size;
    }
    return cells;
}

TargetIndex::TargetIndex(const Sizes7& source, const Positions7& positions, const Sizes7& target)
    : source_(source), target_(target) {
    // parts_[k][i] is the mapped index of source index i in dimension k (its 1-based position
    // minus 1, or i itself when unmapped) times the product of the earlier target sizes. Summing
    // one entry per dimension gives the flat target offset, with dimension 0 varying fastest.
    std::int64_t stride = 1;
    for (std::size_t k = 0; k < 7; ++k) {
        const auto count = static_cast<std::size_t>(source[k] > 0 ? source[k] : 0);
        parts_[k].resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t to = positions[k] ? (*positions[k])[i] - 1 : static_cast<std::int64_t>(i);
            parts_[k][i] = to * stride;
        }
        stride *= target[k] > 0 ? target[k] : 1;
    }
    // Consecutive first-dimension indices that share a target offset form one run. For example,
    // positions {1, 1, 2} give parts {0, 0, 1} and the runs (0, 1, 0) and (2, 2, 1), each written
    // as first, last and target.
    const auto& first = parts_[0];
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (runs_.empty() || runs_.back().target != first[i] ||
            runs_.back().last + 1 != static_cast<std::int32_t>(i))
            runs_.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), first[i]});
        else
            runs_.back().last = static_cast<std::int32_t>(i);
    }
}

} // namespace combar
