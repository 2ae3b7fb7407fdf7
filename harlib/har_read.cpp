/*
 * Reads the data records of V1 headers and builds whole files or single headers from them.
 * ReadHarFile hands a new image to ReadMoreIntoHarFile, which opens the file and, for each header,
 * reads its details with GetHeaderRecord and then its data with ReadHeaderData from the same
 * RecordFile, so the two reads must alternate in file order. ReadHeaderData chooses a reader by
 * HeadType: RE and DE arrays in full or sparse storage, 2I integer matrices, 2R real matrices that
 * end as RE, and 1C strings. V3 headers go to ReadHeaderDataV3. Every real is kept as a 32-bit
 * float, and values that cannot be held that way are replaced and counted in HeadMat.BadCount.
 */
#include "harlib/har_read.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read_v3.hpp"
#include "harlib/header_name.hpp"
#include "harlib/header_records.hpp"
#include "harlib/memory_status.hpp"
#include "harlib/re_details.hpp"
#include "harlib/real_records.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/mman.h>
#include <system_error>

namespace har {
namespace {

// An IEEE 754 value whose exponent bits are all ones is an infinity or a NaN; these masks select
// the exponent bits of 32-bit and 64-bit reals.
constexpr std::uint32_t Exponent32 = 0x7F800000u;
constexpr std::uint64_t Exponent64 = 0x7FF0000000000000ull;

// Copies `count` little-endian reals of `width` bytes (4 or 8) into dst as 32-bit reals, replacing
// infinities and NaNs; returns how many were replaced.
std::int64_t StoreReals(const std::byte* src, std::int64_t count, int width, float* dst) {
    std::int64_t bad = 0;
    if (width == 4) {
        // One pass: copy, check and replace together.
        const std::uint32_t substitute = std::bit_cast<std::uint32_t>(BadValueSubstitute);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint32_t bits = LoadU32LE(src + 4 * i);
            // For example 1.0f is 0x3F800000, whose exponent bits differ from the mask, so it is
            // kept; 0x7F800000 (positive infinity) and every NaN match the mask and are replaced.
            const bool is_bad = (bits & Exponent32) == Exponent32;
            // The bool adds 0 or 1, so counting needs no branch.
            bad += is_bad;
            dst[i] = std::bit_cast<float>(is_bad ? substitute : bits);
        }
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            // A finite value beyond the 32-bit range has no 32-bit form: it is bad like an infinity.
            const std::uint64_t bits = LoadU64LE(src + 8 * i);
            const double value = std::bit_cast<double>(bits);
            // Because the range test is a negated <=, a NaN also counts as bad, since every
            // comparison with NaN is false. For example 1e39 is a finite double above the 32-bit
            // maximum of about 3.4e38, so it becomes BadValueSubstitute.
            const bool is_bad = (bits & Exponent64) == Exponent64 ||
                                !(std::fabs(value) <= double(std::numeric_limits<float>::max()));
            dst[i] = is_bad ? BadValueSubstitute : static_cast<float>(value);
            bad += is_bad;
        }
    }
    return bad;
}

int RealWidth(const HeaderRec& header) {
    // Only DE and DL hold 8-byte reals; RE, RL and every other type are read as 4-byte reals.
    return (header.HeadType == "DE" || header.HeadType == "DL") ? 8 : 4;
}

// A block's range [lo, hi] of a dimension of `size`: an empty range (hi = lo - 1) is allowed.
bool RangeInside(std::int64_t lo, std::int64_t hi, std::int64_t size) {
    // With size 5, the range 6..5 is empty and accepted and 1..5 covers the whole dimension, while
    // 3..1 and 0..2 are refused.
    return lo >= 1 && hi <= size && hi >= lo - 1;
}

std::string RangeMessage(int dimension, std::int64_t lo, std::int64_t hi, std::int64_t size) {
    return "Block range " + std::to_string(lo) + ".." + std::to_string(hi) + " of dimension " +
           std::to_string(dimension) + " outside its size " + std::to_string(size);
}

