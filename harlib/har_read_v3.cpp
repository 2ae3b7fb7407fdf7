/*
 * Reads the V3 form of HAR headers and turns each one into a V1 header. ReadHAV3Info reads a
 * header's opening records into V3Info and V3Lims. GetHeaderDetailsV3 then reads set information
 * when the type word carries it, maps the type word to RL, RE or 2I through CouldBeV1Header, and
 * fills Dims, so the header looks like a V1 header before its data are read. ReadHeaderDataV3
 * reads the data records: real values whose count matches the header's sizes go straight into
 * HeadMat, and all other arrays pass through a V3Values buffer and TransferV3Data. GetHarStringsV3
 * reads string arrays from the same kind of records; values are little-endian, and reals end as
 * 32-bit floats with unusable values replaced and counted.
 */
#include "harlib/har_read_v3.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/re_details.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>

namespace har {
namespace {

// The first letter of a type word gives the kind of value, as KindOf reads it: d for 8-byte reals,
// r for 32-bit reals, i for 32-bit integers and c for strings.
constexpr std::array<std::string_view, 8> V3TypeWords = {"rl", "dl", "re", "de", "il", "ie", "cl", "ce"};
constexpr std::int64_t MaxInt32 = std::numeric_limits<std::int32_t>::max();

// Bytes of one value in the file, by the first letter of the type word.
constexpr std::int64_t ValueSize(char kind) {
    // Every kind except d takes 4 bytes.
    return kind == 'd' ? 8 : 4;
}

bool IsV3TypeWord(std::string_view word) {
    return std::find(V3TypeWords.begin(), V3TypeWords.end(), word) != V3TypeWords.end();
}
bool HasSetInfo(std::string_view word) {
    // Only re, de and ie have set information read with them.
    return word == "re" || word == "de" || word == "ie";
}
char KindOf(std::string_view word) {
    // An empty word gives '\0', which no caller accepts as a kind.
    return word.empty() ? '\0' : word[0];
}

std::string Quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text);
    out.push_back('"');
    return out;
}

std::string JoinSizes(std::span<const std::int64_t> sizes) {
    std::string out;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i) out.push_back('*');
        out.append(std::to_string(sizes[i]));
    }
    // A list with no sizes gives "1", the count of a single value; {3, 0, 5} gives "3*0*5".
    return out.empty() ? "1" : out;
}

// Number of values of an array of these sizes, refused unless it fits in 32 bits.
Result<std::int64_t> CountOf(std::span<const std::int64_t> sizes) {
    std::int64_t count = 1;
    // Every size is checked for sign first, so {0, -1} is refused even though its zero would
    // otherwise end the product.
    for (auto s : sizes)
        if (s < 0) return Status::error("Negative size in V3 array " + JoinSizes(sizes));
    for (auto s : sizes) {
        // A zero size means an empty array, whatever the other sizes are.
        if (s == 0) return std::int64_t{0};
        // The test comes before the multiplication. For {65536, 65536} the second step finds 65536
        // > 2147483647 / 65536 = 32767 and refuses, since the product 2^32 does not fit.
        if (count > MaxInt32 / s)
            return Status::error("V3 array size " + JoinSizes(sizes) + " does not fit in 32 bits");
        count *= s;
    }
    return count;
}

// A hostile file may announce any size; what it announces must at least be present in it.
Status CheckPresent(const RecordFile& file, std::int64_t count, std::int64_t item_bytes,
                    std::string_view what) {
    const std::int64_t left = file.remaining();
    // A negative remaining count skips the check. count is at most 2^31 - 1 and item_bytes is at
    // most 8 or a 32-bit width, so the product stays well inside 64 bits.
    if (left >= 0 && count * item_bytes > left)
        return Status::error("V3 array of " + std::to_string(count) + " " + std::string(what) + " needs " +
                             std::to_string(count * item_bytes) + " bytes but the file has only " +
                             std::to_string(left) + " left");
    return Status::ok();
}

