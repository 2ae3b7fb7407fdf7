/*
 * Reads and writes length-framed records in two framings. In the Fujitsu framing, each record sits
 * between two copies of its length stored as 4-byte little-endian integers. In the Old Lahey
 * framing, the file starts with a marker byte, each record's leading marker takes 1 to 4 bytes,
 * and its trailer holds a check value equal to the length plus the leading marker's size. A read
 * goes through StartLaheyRec, which takes the marker and checks it against MaxHarBuf and the
 * remaining file size, and then FinishLaheyRec, which returns either a view of the file's own
 * buffer or a span in one buffer shared by the whole process; either one is valid only until the
 * next read. GetRecBuf splits a record into a 4-byte prefix, integer bytes and fixed-size
 * elements, which is the layout WriteRecBuf produces. Every failure collects the tags of the
 * routines it passes through.
 */
#include "harlib/fortran_records.hpp"

#include "harlib/byte_order.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace har {
namespace {

// The process-wide record buffer. It grows on demand, so a program that only meets small records
// never holds the full MaxHarBuf + 1 bytes.
struct RecordBuffer {
    // One buffer serves every RecordFile in the process, so a span it hands out is overwritten by
    // the next large record that is read.
    std::unique_ptr<std::byte[]> data;
    std::size_t capacity = 0;
};
RecordBuffer& HarBuf() {
    static RecordBuffer buffer;
    return buffer;
}

// Room for `length` bytes; the length has been checked against MaxHarBuf.
Result<std::byte*> ReserveHarBuf(std::int64_t length) {
    RecordBuffer& buf = HarBuf();
    // A zero length still reserves one byte, so the pointer returned is never null.
    const std::size_t need = std::size_t(std::max<std::int64_t>(length, 1));
    if (need > buf.capacity) {
        const std::size_t limit = std::size_t(MaxHarBuf) + 1;
        // The new capacity is the largest of the need, twice the old capacity and 64 KiB, capped
        // at MaxHarBuf + 1. From empty, a need of 100 gives 65536; from 65536, a need of 70000
        // gives 131072. The old contents are not copied.
        const std::size_t grown =
            std::min(limit, std::max<std::size_t>(need, std::max<std::size_t>(buf.capacity * 2, 65536)));
        std::unique_ptr<std::byte[]> fresh(new (std::nothrow) std::byte[grown]);
        // When the allocation fails, the previous buffer and capacity stay as they were.
        if (!fresh) return Status::error("Out of Memory - HarBuf");
        buf.data = std::move(fresh);
        buf.capacity = grown;
    }
    return buf.data.get();
}

// A record claims more bytes than the file still holds: the read would stop short, so fail as it
// would without first making room for the claimed length.
bool ClaimsPastEnd(const RecordFile& file, std::int64_t length) {
    const std::int64_t left = file.remaining();
    // A negative remaining count means the size is unknown, and then no length is treated as
    // running past the end.
    return left >= 0 && length > left;
}

Status UnexpectedEof() {
    return Status::error("Unexpected end-of-file").tag("FileRead");
}

} // namespace

std::size_t HarBufCapacity() noexcept {
    return HarBuf().capacity;
}

// ---- Old Lahey length markers -------------------------------------------------------------------

int LaheyExtraBytes(std::int64_t v) {
    // The number of extra bytes follows from v / 64: values below 64 need none, below 16384 one,
    // below 4194304 two, and anything larger three.
    const std::int64_t high = v / 64;
    if (high < 1) return 0;
    if (high < 256) return 1;
    if (high < 65536) return 2;
    return 3;
}

int LaheyTrailerSize(std::int64_t c) {
    return LaheyExtraBytes(c) + 1;
}

int EncodeLaheyLeading(std::int64_t L, std::array<std::byte, 4>& out) {
    const int n = LaheyExtraBytes(L);
    // The first byte holds L % 64 in its top six bits and the extra-byte count in its low two
    // bits. The extra bytes then carry L / 64, least significant first. For L = 100 this gives 145
    // then 1, and the function returns 2.
    out[0] = std::byte(((L % 64) * 4) | n);
    std::int64_t high = L / 64;
    for (int i = 1; i <= n; ++i, high /= 256)
        out[std::size_t(i)] = std::byte(high % 256);
    return n + 1;
}