// Reads the block records of a 2I or 2R header, calling store(i1, i2, bytes) for each value in turn. A block
// that is one piece of `target` (Dim2 rows of Dim1 values of 4 bytes, the order of the file) is read straight
// into it and handed to settle(first, count), its place among those values, instead.
template <class Store, class Settle>
Status ReadMatrixBlocks(RecordFile& file, const HeaderRec& header, bool IsFujitsu,
                        std::string_view wrong_length, std::span<std::byte> target, Store store,
                        Settle settle) {
    // The 28-byte integer part of a block record holds seven little-endian 32-bit integers: the
    // first is the last-block flag tested at the end of the loop, and the fourth to seventh are
    // lo1, hi1, lo2 and hi2.
    auto bounds = [](std::span<const std::byte> int_bytes) {
        std::array<std::int32_t, 7> ints{};
        for (std::size_t i = 0; i < 7; ++i)
            ints[i] = LoadI32LE(int_bytes.data() + 4 * i);
        return ints;
    };
    // Gives the offset of element (lo1, lo2) with dimension 1 fastest; with Dim1 10, (3, 2) gives
    // 1 * 10 + 2 = 12.
    auto first_of = [&](std::int64_t lo1, std::int64_t lo2) { return (lo2 - 1) * header.Dim1 + (lo1 - 1); };
    // GetRecBufInto calls this with a record's integer part and the byte count of its values
    // before the values are read. An empty span keeps the values in the record's own buffer; a
    // non-empty span receives them and marks the result as placed.
    auto place = [&](std::span<const std::byte> int_bytes,
                     std::int64_t element_bytes) -> std::span<std::byte> {
        const auto ints = bounds(int_bytes);
        const std::int64_t lo1 = ints[3], hi1 = ints[4], lo2 = ints[5], hi2 = ints[6];
        // The bounds are checked here as well because this runs before the checks that follow the
        // read, and unchecked bounds could put the subspan outside target.
        if (target.empty() || !RangeInside(lo1, hi1, header.Dim1) || !RangeInside(lo2, hi2, header.Dim2))
            return {};
        const std::int64_t count = (hi1 - lo1 + 1) * (hi2 - lo2 + 1);
        // A block is contiguous in target when it spans whole rows, because consecutive rows
        // follow each other, or when it lies in one row. With Dim1 10, lo1 1, hi1 10, lo2 2 and
        // hi2 4, it is the 30 values from offset 10.
        const bool one_piece = (lo1 == 1 && hi1 == header.Dim1) || lo2 == hi2;
        // A record whose byte count disagrees with its bounds is not placed, so it reaches the
        // length check below and fails there with wrong_length.
        if (!one_piece || count <= 0 || element_bytes != 4 * count) return {};
        return target.subspan(std::size_t(4 * first_of(lo1, lo2)), std::size_t(4 * count));
    };
    for (;;) {
        std::array<std::byte, 28> int_bytes{};
        auto rec = GetRecBufInto(file, int_bytes, 4, IsFujitsu, place);
        if (!rec) return std::move(rec).status();
        const auto ints = bounds(int_bytes);
        const std::int64_t lo1 = ints[3], hi1 = ints[4], lo2 = ints[5], hi2 = ints[6];
        if (!RangeInside(lo1, hi1, header.Dim1)) return Status::error(RangeMessage(1, lo1, hi1, header.Dim1));
        if (!RangeInside(lo2, hi2, header.Dim2)) return Status::error(RangeMessage(2, lo2, hi2, header.Dim2));
        // An empty range announces zero values, so its record must hold none.
        if (rec->record.count != (hi1 - lo1 + 1) * (hi2 - lo2 + 1))
            return Status::error(std::string(wrong_length));
        if (rec->placed) {
            // Placed values still need their byte order settled and their bad values replaced;
            // settle does both, given the first offset and the count.
            settle(first_of(lo1, lo2), rec->record.count);
        } else {
            const std::byte* value = rec->record.elements.data();
            // Values run with dimension 1 fastest within each row, four bytes each, which is the
            // order the file holds them in.
            for (std::int64_t i2 = lo2; i2 <= hi2; ++i2)
                for (std::int64_t i1 = lo1; i1 <= hi1; ++i1, value += 4)
                    store(i1, i2, value);
        }
        // A first integer of 1 marks the last block; any other value reads one more record, so the
        // loop ends only at that flag or at a failure.
        if (ints[0] == 1) return Status::ok();
    }
}

} // namespace