// The two records that open a V3 array; gives the number of items it holds.
Result<std::int64_t> ReadV3ArrayStart(RecordFile& file, bool IsFujitsu, std::string_view start_message) {
    {
        // The first record must carry exactly 4 bytes of elements; its content is not used.
        auto start = GetRecBuf(file, 0, 1, IsFujitsu);
        if (!start) return std::move(start).status();
        if (start->elements.size() != 4) return Status::error(std::string(start_message));
    }
    // The shape record's 12-byte integer part holds the number of sizes in its last four bytes,
    // and the sizes follow in its elements as 64-bit integers.
    auto shape = GetRecBuf(file, 12, 1, IsFujitsu);
    if (!shape) return std::move(shape).status();
    const std::int32_t n = LoadI32LE(shape->ints.data() + 8);
    // n is checked against MaxV3Dims before sizes is indexed and against the record length before
    // loading, so neither read goes past its array.
    if (n < 0 || n > MaxV3Dims)
        return Status::error("V3 array with " + std::to_string(n) + " sizes; max is " +
                             std::to_string(MaxV3Dims));
    if (shape->elements.size() < std::size_t(8 * n))
        return Status::error("V3 array size record too short for " + std::to_string(n) + " sizes");
    std::array<std::int64_t, MaxV3Dims> sizes{};
    for (std::int32_t i = 0; i < n; ++i)
        sizes[std::size_t(i)] = LoadI64LE(shape->elements.data() + 8 * i);
    // The count is the product of the n sizes, so n of 0 gives a single value.
    return CountOf(std::span(sizes.data(), std::size_t(n)));
}

struct ValueRecord {
    bool last = false;
    std::int64_t amount = 0;
    std::span<const std::byte> data;
    bool placed = false; // data are in the room `place` gave
};

// The amount of values a value record announces, from its integer part.
std::int64_t AmountOf(std::span<const std::byte> ints) {
    // Bytes 8 to 15 of a value record's integer part hold the amount; bytes 0 to 7 hold the
    // last-record flag.
    return LoadI64LE(ints.data() + 8);
}

// Without a place function, every record is read into its own buffer.
Result<ValueRecord> ReadValueRecord(RecordFile& file, bool IsFujitsu, const ElementRoom& place = {}) {
    std::array<std::byte, 24> ints{};
    auto rec = GetRecBufInto(file, ints, 1, IsFujitsu, place);
    if (!rec) return std::move(rec).status();
    ValueRecord out;
    // A first integer of 1 marks the last value record of the array.
    out.last = LoadI64LE(ints.data()) == 1;
    out.amount = AmountOf(ints);
    out.data = rec->record.elements;
    out.placed = rec->placed;
    // A negative amount is refused only after the read. Such a record is never placed, because
    // placement needs a positive amount.
    if (out.amount < 0) return Status::error("Negative amount in V3 record: " + std::to_string(out.amount));
    return out;
}

// A 64-bit value is replaced when it is not finite, or when it is too large to be held in 32 bits.
// The range is checked before converting: a value outside the 32-bit range has no 32-bit form.
float ToSingle(double value, std::int64_t& bad_count) {
    // A NaN fails the comparison and an infinity exceeds the maximum, so both are replaced. 3.0e38
    // is kept, while 3.5e38, above the 32-bit maximum of about 3.4028e38, is replaced.
    if (std::fabs(value) <= double(std::numeric_limits<float>::max())) return static_cast<float>(value);
    ++bad_count;
    return BadValueSubstitute;
}

// Sizes by slot of the V3 sizes (dimension k in slot 8 - k), the unused slots 1.
void SetDimsFromV3(HeaderRec& header) {
    // The V3 sizes are indexed from 1. With two sizes, 10 and 4, Dims[7] is 10, Dims[6] is 4 and
    // the other slots are 1; Dims[0] is left as it was.
    const auto& sizes = header.V3Info.V3SizeArrayI8;
    // The narrowing to 32 bits is exact because ReadHAV3Info refused sizes above 2^31 - 1.
    for (int k = 1; k <= 7; ++k)
        header.Dims[std::size_t(8 - k)] = k <= header.V3Info.V3NumDims ? std::int32_t(sizes[k]) : 1;
}

