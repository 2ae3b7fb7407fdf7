#pragma once
// The name and description records that start every header in a HAR file, read into a HeaderRec.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace har {

// What a description record says.
struct HeaderDesc {
    std::string type;      // 2 characters
    std::string storage;   // 4 characters
    std::string long_name; // trailing blanks removed
    std::vector<std::int32_t> ints;
};

// Reads a description record (76 bytes of texts, then 32-bit integers). Type "02" is refused; type "03"
// reads the V3 information into `header`. Failures end with " [GetDesc]".
Result<HeaderDesc> GetDesc(RecordFile& file, bool IsFujitsu, HeaderRec& header);

struct HeaderDetails {
    bool details_read = false;
    // Why the description could not be read (details_read false), with the tags of the way.
    std::string problem;
};

// Fills `header` (first reset) from the description record of the header `name` found by GetHead, and
// for "RE"/"DE" from its set and element records; then completes it. A description that cannot be read
// is success with details_read false and the reason in `problem`. Other failures read
// "At header NAME" + line break + message + " [GetHeaderDetails]".
Result<HeaderDetails> GetHeaderDetails(RecordFile& file, const std::string& name, HeaderRec& header,
                                       bool IsFujitsu);

// The next header with its details; found false at the end of the file. Failures end with
// " [GetHeaderRecord]"; an unreadable description reads "Bad details at header \"NAME\"" + line break +
// the reason.
Result<bool> GetHeaderRecord(RecordFile& file, HeaderRec& header, bool IsFujitsu);

} // namespace har
