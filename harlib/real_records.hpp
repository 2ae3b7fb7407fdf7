#pragma once
// The data records of a real array stored "FULL" or "SPSE", walked with the checks every reader of them
// makes, so that a file gives the same values, or the same refusal, whether its arrays are read whole
// or added into a smaller array as they are read. Values are handed on as stored (little-endian, 4 or 8
// bytes); what is done with them is the caller's affair.
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace har {

// Sizes of the seven dimensions, dimension 1 first.
using RealSizes = std::array<std::int64_t, 7>;

// A block of a "FULL" array: 0-based inclusive ranges per dimension (dimension 1 first) and its values,
// dimension 1 fastest. Empty blocks are not handed on.
struct FullBlock {
    std::array<std::int64_t, 7> lo{}, hi{};
    std::int64_t count = 0;
    const std::byte* values = nullptr;
    bool in_place = false; // values were read straight into the target given to WalkFull, where they belong
};

// One record of a "SPSE" array: `count` offsets (32-bit, 1-based positions in column order), each
// already checked to lie inside the array and to rise, then `count` values.
struct SparseEntries {
    std::int32_t count = 0;
    const std::byte* offsets = nullptr;
    const std::byte* values = nullptr;
};

struct SparseCounts {
    std::int32_t nnz = 0;
    std::int32_t int_size = 0;
    std::int32_t real_size = 0;
};

class RealRecords {
  public:
    // width: bytes per stored value (4 or 8).
    RealRecords(RecordFile& file, bool IsFujitsu, const RealSizes& sizes, int width)
        : file_(file), fujitsu_(IsFujitsu), sizes_(sizes), width_(width) {}

    // "FULL": reads the dimension record and makes sure the values announced can be in the file, so that
    // a hostile size claim is refused before anything of that size is allocated.
    [[nodiscard]] Status StartFull();
    // "FULL": the blocks up to the last, each checked: ranges inside the sizes ("Block range 2..4 of
    // dimension 1 outside its size 3"), the count of values ("RL record wrong length"), and no value
    // given by two blocks. `target`, when given, is the array's own storage: its values at `width` bytes
    // each in file order (dimension 1 fastest). A block that is one contiguous piece of it is read
    // straight into that piece, values as stored, and handed on in_place; the others as usual.
    [[nodiscard]] Status WalkFull(const std::function<void(const FullBlock&)>& visit,
                                  std::span<std::byte> target = {});

    // "SPSE": the count record; the caller checks the sizes it names.
    [[nodiscard]] Result<SparseCounts> StartSparse();
    // "SPSE": the records up to the last, with the checks of their counts ("Nhere(..) <>(Extra(..) div
    // ..) at KREC=..", "TOTAL <> NNZ", "NRead(..) <> NNZ(..)") and of every offset: positive, inside the
    // array, above the one before (which a file written in column order always gives).
    [[nodiscard]] Status WalkSparse(const SparseCounts& counts,
                                    const std::function<void(const SparseEntries&)>& visit);

  private:
    // Where the block's values go in the target, when they are one piece of it; empty otherwise.
    std::span<std::byte> PieceOf(std::span<std::byte> target, const FullBlock& block,
                                 std::int64_t count) const;
    // Records the cells a block covers; false when one of them was covered already.
    bool Cover(const FullBlock& block);
    bool CoverInterval(std::int64_t first, std::int64_t last);

    RecordFile& file_;
    bool fujitsu_;
    RealSizes sizes_;
    int width_;
    std::map<std::int64_t, std::int64_t> covered_; // first -> last cell (0-based), disjoint, not touching
};

} // namespace har
