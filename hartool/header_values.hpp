#pragma once
// Walking the values of an array header by the positions of its dimensions.
#include "harlib/header_rec.hpp"
#include "header_layout.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace hartool {

// Positions 0..size-1 in each dimension, the last one moving fastest (row-major order).
class Odometer {
  public:
    explicit Odometer(std::vector<std::int64_t> sizes);
    const std::vector<std::int64_t>& positions() const noexcept { return positions_; }
    // False when every combination has been visited (at once when a size is 0).
    bool valid() const noexcept { return valid_; }
    void advance();

  private:
    std::vector<std::int64_t> sizes_;
    std::vector<std::int64_t> positions_;
    bool valid_ = true;
};

// Offset in the header's values (first dimension fastest) of the given positions.
std::int64_t ValueOffset(const std::vector<Dimension>& dims, const std::vector<std::int64_t>& positions);

// The value at an offset as text: integers for "2I", the shortest exact text for reals.
std::string ValueText(const har::HeaderRec& header, std::int64_t offset);

// True when the value at an offset is zero.
bool IsZeroValue(const har::HeaderRec& header, std::int64_t offset);

} // namespace hartool