// Placed values arrive as raw little-endian bytes, so on a big-endian machine each one is
// byte-swapped before its exponent is tested.
std::int64_t SettleStoredReals(std::span<float> values) {
    if constexpr (std::endian::native == std::endian::big) {
        for (float& value : values)
            value = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    }
    // Bad values are rare: they are counted without writing anything, and replaced only where there are
    // some. The count runs in 32 bits, which vectorises well, over pieces it cannot overflow in.
    constexpr std::size_t piece = std::size_t(1) << 30;
    std::int64_t bad = 0;
    // Each piece holds at most 2^30 values, so its 32-bit count cannot overflow; 3 * 2^30 values
    // are counted in three pieces.
    for (std::size_t start = 0; start < values.size(); start += piece) {
        std::uint32_t in_piece = 0;
        for (const float value : values.subspan(start, std::min(piece, values.size() - start)))
            in_piece += (std::bit_cast<std::uint32_t>(value) & Exponent32) == Exponent32;
        bad += in_piece;
    }
    // The second pass runs only when some value is bad, so a clean array is read once and never
    // rewritten.
    if (bad > 0) {
        for (float& value : values)
            if ((std::bit_cast<std::uint32_t>(value) & Exponent32) == Exponent32) value = BadValueSubstitute;
    }
    return bad;
}

