#pragma once
// Writing HAR files from an image (HarFileRec), in the image's framing.
//
// A file is written to a temporary file beside the target and renamed over the target only when every
// record has been written and flushed, so a failed write never leaves a truncated file behind and never
// destroys the file that was there before.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <span>
#include <string>
#include <string_view>

namespace har {

// Real data go at most this many values to a full record, and this many index-value pairs to a sparse one.
inline constexpr std::int64_t MaxFullBlockValues = 7000;
inline constexpr std::int64_t MaxSparseEntries = 2333;

// Writes the whole image: XXCD (refreshed from time_text), XXCR and XXCP (refreshed from program_name),
// XXHS, the list's XX.. headers, then the other headers, each in list order. XXFF is never written.
// The image is changed: header names normalised, blank set names named "Unk" + size, storage methods set.
// Failures end with " [WriteHarFile]".
Status WriteHarFile(const std::string& name, std::string_view program_name, std::string_view time_text,
                    HarFileRec& image);

// One header's records. Failures end with " [WriteHead:NAME]".
Status WriteHead(RecordFile& file, HeaderRec& header, bool IsFujitsu);

// Real headers: chooses full or sparse storage (SparsePercent), sets StoreMethod, writes everything.
Status WriteRLData(RecordFile& file, HeaderRec& header, bool IsFujitsu);
// Name record, description and, for valid set details, the set and element-name records.
Status WriteRealStart(RecordFile& file, HeaderRec& header, bool IsFujitsu);
Status WriteRealFull(RecordFile& file, const HeaderRec& header, bool IsFujitsu);
Status WriteRealSparse(RecordFile& file, const HeaderRec& header, bool IsFujitsu);

// The set record and the element-name records of each distinct known set.
Status WriteOrgREData(RecordFile& file, const REDetails& details, const std::array<std::int32_t, 8>& dims,
                      bool IsFujitsu, const std::array<PStrVec, 8>& set_elements);

// A description record. "Bad NInts" when n is not what the type and storage method need.
Status WriteDesc(RecordFile& file, std::string_view type, std::string_view storage, bool IsFujitsu,
                 std::span<const std::int32_t> ints, std::string_view long_name);

Status Write1CData(RecordFile& file, const HeaderRec& header, bool IsFujitsu);
Status Write2IData(RecordFile& file, const HeaderRec& header, bool IsFujitsu);

// "Header NAME has two sets named SET with different sizes."
Status CheckSetSizes(const HeaderRec& header);

// Every described dimension with a blank set name gets "Unk" + its size; the sets then count as known.
void NameUnknownSets(REDetails& details, const std::array<std::int32_t, 8>& dims);

// True when the image's real array would be stored sparse with the given threshold.
bool ChooseSparse(std::int64_t nonzero, std::int64_t total, int sparse_percent);

} // namespace har