Status LimitCheck(std::string_view label, std::int64_t value, std::int64_t limit) {
    // A value equal to its limit passes.
    if (value <= limit) return Status::ok();
    return Status::error(std::string(label) + " " + std::to_string(value) +
                         " exceeds current limit=" + std::to_string(limit));
}

} // namespace

// Reads the header's opening records in a fixed order: widths, a flags record, a counted group of
// records, the header name, the type with its sizes, the long name and a closing record. Records
// whose content is not kept are still read, so that the file moves past them.
Status ReadHAV3Info(RecordFile& file, bool IsFujitsu, HeaderRec& header) {
    auto fail = [](Status st) { return std::move(st).tag("ReadHAV3Info"); };
    THAV3Info& info = header.V3Info;
    // Info and limits are reset first, so nothing from an earlier header remains.
    info = THAV3Info{};
    header.V3Lims = V3Limits{};

    auto widths = GetRecBufInts(file, 6, IsFujitsu);
    if (!widths) return fail(std::move(widths).status());
    // The integers are indexed from 1 here: ints[1] must be at least 5, and ints[2] to ints[6] are
    // the five widths in the order of V3Limits.
    if (widths->ints[1] < 5) return fail(Status::error("expected Ints^[1]>=5"));
    V3Limits limits{widths->ints[2], widths->ints[3], widths->ints[4], widths->ints[5], widths->ints[6]};
    // Negative widths are refused because the widths are used as the byte counts of the name
    // records read below.
    for (std::int32_t w :
         {limits.header_name, limits.long_name, limits.set_name, limits.set_element, limits.coefficient_name})
        if (w < 0) return fail(Status::error("Negative V3 width " + std::to_string(w)));
    header.V3Lims = limits;

    if (auto flags = GetRecBuf(file, 20, 1, IsFujitsu); !flags) return fail(std::move(flags).status());

    auto count = GetRecBufInts(file, 2, IsFujitsu);
    if (!count) return fail(std::move(count).status());
    const std::int32_t records = count->ints[1];
    // The count record's second integer says how many records follow. At least one is required;
    // the first is read for its integers and the rest only to move past them.
    if (records < 1) return fail(Status::error("Expect 1 record here"));
    if (auto first = GetRecBufInts(file, 1, IsFujitsu); !first) return fail(std::move(first).status());
    for (std::int32_t i = 2; i <= records; ++i)
        if (auto rec = GetRecBuf(file, 0, 1, IsFujitsu); !rec) return fail(std::move(rec).status());

    auto name = GetRecBuf(file, limits.header_name, 1, IsFujitsu);
    if (!name) return fail(std::move(name).status());
    // The name record is as wide as the header_name limit.
    info.V3Header = CleanSetName(AsText(name->ints));

    auto type = GetRecBuf(file, 10, 1, IsFujitsu);
    if (!type) return fail(std::move(type).status());
    // The first six bytes of the type record's integer part hold the two-letter type word and the
    // four-letter storage method; bytes 6 to 9 hold the number of dimensions.
    const std::string_view texts = AsText(type->ints.first(6));
    info.V3DType = CleanSetName(texts.substr(0, 2));
    info.V3StoreMethod = CleanSetName(texts.substr(2, 4));
    info.V3NumDims = LoadI32LE(type->ints.data() + 6);
    if (info.V3NumDims < 0 || info.V3NumDims > MaxV3Dims)
        return fail(Status::error("Number of V3 dimensions " + std::to_string(info.V3NumDims) +
                                  " is outside 0.." + std::to_string(MaxV3Dims)));
    if (type->elements.size() < std::size_t(8 * info.V3NumDims))
        return fail(
            Status::error("V3 type record too short for " + std::to_string(info.V3NumDims) + " sizes"));
    // Every slot up to LenIntsArr is filled: used dimensions from the record and the rest with 1.
    for (int k = 1; k <= LenIntsArr; ++k) {
        std::int64_t size = 1;
        if (k <= info.V3NumDims) {
            size = LoadI64LE(type->elements.data() + 8 * (k - 1));
            // Each size must fit in 32 bits, so the I4 copy equals the I8 value.
            if (size < 0 || size > MaxInt32)
                return fail(Status::error("V3 size " + std::to_string(size) + " of dimension " +
                                          std::to_string(k) + " is outside 0..2147483647"));
        }
        info.V3SizeArrayI8[k] = size;
        info.V3SizeArrayI4[k] = std::int32_t(size);
    }

    auto long_name = GetRecBuf(file, limits.long_name, 1, IsFujitsu);
    if (!long_name) return fail(std::move(long_name).status());
    info.V3LongName = CleanSetName(AsText(long_name->ints));

    if (auto last = GetRecBufInts(file, 1, IsFujitsu); !last) return fail(std::move(last).status());
    return Status::ok();
}

