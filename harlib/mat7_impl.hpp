/*
 * Holds the template bodies that allocate, adopt and count the arrays of mat7.hpp. AllocMat7UK
 * empties the array first, checks each size, compares EstimateMat7KB with GetMemoryStatus and only
 * then allocates. AllocMat2UK makes the same checks for matrices but releases the old matrix only
 * once they pass. AdoptMat2 moves a matrix's storage into an array, and CountNonZeros derives the
 * counts from the stored values.
 */
#pragma once
// Template bodies of mat7.hpp; include mat7.hpp, not this file.

#include "harlib/mat7.hpp"
#include "harlib/memory_status.hpp"

#include <cmath>
#include <string>

namespace har {

namespace detail {
std::string Mat7MemoryReport(const Mat7Dims& dims, ElementKind kind, const Mat7Estimate& estimate,
                             const MemoryStatus& memory);
std::string KindTag(std::string_view routine, ElementKind kind);
} // namespace detail

template <class T> Status AllocMat7UK(Mat7T<T>& mat, const Mat7Dims& dims) {
    constexpr ElementKind kind = KindOf<T>();
    const std::string tag = detail::KindTag("AllocMat7UK", kind);
    // The array is emptied before any check, so every failure below leaves it without storage.
    mat.reset();
    for (int slot = 1; slot <= 7; ++slot) {
        const std::int64_t size = dims[std::size_t(slot)];
        // Slot 7 is dimension 1, and a Double array has the extra MaxDoubleInnerSize bound there.
        const bool too_large =
            size > MaxDimSize || (kind == ElementKind::Double && slot == 7 && size > MaxDoubleInnerSize);
        if (too_large)
            return Status::error("Dimension too large(" + std::to_string(size) + "), max is " +
                                 std::to_string(MaxDimSize))
                .append(" " + tag);
        // Negative sizes pass the size test above and are caught here.
        if (size < 0) return Status::error("Dimension < 0(" + std::to_string(size) + ")").append(" " + tag);
    }
    const Mat7Estimate estimate = EstimateMat7KB(dims, int(sizeof(T)));
    const MemoryStatus memory = GetMemoryStatus();
    // available_mb is converted to KB before the comparison and can be below zero.
    if (memory.available_mb * 1024 < estimate.required_kb)
        return Status::error(detail::Mat7MemoryReport(dims, kind, estimate, memory)).append(" " + tag);

    // A zero in any slot gives zero elements.
    std::int64_t elements = 1;
    for (int slot = 1; slot <= 7; ++slot)
        elements *= dims[std::size_t(slot)];
    if (auto st = SafeGetMem2(mat.values_, elements); !st) return std::move(st).append(" " + tag);
    mat.Dims = dims;
    // Dims[0] is not a size and is always stored as 0.
    mat.Dims[0] = 0;
    mat.allocated_ = true;
    return Status::ok();
}

template <class T> void Mat7T<T>::AdoptMat2(Mat2T<T>&& matrix) noexcept {
    reset();
    // Columns become dimension 1 (slot 7) and rows dimension 2 (slot 6), which matches
    // row-after-row storage with dimension 1 varying fastest.
    Dims = {0, 1, 1, 1, 1, 1, matrix.rows_, matrix.cols_};
    values_ = std::move(matrix.values_);
    allocated_ = true;
    matrix.reset();
}

template <class T> void CountNonZeros(Mat7T<T>& mat) noexcept {
    std::int64_t nonzero = 0;
    // NaN values are not counted as non-zero.
    for (const T v : mat.values())
        if (v != T(0) && !std::isnan(v)) ++nonzero;
    std::int64_t total = 1;
    for (int slot = 1; slot <= 7; ++slot)
        total *= mat.Dims[std::size_t(slot)];
    mat.NonZeroCount = nonzero;
    // An unallocated array reports a total of 0 whatever its Dims hold.
    mat.TotalCount = mat.is_allocated() ? total : 0;
}

template <class T> Status AllocMat2UK(Mat2T<T>& mat, std::int64_t rows, std::int64_t cols) {
    if (rows > MaxDimSize)
        return Status::error("Too many rows(" + std::to_string(rows) + "), max is " +
                             std::to_string(MaxDimSize))
            .tag("AllocMat2UK");
    if (cols > MaxDimSize)
        return Status::error("Too many cols(" + std::to_string(cols) + "), max is " +
                             std::to_string(MaxDimSize))
            .tag("AllocMat2UK");
    if (rows < 0 || cols < 0) return Status::error("Size<0").tag("AllocMat2UK");
    const std::int64_t required_kb = EstimateMat2KB(rows, cols, int(sizeof(T)));
    if (GetMemoryStatus().available_mb * 1024 < required_kb)
        return Status::error("Not enough memory for array size " + std::to_string(rows) + " rows and " +
                             std::to_string(cols) + " columns")
            .tag("AllocMat2UK");
    // The old matrix is released only after every check has passed, so a refused request keeps it.
    mat.reset();
    if (auto st = SafeGetMem2(mat.values_, rows * cols); !st) return std::move(st).tag("AllocMat2UK");
    mat.rows_ = rows;
    mat.cols_ = cols;
    mat.allocated_ = true;
    return Status::ok();
}

} // namespace har
