/*
 * Builds and completes in-memory headers and file images. CompleteHeaderRecord normalises a
 * header's name and long name and, by its type, fills the derived size texts, element count and
 * flags, turning RL/DL into RE/DE first; AddHeaderNil runs it before appending a header to an
 * image. CloneHeader deep-copies RE, 1C and 2I headers, NewHarFile builds an image with its
 * bookkeeping headers, and MoveXXFirst reorders the list so reserved headers lead. Failures carry
 * the failing function's name as a tag, and CloneHeader and NewHarFile set their output only once
 * every step has succeeded.
 */
#include "harlib/header_rec.hpp"

#include "harlib/har_bookkeeping.hpp"
#include "harlib/header_name.hpp"

#include <algorithm>
#include <limits>

namespace har {
namespace {

// Every character outside 32..126 becomes a blank before trimming, so "\tGDP\n" gives "GDP"; an
// empty or all-blank text gives an empty string. The length is not limited here.
std::string CleanLongName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 126) c = ' ';
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

// Dimension k sits in slot 8 - k, so the texts are built from slot 7 downwards. For Dims
// (2,1,1,1,1,1,5,10), SetNames[7] "REG" and a blank SetNames[6], SizeText is "REG*5" and
// SizeNumText "10*5". NumElms multiplies all seven slots, so unused slots must hold 1.
void CompleteRealSizes(HeaderRec& header) {
    header.IsRealData = true;
    header.HasSetInfo = true;
    header.NumElms = 1;
    // Seven 32-bit sizes from a file can overflow 64 bits; the count then saturates.
    for (int slot = 1; slot <= 7; ++slot)
        if (__builtin_mul_overflow(header.NumElms, std::int64_t(header.Dims[std::size_t(slot)]),
                                   &header.NumElms))
            header.NumElms = std::numeric_limits<std::int64_t>::max();
    // Dims[0] comes from the file; sizes beyond the seven held are never named.
    const int ndim = std::clamp(header.Dims[0], 0, 7);
    header.SizeText.clear();
    header.SizeNumText.clear();
    for (int slot = 7; slot >= 8 - ndim; --slot) {
        const std::string number = std::to_string(header.Dims[std::size_t(slot)]);
        const std::string& set = header.SetNames[std::size_t(slot)];
        if (slot != 7) {
            header.SizeText.push_back('*');
            header.SizeNumText.push_back('*');
        }
        header.SizeText.append(set.empty() ? number : set);
        header.SizeNumText.append(number);
    }
    // With no dimensions the loop adds nothing, so both texts become "1".
    if (ndim == 0) {
        header.SizeText.assign(1, '1');
        header.SizeNumText.assign(1, '1');
    }
    if (header.LongName.empty()) header.LongName = header.RE.CoefName;
    if (header.LongName == "?") header.LongName.assign(1, ' ');
}

// Dim1 goes to slot 7 and Dim2 to slot 6, as in the real-array layout. Dim1 3 and Dim2 4 give Dims
// (2,1,1,1,1,1,4,3), SizeText "3*4" and NumElms 12. A matrix with one size of 1 is held as a
// vector of the other size, and a 1 x 1 matrix as one dimension of size 1.
void CompleteMatrixSizes(HeaderRec& header) {
    header.Dims.fill(1);
    header.NumElms = std::int64_t(header.Dim1) * header.Dim2;
    header.Dims[0] = 1;
    if (header.Dim1 != 1 && header.Dim2 != 1) {
        header.Dims[0] = 2;
        header.Dims[7] = header.Dim1;
        header.Dims[6] = header.Dim2;
        header.SizeText = std::to_string(header.Dim1) + "*" + std::to_string(header.Dim2);
    } else if (header.Dim2 != 1) {
        header.Dims[7] = header.Dim2;
        header.SizeText = std::to_string(header.Dim2);
    } else if (header.Dim1 != 1) {
        header.Dims[7] = header.Dim1;
        header.SizeText = std::to_string(header.Dim1);
    } else {
        header.SizeText.assign(1, '1');
    }
    header.SizeNumText = header.SizeText;
}

// Empty list entries, which the image allows, count as not reserved.
bool StartsXX(const HeaderPtr& header) {
    return header && IsReservedHeader(header->Name);
}

} // namespace

// Compares exactly, so the name must already be normalised; "xxcd" finds no slot.
HeaderPtr* HarFileRec::SpecialSlot(std::string_view normalised_name) noexcept {
    if (normalised_name == "XXCD") return &XXCD;
    if (normalised_name == "XXCR") return &XXCR;
    if (normalised_name == "XXCP") return &XXCP;
    if (normalised_name == "XXHS") return &XXHS;
    if (normalised_name == "XXFF") return &XXFF;
    return nullptr;
}

// A default image is built only to reuse SpecialSlot's names, so the names are listed in one
// place.
bool HasSpecialSlot(std::string_view normalised_name) noexcept {
    return HarFileRec().SpecialSlot(normalised_name) != nullptr;
}

