#pragma once
// Reading HAR files: the data records of every V1 header type into a HeaderRec, one header by name, or a
// whole file into a HarFileRec.
//
// After reading, every real array is an "RE" header whose values are 32-bit reals in HeadMat: "RL" and
// "2R" headers and 64-bit "DL"/"DE" headers alike (FileType keeps the type as found). Values whose
// exponent bits are all ones (infinities, NaNs) are replaced by BadValueSubstitute and counted in
// HeadMat.BadCount.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <span>
#include <string>

namespace har {

inline constexpr float BadValueSubstitute = 424242.0f;

// Reads the data records of a header whose details have been read. Failures end with
// " [ReadHeaderData:NAME]".
Status ReadHeaderData(RecordFile& file, HeaderRec& header, bool IsFujitsu);

// Makes 32-bit reals read from a file straight into memory the machine's own (the file holds them
// little-endian), replacing infinities and NaNs by BadValueSubstitute; returns how many were replaced.
std::int64_t SettleStoredReals(std::span<float> values);

// Asks for huge pages for a large array not yet touched: filling fresh memory then costs far fewer page
// faults. Refused advice changes nothing.
void AdviseHugePages(std::span<std::byte> bytes);
inline void AdviseHugePages(std::span<float> values) {
    AdviseHugePages(std::as_writable_bytes(values));
}
inline void AdviseHugePages(std::span<double> values) {
    AdviseHugePages(std::as_writable_bytes(values));
}

// Bytes the values of an array of these sizes take at `width` bytes each (saturating).
std::int64_t DataBytesBound(const std::array<std::int32_t, 8>& dims, int width);
// Fails when fewer than `needed` bytes are left in the file: data announced by a header must be in the
// file, so a hostile size claim ends here instead of in a huge allocation.
Status CheckRemainingBytes(const RecordFile& file, std::int64_t needed);

Status Get1CData(RecordFile& file, HeaderRec& header, bool v3, bool IsFujitsu);
Status Get2IData(RecordFile& file, HeaderRec& header, bool IsFujitsu);
// Values of a "2R" header into a matrix of Dim2 rows of Dim1 reals; its BadCount receives the number
// of values replaced.
Status Get2RData(RecordFile& file, HeaderRec& header, bool IsFujitsu, Mat2& matrix, std::int64_t& bad_count);
// Makes HeadMat of a "2R" matrix (taken over without copying when Dim1 is not 1); type becomes "RL".
Status Turn2RtoRL(HeaderRec& header, Mat2& matrix, std::int64_t bad_count);
Status GetRLData(RecordFile& file, HeaderRec& header, bool IsFujitsu);
Status GetRLSparseData(RecordFile& file, HeaderRec& header, bool IsFujitsu);

// Reads a whole file into a new image (file must be empty); headers named XX.. are moved to the front.
// Failures leave `file` empty and end with " [ReadHarFile]".
Status ReadHarFile(const std::string& name, HarFilePtr& file);

// Adds the headers of a file to an image. Failures end with " [ReadMoreIntoHarFile]".
Status ReadMoreIntoHarFile(const std::string& name, HarFileRec& file);

// Reads the header `wanted` (compared as normalised names; blank means the first header) with its data
// into the empty `header`; leaves it empty when the file has no such header.
// Failures end with " [ReadHeaderFromHarFile:WANTED]".
Status ReadHeaderFromHarFile(const std::string& name, const std::string& wanted, HeaderPtr& header);

} // namespace har
