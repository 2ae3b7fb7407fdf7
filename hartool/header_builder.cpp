/*
 * Builds fresh HAR headers of the three kinds the commands write (reals, integers and strings) and
 * puts them into a file image. Every maker starts from NewHeader, which fills the fields common to
 * all kinds, then sets its own sizes and allocates zeroed storage. Callers fill values afterwards,
 * with SetInt for integers, and hand the finished header to PutHeader, which completes the record
 * and replaces any header of the same name. ExistingOrNewImage supplies the image: read from disk
 * when the file exists, otherwise a new empty one.
 */
#include "header_builder.hpp"

#include "harlib/har_read.hpp"
#include "harlib/header_name.hpp"
#include "harlib/time_text.hpp"
#include "harlib/vectors.hpp"

#include <cctype>
#include <filesystem>

namespace hartool {
namespace {

// Long names beyond this length are cut in NewHeader rather than refused.
constexpr std::size_t MaxLongNameLength = 70;

// Sets the fields every made header shares: the type goes to both HeadType and FileType, storage
// is always FULL, and Dims starts as zero described dimensions with every size 1, which
// MakeRealHeader then overwrites slot by slot.
har::HeaderPtr NewHeader(const std::string& name, const std::string& long_name, const char* type) {
    auto header = std::make_unique<har::HeaderRec>();
    header->Name = har::NormHeaderName(name);
    header->LongName = long_name.substr(0, MaxLongNameLength);
    header->HeadType = type;
    header->FileType = type;
    header->StoreMethod = "FULL";
    header->Dims = {0, 1, 1, 1, 1, 1, 1, 1};
    return header;
}

// Allocates room for the strings and fills it from index 1 up, so strings[0] lands in target[1];
// an empty list still goes through the allocation with a count of 0.
har::Status StoreStrings(const std::vector<std::string>& strings, har::PStrVec& target) {
    if (auto st = har::AllocPStrVec(target, std::int64_t(strings.size())); !st) return st;
    for (std::size_t i = 0; i < strings.size(); ++i)
        target[i + 1] = strings[i];
    return har::Status::ok();
}

} // namespace

har::Status CheckSetOrElementName(std::string_view name, std::string_view what) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    // Checks run in the order empty, length, characters, so "REG-1" fails only the character test,
    // while a 13-character name containing "-" reports its length.
    if (name.empty()) return har::Status::error(std::string(what) + " is empty");
    if (name.size() > MaxSetNameLength)
        return har::Status::error(std::string(what) + " " + quoted + " is longer than 12 characters");
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '@' && c != '_')
            return har::Status::error(std::string(what) + " " + quoted +
                                      " may hold only letters, digits, \"@\" and \"_\"");
    return har::Status::ok();
}

har::Result<har::HeaderPtr> MakeRealHeader(const std::string& name, const std::string& long_name,
                                           const std::string& coefficient,
                                           const std::vector<Dimension>& dims) {
    // Checked before anything is allocated, since Dims holds one count slot and seven size slots.
    if (dims.size() > 7) return har::Status::error("more than 7 dimensions");
    auto header = NewHeader(name, long_name, "RE");
    auto& re = header->RE;
    header->Dims[0] = std::int32_t(dims.size());
    re.acdim = std::int32_t(dims.size());
    re.acdmkn = true;
    re.stknow = true;
    re.CoefName = coefficient.substr(0, MaxSetNameLength);
    // Dimension d goes to slot 8 - (d + 1), so the first dimension sits last: REG(12) x COM(4)
    // gives Dims {2, 1, 1, 1, 1, 1, 4, 12}, while the per-dimension arrays of RE are indexed by k
    // from 1.
    for (std::size_t d = 0; d < dims.size(); ++d) {
        const auto k = d + 1;
        const auto slot = 8 - k;
        const auto& dim = dims[d];
        // Sizes must fit the 32-bit Dims entries, and a negative size is refused here as well.
        if (dim.size < 0 || dim.size > 2147483647) return har::Status::error("Dimension size out of range");
        header->Dims[slot] = std::int32_t(dim.size);
        re.StName[k] = dim.set;
        header->SetNames[slot] = dim.set;
        // Status 'e' is kept only with exactly one element name; any other count falls back to 'k'
        // or 'u' below. The element name replaces the set name in SetNames and is appended to
        // eltnam at the next NEltrd, counting from 1.
        if (dim.status == 'e' && dim.elements.size() == 1) {
            re.RDelst[k] = 'e';
            re.elno[k] = dim.position;
            re.eltnam[std::size_t(++re.NEltrd)] = dim.elements[0];
            header->SetNames[slot] = dim.elements[0];
        } else {
            re.RDelst[k] = dim.elements.empty() ? 'u' : 'k';
            // Outside 'e', elno holds the dimension's size rather than a position.
            re.elno[k] = std::int32_t(dim.size);
        }
        // Element names are stored both for 'k' and for the single name of an 'e' dimension.
        if (!dim.elements.empty())
            if (auto st = StoreStrings(dim.elements, header->SetElements[slot]); !st) return st;
    }
    // The value matrix is sized from the header itself, so this must come after the loop has
    // filled Dims.
    if (auto st = har::AllocMat7(header->HeadMat, har::HeaderMat7Dims(*header)); !st) return st;
    return header;
}

