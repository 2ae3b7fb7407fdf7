/*
 * Walks array values by per-dimension positions and reads them out of a header's storage. Odometer
 * steps through position tuples, and ValueOffset turns a tuple into the flat offset the storage
 * uses. ValueText and IsZeroValue then read that offset, through IntArr for "2I" headers and from
 * the flat HeadMat values otherwise.
 */
#include "header_values.hpp"

#include "number_text.hpp"

namespace hartool {

// Any size of 0 or less makes the walk empty from the start; an empty size list stays valid for
// exactly one visit.
Odometer::Odometer(std::vector<std::int64_t> sizes) : sizes_(std::move(sizes)), positions_(sizes_.size(), 0) {
    for (const auto size : sizes_)
        if (size <= 0) valid_ = false;
}

void Odometer::advance() {
    // Increments the last position and carries leftward on wrap, so sizes {2, 3} go from (0, 2) to
    // (1, 0); a carry past the first position ends the walk.
    for (std::size_t k = sizes_.size(); k-- > 0;) {
        if (++positions_[k] < sizes_[k]) return;
        positions_[k] = 0;
    }
    valid_ = false;
}

std::int64_t ValueOffset(const std::vector<Dimension>& dims, const std::vector<std::int64_t>& positions) {
    std::int64_t offset = 0;
    // Horner form with the first dimension fastest: sizes 12 x 4 at positions (3, 2) give 2 * 12 +
    // 3 = 27.
    for (std::size_t k = dims.size(); k-- > 0;)
        offset = offset * dims[k].size + positions[k];
    return offset;
}

namespace {

std::int32_t IntAt(const har::HeaderRec& header, std::int64_t offset) {
    // The flat offset is split by Dim1 into 1-based indices: with Dim1 3, offset 7 reads at(2, 3).
    const std::int64_t i1 = offset % header.Dim1;
    const std::int64_t i2 = offset / header.Dim1;
    return header.IntArr.at(i1 + 1, i2 + 1);
}

} // namespace

std::string ValueText(const har::HeaderRec& header, std::int64_t offset) {
    if (header.HeadType == "2I") return std::to_string(IntAt(header, offset));
    return FloatText(header.HeadMat.values()[std::size_t(offset)]);
}

bool IsZeroValue(const har::HeaderRec& header, std::int64_t offset) {
    if (header.HeadType == "2I") return IntAt(header, offset) == 0;
    return header.HeadMat.values()[std::size_t(offset)] == 0.0f;
}

} // namespace hartool