int EncodeLaheyTrailing(std::int64_t C, std::array<std::byte, 4>& out) {
    const int k = LaheyTrailerSize(C);
    std::int64_t high = C / 64;
    // Extra bytes most significant first, so the least significant sits just before the last byte.
    for (int i = k - 2; i >= 0; --i, high /= 256)
        out[std::size_t(i)] = std::byte(high % 256);
    out[std::size_t(k - 1)] = std::byte(((C % 64) * 4) | (k - 1));
    return k;
}

// ---- Reading ------------------------------------------------------------------------------------

Status FileRead(RecordFile& file, std::span<std::byte> dst) {
    auto got = file.Read(dst);
    if (!got) return std::move(got).status().tag("FileRead");
    // A read that stops short is reported as an unexpected end of file, never as a partial
    // success.
    if (*got < dst.size()) return UnexpectedEof();
    return Status::ok();
}

Result<bool> FileReadEof(RecordFile& file, std::span<std::byte> dst) {
    auto got = file.Read(dst);
    if (!got) return std::move(got).status().tag("FileRead");
    // There are three outcomes: a full read gives false, no bytes at all gives true (a clean end
    // of file), and a partial read is an error.
    if (*got == dst.size()) return false;
    if (*got == 0) return true;
    return UnexpectedEof();
}

Result<LaheyLength> GetRecLenA(RecordFile& file) {
    std::array<std::byte, 4> bytes{};
    // Only the first byte is read with end-of-file detection, so a file that ends cleanly between
    // records reports eof rather than an error.
    auto eof = FileReadEof(file, std::span(bytes).first(1));
    if (!eof) return std::move(eof).status().tag("GetRecLenA");
    LaheyLength result;
    if (*eof) {
        result.eof = true;
        return result;
    }
    // This is the reverse of EncodeLaheyLeading: the bytes 145 and 1 give n = 1 and L = 36 + 1 *
    // 64 = 100.
    const int n = int(std::to_integer<unsigned>(bytes[0]) & 3);
    std::int64_t L = std::to_integer<unsigned>(bytes[0]) >> 2;
    if (n > 0) {
        if (auto st = FileRead(file, std::span(bytes).subspan(1, std::size_t(n))); !st)
            return std::move(st).tag("GetRecLenA");
        std::int64_t scale = 64;
        for (int i = 1; i <= n; ++i, scale *= 256)
            L += std::int64_t(std::to_integer<unsigned>(bytes[std::size_t(i)])) * scale;
    }
    result.length = L;
    // The check value is the record length plus the size of the leading marker (100 + 1 + 1 = 102
    // in the example above), and the trailer must encode exactly this value.
    result.check = L + n + 1;
    return result;
}

namespace {

// The k = LaheyTrailerSize(check) bytes of an Old Lahey trailing marker against the check value.
Status LaheyTrailerMatches(std::span<const std::byte> bytes, std::int64_t check) {
    const std::size_t k = bytes.size();
    const unsigned last = std::to_integer<unsigned>(bytes[k - 1]);
    // The low two bits of the last byte must equal k - 1. Because k was chosen from the expected
    // check value, a trailer built for a different size fails here before any value is compared.
    if ((last & 3) != k - 1) return Status::error("Bad NExtraCheck value");
    std::int64_t value = last >> 2;
    std::int64_t scale = 64;
    // The loop walks back from the byte just before the last one, which is the least significant
    // extra byte, and multiplies the scale by 256 at each earlier byte.
    for (std::size_t i = k - 1; i-- > 0; scale *= 256)
        value += std::int64_t(std::to_integer<unsigned>(bytes[i])) * scale;
    if (value != check) return Status::error("Bad RecLenCheck value");
    return Status::ok();
}

Status FujiTrailerMatches(std::span<const std::byte> bytes, std::int64_t length) {
    // A Fujitsu trailer simply repeats the record length as a little-endian int32.
    if (LoadI32LE(bytes.data()) != length) return Status::error("Bad RecLenCheck value");
    return Status::ok();
}

} // namespace

Status ChkRecLen(RecordFile& file, std::int64_t check) {
    const int k = LaheyTrailerSize(check);
    std::array<std::byte, 4> bytes{};
    const auto trailer = std::span(bytes).first(std::size_t(k));
    if (auto st = FileRead(file, trailer); !st) return std::move(st).tag("ChkRecLen");
    return LaheyTrailerMatches(trailer, check).tag("ChkRecLen");
}