har::Result<har::HeaderPtr> MakeIntHeader(const std::string& name, const std::string& long_name,
                                          std::int32_t dim1, std::int32_t dim2) {
    auto header = NewHeader(name, long_name, "2I");
    header->Dim1 = dim1;
    header->Dim2 = dim2;
    // A failed allocation is passed on, and the half-made header is dropped with it.
    if (auto st = har::AllocArr(header->IntArr, dim1, dim2); !st) return st;
    return header;
}

har::Result<har::HeaderPtr> MakeStringHeader(const std::string& name, const std::string& long_name,
                                             const std::vector<std::string>& strings, std::int32_t length) {
    auto header = NewHeader(name, long_name, "1C");
    header->NumStrings = std::int32_t(strings.size());
    header->LenString = length;
    if (auto st = StoreStrings(strings, header->StringRec); !st) return st;
    // Cuts after storing, so StringRec indices 1..NumStrings line up with strings[0..]; with
    // length 4, "ABCDEF" becomes "ABCD".
    for (std::int32_t i = 1; i <= header->NumStrings; ++i)
        if (header->StringRec[std::size_t(i)].size() > std::size_t(length))
            header->StringRec[std::size_t(i)].resize(std::size_t(length));
    return header;
}

void SetInt(har::HeaderRec& header, std::int64_t i1, std::int64_t i2, std::int32_t value) {
    // Positions from 0 are shifted to the 1-based indices of IntArr, so (0, 0) writes at(1, 1).
    header.IntArr.at(i1 + 1, i2 + 1) = value;
}

har::Status PutHeader(har::HarFileRec& image, har::HeaderPtr header) {
    // Completed before the name lookups below; a failure leaves the image untouched.
    if (auto st = har::CompleteHeaderRecord(header.get()); !st) return st;
    // A name with a special slot goes there and never into Headers.
    if (har::HeaderPtr* slot = image.SpecialSlot(header->Name)) {
        *slot = std::move(header);
        return har::Status::ok();
    }
    // Null entries are skipped, and only the first header of the same name is replaced, keeping
    // its place in the order.
    for (auto& existing : image.Headers)
        if (existing && existing->Name == header->Name) {
            existing = std::move(header);
            return har::Status::ok();
        }
    return har::AddHeaderNil(&image, header);
}

har::Result<har::HarFilePtr> ExistingOrNewImage(const std::string& name) {
    har::HarFilePtr image;
    std::error_code error;
    // With the error_code overload, a failed check returns false, so the file is then treated as
    // absent and a new image is made.
    if (std::filesystem::exists(name, error)) {
        if (auto st = har::ReadHarFile(name, image); !st) return st;
    } else {
        // A new image records the program name and the local time text.
        if (auto st = har::NewHarFile(image, "hartool", har::LocalDateTimeText()); !st) return st;
    }
    return image;
}

} // namespace hartool
