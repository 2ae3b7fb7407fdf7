#pragma once
// Real arrays of up to seven dimensions and real or integer matrices.
//
// A Mat7 keeps the size of dimension k in slot 8 - k of Dims (Dims[7] is dimension 1, Dims[1]
// dimension 7; Dims[0] is not used) and stores its values contiguously in the order of the HAR
// files: dimension 1 varies fastest. Before allocating, the memory the array needs is estimated
// and compared with what the machine has, so that an array too large ends with a readable report.

#include "harlib/checked_memory.hpp"
#include "harlib/status.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace har {

// Sizes by slot: [1..7] used, [0] ignored.
using Mat7Dims = std::array<std::int64_t, 8>;

// Sizes by slot for an array whose dimensions 1..n are given in order; the rest are 1.
Mat7Dims Mat7DimsOf(std::span<const std::int64_t> sizes_by_dimension);

template <class T> class Mat2T;

template <class T> class Mat7T {
  public:
    Mat7Dims Dims{};               // sizes by slot, 0 when empty
    std::int64_t BadCount = 0;     // values replaced on reading
    std::int64_t NonZeroCount = 0; // set by CountNonZeros
    std::int64_t TotalCount = 0;   // set by CountNonZeros

    static constexpr ElementKind kind = KindOf<T>();

    Mat7T() = default;
    Mat7T(Mat7T&&) noexcept = default;
    Mat7T& operator=(Mat7T&&) noexcept = default;

    // The array holds storage (the top of the tree exists). An array allocated with a size of 0 in
    // slot 1 has none, as has an empty one.
    bool HasRoot() const noexcept { return allocated_ && Dims[1] > 0; }
    bool is_allocated() const noexcept { return allocated_; }

    // Size of dimension k (1..7).
    std::int64_t size(int k) const noexcept { return Dims[std::size_t(8 - k)]; }
    // Number of values: the product of the seven sizes.
    std::int64_t count() const noexcept { return std::int64_t(values_.size()); }

    // All values in file order (dimension 1 fastest).
    std::span<T> values() noexcept { return values_.span(); }
    std::span<const T> values() const noexcept { return values_.span(); }

    // Position in values() of the element with 0-based subscripts i[0] (dimension 1) .. i[6].
    std::int64_t offset(const std::array<std::int64_t, 7>& i) const noexcept {
        std::int64_t off = 0;
        for (int k = 7; k >= 1; --k)
            off = off * size(k) + i[std::size_t(k - 1)];
        return off;
    }
    T& at(const std::array<std::int64_t, 7>& i) noexcept { return values_[std::size_t(offset(i))]; }
    const T& at(const std::array<std::int64_t, 7>& i) const noexcept {
        return values_[std::size_t(offset(i))];
    }

    // Takes over the rows of a matrix as the array's values without copying: the matrix's rows
    // become runs of dimension 1 (size cols), its row count dimension 2. The matrix is left nil.
    void AdoptMat2(Mat2T<T>&& matrix) noexcept;

    // Releases the storage and zeroes the record.
    void reset() noexcept {
        values_.reset();
        allocated_ = false;
        Dims = {};
        BadCount = NonZeroCount = TotalCount = 0;
    }

  private:
    template <class U> friend Status AllocMat7UK(Mat7T<U>& mat, const Mat7Dims& dims);
    Block<T> values_;
    bool allocated_ = false;
};

using Mat7 = Mat7T<float>;
using DoubleMat7 = Mat7T<double>;

// The estimate made before a seven-dimensional array is allocated, in KB (as for the tree of
// pointer tables that the file layout describes): elements, references and heap overhead.
struct Mat7Estimate {
    std::int64_t data_kb = 0;
    std::int64_t references_kb = 0;
    std::int64_t overhead_kb = 0;
    std::int64_t required_kb = 0;
};
Mat7Estimate EstimateMat7KB(const Mat7Dims& dims, int element_size);