Result<std::string> CouldBeV1Header(const THAV3Info& info, const V3Limits& limits) {
    auto fail = [](Status st) { return std::move(st).tag("CouldBeV1Header"); };
    // Every limit is checked, but the first failure in this order is the one reported; a long name
    // width of 80 gives "Longname length 80 exceeds current limit=70".
    for (auto st : {LimitCheck("Longname length", limits.long_name, 70),
                    LimitCheck("Coefficient name length", limits.coefficient_name, 12),
                    LimitCheck("Set name length", limits.set_name, 12),
                    LimitCheck("Set element length", limits.set_element, 12),
                    LimitCheck("Number of dimensions", info.V3NumDims, 17)})
        if (!st) return fail(std::move(st));
    const std::string& word = info.V3DType;
    const char kind = KindOf(word);
    // Integer arrays become 2I matrices, so they may have at most two dimensions.
    if (kind == 'i')
        if (auto st = LimitCheck("Number of dimensions", info.V3NumDims, 2); !st) return fail(std::move(st));
    if (kind == 'c') return fail(Status::error("v3 string type not yet supported"));
    // The first letter decides the V1 type, whichever of l or e follows, except that both integer
    // words become 2I.
    if (word == "rl" || word == "dl") return std::string("RL");
    if (word == "re" || word == "de") return std::string("RE");
    if (word == "il" || word == "ie") return std::string("2I");
    return fail(Status::error("unrecognized v3 data type " + Quoted(word)));
}

// Marks the header as V3 and keeps the raw type word in FileType, while HeadType receives the V1
// type.
Status GetHeaderDetailsV3(RecordFile& file, bool IsFujitsu, HeaderRec& header) {
    header.IsV3 = true;
    const std::string word = header.V3Info.V3DType;
    if (!IsV3TypeWord(word)) return Status::error("Unrecognized V3 Data Type " + word);
    header.FileType = word;

    SetDimsFromV3(header);
    // Set information is read before the type is checked against the V1 limits.
    if (HasSetInfo(word))
        if (auto st = GetREData(file, header, IsFujitsu); !st) return st;

    auto v1_type = CouldBeV1Header(header.V3Info, header.V3Lims);
    if (!v1_type)
        return Status::error("Cannnot yet process this V3 Data Type " + Quoted(word) + " at header " +
                             header.Name + "\n" + v1_type.message() + "\n" +
                             "You may need a later program version to read this file");
    header.HeadType = *v1_type;
    // Dims is set again once the type is decided, so slots 1 to 7 hold the V3 sizes when
    // CompleteHeaderRecord runs. Slot 0 is then held to at most 7: a set count or V3 count of 9
    // becomes 7.
    SetDimsFromV3(header);
    // The V1 model describes at most 7 dimensions; larger real arrays are refused when their values are
    // read, and until then the header must stay a valid V1 header.
    if (HasSetInfo(word))
        header.Dims[0] = std::clamp(header.RE.acdim, 0, 7);
    else
        header.Dims[0] = std::min(header.V3Info.V3NumDims, 7);
    // For 2I, Dim1 and Dim2 come from slots 7 and 6, that is, dimensions 1 and 2.
    if (header.HeadType == "2I") {
        header.Dim1 = header.Dims[7];
        header.Dim2 = header.Dims[6];
    }
    return CompleteHeaderRecord(&header);
}