Result<FujiLength> FujiGetRecLen(RecordFile& file) {
    std::array<std::byte, 4> bytes{};
    auto eof = FileReadEof(file, bytes);
    if (!eof) return std::move(eof).status().tag("FujiGetRecLen");
    FujiLength result;
    if (*eof) {
        result.eof = true;
        return result;
    }
    result.length = LoadI32LE(bytes.data());
    // A negative length is rejected here, but there is no upper bound at this point; callers
    // compare the length with MaxHarBuf.
    if (result.length < 0) return Status::error("RecLen<0").tag("FujiGetRecLen");
    return result;
}

Status FujiChkRecLen(RecordFile& file, std::int64_t length) {
    std::array<std::byte, 4> bytes{};
    if (auto st = FileRead(file, bytes); !st) return std::move(st).tag("FujiChkRecLen");
    return FujiTrailerMatches(bytes, length).tag("FujiChkRecLen");
}

namespace {

// The leading marker of a record with the checks made before any of its data is read.
struct RecordStart {
    std::int64_t length = 0;
    std::int64_t check = 0; // Old Lahey only
    bool eof = false;
};

// Failures end with " [GetLaheyRecA]", as every failure of reading a record does.
Result<RecordStart> StartLaheyRec(RecordFile& file, bool IsFujitsu) {
    RecordStart start;
    if (IsFujitsu) {
        auto marker = FujiGetRecLen(file);
        if (!marker) return std::move(marker).status().tag("GetLaheyRecA");
        // At end of file the result has its eof flag set and no length, so callers must test eof
        // before they use the length.
        if (marker->eof) return RecordStart{0, 0, true};
        start.length = marker->length;
        if (start.length > MaxHarBuf)
            return Status::error("File record too long: is " + std::to_string(start.length) + "; max is " +
                                 std::to_string(MaxHarBuf))
                .tag("GetLaheyRecA");
    } else {
        auto marker = GetRecLenA(file);
        if (!marker) return std::move(marker).status().tag("GetLaheyRecA");
        if (marker->eof) return RecordStart{0, 0, true};
        start.length = marker->length;
        start.check = marker->check;
        // Records longer than MaxHarBuf are refused before any room is reserved for them.
        if (start.length > MaxHarBuf) return Status::error("File record too long").tag("GetLaheyRecA");
    }
    // This check runs before FinishLaheyRec, so a damaged length that claims more than the file
    // holds never makes HarBuf grow.
    if (ClaimsPastEnd(file, start.length)) return UnexpectedEof().tag("GetLaheyRecA");
    return start;
}

Status CheckTrailer(RecordFile& file, const RecordStart& start, bool IsFujitsu) {
    return IsFujitsu ? FujiChkRecLen(file, start.length) : ChkRecLen(file, start.check);
}

// The rest of a record whose leading marker (and maybe the start of its data) has been read: the last
// rest_size bytes of its data and its trailing marker.
Result<std::span<const std::byte>> FinishLaheyRec(RecordFile& file, const RecordStart& start,
                                                  std::int64_t rest_size, bool IsFujitsu) {
    const std::int64_t length = start.length;
    // The size of an Old Lahey trailer depends on the check value, not on the length; a Fujitsu
    // trailer is always 4 bytes.
    const std::size_t trailer_size = IsFujitsu ? 4 : std::size_t(LaheyTrailerSize(start.check));
    const std::size_t data_size = std::size_t(rest_size);
    if (data_size + trailer_size <= RecordFile::max_view()) {
        // Records of ordinary size are handed out from the file's buffer without a copy; the
        // trailing marker is taken in the same view, since any further read may reuse the buffer.
        auto view = file.View(data_size + trailer_size);
        if (!view) return std::move(view).status().tag("FileRead").tag("GetLaheyRecA");
        // A view shorter than the data means the data itself ran out; a view that is short only
        // within the trailer is reported below under the name of the trailer routine.
        if (view->size() < data_size) return UnexpectedEof().tag("GetLaheyRecA");
        const std::span<const std::byte> trailer = view->subspan(data_size);
        const char* const routine = IsFujitsu ? "FujiChkRecLen" : "ChkRecLen";
        if (trailer.size() < trailer_size) return UnexpectedEof().tag(routine).tag("GetLaheyRecA");
        Status matches =
            IsFujitsu ? FujiTrailerMatches(trailer, length) : LaheyTrailerMatches(trailer, start.check);
        if (!matches) return std::move(matches).tag(routine).tag("GetLaheyRecA");
        // The span points into the file's buffer and is valid only until the next read on this
        // file.
        return view->first(data_size);
    }
    // Records too large for one view are read into the shared HarBuf, and their trailer is then
    // read and checked separately.
    auto room = ReserveHarBuf(rest_size);
    if (!room) return std::move(room).status().tag("GetLaheyRecA");
    const std::span<std::byte> data(*room, data_size);
    if (auto st = FileRead(file, data); !st) return std::move(st).tag("GetLaheyRecA");
    if (auto st = CheckTrailer(file, start, IsFujitsu); !st) return std::move(st).tag("GetLaheyRecA");
    return std::span<const std::byte>(data);
}

} // namespace

