/*
 * Writes a HAR file image to disk as a sequence of records. WriteHarFile completes and checks the
 * image, creates the file, stamps the creation-date and creating-program headers, and hands off to
 * WriteAllHeaders. WriteAllHeaders fixes the order the headers are written in, and WriteHead sends
 * each one to the writer for its type. Every header is a name record, a description record (type,
 * storage method, long name and integers), then its data records. Real arrays are stored either in
 * full blocks or as sparse position lists, as ChooseSparse decides from SparsePercent. Within one
 * array, the leading integer of each data record counts down the records still to come.
 */
#include "harlib/har_write.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/header_name.hpp"
#include "harlib/re_details.hpp"
#include "harlib/tarnex_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace har {
namespace {

// Sparse records hold 1-based 32-bit positions, so an array with more values than this is never
// stored sparse.
constexpr std::int32_t MaxSparseOffset = 0x7FFFFFFF;

// Truncates to width, then pads with spaces, so a field always comes out exactly width bytes: "AB"
// at width 4 gives "AB  ".
std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// Each integer becomes 4 little-endian bytes, in order.
std::vector<std::byte> IntBytes(std::span<const std::int32_t> ints) {
    std::vector<std::byte> out;
    out.reserve(ints.size() * 4);
    for (auto v : ints)
        AppendI32LE(out, v);
    return out;
}

// A record that holds only these integers and no trailing values (count 0, element size 1).
Status WriteInts(RecordFile& file, std::span<const std::int32_t> ints, bool IsFujitsu) {
    const auto bytes = IntBytes(ints);
    return WriteRecBuf(file, bytes, IsFujitsu, 0, 1, {});
}

Status WriteNameRecord(RecordFile& file, const HeaderRec& header, bool IsFujitsu) {
    // Names are compared in their normalised form, so that is the form a file holds.
    const std::string name = NormHeaderName(header.Name);
    return WriteLaheyRec(file, AsBytes(name), IsFujitsu);
}

// Values as little-endian bytes: on little-endian hosts the array's own bytes.
std::span<const std::byte> RealBytes(std::span<const float> values, std::vector<std::byte>& scratch) {
    if constexpr (std::endian::native == std::endian::little) {
        return std::as_bytes(values);
    } else {
        // On big-endian hosts the bytes are built in scratch. The returned span is then valid only
        // until scratch is next cleared, which happens on the next call.
        scratch.clear();
        for (float v : values)
            AppendF32LE(scratch, v);
        return scratch;
    }
}

// header.Dims stores sizes in reverse: slot 8-k holds dimension k, so slot 7 is dimension 1. This
// returns them in dimension order, with d[0] left at 0 and unused.
std::array<std::int32_t, 8> SizesOf(const HeaderRec& header) {
    std::array<std::int32_t, 8> d{}; // d[k] = size of dimension k
    for (int k = 1; k <= 7; ++k)
        d[std::size_t(k)] = header.Dims[std::size_t(8 - k)];
    return d;
}

// Order of writing: XXCD, XXCR and XXCP when present, then the history header, then the entries of
// image.Headers. The first header that fails to write ends the whole write.
Status WriteAllHeaders(RecordFile& file, HarFileRec& image) {
    const bool fujitsu = image.IsFujitsu;
    for (HeaderPtr* slot : {&image.XXCD, &image.XXCR, &image.XXCP})
        if (*slot)
            if (auto st = WriteHead(file, **slot, fujitsu); !st) return st;
    // A history header whose line length is not HistoryLineLength fails the write, and one with no
    // strings is left out.
    if (image.XXHS) {
        if (image.XXHS->LenString != HistoryLineLength)
            return Status::error("History strings are of length " + std::to_string(image.XXHS->LenString) +
                                 " should be " + std::to_string(HistoryLineLength) + ".");
        if (image.XXHS->NumStrings >= 1)
            if (auto st = WriteHead(file, *image.XXHS, fujitsu); !st) return st;
    }
    // The first pass writes the reserved headers of image.Headers and the second writes the rest,
    // each pass in vector order. Nil entries and XXFF are never written.
    for (const bool reserved_pass : {true, false}) {
        for (auto& header : image.Headers) {
            if (!header) continue;
            const std::string name = NormHeaderName(header->Name);
            if (name == "XXFF" || IsReservedHeader(name) != reserved_pass) continue;
            // Fills in blank set names before writing, so the RE set information always carries
            // names.
            if (header->HeadType == "RE") NameUnknownSets(header->RE, header->Dims);
            if (auto st = WriteHead(file, *header, fujitsu); !st) return st;
        }
    }
    return Status::ok();
}

} // namespace