namespace {

// The opening records of a header's V3 array: the number of values, refused unless it fits in 32 bits
// and the file holds that many.
Result<std::int64_t> ReadV3DataStart(RecordFile& file, bool IsFujitsu, const std::string& V3DType) {
    // Strings are refused before any record is read.
    const char kind = KindOf(V3DType);
    if (kind == 'c') return Status::error("IsChar not implemented here yet");
    if (kind != 'i' && kind != 'r' && kind != 'd')
        return Status::error("Unrecognized V3 Data Type " + V3DType);
    auto count = ReadV3ArrayStart(file, IsFujitsu, "Expect 4 bytes start of V3 1C data");
    if (!count) return count;
    // For example, 1000 values of kind d need at least 8000 bytes still in the file.
    if (auto st = CheckPresent(file, *count, ValueSize(kind), "values"); !st) return st;
    return count;
}

// Converts `amount` values of the kind of the type word into ints or reals; returns the number replaced.
std::int64_t StoreValues(char kind, const std::byte* src, std::int64_t amount, std::int32_t* ints,
                         float* reals) {
    // ints is written only for kind i and reals only for r and d, so the unused pointer may be
    // null.
    std::int64_t bad = 0;
    if (kind == 'i') {
        for (std::int64_t i = 0; i < amount; ++i)
            ints[i] = LoadI32LE(src + 4 * i);
    } else if (kind == 'r') {
        // Without a branch, so that the loop runs as fast as a plain copy.
        const std::uint32_t substitute = std::bit_cast<std::uint32_t>(BadValueSubstitute);
        for (std::int64_t i = 0; i < amount; ++i) {
            const std::uint32_t bits = LoadU32LE(src + 4 * i);
            // An exponent of all ones means an infinity or a NaN.
            const bool is_bad = (bits & 0x7F800000u) == 0x7F800000u;
            bad += is_bad;
            reals[i] = std::bit_cast<float>(is_bad ? substitute : bits);
        }
    } else {
        for (std::int64_t i = 0; i < amount; ++i)
            reals[i] = ToSingle(LoadF64LE(src + 8 * i), bad);
    }
    return bad;
}

// The value records of a V3 array of `count` values into ints or reals (whichever the kind uses).
Status ReadV3DataValues(RecordFile& file, bool IsFujitsu, char kind, std::int64_t count, std::int32_t* ints,
                        float* reals, std::int64_t& bad_count) {
    // done counts the values stored so far and is where the next record's values start.
    const std::int64_t value_size = ValueSize(kind);
    std::int64_t done = 0;
    // A record of 32-bit reals holding exactly the values it announces, all of them due, is read straight
    // into the array.
    auto place = [&](std::span<const std::byte> ints, std::int64_t bytes) {
        const std::int64_t amount = AmountOf(ints);
        // Placement needs 32-bit reals, a real array, a positive amount no larger than the values
        // still due, and a record of exactly 4 bytes per value.
        if (kind != 'r' || !reals || amount <= 0 || amount > count - done || bytes != amount * 4)
            return std::span<std::byte>{};
        return std::as_writable_bytes(std::span(reals + done, std::size_t(amount)));
    };
    for (;;) {
        auto rec = ReadValueRecord(file, IsFujitsu, place);
        if (!rec) return std::move(rec).status();
        if (rec->placed) {
            // Placed values are settled where they landed, starting at done.
            bad_count += SettleStoredReals(std::span(reals + done, std::size_t(rec->amount)));
            done += rec->amount;
            if (rec->last) break;
            continue;
        }
        // For a count of 10, records of 6 and then 4 values, the second with the last flag, fill
        // the array; a second record of 6 values is refused here.
        if (rec->amount > count - done)
            return Status::error("More values in V3 array than its " + std::to_string(count));
        // A record may hold more bytes than its amount needs, but not fewer.
        if (std::int64_t(rec->data.size()) < rec->amount * value_size)
            return Status::error("V3 record too short for " + std::to_string(rec->amount) + " values");
        bad_count += StoreValues(kind, rec->data.data(), rec->amount, ints ? ints + done : nullptr,
                                 reals ? reals + done : nullptr);
        done += rec->amount;
        if (rec->last) break;
    }
    // The last flag can come before all values are in, and the shortfall is refused here.
    if (done != count)
        return Status::error("Too few values in V3 array: " + std::to_string(done) + " of " +
                             std::to_string(count));
    return Status::ok();
}

// Product of sizes that are each at most 2^31 - 1; saturates instead of overflowing.
std::int64_t SaturatingProduct(std::int64_t product, std::int64_t size) {
    // The builtin returns true when the product overflows, and that product is replaced by the
    // largest int64.
    if (__builtin_mul_overflow(product, size, &product)) return std::numeric_limits<std::int64_t>::max();
    return product;
}

// Sizes by slot of the header's V3 sizes, and their product.
Mat7Dims V3Mat7Dims(const THAV3Info& info, std::int64_t& product) {
    // Slot s holds dimension 8 - s. With sizes 10 and 4, slot 7 is 10, slot 6 is 4, the other
    // slots are 1 and the product is 40.
    Mat7Dims dims{};
    product = 1;
    for (int slot = 1; slot <= 7; ++slot) {
        const int k = 8 - slot;
        dims[std::size_t(slot)] = k <= info.V3NumDims ? info.V3SizeArrayI8[k] : 1;
        product = SaturatingProduct(product, dims[std::size_t(slot)]);
    }
    return dims;
}

} // namespace