Mat7Dims HeaderMat7Dims(const HeaderRec& header) {
    Mat7Dims dims{};
    for (std::size_t slot = 1; slot <= 7; ++slot)
        dims[slot] = header.Dims[slot];
    return dims;
}

// Any negative slot fails before counting. The count is 8 minus the first slot that is not 1.
// Slots 1..7 = (1,1,1,1,1,5,10) give 2. (1,1,1,1,5,1,10) give 3, because the inner 1 counts. All
// 1s reach slot 7 and give 1.
Result<std::int32_t> FindNDim(const std::array<std::int32_t, 8>& dims) {
    for (int slot = 1; slot <= 7; ++slot)
        if (dims[std::size_t(slot)] < 0) return Status::error("Dimension < 0").tag("FindNDim");
    for (int slot = 1; slot <= 7; ++slot)
        if (dims[std::size_t(slot)] != 1 || slot == 7) return 8 - slot;
    return 1;
}

Result<std::int32_t> GetIntsExpected(std::string_view type, std::string_view storage) {
    if (type == "RL" || type == "RE" || type == "DL" || type == "DE") {
        if (storage != "FULL" && storage != "SPSE")
            return Status::error("Unrecognized Storage Method: " + std::string(storage))
                .tag("GetIntsExpected");
        return 8;
    }
    if (type == "1C" || type == "2I" || type == "2R") {
        if (storage != "FULL")
            return Status::error("Unrecognized Storage Method: " + std::string(storage))
                .tag("GetIntsExpected");
        return 3;
    }
    return Status::error(
               "Unrecognized Data Type " + std::string(type) + "\n" +
               "You may be able to read this data using a more recent version of this program.\n" +
               "The Arrayscope option \"Ignore Bad Headers\" lets you see remaining good headers.\n")
        .tag("GetIntsExpected");
}

// Other types are rejected before anything changes. Any RE details the header had are replaced:
// the new ones take their dimension count from Dims[0], mark it known, and mark every set unknown
// ('u' in RDelst[1..7], nul in slot 0).
Status TurnRLtoRE(HeaderRec& header) {
    if (header.HeadType == "RL")
        header.HeadType = "RE";
    else if (header.HeadType == "DL")
        header.HeadType = "DE";
    else
        return Status::error("UnExpected header type " + header.HeadType).tag("TurnRLtoRE");
    header.IsRealData = true;
    header.HasSetInfo = true;
    REDetails details;
    details.acdim = header.Dims[0];
    details.acdmkn = true;
    details.stknow = false;
    details.RDelst.fill('u');
    details.RDelst[0] = '\0';
    header.RE = std::move(details);
    return Status::ok();
}

Status CompleteHeaderRecord(HeaderRec* header) {
    if (header == nullptr) return Status::error("Unexpected Nil Pointer").tag("CompleteHeaderRecord");
    header->Name = NormHeaderName(header->Name);
    header->LongName = CleanLongName(header->LongName);
    const std::string type = header->HeadType;
    if (type == "RL" || type == "DL") {
        header->IsRealData = true;
        header->HasSetInfo = false;
        // RL and DL leave here as RE and DE with all sets unknown, then get the same sizes as a
        // real header.
        if (auto st = TurnRLtoRE(*header); !st) return std::move(st).tag("CompleteHeaderRecord");
        CompleteRealSizes(*header);
    } else if (type == "RE" || type == "DE") {
        CompleteRealSizes(*header);
    } else if (type == "1C") {
        // Strings have no array shape, so the header gets one dimension and a text such as "5
        // length 12" for five strings of 12 characters; NumElms is left as it was.
        header->Dims[0] = 1;
        header->SizeText =
            std::to_string(header->NumStrings) + " length " + std::to_string(header->LenString);
        header->SizeNumText = header->SizeText;
    } else if (type == "2I" || type == "2R") {
        CompleteMatrixSizes(*header);
    } else {
        return Status::error("Unrecognized Header Type " + Quoted(type)).tag("CompleteHeaderRecord");
    }
    return Status::ok();
}

// The header is not completed here, so Dims and the size texts stay default until
// CompleteHeaderRecord runs, as AddHeaderNil does. The caller's vector is reset after the move, so
// only the new header owns the strings.
Status Create1C(HeaderPtr& header, std::string_view name, std::string_view long_name, std::int32_t LenString,
                std::int32_t NumStrings, PStrVec& strings) {
    header = std::make_unique<HeaderRec>();
    header->Name = std::string(name);
    header->LongName = std::string(long_name);
    header->HeadType = "1C";
    header->FileType = "1C";
    header->StoreMethod = "FULL";
    header->LenString = LenString;
    header->NumStrings = NumStrings;
    header->StringRec = std::move(strings);
    strings.reset();
    return Status::ok();
}