// Seven-dimensional allocation of any kind: releases what the record holds, checks every size
// ("Dimension too large(n), max is 268435454"), compares the estimate with the memory available
// (the "Not enough memory for ..." report), then allocates zero-filled storage.
// Failures end with " [AllocMat7UK (Real)]" or " [AllocMat7UK (Double)]".
template <class T> Status AllocMat7UK(Mat7T<T>& mat, const Mat7Dims& dims);
template <class T> void FreeMat7UK(Mat7T<T>& mat) noexcept {
    mat.reset();
}

inline Status AllocMat7(Mat7& mat, const Mat7Dims& dims) {
    return AllocMat7UK(mat, dims);
}
inline Status AllocDoubleMat7(DoubleMat7& mat, const Mat7Dims& dims) {
    return AllocMat7UK(mat, dims);
}
inline void FreeMat7(Mat7& mat) noexcept {
    mat.reset();
}
inline void FreeDoubleMat7(DoubleMat7& mat) noexcept {
    mat.reset();
}

// New "Real" target with the source's sizes, counts and values. "Unexpected nil Root [copymat7]".
Status copymat7(const Mat7& source, Mat7& target);
// New "Real" target holding the source's values rounded to 32 bits. " [copyDoublemat7]".
Status copyDoublemat7(const DoubleMat7& source, Mat7& target);
// Source values rounded into an allocated target of the same sizes.
// "Unexpected nil Root A" / "Unexpected nil Root B", + " [CopyDoublemat7PreAlloc]".
Status CopyDoublemat7PreAlloc(const DoubleMat7& source, Mat7& target);

// Sets NonZeroCount (values neither 0 nor NaN) and TotalCount (the product of the sizes).
template <class T> void CountNonZeros(Mat7T<T>& mat) noexcept;

// ---- Matrices -----------------------------------------------------------------------------------

// rows × cols elements of one kind, contiguous row after row; element [r][c] is at(r, c), 0-based.
template <class T> class Mat2T {
  public:
    static constexpr ElementKind kind = KindOf<T>();
    bool is_nil() const noexcept { return !allocated_; }
    std::int64_t rows() const noexcept { return rows_; }
    std::int64_t cols() const noexcept { return cols_; }
    T& at(std::int64_t r, std::int64_t c) noexcept { return values_[std::size_t(r * cols_ + c)]; }
    const T& at(std::int64_t r, std::int64_t c) const noexcept { return values_[std::size_t(r * cols_ + c)]; }
    std::span<T> row(std::int64_t r) noexcept {
        return values_.span().subspan(std::size_t(r * cols_), std::size_t(cols_));
    }
    std::span<const T> row(std::int64_t r) const noexcept {
        return values_.span().subspan(std::size_t(r * cols_), std::size_t(cols_));
    }
    std::span<T> values() noexcept { return values_.span(); }
    std::span<const T> values() const noexcept { return values_.span(); }
    void reset() noexcept {
        values_.reset();
        rows_ = cols_ = 0;
        allocated_ = false;
    }

  private:
    template <class U> friend Status AllocMat2UK(Mat2T<U>& mat, std::int64_t rows, std::int64_t cols);
    friend class Mat7T<T>;
    Block<T> values_;
    std::int64_t rows_ = 0;
    std::int64_t cols_ = 0;
    bool allocated_ = false;
};

using Mat2 = Mat2T<float>;

// "Too many rows(n), max is 268435454", "Too many cols(n), ...", "Not enough memory for array size
// R rows and C columns"; an existing matrix is released first. Failures end with " [AllocMat2UK]".
template <class T> Status AllocMat2UK(Mat2T<T>& mat, std::int64_t rows, std::int64_t cols);
template <class T> void FreeMat2UK(Mat2T<T>& mat) noexcept {
    mat.reset();
}
inline Status AllocMat2(Mat2& mat, std::int64_t rows, std::int64_t cols) {
    return AllocMat2UK(mat, rows, cols);
}
inline void FreeMat2(Mat2& mat) noexcept {
    mat.reset();
}

// The rounding of the estimates: to the nearest integer, halves to the even neighbour.
std::int64_t RoundHalfEven(double value) noexcept;
// The estimate of AllocMat2UK in KB.
std::int64_t EstimateMat2KB(std::int64_t rows, std::int64_t cols, int element_size);

} // namespace har

#include "harlib/mat7_impl.hpp"
