/*
 * Derives the dimension list the commands present from a header's details, then formats sizes,
 * titles and labels from that list. DimensionsOf picks the shape by header type. Real arrays go
 * through RealDimensions, which reads sizes from Dims, and set names, statuses and element names
 * where the header carries them. The remaining functions only read the resulting Dimension list.
 */
#include "header_layout.hpp"

#include <algorithm>

namespace hartool {
namespace {

// Only trailing blanks are removed; leading ones stay.
std::string WithoutPadding(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::vector<Dimension> RealDimensions(const har::HeaderRec& header) {
    // Dims[0] is the described count; sizes beyond it other than 1 are dimensions all the same.
    int count = std::clamp(header.Dims[0], 0, 7);
    // Dims[0] = 1 with DimSize(3) = 5 gives a count of 3, so dimensions 2 and 3 are listed as
    // well.
    for (int k = count + 1; k <= 7; ++k)
        if (header.DimSize(k) != 1) count = k;
    std::vector<Dimension> dims;
    for (int k = 1; k <= count; ++k) {
        Dimension dim;
        dim.size = header.DimSize(k);
        const auto slot = std::size_t(8 - k);
        // Set details come only for dimensions the set information covers, with status 'n' shown
        // as 'u'; the other dimensions keep status 0 and an empty set.
        if (header.HasSetInfo && k <= header.RE.acdim) {
            dim.status = header.RE.RDelst[std::size_t(k)] == 'n' ? 'u' : header.RE.RDelst[std::size_t(k)];
            dim.set = WithoutPadding(header.RE.StName[std::size_t(k)]);
            if (dim.status == 'e') dim.position = header.RE.elno[std::size_t(k)];
        }
        const auto& elements = header.SetElements[slot];
        // Names are read from indices 1..size, so a list must be longer than the size to name
        // every position; a shorter list gives no names at all.
        if (!elements.is_nil() && std::int64_t(elements.size()) > dim.size)
            for (std::int64_t i = 1; i <= dim.size; ++i)
                dim.elements.push_back(elements[std::size_t(i)]);
        dims.push_back(std::move(dim));
    }
    return dims;
}

} // namespace

std::vector<Dimension> DimensionsOf(const har::HeaderRec& header) {
    auto sized = [](std::int64_t size) {
        Dimension dim;
        dim.size = size;
        return dim;
    };
    // A "1C" header is one dimension of NumStrings, and a "2I" header two of Dim1 and Dim2, none
    // of them with a set.
    if (header.HeadType == "1C") return {sized(header.NumStrings)};
    if (header.HeadType == "2I") return {sized(header.Dim1), sized(header.Dim2)};
    return RealDimensions(header);
}

std::string SizesText(const std::vector<Dimension>& dims) {
    if (dims.empty()) return "1";
    std::string text;
    for (const auto& dim : dims) {
        if (!text.empty()) text += " x ";
        // Example: REG of 12 and an unnamed dimension of 4 give "REG(12) x 4".
        text += dim.set.empty() ? std::to_string(dim.size) : dim.set + "(" + std::to_string(dim.size) + ")";
    }
    return text;
}

std::string DimensionTitle(const std::vector<Dimension>& dims, std::size_t k) {
    return dims[k].set.empty() ? "dim" + std::to_string(k + 1) : dims[k].set;
}

std::string ElementLabel(const Dimension& dim, std::int64_t i) {
    if (i < std::int64_t(dim.elements.size())) return dim.elements[std::size_t(i)];
    // Positions past the element names, or every position when there are none, fall back to i + 1,
    // so position 0 shows "1".
    return std::to_string(i + 1);
}

std::int64_t ValueCount(const std::vector<Dimension>& dims) {
    std::int64_t count = 1;
    // Any size of 0 makes the count 0.
    for (const auto& dim : dims)
        count *= dim.size;
    return count;
}

std::string TrimmedName(const std::string& name) {
    return WithoutPadding(name);
}

} // namespace hartool
