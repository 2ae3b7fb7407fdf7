#pragma once
// Fortran unformatted sequential record files in the two framings HAR files come in:
//
//   Old Lahey (IsFujitsu = false): a 0xFD byte, then per record a variable-length leading marker
//   (1-4 bytes: low 6 bits of the length in the upper 6 bits of the first byte, the count of extra
//   bytes in its low 2 bits, then length div 64 little-endian), the data, and a trailing marker
//   holding the byte count from the start of the leading marker to the end of the data, written
//   in reverse byte order.
//
//   New Fujitsu (IsFujitsu = true): per record a 32-bit little-endian length, the data, the length
//   again.
//
// Every routine returns a Status (or Result) whose message ends with the routine's own " [Name]"
// tag on failure. The spans handed out for a record point into the file's read buffer or, for a
// record larger than that buffer, into the process-wide record buffer HarBuf; either way they stay
// valid only until the next record is read.

#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace har {

// The largest record read into HarBuf.
inline constexpr std::int64_t MaxHarBuf = 88'000'000;
// The largest value an Old Lahey length marker can carry.
inline constexpr std::int64_t MaxLaheyMarkerValue = 1'073'741'823;
// A file this large (in KB, bytes div 1024) or larger is skipped through by reading.
inline constexpr std::int64_t SkipByReadingKB = 2'097'151;
// The first byte of an Old Lahey file.
inline constexpr std::byte LaheyFileMarker{0xFD};
// Fills the first 4 bytes of every data record; also the header name when no header is left.
inline constexpr std::string_view FourBlanks = "    ";

// Display names of the framings, indexed by IsFujitsu.
inline constexpr std::array<std::string_view, 2> FlavourNames = {"Old Lahey", "New Fujitsu"};
constexpr std::string_view FlavourName(bool IsFujitsu) {
    return FlavourNames[IsFujitsu ? 1 : 0];
}

inline constexpr int LenIntsArr = 15;

// Up to 15 integers of a record, indexed from 1 like their positions in the record.
template <class Int> struct IntsArr {
    std::array<Int, LenIntsArr> values{};
    Int& operator[](int i) { return values[std::size_t(i - 1)]; }
    const Int& operator[](int i) const { return values[std::size_t(i - 1)]; }
};
using TIntsArr = IntsArr<std::int32_t>;
using TInt64Arr = IntsArr<std::int64_t>;

// ---- Old Lahey length markers -------------------------------------------------------------------

// Number of extra bytes (0-3) the leading marker of value v needs.
int LaheyExtraBytes(std::int64_t v);
// Size in bytes (1-4) of the trailing marker of check value c.
int LaheyTrailerSize(std::int64_t c);
// The leading marker of a record of length L, first byte first; returns its size.
int EncodeLaheyLeading(std::int64_t L, std::array<std::byte, 4>& out);
// The trailing marker of check value C, in file order (most significant extra byte first, the byte
// holding the extra count last); returns its size.
int EncodeLaheyTrailing(std::int64_t C, std::array<std::byte, 4>& out);

// ---- Reading ------------------------------------------------------------------------------------

// Reads exactly dst.size() bytes; a short read fails with "Unexpected end-of-file [FileRead]".
Status FileRead(RecordFile& file, std::span<std::byte> dst);
// Reads dst.size() bytes. All arrived: false. None arrived: true (end of file). Some but not all:
// "Unexpected end-of-file [FileRead]".
Result<bool> FileReadEof(RecordFile& file, std::span<std::byte> dst);

struct LaheyLength {
    std::int64_t length = 0; // L
    std::int64_t check = 0;  // C = L + extra bytes + 1
    bool eof = false;
};
// Old Lahey leading marker.
Result<LaheyLength> GetRecLenA(RecordFile& file);
// Old Lahey trailing marker: "Bad NExtraCheck value" / "Bad RecLenCheck value".
Status ChkRecLen(RecordFile& file, std::int64_t check);

struct FujiLength {
    std::int64_t length = 0;
    bool eof = false;
};
// New Fujitsu leading length: "RecLen<0" for a negative length.
Result<FujiLength> FujiGetRecLen(RecordFile& file);
// New Fujitsu trailing length: "Bad RecLenCheck value".
Status FujiChkRecLen(RecordFile& file, std::int64_t length);

struct RecordRead {
    std::span<const std::byte> data; // valid until the next record is read
    bool eof = false;
};
// Reads the next record; end of file at a record boundary is success with eof set.
// A record longer than MaxHarBuf fails with "File record too long: is L; max is 88000000"
// (New Fujitsu) or "File record too long" (Old Lahey).
Result<RecordRead> GetLaheyRecA(RecordFile& file, bool IsFujitsu);
// GetLaheyRecA where the end of the file is a failure with an empty message.
Result<std::span<const std::byte>> ReadLaheyRec(RecordFile& file, bool IsFujitsu);