void AdviseHugePages(std::span<std::byte> values) {
    // huge is 2 MiB; arrays under 8 MiB are left alone.
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (values.size_bytes() < 4 * huge) return;
    const auto address = reinterpret_cast<std::uintptr_t>(values.data());
    // Only whole huge pages inside the span are advised: begin rounds the start up and end rounds
    // the end down to a 2 MiB boundary. At address 17 MiB with 10 MiB of values, begin is 18 MiB
    // and end is 26 MiB, so 8 MiB is advised.
    const std::uintptr_t begin = (address + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (address + values.size_bytes()) & ~(huge - 1);
    // The result of madvise is dropped, so refused advice leaves the memory as it was.
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Slot 0 is not read; slots 1 to 7 hold the sizes. Get2IData's {0, 1, 1, 1, 1, 1, Dim2, Dim1} at
// width 4, with Dim1 1000 and Dim2 500, gives 2,000,000 bytes.
std::int64_t DataBytesBound(const std::array<std::int32_t, 8>& dims, int width) {
    std::int64_t product = width;
    for (std::size_t slot = 1; slot <= 7; ++slot) {
        const std::int64_t size = dims[slot];
        // Any size of zero or less gives 0, which every remaining byte count satisfies.
        if (size <= 0) return 0;
        // The test comes before the multiplication, so an overflowing product saturates at the
        // largest int64 instead of wrapping to a small value that would pass the file check.
        if (product > std::numeric_limits<std::int64_t>::max() / size)
            return std::numeric_limits<std::int64_t>::max();
        product *= size;
    }
    return product;
}

Status CheckRemainingBytes(const RecordFile& file, std::int64_t needed) {
    const std::int64_t remaining = file.size() - file.position();
    if (needed > remaining)
        return Status::error("Data of " + std::to_string(needed) + " bytes announced but only " +
                             std::to_string(remaining) + " bytes left in the file");
    return Status::ok();
}

Status Get1CData(RecordFile& file, HeaderRec& header, bool v3, bool IsFujitsu) {
    // GetHarStrings receives an emptied StringRec, and the v3 flag is passed on unchanged.
    if (header.HeadType != "1C") return Status::error("Not a String Header").tag("Get1CData");
    header.StringRec.reset();
    if (auto st = GetHarStrings(file, header.StringRec, header.NumStrings, header.LenString, v3, IsFujitsu);
        !st)
        return std::move(st).tag("Get1CData");
    return Status::ok();
}

Status Get2IData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    header.IntArr.reset();
    // On any failure IntArr is emptied, so the header never keeps a partly filled array.
    auto fail = [&](Status st) {
        header.IntArr.reset();
        return std::move(st).tag("Get2IData");
    };
    // Every value of a 2I array is in the file, so a claim larger than the file is refused before allocating.
    if (auto st = CheckRemainingBytes(file, DataBytesBound({0, 1, 1, 1, 1, 1, header.Dim2, header.Dim1}, 4));
        !st)
        return fail(std::move(st));
    // IntArr gets Dim1 by Dim2 and is indexed from 1 as (i1, i2) below.
    if (auto st = AllocArr(header.IntArr, header.Dim1, header.Dim2); !st) return fail(std::move(st));
    // IntArr keeps dimension 2 fastest, so no block of the file is a piece of it.
    auto st = ReadMatrixBlocks(
        file, header, IsFujitsu, "2I record wrong length", {},
        [&](std::int64_t i1, std::int64_t i2, const std::byte* value) {
            // The empty target above sends every block through this store, one value at a time.
            header.IntArr.at(i1, i2) = LoadI32LE(value);
        },
        [](std::int64_t, std::int64_t) {});
    if (!st) return fail(std::move(st));
    return Status::ok();
}

// The matrix has Dim2 rows of Dim1 reals, so its memory order matches the file's order, with
// dimension 1 fastest. A block of whole rows, or of one row, can therefore be read straight into
// it.
Status Get2RData(RecordFile& file, HeaderRec& header, bool IsFujitsu, Mat2& matrix, std::int64_t& bad_count) {
    bad_count = 0;
    auto fail = [&](Status st) {
        matrix.reset();
        return std::move(st).tag("Get2RData");
    };
    if (auto st = CheckRemainingBytes(file, DataBytesBound({0, 1, 1, 1, 1, 1, header.Dim2, header.Dim1}, 4));
        !st)
        return fail(std::move(st));
    if (auto st = AllocMat2(matrix, header.Dim2, header.Dim1); !st) return fail(std::move(st));
    auto st = ReadMatrixBlocks(
        file, header, IsFujitsu, "2R record wrong length", std::as_writable_bytes(matrix.values()),
        [&](std::int64_t i1, std::int64_t i2, const std::byte* value) {
            // File indices start at 1 and the matrix is indexed from 0, with dimension 2 as the
            // row.
            bad_count += StoreReals(value, 1, 4, &matrix.at(i2 - 1, i1 - 1));
        },
        [&](std::int64_t first, std::int64_t count) {
            // Values read in place are settled here, and their bad values are added to bad_count.
            bad_count += SettleStoredReals(matrix.values().subspan(std::size_t(first), std::size_t(count)));
        });
    if (!st) return fail(std::move(st));
    return Status::ok();
}

Status Turn2RtoRL(HeaderRec& header, Mat2& matrix, std::int64_t bad_count) {
    header.Dims.fill(1);
    // There are two dimensions only when both sizes are at least 2. Dim1 5 and Dim2 1 give one
    // dimension of 5; Dim1 3 and Dim2 4 give two dimensions of 3 and 4.
    header.Dims[0] = (header.Dim1 >= 2 && header.Dim2 >= 2) ? 2 : 1;
    // Dims keeps dimension 1 in slot 7 and dimension 2 in slot 6.
    if (header.Dim1 != 1) {
        // Rows of Dim1 values become the runs of dimension 1 as they stand. A Dim1 of 0 goes this way
        // too: there are no values to copy.
        header.Dims[7] = header.Dim1;
        header.Dims[6] = header.Dim2;
        header.HeadMat.AdoptMat2(std::move(matrix));
    } else {
        // With Dim1 1, the Dim2 values of the single column become dimension 1 and are copied in
        // order into a new Mat7.
        header.Dims[7] = header.Dim2;
        header.Dims[6] = 1;
        // The matrix is emptied on this failure as well as on success.
        if (auto st = AllocMat7(header.HeadMat, HeaderMat7Dims(header)); !st) {
            matrix.reset();
            return std::move(st).tag("Turn2RtoRL");
        }
        const auto values = matrix.values();
        std::copy(values.begin(), values.end(), header.HeadMat.values().begin());
        matrix.reset();
    }
    header.HeadMat.BadCount = bad_count;
    // ReadHeaderData then turns this RL header into RE through TurnRLtoRE.
    header.HeadType = "RL";
    return Status::ok();
}

RealSizes SizesOf(const Mat7& mat) {
    RealSizes sizes{};
    for (int k = 1; k <= 7; ++k)
        sizes[std::size_t(k - 1)] = mat.size(k);
    return sizes;
}

// Dims keeps dimension k in slot 8 - k, so Dims[7] of 10 and Dims[6] of 3 give the sizes {10, 3,
// 1, 1, 1, 1, 1}.
RealSizes SizesOf(const HeaderRec& header) {
    RealSizes sizes{};
    for (int k = 1; k <= 7; ++k)
        sizes[std::size_t(k - 1)] = header.Dims[std::size_t(8 - k)];
    return sizes;
}

Status GetRLData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("GetRLData"); };
    const int width = RealWidth(header);
    RealRecords records(file, IsFujitsu, SizesOf(header), width);
    // StartFull runs before the array is allocated, so a failure there allocates nothing.
    if (auto st = records.StartFull(); !st) return fail(std::move(st));
    Mat7& mat = header.HeadMat;
    if (auto st = AllocMat7(mat, HeaderMat7Dims(header)); !st) return fail(std::move(st));
    AdviseHugePages(mat.values());
    // Only 4-byte reals can land in the array as read. 8-byte reals must be converted, so they get
    // no target and always pass through StoreReals.
    float* const values = mat.values().data();
    // 32-bit values are read straight into the array where a block is one piece of it.
    const std::span<std::byte> target =
        width == 4 ? std::as_writable_bytes(mat.values()) : std::span<std::byte>{};
    auto visit = [&](const FullBlock& block) {
        // A block read in place needs only its byte order and bad values settled, starting at its
        // first element's offset.
        if (block.in_place) {
            mat.BadCount += SettleStoredReals(
                mat.values().subspan(std::size_t(mat.offset(block.lo)), std::size_t(block.count)));
            return;
        }
        // Runs of dimension 1 are contiguous both in the record and in memory.
        const std::int64_t run = block.hi[0] - block.lo[0] + 1;
        const std::byte* src = block.values;
        // The index moves like an odometer over dimensions 2 to 7. With lo all 1 and hi {4, 2, 3,
        // 1, 1, 1, 1}, six runs of four values are stored, with dimension 2 turning fastest.
        std::array<std::int64_t, 7> index = block.lo;
        for (;;) {
            mat.BadCount += StoreReals(src, run, width, values + mat.offset(index));
            src += run * width;
            std::size_t k = 1;
            for (; k < 7; ++k) {
                // A dimension that passes its upper bound goes back to its lower bound and carries
                // into the next one; a carry past dimension 7 means every run has been stored.
                if (++index[k] <= block.hi[k]) break;
                index[k] = block.lo[k];
            }
            if (k >= 7) break;
        }
    };
    if (auto st = records.WalkFull(visit, target); !st) return fail(std::move(st));
    return Status::ok();
}