// Chooses sparse storage when the rounded percentage of zero values exceeds sparse_percent. A
// setting of 100 or more never chooses sparse, and 0 or less always does, provided the array is
// non-empty and within the position limit.
bool ChooseSparse(std::int64_t nonzero, std::int64_t total, int sparse_percent) {
    if (sparse_percent >= 100 || total <= 0) return false;
    // Sparse records hold 32-bit positions.
    if (total > MaxSparseOffset) return false;
    if (sparse_percent <= 0) return true;
    // Example: 30 nonzeros out of 200 gives share 15, so 85 percent zeros; that is sparse at
    // setting 80 but full at 85. For 25 out of 200, 12.5 rounds to 12, so zeros count as 88.
    const double share = std::nearbyint(100.0 * double(nonzero) / double(total)); // halves to even
    return 100 - std::int64_t(share) > sparse_percent;
}

// Only the first acdim set names (clamped to 0..7) are looked at. StName is 1-based, and dimension
// i takes its size from dims[8-i].
void NameUnknownSets(REDetails& details, const std::array<std::int32_t, 8>& dims) {
    const int described = std::clamp(details.acdim, 0, 7);
    for (int i = 1; i <= described; ++i) {
        std::string& name = details.StName[std::size_t(i)];
        if (name.find_first_not_of(' ') == std::string::npos)
            name = ("Unk" + std::to_string(dims[std::size_t(8 - i)])).substr(0, 12);
    }
    // Set even when acdim is 0 and no name was changed.
    details.stknow = true;
}

// Any two dimensions, among the first Dims[0] (clamped to 0..7), that share a non-blank set name
// must have equal sizes. Blank names never conflict.
Status CheckSetSizes(const HeaderRec& header) {
    const int ndim = std::clamp(header.Dims[0], 0, 7);
    for (int i = 2; i <= ndim; ++i)
        for (int j = 1; j < i; ++j) {
            const std::string& a = header.SetNames[std::size_t(8 - i)];
            const std::string& b = header.SetNames[std::size_t(8 - j)];
            if (a.find_first_not_of(' ') == std::string::npos || a != b) continue;
            if (header.Dims[std::size_t(8 - i)] != header.Dims[std::size_t(8 - j)])
                return Status::error("Header " + header.Name + " has two sets named " + a +
                                     " with different sizes.")
                    .tag("CheckSetSizes");
        }
    return Status::ok();
}

// The description record is the type padded to 2 bytes, the storage method to 4 and the long name
// to 70 (76 text bytes), followed by the integers as 4-byte values.
Status WriteDesc(RecordFile& file, std::string_view type, std::string_view storage, bool IsFujitsu,
                 std::span<const std::int32_t> ints, std::string_view long_name) {
    const std::string type2 = Padded(type, 2);
    auto expected = GetIntsExpected(type.substr(0, 2), storage);
    if (!expected) return std::move(expected).status().tag("WriteDesc");
    // The number of integers must equal what GetIntsExpected gives for this type and storage, or
    // the record is refused with "Bad NInts".
    if (std::int64_t(*expected) != std::int64_t(ints.size()))
        return Status::error("Bad NInts").tag("WriteDesc");
    const std::string texts = type2 + Padded(storage, 4) + Padded(long_name, 70);
    const auto values = IntBytes(ints);
    if (auto st = WriteRecBuf(file, AsBytes(texts), IsFujitsu, std::int64_t(ints.size()), 4, values); !st)
        return std::move(st).tag("WriteDesc");
    return Status::ok();
}

