/*
 * Allocates and copies the numbered vectors, whose slot 0 comes before elements 1..n, along with
 * string vectors and two-dimensional integer arrays. Each allocator checks the element limit, then
 * that the target is nil, then allocates zero-filled storage. Failures come back as a Status
 * tagged with the routine names in brackets. String vectors add 8 bytes per slot to the shared
 * bytes-in-use figure when allocated and take them off on reset. A moved-from or reset vector
 * counts as nil.
 */
#include "harlib/vectors.hpp"

#include "harlib/memory_status.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace har {
namespace {

// SafeGetMem for a block of 4-byte numbers given in bytes, with SafeGetMem's messages.
template <class T> Status GetMemBytes(Block<T>& reference, std::int64_t bytes) {
    // The checks run in order: nil, then a negative size. A size of zero then succeeds and leaves
    // the block nil.
    if (!reference.is_nil()) return Status::error("pointer should be nil").tag("SafeGetMem");
    if (bytes < 0) return Status::error("Size<0").tag("SafeGetMem");
    if (bytes == 0) return Status::ok();
    // The byte count is divided by the element size, so 4n + 4 bytes of 4-byte numbers give n + 1
    // elements.
    if (!reference.allocate_zeroed(std::size_t(bytes) / sizeof(T)))
        return Status::error("Out of Memory - SafeGetMem").tag("SafeGetMem");
    return Status::ok();
}

} // namespace

Status AllocLongIntVec(LongIntVec& reference, std::int64_t n) {
    if (auto st = CheckElementCount(n, "MaxLongInt", MaxLongInt); !st) return st;
    // The 4 extra bytes are slot 0, so n = 5 gives 24 bytes, or six slots.
    return GetMemBytes(reference, 4 * n + 4);
}

Status AllocSingleVec(SingleVec& reference, std::int64_t n) {
    if (auto st = CheckElementCount(n, "MaxSingle", MaxSingle); !st)
        return std::move(st).tag("AllocSingleVec");
    // The need is in whole KB, so n = 1000 needs 4004 div 1024 = 3 KB. The check comes before
    // allocating, so a refusal leaves the vector nil.
    if (AvailableMemoryKB() < (4 * n + 4) / 1024)
        return Status::error("Not enough memory for vector length " + std::to_string(n))
            .tag("AllocSingleVec");
    return GetMemBytes(reference, 4 * n + 4).tag("AllocSingleVec");
}

// ---- String vectors -----------------------------------------------------------------------------

PStrVec::PStrVec(PStrVec&& other) noexcept
    : strings_(std::move(other.strings_)), allocated_(std::exchange(other.allocated_, false)) {
    // The source is emptied and marked unallocated, so resetting it later does not take the bytes
    // off a second time.
    other.strings_.clear();
}

PStrVec& PStrVec::operator=(PStrVec&& other) noexcept {
    if (this != &other) {
        // This vector's counted bytes are released before it takes over the other vector's
        // strings.
        reset();
        strings_ = std::move(other.strings_);
        allocated_ = std::exchange(other.allocated_, false);
        other.strings_.clear();
    }
    return *this;
}

void PStrVec::reset() noexcept {
    // Bytes are taken off only when the vector holds counted storage, so freeing twice, or freeing
    // a vector never allocated, leaves the figure alone.
    if (allocated_) detail::AddBytesInUse(-std::int64_t(strings_.size()) * 8);
    strings_.clear();
    strings_.shrink_to_fit();
    allocated_ = false;
}

Status AllocPStrVec(PStrVec& reference, std::int64_t n) {
    if (auto st = CheckElementCount(n, "MaxPtr", MaxPtr); !st) return st;
    // The element limit is checked before the nil check.
    if (!reference.is_nil())
        return Status::error("pointer should be nil").tag("SafeGetMem2").tag("AllocPStrVec");
    const std::int64_t count = n + 1;
    if (count < 0) return Status::error("Size<0").tag("SafeGetMem2").tag("AllocPStrVec");
    // An n of -1 gives no slots and leaves the vector nil.
    if (count == 0) return Status::ok();
    try {
        reference.strings_.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        // On failure the vector stays unallocated and nothing is counted.
        reference.strings_.clear();
        return Status::error("Out of Memory - SafeGetMem2").tag("SafeGetMem2").tag("AllocPStrVec");
    }
    reference.allocated_ = true;
    detail::AddBytesInUse(count * 8);
    return Status::ok();
}

void FreePStrVec(PStrVec& reference, std::int64_t /*n*/) noexcept {
    reference.reset();
}

Result<std::int64_t> DupePStrVec(const PStrVec& source, PStrVec& target, std::int64_t n) {
    if (source.is_nil()) return Status::error("Unexpected Nil Pointer").tag("DupePStrVec");
    if (!target.is_nil()) return Status::error("Expected Nil Pointer").tag("DupePStrVec");
    // n must be a valid last index: a vector of 4 slots holds 3 strings, so n may be at most 3.
    if (n < 0 || std::size_t(n) >= source.size())
        return Status::error("String vector holds " + std::to_string(std::int64_t(source.size()) - 1) +
                             " strings, not " + std::to_string(n))
            .tag("DupePStrVec");
    if (auto st = AllocPStrVec(target, n); !st) return std::move(st).tag("DupePStrVec");
    // The floor of 1 means all-empty strings still report 1. The loop includes slot 0.
    std::int64_t longest = 1;
    for (std::size_t i = 0; i <= std::size_t(n); ++i) {
        target[i] = source[i];
        longest = std::max<std::int64_t>(longest, std::int64_t(source[i].size()));
    }
    return longest;
}

Status AddToPStrVec(PStrVec& reference, std::string text, std::int64_t n) {
    PStrVec grown;
    if (auto st = AllocPStrVec(grown, n + 1); !st) return std::move(st).append("[AddToPStrVec]");
    // At most n + 1 strings are carried over. Strings beyond slot n are dropped, and the new text
    // goes into slot n + 1.
    const std::size_t keep =
        std::min<std::size_t>(reference.size(), std::size_t(std::max<std::int64_t>(n + 1, 0)));
    for (std::size_t i = 0; i < keep; ++i)
        grown[i] = std::move(reference[i]);
    grown[std::size_t(n + 1)] = std::move(text);
    // The move assignment resets the old vector, so its counted bytes come off the figure.
    reference = std::move(grown);
    return Status::ok();
}

// ---- Two-dimensional arrays ---------------------------------------------------------------------

Status DupeLongIntArr(const LongIntArr& source, LongIntArr& target, std::int64_t last_row,
                      std::int64_t last_col) {
    if (source.is_nil()) return Status::error("Unexpected Nil Pointer").tag("DupeLongIntArr");
    if (!target.is_nil()) return Status::error("Expected Nil Pointer").tag("DupeLongIntArr");
    if (last_row > source.last_row() || last_col > source.last_col())
        return Status::error("Array is " + std::to_string(source.last_row()) + " by " +
                             std::to_string(source.last_col()) + ", not " + std::to_string(last_row) +
                             " by " + std::to_string(last_col))
            .tag("DupeLongIntArr");
    if (auto st = AllocArr(target, last_row, last_col); !st) return std::move(st).tag("DupeLongIntArr");
    for (std::int64_t r = 0; r <= last_row; ++r) {
        // Each row from 0 to last_row copies its first last_col + 1 entries, so row 0 and column 0
        // are copied too.
        const auto from = source.row(r).first(std::size_t(last_col + 1));
        std::copy(from.begin(), from.end(), target.row(r).begin());
    }
    return Status::ok();
}

} // namespace har