Result<V3Values> ReadV3Data(RecordFile& file, bool IsFujitsu, const std::string& V3DType) {
    auto fail = [](Status st) { return std::move(st).tag("ReadV3Data"); };
    auto count = ReadV3DataStart(file, IsFujitsu, V3DType);
    if (!count) return fail(std::move(count).status());
    const char kind = KindOf(V3DType);
    V3Values values;
    values.count = *count;
    // Only kind i is held as integers; r and d are both held as 32-bit reals.
    if (kind == 'i') {
        if (auto st = AllocLongIntVec(values.ints, *count); !st) return fail(std::move(st));
    } else {
        if (auto st = AllocSingleVec(values.reals, *count); !st) return fail(std::move(st));
    }
    if (auto st = ReadV3DataValues(file, IsFujitsu, kind, *count, values.ints.data(), values.reals.data(),
                                   values.bad_count);
        !st)
        return fail(std::move(st));
    return values;
}

Status TransferV3Data(HeaderRec& header, const std::string& v1_type, V3Values& values) {
    auto fail = [](Status st) { return std::move(st).tag("TransferV3Data"); };
    const THAV3Info& info = header.V3Info;
    const char kind = KindOf(info.V3DType);
    if (kind != 'i' && kind != 'r' && kind != 'd') return fail(Status::error("Not implemented here"));
    // Eight or more dimensions cannot fit in the seven slots.
    if (info.V3NumDims >= 8) return fail(Status::error("Too many dimensions"));

    std::int64_t expected = 0;
    const Mat7Dims dims = V3Mat7Dims(info, expected);
    // The array must hold exactly as many values as the header's sizes give, for example 40 for
    // sizes 10 and 4.
    if (expected != values.count)
        return fail(Status::error("V3 array holds " + std::to_string(values.count) + " values but header " +
                                  header.Name + " has " + std::to_string(expected)));

    if (v1_type == "2I") {
        const std::int64_t dim1 = dims[7];
        const std::int64_t dim2 = dims[6];
        header.IntArr.reset();
        if (auto st = AllocArr(header.IntArr, dim1, dim2); !st) return fail(std::move(st));
        std::size_t next = 0;
        // Values arrive with dimension 1 fastest and are stored through at(i1, i2), so IntArr's
        // own layout does not matter here.
        for (std::int64_t i2 = 1; i2 <= dim2; ++i2)
            for (std::int64_t i1 = 1; i1 <= dim1; ++i1)
                header.IntArr.at(i1, i2) = values.ints[next++];
        return Status::ok();
    }
    if (auto st = AllocMat7(header.HeadMat, dims); !st) return fail(std::move(st));
    const auto target = header.HeadMat.values();
    // The copy takes as many values as HeadMat holds; HeadMat was allocated with the dims whose
    // product was matched against values.count above.
    std::copy_n(values.reals.data(), target.size(), target.begin());
    header.HeadMat.BadCount = values.bad_count;
    return Status::ok();
}