// Writes the RE set information: one record describing every dimension, then one element-name
// record per distinct set whose RDelst entry is 'k'.
Status WriteOrgREData(RecordFile& file, const REDetails& details, const std::array<std::int32_t, 8>& dims,
                      bool IsFujitsu, const std::array<PStrVec, 8>& set_elements) {
    auto fail = [](std::string message) { return Status::error(std::move(message)).tag("WriteOrgREData"); };
    const int a = std::clamp(details.acdim, 0, 7);
    auto size_of = [&](int i) { return std::int64_t(dims[std::size_t(8 - i)]); };
    std::array<bool, 8> marked{};
    int sets_to_read = 0;
    for (int i = 1; i <= a; ++i) {
        if (details.RDelst[std::size_t(i)] != 'k') continue;
        const PStrVec& list = set_elements[std::size_t(8 - i)];
        if (list.is_nil()) return fail("nil SetElements for i=" + std::to_string(i));
        // The element lists are 1-based with slot 0 unused, so a set of size s needs size() of at
        // least s+1.
        if (std::int64_t(list.size()) - 1 < size_of(i))
            return fail("SetElements for i=" + std::to_string(i) + " holds " +
                        std::to_string(list.size() - 1) + " names for a set of size " +
                        std::to_string(size_of(i)));
        // A 'k' set already named by an earlier 'k' dimension is not counted or written again.
        // sets_to_read counts only first occurrences.
        bool earlier = false;
        for (int m = 1; m < i && !earlier; ++m)
            earlier = details.RDelst[std::size_t(m)] == 'k' &&
                      details.StName[std::size_t(m)] == details.StName[std::size_t(i)];
        marked[std::size_t(i)] = !earlier;
        sets_to_read += !earlier;
    }
    // Layout: sets to read, acdmkn flag, dimension count, 12-byte coefficient name, stknow flag,
    // 12-byte set names, one RDelst byte each, elno integers, NEltrd, then NEltrd names of 12
    // bytes.
    std::vector<std::byte> record;
    AppendI32LE(record, sets_to_read);
    // Booleans are stored as -1 for true and 0 for false.
    AppendI32LE(record, details.acdmkn ? -1 : 0);
    AppendI32LE(record, a);
    AppendText(record, Padded(details.CoefName, 12));
    AppendI32LE(record, details.stknow ? -1 : 0);
    for (int i = 1; i <= a; ++i)
        AppendText(record, Padded(details.StName[std::size_t(i)], 12));
    for (int i = 1; i <= a; ++i)
        record.push_back(std::byte(details.RDelst[std::size_t(i)]));
    for (int i = 1; i <= a; ++i)
        AppendI32LE(record, details.elno[std::size_t(i)]);
    const std::int32_t e = std::max(details.NEltrd, 0);
    AppendI32LE(record, e);
    // Only eltnam slots 1..7 are read; any later names are written as blanks.
    for (std::int32_t m = 1; m <= e; ++m)
        AppendText(
            record,
            Padded(m <= 7 ? std::string_view(details.eltnam[std::size_t(m)]) : std::string_view(), 12));
    // All of the bytes go in as trailing values with an empty leading part.
    if (auto st = WriteRecBuf(file, {}, IsFujitsu, std::int64_t(record.size()), 1, record); !st)
        return std::move(st).tag("WriteOrgREData");

    std::vector<std::byte> names;
    for (int i = 1; i <= a; ++i) {
        if (!marked[std::size_t(i)]) continue;
        const std::int64_t s = size_of(i);
        const PStrVec& list = set_elements[std::size_t(8 - i)];
        names.clear();
        names.reserve(std::size_t(12 * (s + 1)));
        for (std::int64_t k = 1; k <= s; ++k)
            AppendText(names, Padded(list[std::size_t(k)], 12));
        // Each element record starts with the integers 1, s, s, followed by s names of 12 bytes
        // taken from positions 1..s.
        const std::int32_t header_ints[3] = {1, std::int32_t(s), std::int32_t(s)};
        if (auto st = WriteRecBuf(file, IntBytes(header_ints), IsFujitsu, s, 12, names); !st)
            return std::move(st).tag("WriteOrgREData");
    }
    return Status::ok();
}