// Only RE, 1C and 2I are accepted; DE and 2R headers fail. Scalar fields are copied one by one.
// The data the type owns is then duplicated: values and set element names for RE, strings for 1C,
// the integer array for 2I; nil or unallocated data stay so. target is set only at the end, so on
// failure it stays empty and the partial copy is freed.
Status CloneHeader(const HeaderRec* source, HeaderPtr& target) {
    if (source == nullptr) return Status::error("Unexpected Nil Pointer").tag("CloneHeader");
    if (target) return Status::error("Expected Nil Pointer").tag("CloneHeader");
    const std::string& type = source->HeadType;
    if (type != "RE" && type != "1C" && type != "2I")
        return Status::error("Unrecognized Header Type " + Quoted(type)).tag("CloneHeader");
    auto copy = std::make_unique<HeaderRec>();
    copy->Name = source->Name;
    copy->LongName = source->LongName;
    copy->HeadType = source->HeadType;
    copy->FileType = source->FileType;
    copy->StoreMethod = source->StoreMethod;
    copy->NumStrings = source->NumStrings;
    copy->LenString = source->LenString;
    copy->Dim1 = source->Dim1;
    copy->Dim2 = source->Dim2;
    copy->Dims = source->Dims;
    copy->RE = source->RE;
    copy->V3Lims = source->V3Lims;
    copy->V3Info = source->V3Info;
    copy->SetNames = source->SetNames;
    copy->SizeText = source->SizeText;
    copy->SizeNumText = source->SizeNumText;
    copy->NumElms = source->NumElms;
    copy->IsRealData = source->IsRealData;
    copy->HasSetInfo = source->HasSetInfo;
    copy->IsV3 = source->IsV3;
    if (type == "RE") {
        if (source->HeadMat.is_allocated())
            if (auto st = copymat7(source->HeadMat, copy->HeadMat); !st)
                return std::move(st).tag("CloneHeader");
        for (std::size_t slot = 1; slot <= 7; ++slot) {
            const PStrVec& elements = source->SetElements[slot];
            if (elements.is_nil()) continue;
            auto dupe = DupePStrVec(elements, copy->SetElements[slot], std::int64_t(elements.size()) - 1);
            if (!dupe) return std::move(dupe).status().tag("CloneHeader");
        }
    } else if (type == "1C") {
        if (!source->StringRec.is_nil()) {
            auto dupe =
                DupePStrVec(source->StringRec, copy->StringRec, std::int64_t(source->StringRec.size()) - 1);
            if (!dupe) return std::move(dupe).status().tag("CloneHeader");
        }
    } else if (!source->IntArr.is_nil()) {
        if (auto st = DupeLongIntArr(source->IntArr, copy->IntArr, source->IntArr.last_row(),
                                     source->IntArr.last_col());
            !st)
            return std::move(st).tag("CloneHeader");
    }
    target = std::move(copy);
    return Status::ok();
}

// The image uses the New Fujitsu framing. It is handed to `file` only when every step succeeds, so
// on failure `file` keeps what it held.
Status NewHarFile(HarFilePtr& file, std::string_view program_name, std::string_view date_text,
                  bool complete) {
    auto image = std::make_unique<HarFileRec>();
    image->IsFujitsu = true;
    if (auto st = SetCreationDateHeader(*image, date_text); !st) return std::move(st).tag("NewHarFile");
    if (auto st = SetCreatingProgHeader(*image, program_name); !st) return std::move(st).tag("NewHarFile");
    if (complete)
        if (auto st = CompleteHarFile(*image); !st) return std::move(st).tag("NewHarFile");
    file = std::move(image);
    return Status::ok();
}

Status AddHeaderNil(HarFileRec* file, HeaderPtr& header) {
    // Completion runs before the count check, so a header refused for the limit goes back to the
    // caller already normalised. The limit counts list entries, empty ones included.
    if (file == nullptr || !header) return Status::error("Unexpected Nil Pointer").tag("AddHeaderNil");
    if (auto st = CompleteHeaderRecord(header.get()); !st) return std::move(st).tag("AddHeaderNil");
    if (file->NumHeaders() >= MaxHeaders)
        return Status::error("Too many headers: max is " + std::to_string(MaxHeaders)).tag("AddHeaderNil");
    file->Headers.push_back(std::move(header));
    return Status::ok();
}

// Scans from the bottom and rotates each reserved header found below the leading run up to the end
// of that run. For [A, XX1, B, XX2], XX2 goes to the front, giving [XX2, A, XX1, B]; then XX1 goes
// to position 1, giving [XX2, XX1, A, B].
void MoveXXFirst(HarFileRec& file) {
    auto& headers = file.Headers;
    std::size_t lead = 0;
    while (lead < headers.size() && StartsXX(headers[lead]))
        ++lead;
    std::size_t i = headers.size();
    while (i > lead) {
        const std::size_t pos = i - 1;
        if (StartsXX(headers[pos])) {
            std::rotate(headers.begin() + std::ptrdiff_t(lead), headers.begin() + std::ptrdiff_t(pos),
                        headers.begin() + std::ptrdiff_t(pos + 1));
            ++lead; // the same position is examined again: it now holds the next header down
        } else {
            --i;
        }
    }
}

} // namespace har