Status GetRLSparseData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("GetRLSparseData"); };
    const int width = RealWidth(header);
    Mat7& mat = header.HeadMat;
    RealRecords records(file, IsFujitsu, SizesOf(header), width);
    auto counts = records.StartSparse();
    if (!counts) return fail(std::move(counts).status());
    // The sparse records must hold 4-byte positions and reals of the width the header type gives;
    // any other kind is refused before allocating.
    if (counts->int_size != 4)
        return fail(Status::error("Expected 4 byte integer kind: found " + std::to_string(counts->int_size)));
    if (counts->real_size != width)
        return fail(Status::error("Expected " + std::to_string(width) + " byte real kind: found " +
                                  std::to_string(counts->real_size)));
    if (auto st = AllocMat7(mat, HeaderMat7Dims(header)); !st) return fail(std::move(st));
    AdviseHugePages(mat.values());
    float* const values = mat.values().data();
    auto st = records.WalkSparse(*counts, [&](const SparseEntries& entries) {
        // Positions count in column order, dimension 1 fastest: the order of the values in memory.
        for (std::int32_t i = 0; i < entries.count; ++i) {
            // Positions count from 1. With Dim1 10, position 13 becomes index 12: the third value
            // of the second run of dimension 1.
            const std::int32_t offset = LoadI32LE(entries.offsets + 4 * i);
            // Each value takes width bytes in the record, so the i-th value begins at width * i.
            mat.BadCount +=
                StoreReals(entries.values + std::int64_t(width) * i, 1, width, values + (offset - 1));
        }
    });
    if (!st) return fail(std::move(st));
    return Status::ok();
}