// Writes the name and description records of a real header and, for a valid RE header, its set
// information. The value records come after this, from WriteRealFull or WriteRealSparse.
Status WriteRealStart(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("WriteRealStart"); };
    if (!header.HeadMat.is_allocated()) return fail(Status::error("HeadMat.Root=nil"));
    // Both arrays use the same reversed slot order, so they are compared slot by slot.
    for (std::size_t slot = 1; slot <= 7; ++slot)
        if (header.HeadMat.Dims[slot] != header.Dims[slot])
            return fail(Status::error("HeadMat sizes differ from the header's sizes"));
    if (auto st = WriteNameRecord(file, header, IsFujitsu); !st) return fail(std::move(st));
    const auto d = SizesOf(header);
    // The description integers are the count 7 followed by the sizes of dimensions 1..7.
    const std::int32_t ints[8] = {7, d[1], d[2], d[3], d[4], d[5], d[6], d[7]};
    // An "RE" header whose details fail ValidREDetails is written as "RL", with no set information
    // and no set-size check.
    const bool as_re = header.HeadType == "RE" && ValidREDetails(&header).is_ok();
    if (!as_re) {
        if (auto st = WriteDesc(file, "RL", header.StoreMethod, IsFujitsu, ints, header.LongName); !st)
            return fail(std::move(st));
        return Status::ok();
    }
    if (auto st = CheckSetSizes(header); !st) return fail(std::move(st));
    if (auto st = WriteDesc(file, "RE", header.StoreMethod, IsFujitsu, ints, header.LongName); !st)
        return fail(std::move(st));
    if (auto st = WriteOrgREData(file, header.RE, header.Dims, IsFujitsu, header.SetElements); !st)
        return fail(std::move(st));
    return Status::ok();
}

// Writes the full-storage value records, each holding a contiguous run of HeadMat in file order
// (dimension 1 fastest).
Status WriteRealFull(RecordFile& file, const HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("WriteRealFull"); };
    const auto d = SizesOf(header);
    // An array with an empty dimension may have other sizes whose product does not fit 64 bits.
    bool empty = false;
    for (int k = 1; k <= 7; ++k)
        empty |= d[std::size_t(k)] <= 0;
    // With an empty dimension, no values are written. The three integer-only records carry the
    // countdown 3, 2, 1: sizes, index bounds (1..size per dimension), and a closing record.
    if (empty) {
        const std::int32_t dims[9] = {3, 7, d[1], d[2], d[3], d[4], d[5], d[6], d[7]};
        const std::int32_t bounds[15] = {2, 1, d[1], 1, d[2], 1, d[3], 1, d[4], 1, d[5], 1, d[6], 1, d[7]};
        const std::int32_t last[1] = {1};
        for (std::span<const std::int32_t> ints :
             {std::span<const std::int32_t>(dims), std::span<const std::int32_t>(bounds),
              std::span<const std::int32_t>(last)})
            if (auto st = WriteInts(file, ints, IsFujitsu); !st) return fail(std::move(st));
        return Status::ok();
    }
    // J is the highest dimension for which a full slab of the lower dimensions (P values) fits
    // MaxFullBlockValues. k=1 always fits with P=1. With a limit of 1000 and sizes 10, 20, 30, 1,
    // 1, 1, 1: products stay 6000 down to k=4, then J=3 and P=200.
    int J = 1;
    std::int64_t P = 1;
    for (int k = 7; k >= 1; --k) {
        std::int64_t product = 1;
        for (int m = 1; m < k; ++m)
            product *= d[std::size_t(m)];
        if (product <= MaxFullBlockValues) {
            J = k;
            P = product;
            break;
        }
    }
    const std::int64_t DJ = d[std::size_t(J)];
    // NLoop is the number of slabs of dimension J per block. In the example, NLoop = min(1000/200,
    // 30) = 5 and NIter = 6.
    const std::int64_t NLoop = std::min(MaxFullBlockValues / P, DJ);
    const std::int64_t NIter = DJ / NLoop + (DJ % NLoop != 0 ? 1 : 0);
    std::int64_t Q = 1;
    for (int k = J + 1; k <= 7; ++k)
        Q *= d[std::size_t(k)];
    // Each block needs a bounds record and a value record, plus one sizes record in front. The
    // example gives 2*6*1+1 = 13, counted down to 1 on the last value record.
    std::int64_t krec = 2 * NIter * Q + 1;
    {
        const std::int32_t dims[9] = {std::int32_t(krec), 7, d[1], d[2], d[3], d[4], d[5], d[6], d[7]};
        if (auto st = WriteInts(file, dims, IsFujitsu); !st) return fail(std::move(st));
        --krec;
    }
    const std::span<const float> values = header.HeadMat.values();
    std::vector<std::byte> scratch;
    std::vector<std::byte> krec_bytes(4);
    // Odometer over dimensions J+1..7, giving the single subscript each block has there. It steps
    // in the same order as q.
    std::array<std::int64_t, 8> sub{}; // subscripts of dimensions J+1..7, 1-based
    for (int k = J + 1; k <= 7; ++k)
        sub[std::size_t(k)] = 1;
    for (std::int64_t q = 0; q < Q; ++q) {
        for (std::int64_t S = 1; S <= DJ; S += NLoop) {
            const std::int64_t E = std::min(S + NLoop - 1, DJ);
            std::int32_t bounds[15];
            bounds[0] = std::int32_t(krec);
            for (int k = 1; k <= 7; ++k) {
                std::int64_t lo = 1, hi = d[std::size_t(k)];
                if (k == J) lo = S, hi = E;
                if (k > J) lo = hi = sub[std::size_t(k)];
                bounds[2 * k - 1] = std::int32_t(lo);
                bounds[2 * k] = std::int32_t(hi);
            }
            if (auto st = WriteInts(file, bounds, IsFujitsu); !st) return fail(std::move(st));
            --krec;
            // Offset of the block in column-major order: q selects the stretch of P*DJ values, and
            // S-1 skips the slabs already written.
            const std::int64_t start = q * P * DJ + (S - 1) * P;
            const std::int64_t count = P * (E - S + 1);
            // The value record's leading 4 bytes carry its countdown number.
            StoreI32LE(krec_bytes.data(), std::int32_t(krec));
            const auto bytes = RealBytes(values.subspan(std::size_t(start), std::size_t(count)), scratch);
            if (auto st = WriteRecBuf(file, krec_bytes, IsFujitsu, count, 4, bytes); !st)
                return fail(std::move(st));
            --krec;
        }
        // Advances dimension J+1 first, carrying into higher dimensions when one passes its size.
        for (int k = J + 1; k <= 7; ++k) {
            if (++sub[std::size_t(k)] <= d[std::size_t(k)]) break;
            sub[std::size_t(k)] = 1;
        }
    }
    return Status::ok();
}

