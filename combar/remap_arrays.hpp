#pragma once
// Remapping whole real arrays held in memory: by sum, or by weighted mean with a second array of
// weights. Both accumulate in double precision and round to single precision once at the end.

#include "target_index.hpp"

#include <span>

namespace combar {

// Every target cell gets the sum of the source cells that map to it (0 where none does). `work` holds
// one zeroed double per target cell.
void ReMapSum(std::span<const float> source, const TargetIndex& index, std::span<double> work,
              std::span<float> target);

// Every target cell gets the mean of the source values that map to it, weighted by `weights` (same
// sizes as the source). A weight that is zero or not a number counts as 1e-25, so cells whose weights
// are all zero get the plain mean; a target cell that nothing maps to holds 0. `numerator` and
// `denominator` hold one zeroed double per target cell.
void ReMapWeighted(std::span<const float> source, std::span<const float> weights, const TargetIndex& index,
                   std::span<double> numerator, std::span<double> denominator, std::span<float> target);

// Copies a double work array into single precision.
void RoundToSingle(std::span<const double> work, std::span<float> target);

} // namespace combar