Status ReadHeaderData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    // The tag is built before dispatching, so every failure below names the header.
    const std::string tag = "ReadHeaderData:" + header.Name;
    // ReadHeaderDataV3 reads V3 headers and tags them with the same tag itself.
    if (header.IsV3) return ReadHeaderDataV3(file, IsFujitsu, header);
    const std::string& type = header.HeadType;
    if (type == "RE" || type == "DE") {
        if (header.StoreMethod == "FULL") {
            if (auto st = GetRLData(file, header, IsFujitsu); !st) return std::move(st).tag(tag);
        } else if (header.StoreMethod == "SPSE") {
            if (auto st = GetRLSparseData(file, header, IsFujitsu); !st) return std::move(st).tag(tag);
        } else {
            return Status::error("Unrecognized Storage Method: \"" + header.StoreMethod + "\"").tag(tag);
        }
        // The values are single precision in memory whatever the file held, so a 64-bit array is an
        // ordinary real array from here on; FileType remembers what was found.
        if (type == "DE") header.HeadType = "RE";
    } else if (type == "2I") {
        if (auto st = Get2IData(file, header, IsFujitsu); !st) return std::move(st).tag(tag);
    } else if (type == "2R") {
        Mat2 matrix;
        std::int64_t bad_count = 0;
        if (auto st = Get2RData(file, header, IsFujitsu, matrix, bad_count); !st)
            return std::move(st).tag(tag);
        // A 2R matrix becomes RL and then RE, so afterwards it is an ordinary real array like any
        // other.
        if (auto st = Turn2RtoRL(header, matrix, bad_count); !st) return std::move(st).tag(tag);
        if (auto st = TurnRLtoRE(header); !st) return std::move(st).tag(tag);
    } else if (type == "1C") {
        if (auto st = Get1CData(file, header, false, IsFujitsu); !st) return std::move(st).tag(tag);
    } else {
        // Only the first two characters of the type appear in the message.
        return Status::error("Bad HeadType: " + type.substr(0, 2)).tag(tag);
    }
    return Status::ok();
}

