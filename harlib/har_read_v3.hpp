#pragma once
// Reading of headers in the V3 layout (wider names, 64-bit sizes, lower-case type words), converted
// into the V1 header model so that the tools see ordinary "2I" and "RE" headers.
#include <cstdint>

#include "header_rec.hpp"
#include "record_file.hpp"
#include "status.hpp"
#include "vectors.hpp"

namespace har {

// Reads the records of a V3 header that follow its description record (widths, the V3 header name,
// type word, sizes and long name) into header.V3Info and header.V3Lims.
// Failures end with " [ReadHAV3Info]".
Status ReadHAV3Info(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// The V3 part of GetHeaderDetails, run after the V3 information has been read: sets the V1 type,
// sizes and set information of the header.
Status GetHeaderDetailsV3(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// The V3 part of ReadHeaderData: the header's values into IntArr or HeadMat.
// Failures end with " [ReadHeaderData:" + name + "]".
Status ReadHeaderDataV3(RecordFile& file, bool IsFujitsu, HeaderRec& header);

// A string array in the V3 array form: `count` strings of `width` bytes into the nil vector
// (positions 1..count).
Status GetHarStringsV3(RecordFile& file, PStrVec& strings, std::int64_t count, std::int32_t width,
                       bool IsFujitsu);

} // namespace har