Status ReadHeaderDataV3(RecordFile& file, bool IsFujitsu, HeaderRec& header) {
    const std::string tag = "ReadHeaderData:" + header.Name;
    const std::string word = header.V3Info.V3DType;
    const char kind = KindOf(word);
    // Only integer and real kinds can be converted; strings are refused before any record is read.
    if (kind != 'i' && kind != 'r' && kind != 'd')
        return Status::error("Cannot convert this header " + header.Name + " type " + word + " to V1")
            .tag(tag);
    auto cannot_convert = [&] {
        return Status::error("Cannot convert this header " + header.Name + " to V1").tag(tag);
    };

    // Failures carry the ReadV3Data tag, so they read the same on either path below.
    auto count = ReadV3DataStart(file, IsFujitsu, word);
    if (!count) return std::move(count).status().tag("ReadV3Data").tag(tag);
    std::int64_t expected = 0;
    const Mat7Dims dims = V3Mat7Dims(header.V3Info, expected);
    // The direct path needs a real kind, at most 7 dimensions and a count equal to the product of
    // the sizes. Every other case takes the buffered path, where TransferV3Data refuses mismatches
    // after the values are read.
    if (kind != 'i' && header.V3Info.V3NumDims < 8 && expected == *count) {
        // Real values go straight into HeadMat: one pass over the records, no second array.
        if (!CouldBeV1Header(header.V3Info, header.V3Lims)) return cannot_convert();
        // The conversion check runs before the allocation, so an unconvertible header allocates
        // nothing; an allocation failure is tagged TransferV3Data so its message matches the
        // buffered path.
        if (auto st = AllocMat7(header.HeadMat, dims); !st)
            return std::move(st).tag("TransferV3Data").tag(tag);
        AdviseHugePages(header.HeadMat.values());
        // BadCount adds up from zero while the records are read.
        header.HeadMat.BadCount = 0;
        if (auto st = ReadV3DataValues(file, IsFujitsu, kind, *count, nullptr, header.HeadMat.values().data(),
                                       header.HeadMat.BadCount);
            !st) {
            // A failed read leaves no partly filled HeadMat.
            header.HeadMat.reset();
            return std::move(st).tag("ReadV3Data").tag(tag);
        }
    } else {
        // Integer arrays are buffered as ints, and reals of any other shape as 32-bit floats.
        V3Values values;
        values.count = *count;
        Status allocated =
            kind == 'i' ? AllocLongIntVec(values.ints, *count) : AllocSingleVec(values.reals, *count);
        if (!allocated) return std::move(allocated).tag("ReadV3Data").tag(tag);
        if (auto st = ReadV3DataValues(file, IsFujitsu, kind, *count, values.ints.data(), values.reals.data(),
                                       values.bad_count);
            !st)
            return std::move(st).tag("ReadV3Data").tag(tag);
        // On this path the conversion check comes only after all values are read, so the file has
        // moved past them whatever the outcome.
        auto v1_type = CouldBeV1Header(header.V3Info, header.V3Lims);
        if (!v1_type) return cannot_convert();
        if (auto st = TransferV3Data(header, *v1_type, values); !st) return std::move(st).tag(tag);
    }

    // Types with set information take their dimension count from it, held to 0..7.
    if (HasSetInfo(word)) header.Dims[0] = std::clamp(header.RE.acdim, 0, 7);
    header.HasSetInfo = HasSetInfo(word);
    // IsRealData covers both 32-bit and 64-bit reals.
    header.IsRealData = kind == 'r' || kind == 'd';
    std::int64_t elements = 1;
    // NumElms is the saturating product of the first Dims[0] sizes. With Dims[0] 2, Dims[7] 10 and
    // Dims[6] 4 it is 40; with Dims[0] 0 it is 1.
    for (int k = 1; k <= header.Dims[0]; ++k)
        elements = SaturatingProduct(elements, header.Dims[std::size_t(8 - k)]);
    header.NumElms = elements;
    return Status::ok();
}