Status ReadMoreIntoHarFile(const std::string& name, HarFileRec& file) {
    auto fail = [](Status st) { return std::move(st).tag("ReadMoreIntoHarFile"); };
    std::error_code error;
    // The error_code overloads report failure through error instead of throwing, so a missing or
    // unreadable path fails here with a message.
    if (!std::filesystem::is_regular_file(name, error))
        return fail(Status::error("File " + name + " does not exist. "));
    const auto bytes = std::filesystem::file_size(name, error);
    // The memory check runs only when the size could be read; a file whose size in KiB exceeds the
    // available memory is refused.
    if (!error && std::int64_t(bytes / 1024) > AvailableMemoryKB())
        return fail(Status::error("Insufficent Memory to read HAR file " + name));
    RecordFile records;
    auto flavour = OpenLaheyFile(records, name);
    if (!flavour) return fail(std::move(flavour).status());
    // The framing flag found on opening is used for every record and stored on the image,
    // replacing any value an earlier read set.
    const bool fujitsu = *flavour;
    file.IsFujitsu = fujitsu;
    for (;;) {
        auto header = std::make_unique<HeaderRec>();
        auto found = GetHeaderRecord(records, *header, fujitsu);
        if (!found) return fail(std::move(found).status());
        // No header found means the end of the file.
        if (!*found) break;
        if (auto st = ReadHeaderData(records, *header, fujitsu); !st) return fail(std::move(st));
        // A header with a special slot replaces whatever that slot held and is not counted against
        // MaxHeaders.
        if (HeaderPtr* slot = file.SpecialSlot(header->Name)) {
            *slot = std::move(header);
        } else {
            // After this or any other failure, headers already added stay in the image;
            // ReadHarFile then discards its image.
            if (file.NumHeaders() >= MaxHeaders)
                return fail(Status::error("Too many headers: max is " + std::to_string(MaxHeaders)));
            file.Headers.push_back(std::move(header));
        }
    }
    if (auto st = CompleteHarFile(file); !st) return fail(std::move(st));
    (void)records.Close();
    return Status::ok();
}

Status ReadHarFile(const std::string& name, HarFilePtr& file) {
    // An image that is already present is refused, so nothing is overwritten.
    if (file) return Status::error("Expected Nil Pointer").tag("ReadHarFile");
    auto image = std::make_unique<HarFileRec>();
    // The image is built separately and handed over only once it is complete, so a failure leaves
    // file empty.
    if (auto st = ReadMoreIntoHarFile(name, *image); !st) return std::move(st).tag("ReadHarFile");
    MoveXXFirst(*image);
    file = std::move(image);
    return Status::ok();
}

Status ReadHeaderFromHarFile(const std::string& name, const std::string& wanted, HeaderPtr& header) {
    const std::string target = NormHeaderName(wanted);
    const std::string tag = "ReadHeaderFromHarFile:" + target;
    RecordFile records;
    auto flavour = OpenLaheyFile(records, name);
    if (!flavour) return std::move(flavour).status().tag(tag);
    if (header) return Status::error("Expected Nil Pointer").tag(tag);
    const bool fujitsu = *flavour;
    const bool first = target == FourBlanks;
    for (;;) {
        auto head = GetHead(records, fujitsu);
        if (!head) return std::move(head).status().tag(tag);
        if (!head->found) break;
        // A header that does not match is passed over before its details are read into a
        // HeaderRec.
        if (!first && NormHeaderName(head->name) != target) continue;
        auto candidate = std::make_unique<HeaderRec>();
        auto details = GetHeaderDetails(records, head->name, *candidate, fujitsu);
        if (!details) return std::move(details).status().tag(tag);
        // Details that could not be read end the search with the problem that GetHeaderDetails
        // reported.
        if (!details->details_read) return Status::error(details->problem).tag(tag);
        if (auto st = ReadHeaderData(records, *candidate, fujitsu); !st) return std::move(st).tag(tag);
        // header is set only once its data are read. When no header matches, the loop ends at the
        // end of the file and header stays empty with a success status.
        header = std::move(candidate);
        break;
    }
    (void)records.Close();
    return Status::ok();
}

} // namespace har