// Writes sparse storage: a leading record with the nonzero count, then records of at most
// MaxSparseEntries positions and values each.
Status WriteRealSparse(RecordFile& file, const HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("WriteRealSparse"); };
    const std::span<const float> values = header.HeadMat.values();
    const std::int64_t nnz = header.HeadMat.NonZeroCount;
    {
        // The integers nnz, 4, 4, followed by 80 blank bytes.
        const std::int32_t ints[3] = {std::int32_t(nnz), 4, 4};
        const std::string blanks(80, ' ');
        if (auto st = WriteRecBuf(file, IntBytes(ints), IsFujitsu, 80, 1, AsBytes(blanks)); !st)
            return fail(std::move(st));
    }
    // With no nonzeros, a single closing record 1, 0, 0 follows.
    if (nnz == 0) {
        const std::int32_t empty[3] = {1, 0, 0};
        if (auto st = WriteInts(file, empty, IsFujitsu); !st) return fail(std::move(st));
        return Status::ok();
    }
    // The number of value records, rounded up, counted down to 1 on the last.
    std::int64_t krec = nnz / MaxSparseEntries + (nnz % MaxSparseEntries != 0 ? 1 : 0);
    std::vector<std::int32_t> positions;
    std::vector<float> found;
    positions.reserve(MaxSparseEntries);
    found.reserve(MaxSparseEntries);
    std::vector<std::byte> body;
    // Each record's integers are its countdown, the total nonzero count and its own entry count.
    // It holds all positions first, then all values, as 4-byte items.
    auto flush = [&]() -> Status {
        const std::int32_t ints[3] = {std::int32_t(krec), std::int32_t(nnz), std::int32_t(positions.size())};
        body.clear();
        for (auto p : positions)
            AppendI32LE(body, p);
        for (auto v : found)
            AppendF32LE(body, v);
        auto st = WriteRecBuf(file, IntBytes(ints), IsFujitsu, std::int64_t(body.size() / 4), 4, body);
        // The countdown and buffers are reset whether or not the write succeeded.
        --krec;
        positions.clear();
        found.clear();
        return st;
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        // Zeros and NaNs are never written as entries.
        if (v == 0.0f || std::isnan(v)) continue;
        // Positions are 1-based flat indices. ChooseSparse keeps the array within 0x7FFFFFFF
        // values, so i+1 fits.
        positions.push_back(std::int32_t(i + 1));
        found.push_back(v);
        if (std::int64_t(positions.size()) == MaxSparseEntries)
            if (auto st = flush(); !st) return fail(std::move(st));
    }
    if (!positions.empty())
        if (auto st = flush(); !st) return fail(std::move(st));
    return Status::ok();
}

