/*
 * Aggregates a whole single-precision array into target cells through a TargetIndex. The index
 * visits the full subscript block, from all-zero subscripts to each size minus one. Sums, or
 * weighted numerators and denominators, are accumulated in double-precision work arrays. They are
 * converted to single precision once at the end.
 */
#include "remap_arrays.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace combar {

namespace {

// Inclusive zero-based upper subscript per dimension; for example, size 10 gives 9.
std::array<std::int32_t, 7> LastSubscripts(const Sizes7& sizes) {
    std::array<std::int32_t, 7> hi{};
    for (std::size_t k = 0; k < 7; ++k)
        hi[k] = sizes[k] - 1;
    return hi;
}

// A sum or mean beyond the single-precision range becomes an infinity of its sign, as single-precision
// arithmetic would have given; converting it directly would be undefined.
float ToSingle(double value) {
    constexpr double max = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Example: 1e39 is above the largest float and becomes +infinity. A NaN fails both comparisons
    // and is converted as it is.
    return value > max ? infinity : value < -max ? -infinity : static_cast<float>(value);
}

} // namespace

void RoundToSingle(std::span<const double> work, std::span<float> target) {
    for (std::size_t i = 0; i < work.size() && i < target.size(); ++i)
        target[i] = ToSingle(work[i]);
}

void ReMapSum(std::span<const float> source, const TargetIndex& index, std::span<double> work,
              std::span<float> target) {
    if (index.SourceCells() > 0 && !work.empty()) {
        const std::array<std::int32_t, 7> first{};
        // On little-endian hosts the raw bytes go to the block adder. Elsewhere each value is read
        // through a callback in the same cell order.
        if constexpr (std::endian::native == std::endian::little) {
            // The array's own bytes are the little-endian reals the block addition reads.
            index.AddFloatBlock(first, LastSubscripts(index.source()), work.data(),
                                reinterpret_cast<const std::byte*>(source.data()));
        } else {
            const float* value = source.data();
            index.AddBlock(first, LastSubscripts(index.source()), work.data(),
                           [&value] { return static_cast<double>(*value++); });
        }
    }
    // This runs even when nothing was added, so the target is then filled from the untouched work
    // array.
    RoundToSingle(work, target);
}

void ReMapWeighted(std::span<const float> source, std::span<const float> weights, const TargetIndex& index,
                   std::span<double> numerator, std::span<double> denominator, std::span<float> target) {
    if (index.SourceCells() > 0 && !numerator.empty()) {
        const float* weight = weights.data();
        double* num = numerator.data();
        double* den = denominator.data();
        const float* value = source.data();
        index.ForEachInBlock(std::array<std::int32_t, 7>{}, LastSubscripts(index.source()),
                             [&weight, &value, num, den](std::int64_t at) {
                                 // Weights are read in step with the values, one per source cell,
                                 // so both arrays must share the same layout.
                                 double w = *weight++;
                                 // The nearest single-precision value to 1e-25 stands in for a missing
                                 // weight.
                                 if (w == 0.0 || std::isnan(w)) w = static_cast<double>(1e-25f);
                                 num[at] += static_cast<double>(*value++) * w;
                                 den[at] += w;
                             });
    }
    for (std::size_t t = 0; t < target.size() && t < numerator.size(); ++t) {
        const double d = denominator[t];
        // A cell with a zero or NaN denominator, such as one that nothing maps to, gets 0. A cell
        // whose k weights are all missing has denominator k × 1e-25, so it gets the plain mean.
        target[t] = (d != 0.0 && !std::isnan(d)) ? ToSingle(numerator[t] / d) : 0.0f;
    }
}

} // namespace combar