Status GetHarStringsV3(RecordFile& file, PStrVec& strings, std::int64_t count, std::int32_t width,
                       bool IsFujitsu) {
    auto fail = [&strings](Status st) {
        strings.reset();
        return std::move(st).tag("GetHarStrings");
    };
    // strings must be empty on entry. This refusal leaves them as they are, while every later
    // failure empties them.
    if (!strings.is_nil()) return Status::error("Expected Nil Pointer").tag("GetHarStrings");
    // A count of zero is allowed, but every string must be at least one byte wide.
    if (count < 0 || width <= 0)
        return fail(Status::error("Bad string array size: " + std::to_string(count) + " strings length " +
                                  std::to_string(width)));

    auto total = ReadV3ArrayStart(file, IsFujitsu, "Expected 4 bytes start of V3 1C data");
    if (!total) return fail(std::move(total).status());
    // The array's own count must equal the count the header gave.
    if (*total != count)
        return fail(Status::error("Expected " + std::to_string(count) + " strings in record, but found " +
                                  std::to_string(*total)));
    // Each string takes width bytes in the file.
    if (auto st = CheckPresent(file, count, width, "strings"); !st) return fail(std::move(st));
    if (auto st = AllocPStrVec(strings, count); !st) return fail(std::move(st));

    // Only the first 255 bytes of each string are kept.
    const std::size_t keep = std::size_t(std::min(width, 255));
    std::int64_t done = 0;
    for (;;) {
        auto rec = ReadValueRecord(file, IsFujitsu);
        if (!rec) return fail(std::move(rec).status());
        // Amounts count characters: an amount of 30 with width 10 is three strings, and a
        // remainder smaller than one width is dropped.
        const std::int64_t here = rec->amount / width;
        if (here > count - done) return fail(Status::error("Too many strings in 1C record"));
        if (std::int64_t(rec->data.size()) < here * width)
            return fail(Status::error("1C record wrong length"));
        for (std::int64_t i = 0; i < here; ++i) {
            // keep is at most width, so the subspan stays inside the bytes whose length was
            // checked above.
            std::string_view text = AsText(rec->data.subspan(std::size_t(i * width), keep));
            // Trailing bytes of value 32 or less, that is blanks and control characters, are
            // trimmed, so a string made only of such bytes becomes empty.
            while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
                text.remove_suffix(1);
            // strings is indexed from 1.
            strings[std::size_t(done + i + 1)] = std::string(text);
        }
        done += here;
        if (rec->last) break;
    }
    // As with values, an early last flag leaves strings missing, and that is refused.
    if (done != count) return fail(Status::error("Too few strings in 1C record"));
    return Status::ok();
}

} // namespace har
