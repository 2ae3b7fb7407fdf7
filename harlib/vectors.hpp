#pragma once
// Vectors indexed from 1 (slot 0 allocated and left empty), string vectors [0..n] and
// two-dimensional arrays [0..R][0..C], all allocated through the checked routines.

#include "harlib/checked_memory.hpp"
#include "harlib/status.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace har {

// ---- Number vectors -----------------------------------------------------------------------------

using LongIntVec = Block<std::int32_t>; // [0..n], 32-bit integers
using SingleVec = Block<float>;         // [0..n], 32-bit reals

// Element-count check against MaxLongInt, then 4 × n + 4 zero bytes.
Status AllocLongIntVec(LongIntVec& reference, std::int64_t n);
// Element-count check against MaxSingle, the memory check ("Not enough memory for vector length n"),
// then 4 × n + 4 zero bytes; failures end with " [AllocSingleVec]".
Status AllocSingleVec(SingleVec& reference, std::int64_t n);

// ---- String vectors -----------------------------------------------------------------------------

// Strings [0..n], all empty when created; nil until allocated. Position 0 is not used by callers.
class PStrVec {
  public:
    PStrVec() = default;
    ~PStrVec() { reset(); }
    PStrVec(PStrVec&& other) noexcept;
    PStrVec& operator=(PStrVec&& other) noexcept;
    PStrVec(const PStrVec&) = delete;
    PStrVec& operator=(const PStrVec&) = delete;

    bool is_nil() const noexcept { return !allocated_; }
    // Number of slots, n + 1 (0 when nil).
    std::size_t size() const noexcept { return strings_.size(); }
    std::string& operator[](std::size_t i) { return strings_[i]; }
    const std::string& operator[](std::size_t i) const { return strings_[i]; }
    std::span<std::string> span() noexcept { return strings_; }
    std::span<const std::string> span() const noexcept { return strings_; }
    void reset() noexcept;

  private:
    friend Status AllocPStrVec(PStrVec& reference, std::int64_t n);
    std::vector<std::string> strings_;
    bool allocated_ = false;
};

// Element-count check against MaxPtr (its message unchanged), then n + 1 empty strings.
Status AllocPStrVec(PStrVec& reference, std::int64_t n);
// Clears and releases the vector; nil is accepted.
void FreePStrVec(PStrVec& reference, std::int64_t n) noexcept;
// Copies strings 0..n of source into the nil target; returns the longest length (at least 1).
// "Unexpected Nil Pointer" / "Expected Nil Pointer", + " [DupePStrVec]".
Result<std::int64_t> DupePStrVec(const PStrVec& source, PStrVec& target, std::int64_t n);
// Grows a vector of strings 0..n by one and puts text at n + 1; the caller raises its count.
Status AddToPStrVec(PStrVec& reference, std::string text, std::int64_t n);

// ---- Two-dimensional arrays ---------------------------------------------------------------------

// Rows [0..R] of columns [0..C], contiguous row after row; element [r][c] is at(r, c).
template <class T> class Arr2 {
  public:
    bool is_nil() const noexcept { return rows_ == 0; }
    std::int64_t last_row() const noexcept { return rows_ - 1; }
    std::int64_t last_col() const noexcept { return cols_ - 1; }
    T& at(std::int64_t r, std::int64_t c) noexcept { return data_[std::size_t(r * cols_ + c)]; }
    const T& at(std::int64_t r, std::int64_t c) const noexcept { return data_[std::size_t(r * cols_ + c)]; }
    std::span<T> row(std::int64_t r) noexcept {
        return data_.span().subspan(std::size_t(r * cols_), std::size_t(cols_));
    }
    std::span<const T> row(std::int64_t r) const noexcept {
        return data_.span().subspan(std::size_t(r * cols_), std::size_t(cols_));
    }
    std::span<T> values() noexcept { return data_.span(); }
    std::span<const T> values() const noexcept { return data_.span(); }
    void reset() noexcept {
        data_.reset();
        rows_ = cols_ = 0;
    }

  private:
    template <class U>
    friend Status AllocArr(Arr2<U>& reference, std::int64_t last_row, std::int64_t last_col);
    Block<T> data_;
    std::int64_t rows_ = 0;
    std::int64_t cols_ = 0;
};

using LongIntArr = Arr2<std::int32_t>;

// Checks R against MaxPtr and C against MaxCol (1,073,741,823 div sizeof(T)), messages unchanged;
// then allocates (R + 1) × (C + 1) zeroed elements ("...[AllocArr]" on failure).
template <class T> Status AllocArr(Arr2<T>& reference, std::int64_t last_row, std::int64_t last_col);
// Releases the array; nil is accepted.
template <class T> void FreeArr(Arr2<T>& reference) noexcept {
    reference.reset();
}
// Copy of a 32-bit integer array into a nil target; failure appends " [DupeLongIntArr]".
Status DupeLongIntArr(const LongIntArr& source, LongIntArr& target, std::int64_t last_row,
                      std::int64_t last_col);

template <class T> Status AllocArr(Arr2<T>& reference, std::int64_t last_row, std::int64_t last_col) {
    if (auto st = CheckElementCount(last_row, "MaxPtr", MaxPtr); !st) return st;
    const std::int64_t max_col = MaxRowBytes / std::int64_t(sizeof(T));
    if (auto st = CheckElementCount(last_col, "MaxCol", max_col); !st) return st;
    if (last_row < 0 || last_col < 0) return Status::error("Size<0").tag("SafeGetMem2").append("[AllocArr]");
    if (!reference.is_nil())
        return Status::error("pointer should be nil").tag("SafeGetMem2").append("[AllocArr]");
    const std::int64_t rows = last_row + 1;
    const std::int64_t cols = last_col + 1;
    if (auto st = SafeGetMem2(reference.data_, rows * cols); !st) return std::move(st).append("[AllocArr]");
    reference.rows_ = rows;
    reference.cols_ = cols;
    return Status::ok();
}

} // namespace har