// Picks the storage method, then writes the header start and the values with the matching writer.
Status WriteRLData(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("WriteRLData"); };
    bool sparse = false;
    const int percent = SparsePercent();
    // An empty array is stored full whatever the setting (and its sizes need not multiply within 64 bits).
    if (percent < 100 && header.HeadMat.is_allocated() && header.HeadMat.count() > 0) {
        // Refreshes NonZeroCount, which ChooseSparse and WriteRealSparse both rely on.
        CountNonZeros(header.HeadMat);
        sparse = ChooseSparse(header.HeadMat.NonZeroCount, header.HeadMat.TotalCount, percent);
    }
    // Must be set before WriteRealStart, because the description record carries the storage method
    // and its expected integer count depends on it.
    header.StoreMethod = sparse ? "SPSE" : "FULL";
    if (auto st = WriteRealStart(file, header, IsFujitsu); !st) return fail(std::move(st));
    auto st = sparse ? WriteRealSparse(file, header, IsFujitsu) : WriteRealFull(file, header, IsFujitsu);
    if (!st) return fail(std::move(st));
    return Status::ok();
}

// Writes a 2-D integer header as blocks of whole columns.
Status Write2IData(RecordFile& file, const HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("Write2IData"); };
    const std::int32_t dim1 = header.Dim1, dim2 = header.Dim2;
    if (auto st = WriteNameRecord(file, header, IsFujitsu); !st) return fail(std::move(st));
    const std::int32_t desc[3] = {2, dim1, dim2};
    if (auto st = WriteDesc(file, "2I", header.StoreMethod, IsFujitsu, desc, header.LongName); !st)
        return fail(std::move(st));
    // An empty array gets one closing record with its sizes and bounds, and no values.
    if (dim1 <= 0 || dim2 <= 0) {
        const std::int32_t empty[7] = {1, dim1, dim2, 1, dim1, 1, dim2};
        if (auto st = WriteInts(file, empty, IsFujitsu); !st) return fail(std::move(st));
        return Status::ok();
    }
    if (header.IntArr.is_nil() || header.IntArr.last_row() < dim1 || header.IntArr.last_col() < dim2)
        return fail(
            Status::error("IntArr smaller than " + std::to_string(dim1) + " x " + std::to_string(dim2)));
    // Columns per record, at least 1 even when one column exceeds the limit. With dim1=3, dim2=5
    // and a limit of 6, this gives 2 columns and 3 records (1-2, 3-4, 5).
    const std::int64_t per_record = std::max<std::int64_t>(1, MaxFullBlockValues / dim1);
    std::int64_t krec = dim2 / per_record + (dim2 % per_record != 0 ? 1 : 0);
    std::vector<std::byte> values;
    for (std::int64_t first = 1; first <= dim2; first += per_record) {
        const std::int64_t last = std::min<std::int64_t>(first + per_record - 1, dim2);
        const std::int32_t ints[7] = {std::int32_t(krec), dim1, dim2, 1, dim1, std::int32_t(first),
                                      std::int32_t(last)};
        values.clear();
        // Values go column by column, with rows fastest.
        for (std::int64_t c = first; c <= last; ++c)
            for (std::int64_t r = 1; r <= dim1; ++r)
                AppendI32LE(values, header.IntArr.at(r, c));
        if (auto st =
                WriteRecBuf(file, IntBytes(ints), IsFujitsu, std::int64_t(values.size() / 4), 4, values);
            !st)
            return fail(std::move(st));
        --krec;
    }
    return Status::ok();
}

