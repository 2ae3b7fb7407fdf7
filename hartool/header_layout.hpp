#pragma once
// The dimensions of a header as the commands present them: in the header's order, each with its set
// name, size and element names where the file has them.
#include "harlib/header_rec.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace hartool {

struct Dimension {
    std::string set; // set name; empty when the dimension has none
    std::int64_t size = 0;
    std::vector<std::string> elements; // element names; empty when the file has none
    char status = 0;                   // real arrays with set information: 'k', 'u' or 'e'; else 0
    std::int32_t position = 0;         // 'e': the element's position in its set
};

// The dimensions of a header whose details have been read: one for "1C" (the strings), two for "2I"
// (Dim1, Dim2), the described dimensions for real arrays (none for a single value).
std::vector<Dimension> DimensionsOf(const har::HeaderRec& header);

// "REG(12) x COM(4)"; a dimension without a set shows its size alone; no dimension gives "1".
std::string SizesText(const std::vector<Dimension>& dims);

// Title of dimension k (0-based) in tables and CSV: its set name, or "dim" + (k + 1).
std::string DimensionTitle(const std::vector<Dimension>& dims, std::size_t k);

// Label of position i (0-based) of a dimension: its element name, or the position from 1.
std::string ElementLabel(const Dimension& dim, std::int64_t i);

// Number of values: the product of the sizes (1 without dimensions).
std::int64_t ValueCount(const std::vector<Dimension>& dims);

// The header name without its padding blanks.
std::string TrimmedName(const std::string& name);

} // namespace hartool