Result<RecordRead> GetLaheyRecA(RecordFile& file, bool IsFujitsu) {
    auto start = StartLaheyRec(file, IsFujitsu);
    if (!start) return std::move(start).status();
    // At end of file the result is an empty span with eof set, which is not an error.
    if (start->eof) return RecordRead{{}, true};
    auto data = FinishLaheyRec(file, *start, start->length, IsFujitsu);
    if (!data) return std::move(data).status();
    return RecordRead{*data, false};
}

namespace {

// ReadLaheyRec once the leading marker has been read.
Result<std::span<const std::byte>> FinishReadLaheyRec(RecordFile& file, const RecordStart& start,
                                                      bool IsFujitsu) {
    // An end of file where a record must follow leaves no text of its own: the callers' tags say
    // where it happened.
    if (start.eof) return Status::error("");
    auto data = FinishLaheyRec(file, start, start.length, IsFujitsu);
    if (!data) return std::move(data).status().tag("ReadLaheyRec");
    return data;
}

} // namespace

Result<std::span<const std::byte>> ReadLaheyRec(RecordFile& file, bool IsFujitsu) {
    auto start = StartLaheyRec(file, IsFujitsu);
    if (!start) return std::move(start).status().tag("ReadLaheyRec");
    return FinishReadLaheyRec(file, *start, IsFujitsu);
}

// Steps from record to record until it finds one exactly 4 bytes long, which it takes as a header
// name. It returns false on a clean end of file that falls between records.
Result<bool> SkipHead(RecordFile& file, std::array<char, 4>& destination, bool IsFujitsu) {
    for (;;) {
        std::int64_t length = 0;
        std::int64_t check = 0;
        if (IsFujitsu) {
            auto marker = FujiGetRecLen(file);
            if (!marker) return std::move(marker).status().tag("SkipHead");
            if (marker->eof) return false;
            length = marker->length;
        } else {
            auto marker = GetRecLenA(file);
            if (!marker) return std::move(marker).status().tag("SkipHead");
            if (marker->eof) return false;
            length = marker->length;
            check = marker->check;
        }
        // Only a record of exactly 4 bytes counts as a name; records of any other length are
        // skipped unread.
        if (length == 4) {
            std::array<std::byte, 4> name{};
            if (auto st = FileRead(file, name); !st) return std::move(st).tag("SkipHead");
            Status trailer = IsFujitsu ? FujiChkRecLen(file, 4) : ChkRecLen(file, check);
            if (!trailer) return std::move(trailer).tag("SkipHead");
            for (std::size_t i = 0; i < 4; ++i)
                destination[i] = char(std::to_integer<unsigned char>(name[i]));
            return true;
        }
        // A record that runs past the end of the file is a damaged file, not the end of the
        // headers: moving the position would hide the damage, the Old Lahey trailer being skipped
        // unchecked.
        const std::int64_t skip = IsFujitsu ? length : length + LaheyTrailerSize(check);
        if (ClaimsPastEnd(file, skip)) return UnexpectedEof().tag("SkipHead");
        // In the Old Lahey framing, the skip covers the trailer too, so that trailer is never
        // checked. In the Fujitsu framing, only the data is skipped and the 4-byte trailer is then
        // read and compared.
        if (auto st = file.Skip(skip); !st) return std::move(st).tag("SkipHead");
        if (IsFujitsu) {
            if (auto st = FujiChkRecLen(file, length); !st) return std::move(st).tag("SkipHead");
        }
    }
}

