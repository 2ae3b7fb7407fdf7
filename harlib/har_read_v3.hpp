#pragma once
// Reading of headers in the V3 layout (wider names, 64-bit sizes, lower-case type words), converted
// into the V1 header model so that the tools see ordinary "2I" and "RE" headers. The library never
// writes this layout.
//
// A V3 header is the 4-byte name record, a description record of type "03", then:
//   widths (at least 6 integers: a count >= 5, then the widths of header name, long name, set name,
//   set element and coefficient name); a record of a Boolean, two integers and a 64-bit integer; a
//   record whose first integer d >= 1 counts the d records that follow it; the header name; the type
//   record (type word, storage method, number of dimensions, 64-bit sizes); the long name; a record of
//   at least one integer; for "re", "de", "ie" the set information; then the values as a V3 array.
// A V3 array is a record of exactly 4 bytes, a record with a 64-bit integer, a count n and n 64-bit
// sizes, then value records of three 64-bit integers (last-record flag, amount, unused) and the values.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"
#include "harlib/vectors.hpp"

#include <cstdint>
#include <string>

namespace har {

// Most sizes a V3 type record may list.
inline constexpr std::int32_t MaxV3Dims = 15;

// Reads the records of a V3 header that follow its description record (widths, the V3 header name,
// type word, sizes and long name) into header.V3Info and header.V3Lims. Refuses negative widths, more
// than 15 sizes and sizes outside 0..2147483647. Failures end with " [ReadHAV3Info]".
Status ReadHAV3Info(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// The V1 type a V3 header can be read as: "2I", "RE" or "RL". Refuses widths and dimension counts the
// V1 model cannot hold ("Longname length 80 exceeds current limit=70"), integer arrays of more than 2
// dimensions, string types ("v3 string type not yet supported") and unknown words
// ("unrecognized v3 data type \"xx\""). Failures end with " [CouldBeV1Header]".
Result<std::string> CouldBeV1Header(const THAV3Info& info, const V3Limits& limits);

// The V3 part of GetHeaderDetails, run after the V3 information has been read: sets the V1 type,
// sizes and set information of the header, then completes it. A header the V1 model cannot hold fails
// with "Cannnot yet process this V3 Data Type ..." naming the header and the reason.
Status GetHeaderDetailsV3(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// The values of a V3 array, in file order (dimension 1 fastest), from index 0.
struct V3Values {
    LongIntVec ints; // "i" words
    SingleVec reals; // "r" and "d" words, 64-bit values rounded to 32 bits
    std::int64_t count = 0;
    std::int64_t bad_count = 0; // infinities and NaNs replaced by 424242.0
};

// Reads the V3 array that holds a header's values. The number of values must fit in 32 bits and in
// what is left of the file before anything is allocated; more values than announced, or fewer, are
// refused. Failures end with " [ReadV3Data]".
Result<V3Values> ReadV3Data(RecordFile& file, bool IsFujitsu, const std::string& V3DType);

// Moves the values into the header's IntArr ("2I") or HeadMat ("RE"/"RL"), sized from the V3 sizes.
// "Too many dimensions" for more than 7. Failures end with " [TransferV3Data]".
Status TransferV3Data(HeaderRec& header, const std::string& v1_type, V3Values& values);

// The V3 part of ReadHeaderData: the header's values into IntArr or HeadMat.
// Failures end with " [ReadHeaderData:" + name + "]".
Status ReadHeaderDataV3(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// A string array in the V3 array form: `count` strings of `width` bytes into the nil vector
// (positions 1..count). Failures end with " [GetHarStrings]".
Status GetHarStringsV3(RecordFile& file, PStrVec& strings, std::int64_t count, std::int32_t width,
                       bool IsFujitsu);

} // namespace har
