/*
 * Turns the description record that follows a header's name into a filled HeaderRec.
 * GetHeaderRecord gets the name through GetHead. GetHeaderDetails then resets the header and calls
 * GetDesc, which reads the very next record of the file, so nothing may be read between these
 * calls. The two-character type picks the path: "03" hands over to the V3 routines, while "1C",
 * "2I"/"2R" and the four real types take their sizes from the description's integers. "RE"/"DE"
 * also read their set and element records before CompleteHeaderRecord finishes the header.
 */
#include "harlib/header_records.hpp"

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read_v3.hpp"
#include "harlib/re_details.hpp"

namespace har {
namespace {

// Only the integers any caller looks at are kept; a hostile record may announce millions.
constexpr std::int64_t KeptDescInts = 16;

// Removes spaces only, so an empty or all-blank text gives an empty string, and "Tariffs  " gives
// "Tariffs".
std::string TrimTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

} // namespace

Result<HeaderDesc> GetDesc(RecordFile& file, bool IsFujitsu, HeaderRec& header) {
    // Asks for a record whose first 76 bytes are text followed by 4-byte elements; rec->count is
    // the number of those elements.
    auto rec = GetRecBuf(file, 76, 4, IsFujitsu);
    if (!rec) return std::move(rec).status().tag("GetDesc");
    HeaderDesc desc;
    const std::string_view texts = AsText(rec->ints);
    // Bytes 0-1 are the type, 2-5 the storage method and 6-75 the long name.
    desc.type = std::string(texts.substr(0, 2));
    desc.storage = std::string(texts.substr(2, 4));
    desc.long_name = TrimTrailingBlanks(texts.substr(6, 70));
    const std::int64_t count = rec->count;
    // At most 16 integers are copied even when more are announced, so a count of 1000 keeps
    // ints[0..15].
    for (std::int64_t i = 0; i < std::min(count, KeptDescInts); ++i)
        desc.ints.push_back(LoadI32LE(rec->elements.data() + 4 * i));
    // The record buffer is reused from here on.
    if (desc.type == "02") return Status::error("Illegal data type " + desc.type).tag("GetDesc");
    // Cleared for every type so that limits of an earlier header never stay behind; the "03"
    // branch reads fresh ones.
    header.V3Lims = V3Limits{};
    if (desc.type == "03") {
        header.StoreMethod = desc.storage;
        header.LongName = desc.long_name;
        if (auto st = ReadHAV3Info(file, IsFujitsu, header); !st) return std::move(st).tag("GetDesc");
        return desc;
    }
    header.V3Info = THAV3Info{};
    auto expected = GetIntsExpected(desc.type, desc.storage);
    if (!expected) return std::move(expected).status().tag("GetDesc");
    // Only non-V3 types are checked against the length their type and storage call for.
    if (count != *expected) return Status::error("Description Record wrong length").tag("GetDesc");
    return desc;
}

Result<HeaderDetails> GetHeaderDetails(RecordFile& file, const std::string& name, HeaderRec& header,
                                       bool IsFujitsu) {
    header = HeaderRec{};
    header.Name = name;
    // Unused dimensions count as size 1; Dims[0] keeps its reset value.
    for (std::size_t slot = 1; slot <= 7; ++slot)
        header.Dims[slot] = 1;

    auto desc = GetDesc(file, IsFujitsu, header);
    // An unreadable description is returned as success with details_read false, and the caller
    // words the error.
    if (!desc) {
        HeaderDetails details;
        details.problem = std::move(desc).status().tag("GetHeaderDetails").message();
        return details;
    }
    auto fail = [&](Status st) {
        return Status::error("At header " + name + "\n" + std::move(st).message()).tag("GetHeaderDetails");
    };
    header.StoreMethod = desc->storage;
    header.LongName = desc->long_name;
    const std::string& type = desc->type;
    if (type == "03") {
        header.IsV3 = true;
        if (auto st = GetHeaderDetailsV3(file, IsFujitsu, header); !st) return fail(std::move(st));
        return HeaderDetails{true, {}};
    }
    const auto& ints = desc->ints;
    header.HeadType = type;
    if (type == "1C") {
        header.Dims[0] = 1;
        header.NumStrings = ints[1];
        header.LenString = ints[2];
    } else if (type == "2I" || type == "2R") {
        header.Dim1 = ints[1];
        header.Dim2 = ints[2];
    } else if (type == "RL" || type == "RE" || type == "DL" || type == "DE") {
        header.IsRealData = true;
        // ints[k] goes to slot 8 - k: ints[1]=5 and ints[2]=3, with the rest 1, give Dims[7]=5
        // (dimension 1) and Dims[6]=3.
        for (int k = 1; k <= 7; ++k)
            header.Dims[std::size_t(8 - k)] = ints[std::size_t(k)];
        auto ndim = FindNDim(header.Dims);
        if (!ndim) return fail(std::move(ndim).status());
        header.Dims[0] = *ndim;
    } else {
        return fail(Status::error("Unrecognized Data Type " + type));
    }
    header.FileType = type;
    // Only these types are followed by set and element records, and those must be read before
    // CompleteHeaderRecord runs.
    if (type == "RE" || type == "DE")
        if (auto st = GetREData(file, header, IsFujitsu); !st) return fail(std::move(st));
    if (auto st = CompleteHeaderRecord(&header); !st) return fail(std::move(st));
    return HeaderDetails{true, {}};
}

Result<bool> GetHeaderRecord(RecordFile& file, HeaderRec& header, bool IsFujitsu) {
    auto head = GetHead(file, IsFujitsu);
    if (!head) return std::move(head).status().tag("GetHeaderRecord");
    // At the end of the file the header is left untouched.
    if (!head->found) return false;
    auto details = GetHeaderDetails(file, head->name, header, IsFujitsu);
    if (!details) return std::move(details).status().tag("GetHeaderRecord");
    if (!details->details_read)
        return Status::error("Bad details at header \"" + head->name + "\"\n" + details->problem)
            .tag("GetHeaderRecord");
    return true;
}

} // namespace har