Result<HeadName> GetHead(RecordFile& file, bool IsFujitsu) {
    std::array<char, 4> name{};
    auto found = SkipHead(file, name, IsFujitsu);
    if (!found) return std::move(found).status().tag("GetHead");
    HeadName head;
    head.found = *found;
    if (!head.found) {
        // When no name record remains, the name is four blanks and found is false.
        head.name = std::string(FourBlanks);
        return head;
    }
    head.name.assign(name.begin(), name.end());
    // Only the ASCII letters a to z are upper-cased, so a name found as "prod" is returned as
    // "PROD".
    for (char& c : head.name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return head;
}

namespace {

Status CheckRecLayout(std::int64_t nIntBytes, std::int64_t sizelms) {
    // A zero element size is refused here because SplitRecBuf takes the remainder modulo the
    // element size.
    if (sizelms == 0) return Status::error("sizelms=0");
    if (sizelms < 0 || nIntBytes < 0)
        return Status::error("Bad record layout " + std::to_string(nIntBytes) + "/" +
                             std::to_string(sizelms));
    return Status::ok();
}

// The layout is a 4-byte prefix, then nIntBytes integer bytes, then elements of sizelms bytes
// each. For example, a 40-byte record with 12 integer bytes and 4-byte elements holds 6 elements.
Result<RecBuf> SplitRecBuf(std::span<const std::byte> data, std::int64_t nIntBytes, std::int64_t sizelms) {
    const std::int64_t L = std::int64_t(data.size());
    if (L < nIntBytes + 4)
        return Status::error("Record too Short " + std::to_string(L) + "/" + std::to_string(nIntBytes + 4));
    const std::int64_t rest = L - nIntBytes - 4;
    // Element bytes that are not a whole number of elements, such as 25 bytes of 4-byte elements,
    // are refused.
    if (rest % sizelms != 0) return Status::error("Non-Unit Record Length");
    RecBuf result;
    // Both parts are views into the record's own bytes and are not copies, so they share its
    // lifetime.
    result.ints = data.subspan(4, std::size_t(nIntBytes));
    result.elements = data.subspan(std::size_t(4 + nIntBytes));
    result.count = rest / sizelms;
    return result;
}

} // namespace

Result<RecBuf> GetRecBuf(RecordFile& file, std::int64_t nIntBytes, std::int64_t sizelms, bool IsFujitsu) {
    if (auto st = CheckRecLayout(nIntBytes, sizelms); !st) return std::move(st).tag("GetRecBuf");
    auto record = ReadLaheyRec(file, IsFujitsu);
    if (!record) return std::move(record).status().tag("GetRecBuf");
    auto split = SplitRecBuf(*record, nIntBytes, sizelms);
    if (!split) return std::move(split).status().tag("GetRecBuf");
    return split;
}

// Reads one record in pieces. The prefix and the integers go straight into ints, then place(ints,
// element_bytes) may offer room for the elements. When that room is exactly the size of the
// elements, they are read into it and placed is set; otherwise the rest is read as GetRecBuf would
// read it.
Result<RecBufInto> GetRecBufInto(RecordFile& file, std::span<std::byte> ints, std::int64_t sizelms,
                                 bool IsFujitsu, const ElementRoom& place) {
    const std::int64_t nIntBytes = std::int64_t(ints.size());
    if (auto st = CheckRecLayout(nIntBytes, sizelms); !st) return std::move(st).tag("GetRecBuf");
    auto start = StartLaheyRec(file, IsFujitsu);
    if (!start) return std::move(start).status().tag("ReadLaheyRec").tag("GetRecBuf");
    RecBufInto result;
    // A record too short to hold the prefix and integers is read whole, so that it fails with the
    // same messages as GetRecBuf.
    if (start->eof || start->length < 4 + nIntBytes) {
        // No integer part to show: read whole, to fail as GetRecBuf does.
        auto record = FinishReadLaheyRec(file, *start, IsFujitsu);
        if (!record) return std::move(record).status().tag("GetRecBuf");
        auto split = SplitRecBuf(*record, nIntBytes, sizelms);
        if (!split) return std::move(split).status().tag("GetRecBuf");
        result.record = *split;
        return result;
    }
    // The reads of a record read whole, in pieces; a short one fails as it would.
    auto fail = [](Status st) {
        return std::move(st).tag("GetLaheyRecA").tag("ReadLaheyRec").tag("GetRecBuf");
    };
    // The 4-byte prefix, which SplitRecBuf skips over, is read here and discarded.
    std::array<std::byte, 4> unused{};
    if (auto st = FileRead(file, unused); !st) return fail(std::move(st));
    if (auto st = FileRead(file, ints); !st) return fail(std::move(st));
    const std::int64_t element_bytes = start->length - 4 - nIntBytes;
    const bool whole_elements = element_bytes % sizelms == 0;
    // place is called only when the element bytes divide evenly and a callback is set. The room it
    // returns is used only if its size equals element_bytes exactly.
    const std::span<std::byte> room =
        whole_elements && place ? place(ints, element_bytes) : std::span<std::byte>{};
    result.record.ints = ints;
    // This count is computed before divisibility is known, but it is returned only on the paths
    // where the element bytes divide evenly.
    result.record.count = element_bytes / sizelms;
    if (element_bytes > 0 && std::int64_t(room.size()) == element_bytes) {
        if (auto st = FileRead(file, room); !st) return fail(std::move(st));
        if (auto st = CheckTrailer(file, *start, IsFujitsu); !st) return fail(std::move(st));
        result.record.elements = room;
        result.placed = true;
        return result;
    }
    auto rest = FinishLaheyRec(file, *start, element_bytes, IsFujitsu);
    if (!rest) return std::move(rest).status().tag("ReadLaheyRec").tag("GetRecBuf");
    // The check for whole elements comes after the rest of the record and its trailer have been
    // read, so a trailer error is reported first, and this error leaves the file positioned after
    // the record.
    if (!whole_elements) return Status::error("Non-Unit Record Length").tag("GetRecBuf");
    result.record.elements = *rest;
    return result;
}

Result<RecInts> GetRecBufInts(RecordFile& file, int NumInt, bool IsFujitsu) {
    // NumInt must lie between 0 and LenIntsArr. The bound is checked before the sign, so both
    // limits are enforced before any read.
    if (NumInt > LenIntsArr)
        return Status::error("NumInt(" + std::to_string(NumInt) + ")>LenIntsArr(" +
                             std::to_string(LenIntsArr) + ")")
            .tag("GetRecBufInts");
    if (NumInt < 0) return Status::error("NumInt(" + std::to_string(NumInt) + ")<0").tag("GetRecBufInts");
    // An element size of 1 accepts any number of bytes after the integers, and those bytes come
    // back as rest.
    auto record = GetRecBuf(file, 4 * std::int64_t(NumInt), 1, IsFujitsu);
    if (!record) return std::move(record).status();
    RecInts result;
    for (int i = 1; i <= NumInt; ++i)
        result.ints[i] = LoadI32LE(record->ints.data() + 4 * (i - 1));
    result.rest = record->elements;
    return result;
}

// ---- Writing ------------------------------------------------------------------------------------

namespace {

Status WriteFileMarker(RecordFile& file, bool IsFujitsu) {
    // Fujitsu files have no file marker; only Old Lahey files begin with LaheyFileMarker.
    if (IsFujitsu) return Status::ok();
    const std::byte marker[1] = {LaheyFileMarker};
    return file.Write(marker);
}

} // namespace

Status CreateLaheyFile(RecordFile& file, const std::string& name, bool IsFujitsu) {
    if (!file.Create(name))
        return Status::error("Can't create file: " + name + " (" + std::strerror(errno) + ")")
            .tag("CreateLaheyFile");
    return WriteFileMarker(file, IsFujitsu).tag("CreateLaheyFile");
}

Status CreateReplacingLaheyFile(RecordFile& file, const std::string& name, bool IsFujitsu,
                                tarnex::ReplaceMode mode) {
    if (auto st = file.CreateReplacing(name, mode); !st) return std::move(st).tag("CreateLaheyFile");
    return WriteFileMarker(file, IsFujitsu).tag("CreateLaheyFile");
}

namespace {

// The lengths a framing can carry; a longer record would be written with a wrong marker.
Status CheckWritableLength(std::int64_t length, bool IsFujitsu) {
    // A Fujitsu length must fit a signed int32. For Old Lahey, the check value (the length plus
    // the leading marker's size) must not exceed MaxLaheyMarkerValue.
    const bool fits =
        IsFujitsu ? length <= 0x7FFFFFFF : length + LaheyExtraBytes(length) + 1 <= MaxLaheyMarkerValue;
    if (fits) return Status::ok();
    return Status::error("Record too long to write: " + std::to_string(length));
}

Status WriteLeading(RecordFile& file, std::int64_t length, bool IsFujitsu) {
    std::array<std::byte, 4> marker{};
    if (IsFujitsu) {
        StoreI32LE(marker.data(), std::int32_t(length));
        return file.Write(marker);
    }
    const int size = EncodeLaheyLeading(length, marker);
    return file.Write(std::span(marker).first(std::size_t(size)));
}

Status WriteTrailing(RecordFile& file, std::int64_t length, bool IsFujitsu) {
    std::array<std::byte, 4> marker{};
    if (IsFujitsu) {
        StoreI32LE(marker.data(), std::int32_t(length));
        return file.Write(marker);
    }
    // The trailer encodes length + extra bytes + 1, the same check value that GetRecLenA derives
    // when the record is read back.
    const int size = EncodeLaheyTrailing(length + LaheyExtraBytes(length) + 1, marker);
    return file.Write(std::span(marker).first(std::size_t(size)));
}

} // namespace

Status WriteLaheyRec(RecordFile& file, std::span<const std::byte> data, bool IsFujitsu) {
    const std::int64_t length = std::int64_t(data.size());
    if (auto st = CheckWritableLength(length, IsFujitsu); !st) return std::move(st).tag("WriteLaheyRec");
    if (auto st = WriteLeading(file, length, IsFujitsu); !st) return std::move(st).tag("WriteLaheyRec");
    if (auto st = file.Write(data); !st) return std::move(st).tag("WriteLaheyRec");
    if (auto st = WriteTrailing(file, length, IsFujitsu); !st) return std::move(st).tag("WriteLaheyRec");
    return Status::ok();
}

Status WriteRecBuf(RecordFile& file, std::span<const std::byte> ints, bool IsFujitsu, std::int64_t count,
                   std::int64_t sizelms, std::span<const std::byte> elements) {
    // A count or element size that does not match the bytes given would write a record whose
    // markers disagree with its contents.
    if (count < 0 || sizelms < 0 || (count > 0 && sizelms > std::int64_t(elements.size()) / count))
        return Status::error("Count<>LenElms").tag("WriteRecBuf");
    // Because sizelms <= elements.size() / count, the product is at most elements.size(), so it
    // cannot overflow; any element bytes beyond it are not written.
    const std::int64_t element_bytes = count * sizelms;
    // The 4 bytes added here are the FourBlanks prefix written below, which gives the same layout
    // that SplitRecBuf expects on reading.
    const std::int64_t length = std::int64_t(ints.size()) + element_bytes + 4;
    if (auto st = CheckWritableLength(length, IsFujitsu); !st) return std::move(st).tag("WriteRecBuf");
    if (auto st = WriteLeading(file, length, IsFujitsu); !st) return std::move(st).tag("WriteRecBuf");
    if (auto st = file.Write(AsBytes(FourBlanks)); !st) return std::move(st).tag("WriteRecBuf");
    if (!ints.empty()) {
        if (auto st = file.Write(ints); !st) return std::move(st).tag("WriteRecBuf");
    }
    if (element_bytes > 0) {
        if (auto st = file.Write(elements.first(std::size_t(element_bytes))); !st)
            return std::move(st).tag("WriteRecBuf");
    }
    if (auto st = WriteTrailing(file, length, IsFujitsu); !st) return std::move(st).tag("WriteRecBuf");
    return Status::ok();
}

Status CloseLaheyFile(RecordFile& file) {
    // Closing is the last step, and any failure it reports is tagged with CloseLaheyFile.
    return file.Close().tag("CloseLaheyFile");
}

} // namespace har