// Writes a string header as a single record of fixed-width strings.
Status Write1CData(RecordFile& file, const HeaderRec& header, bool IsFujitsu) {
    auto fail = [](Status st) { return std::move(st).tag("Write1CData"); };
    const std::int32_t length = header.LenString, count = header.NumStrings;
    if (length <= 0) return fail(Status::error("LenString<=0"));
    // A shortage in StringRec, which is 1-based, fails only when strings are wanted. A count of
    // zero passes even with an empty StringRec.
    if (count < 0 || std::int64_t(header.StringRec.size()) < std::int64_t(count) + 1)
        if (count != 0)
            return fail(Status::error("StringRec holds fewer than " + std::to_string(count) + " strings"));
    if (auto st = WriteNameRecord(file, header, IsFujitsu); !st) return fail(std::move(st));
    const std::int32_t desc[3] = {2, count, length};
    if (auto st = WriteDesc(file, "1C", header.StoreMethod, IsFujitsu, desc, header.LongName); !st)
        return fail(std::move(st));
    std::vector<std::byte> strings;
    strings.reserve(std::size_t(count) * std::size_t(length));
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::string& text = header.StringRec[std::size_t(i)];
        // Each string is cut to 255 characters, then padded or truncated to LenString.
        AppendText(strings, Padded(std::string_view(text).substr(0, 255), std::size_t(length)));
    }
    // The integers 1, count, count, followed by count strings of LenString bytes each.
    const std::int32_t ints[3] = {1, count, count};
    if (auto st = WriteRecBuf(file, IntBytes(ints), IsFujitsu, count, length, strings); !st)
        return fail(std::move(st));
    return Status::ok();
}

// "RL" and "RE" share one writer. Any other type word fails with no record written.
Status WriteHead(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    const std::string tag = "WriteHead:" + header.Name;
    const std::string& type = header.HeadType;
    Status st = Status::ok();
    if (type == "RL" || type == "RE")
        st = WriteRLData(file, header, IsFujitsu);
    else if (type == "1C")
        st = Write1CData(file, header, IsFujitsu);
    else if (type == "2I")
        st = Write2IData(file, header, IsFujitsu);
    else
        st = Status::error("unknown header type: \"" + type + "\"");
    // Every result of the write is tagged with the header's name.
    return std::move(st).tag(tag);
}

// Checks and completes the image before any file is created, so a faulty image never touches the
// disk.
Status WriteHarFile(const std::string& name, std::string_view program_name, std::string_view time_text,
                    HarFileRec& image) {
    auto fail = [](Status st) { return std::move(st).tag("WriteHarFile"); };
    if (auto st = CompleteHarFile(image); !st) return fail(std::move(st));
    std::string findings;
    if (auto st = CheckHarFile(image, findings); !st) return fail(std::move(st));
    // Any text that CheckHarFile reports fails the write, even when its own status is ok.
    if (!findings.empty()) return fail(Status::error(findings));

    // The file appears only when complete, so a failed write leaves an existing file as it was.
    RecordFile file;
    if (auto st = CreateReplacingLaheyFile(file, name, image.IsFujitsu, tarnex::ReplaceMode::Replace); !st)
        return fail(std::move(st));
    // Every failure after creation abandons the new file before returning.
    auto abandon = [&](Status st) {
        file.Abandon();
        return fail(std::move(st));
    };
    // These change the image itself, so the date and program headers are in place when
    // WriteAllHeaders writes them.
    if (auto st = SetCreationDateHeader(image, time_text); !st) return abandon(std::move(st));
    if (auto st = SetCreatingProgHeader(image, program_name); !st) return abandon(std::move(st));
    if (auto st = WriteAllHeaders(file, image); !st) return abandon(std::move(st));
    // A failure in Close is returned without calling Abandon.
    if (auto st = file.Close(); !st) return fail(std::move(st));
    return Status::ok();
}

} // namespace har
