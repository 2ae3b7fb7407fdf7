#pragma once
// Set and element information of "RE" headers: the set-and-element record that follows the description
// record, the string arrays holding element names (and the strings of "1C" headers), and the checks and
// setters tools use on that information.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"
#include "harlib/vectors.hpp"

#include <cstdint>
#include <string_view>

namespace har {

// Reads a string array of `count` strings of `length` bytes into the nil vector (positions 1..count).
// Strings lose trailing characters up to blank; only the first 255 bytes of longer strings are kept.
// Failures end with " [GetHarStrings]".
Status GetHarStrings(RecordFile& file, PStrVec& strings, std::int64_t count, std::int64_t length, bool v3,
                     bool IsFujitsu);

// Reads the set-and-element record of the header and the element names of its known sets into
// header.RE and header.SetElements (by slot). Uses the header's sizes (Dims, or the V3 sizes for a V3
// header) and text widths. Failures end with " [GetOrgREData]".
Status GetOrgREData(RecordFile& file, HeaderRec& header, bool IsFujitsu);

// Makes the per-slot view of the details: Dims[0] = acdim, SetNames by slot; a 'u' set named "Unk" + size
// (any case) loses its name.
void TransferREData(HeaderRec& header);

// GetOrgREData, then TransferREData. Failures end with " [GetREData]".
Status GetREData(RecordFile& file, HeaderRec& header, bool IsFujitsu);

// Success when the details are complete enough to write the header as "RE"; the message says why not.
Status ValidREDetails(const HeaderRec* header);

// Sets dimension `dimension` (1..7) to the set `set_name` with `count` elements: a copy of `elements`
// when given (status 'k'), none otherwise (status 'u'); an 'e' dimension keeps its status.
Status StoreSetDetails2(HeaderRec& header, int dimension, std::string_view set_name, std::int64_t count,
                        const PStrVec* elements);

// Keeps only digits, letters, "@" and "_" of a name read from a file, after removing trailing blanks.
std::string CleanSetName(std::string_view raw);

} // namespace har
