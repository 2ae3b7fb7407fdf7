#pragma once
// One header of a HAR file in memory (HeaderRec) and a whole file image (HarFileRec).
//
// Sizes are kept in the layout every part of the library uses: Dims[0] is the number of dimensions,
// Dims[1..7] the sizes right-aligned and reversed (dimension k in slot 8 - k), leading unused slots 1.
// A 10 x 5 array has Dims = (2, 1, 1, 1, 1, 1, 5, 10).
#include "harlib/fortran_records.hpp"
#include "harlib/mat7.hpp"
#include "harlib/status.hpp"
#include "harlib/vectors.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace har {

inline constexpr int MaxHeaders = 10050;

// Widths of the texts of a header. V1 headers have the defaults; a V3 header states its own.
struct V3Limits {
    std::int32_t header_name = 4;
    std::int32_t long_name = 70;
    std::int32_t set_name = 12;
    std::int32_t set_element = 12;
    std::int32_t coefficient_name = 12;
};

// What the extra records of a V3 header say about it.
struct THAV3Info {
    std::string V3Header;
    std::string V3LongName;
    std::string V3DType;       // two lower-case letters: rl, re, dl, de, il, ie, cl, ce
    std::string V3StoreMethod; // 4 characters
    std::int32_t V3NumDims = 0;
    TIntsArr V3SizeArrayI4; // [1..15]; positions beyond V3NumDims hold 1
    TInt64Arr V3SizeArrayI8;
};

// The set and element information of a real array, indexed by dimension number 1..7 ([0] unused).
struct REDetails {
    std::int32_t acdim = 0;              // number of dimensions described
    bool acdmkn = false;                 // the dimensions are known
    bool stknow = false;                 // all set names are known
    std::string CoefName;                // coefficient name, up to 12 characters
    std::array<std::string, 8> StName{}; // set name of each dimension
    std::array<char, 8> RDelst{};        // 'k' known set, 'u' unknown elements, 'e' one element
    std::array<std::int32_t, 8> elno{};  // set size, or for 'e' the element's position in its set
    std::int32_t NEltrd = 0;             // number of 'e' dimensions
    std::array<std::string, 8> eltnam{}; // names of the 'e' dimensions, in their order (from 1)
};

struct HeaderRec {
    std::string Name;        // 4 characters, upper case, blank-padded
    std::string LongName;    // up to 70 characters 32..126, no leading or trailing blanks
    std::string HeadType;    // "1C", "2I", "2R", "RE", "RL", "DE", "DL"
    std::string FileType;    // the type as first found (for V3 headers the V3 type word)
    std::string StoreMethod; // "FULL" or "SPSE"
    std::int32_t NumStrings = 0;
    std::int32_t LenString = 0;
    std::int32_t Dim1 = 0;
    std::int32_t Dim2 = 0;
    std::array<std::int32_t, 8> Dims{}; // Dims[0] = OrigNDim; see above
    REDetails RE;
    V3Limits V3Lims;
    THAV3Info V3Info;
    LongIntArr IntArr;                     // "2I": [1..Dim1][1..Dim2] through at(i1, i2)
    PStrVec StringRec;                     // "1C": strings [1..NumStrings]
    std::array<PStrVec, 8> SetElements;    // by slot 1..7: element names [1..n]; nil where unknown
    std::array<std::string, 8> SetNames{}; // by slot 1..7; for an 'e' dimension the element's name
    Mat7 HeadMat;                          // real values; sizes equal Dims[1..7]
    std::string SizeText;                  // "REG*COM", "3*COM"; for 1C "N length L"
    std::string SizeNumText;               // "10*5"
    std::int64_t NumElms = 0;
    bool IsRealData = false;
    bool HasSetInfo = false;
    bool IsV3 = false;

    std::int32_t OrigNDim() const noexcept { return Dims[0]; }
    // Size of dimension k (1..7).
    std::int32_t DimSize(int k) const noexcept { return Dims[std::size_t(8 - k)]; }
};

using HeaderPtr = std::unique_ptr<HeaderRec>;

struct HarFileRec {
    // Ordinary headers in file order; an entry may be empty after a tool has taken its header.
    std::vector<HeaderPtr> Headers;
    HeaderPtr XXCD; // creation date and time
    HeaderPtr XXCR; // creating program
    HeaderPtr XXCP; // compiler tag
    HeaderPtr XXHS; // file history
    HeaderPtr XXFF;
    bool IsFujitsu = true;

    std::int32_t NumHeaders() const noexcept { return std::int32_t(Headers.size()); }
    // The special slot for a (normalised) name, or nullptr when the name has none.
    HeaderPtr* SpecialSlot(std::string_view normalised_name) noexcept;
};

// True for the names that have a special slot in a HarFileRec instead of a place in its list.
bool HasSpecialSlot(std::string_view normalised_name) noexcept;

using HarFilePtr = std::unique_ptr<HarFileRec>;

// Sizes by slot of a header as the Mat7 allocation wants them.
Mat7Dims HeaderMat7Dims(const HeaderRec& header);

// Number of dimensions of sizes by slot: leading 1s are not dimensions, a 1 after the first other size
// is, all 1s make one. "Dimension < 0 [FindNDim]".
Result<std::int32_t> FindNDim(const std::array<std::int32_t, 8>& dims);

// Number of integers the description record of a type holds: 8 for RL/RE/DL/DE ("FULL" or "SPSE"),
// 3 for 1C/2I/2R ("FULL"). "Unrecognized Storage Method: S" or the three-line "Unrecognized Data Type T"
// message, + " [GetIntsExpected]".
Result<std::int32_t> GetIntsExpected(std::string_view type, std::string_view storage);

// Fills the derived fields (sizes text, element count, flags), normalises the name and cleans the long
// name. "RL"/"DL" become "RE"/"DE" with default set details. Failures end with " [CompleteHeaderRecord]".
Status CompleteHeaderRecord(HeaderRec* header);

// "RL" -> "RE", "DL" -> "DE", with default set details (all sets unknown).
// "UnExpected header type T [TurnRLtoRE]".
Status TurnRLtoRE(HeaderRec& header);

// Replaces whatever `header` holds by a new "1C" header that takes over `strings` (left nil).
Status Create1C(HeaderPtr& header, std::string_view name, std::string_view long_name, std::int32_t LenString,
                std::int32_t NumStrings, PStrVec& strings);

// Deep copy of `source` into the empty `target`. Failures end with " [CloneHeader]".
Status CloneHeader(const HeaderRec* source, HeaderPtr& target);

// Releases the header and everything it owns; an empty pointer is accepted.
inline void FreeHead(HeaderPtr& header) noexcept {
    header.reset();
}

// A new image in the New Fujitsu framing holding XXCD ("at " + date_text), XXCR, XXCP and a fresh history.
// `complete` is passed on to the completion of the image.
Status NewHarFile(HarFilePtr& file, std::string_view program_name, std::string_view date_text,
                  bool complete = true);

// Completes the header and appends it to the image, taking it over (the pointer becomes empty).
// "Too many headers: max is 10050 [AddHeaderNil]" leaves it with the caller.
Status AddHeaderNil(HarFileRec* file, HeaderPtr& header);

// Moves every header whose name begins with "XX" to the front; those already leading stay, the moved
// ones follow them in reverse order, the others keep their order.
void MoveXXFirst(HarFileRec& file);

// Releases the image and everything in it; an empty pointer is accepted.
inline void FreeHarData(HarFilePtr& file) noexcept {
    file.reset();
}

} // namespace har