// Recognises the framing of a named file by reading up to 5 records: true = New Fujitsu.
Result<bool> IsWhichLaheyFile(const std::string& name);
// IsWhichLaheyFile with the framing discarded.
Status IsLaheyFile(const std::string& name);
// Recognises the framing, opens the file for reading and positions it at the first record.
Result<bool> OpenLaheyFile(RecordFile& file, const std::string& name);

// Finds the next record of exactly 4 bytes and puts its bytes in destination; other records are
// skipped whatever their length. Returns found = false at the end of the file.
Result<bool> SkipHead(RecordFile& file, std::array<char, 4>& destination, bool IsFujitsu);

struct HeadName {
    std::string name; // 4 characters, upper case; FourBlanks when not found
    bool found = false;
};
// SkipHead with the name upper-cased.
Result<HeadName> GetHead(RecordFile& file, bool IsFujitsu);

struct RecBuf {
    std::span<const std::byte> ints;     // nIntBytes bytes from byte 4 of the record
    std::span<const std::byte> elements; // the rest of the record
    std::int64_t count = 0;              // elements.size() / sizelms
};
// Reads a data record: 4 bytes not inspected, an integer part of nIntBytes, then elements of
// sizelms bytes each. "sizelms=0", "Record too Short L/(nIntBytes+4)", "Non-Unit Record Length".
Result<RecBuf> GetRecBuf(RecordFile& file, std::int64_t nIntBytes, std::int64_t sizelms, bool IsFujitsu);

// Where the elements of a record go: given the record's integer part and the number of bytes of its
// elements, a room of exactly that size, or an empty span for the file's own buffer. An empty function
// gives no room.
using ElementRoom =
    std::function<std::span<std::byte>(std::span<const std::byte> ints, std::int64_t element_bytes)>;

struct RecBufInto {
    RecBuf record;       // ints in the room given for them; elements in the room `place` gave, or buffered
    bool placed = false; // the elements went into the room `place` gave
};
// GetRecBuf with the integer part (ints.size() bytes) copied into `ints` and shown to `place`: the elements
// go from the file straight into the room it gives, not through a buffer; without a room they are read as
// GetRecBuf reads them. Messages are those of GetRecBuf; after a failure the rooms may hold part of the
// record.
Result<RecBufInto> GetRecBufInto(RecordFile& file, std::span<std::byte> ints, std::int64_t sizelms,
                                 bool IsFujitsu, const ElementRoom& place);

struct RecInts {
    TIntsArr ints;                   // the first NumInt integers, the others 0
    std::span<const std::byte> rest; // bytes of the record after them
};
// Reads a record of at least NumInt integers after the 4 leading bytes; NumInt above 15 fails
// without reading.
Result<RecInts> GetRecBufInts(RecordFile& file, int NumInt, bool IsFujitsu);

// ---- Writing ------------------------------------------------------------------------------------

// Creates (replacing) a file and writes the Old Lahey file marker when IsFujitsu is false. Failure:
// "Can't create file: NAME (reason)".
Status CreateLaheyFile(RecordFile& file, const std::string& name, bool IsFujitsu);
// The same for a file that appears only when complete: the records go to an exclusive temporary file
// beside `name`, which CloseLaheyFile flushes to disk and renames into place (with KeepExisting only
// while `name` does not exist). A target that exists and is not a regular file is refused;
// RecordFile::Abandon removes the temporary.
Status CreateReplacingLaheyFile(RecordFile& file, const std::string& name, bool IsFujitsu,
                                tarnex::ReplaceMode mode);
// Writes one record holding data.
Status WriteLaheyRec(RecordFile& file, std::span<const std::byte> data, bool IsFujitsu);
// Writes one data record: 4 blanks, the integer part, then count elements of sizelms bytes.
Status WriteRecBuf(RecordFile& file, std::span<const std::byte> ints, bool IsFujitsu, std::int64_t count,
                   std::int64_t sizelms, std::span<const std::byte> elements);
// Flushes and closes a file; a failure while writing gives
// "cannot write to disk (probably no space) [CloseLaheyFile]".
Status CloseLaheyFile(RecordFile& file);

// Current capacity of HarBuf; it grows on demand up to MaxHarBuf + 1 bytes.
std::size_t HarBufCapacity() noexcept;

} // namespace har
