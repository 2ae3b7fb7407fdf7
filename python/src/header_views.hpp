#pragma once
// What tarnex.Header shows of a HeaderRec: its type as the file held it, its sets, and its values as
// a NumPy array that views harlib's storage without copying.
#include "harlib/header_rec.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <string>
#include <string_view>
#include <vector>

namespace tarnex_py {

// Texts of HAR files are bytes; Python sees each byte as the character of the same code (Latin-1),
// so every byte survives a round trip.
pybind11::str Latin1Text(std::string_view bytes);

// The name without its padding blanks.
std::string ShortName(const har::HeaderRec& header);

// The type as found in the file: "1C", "2I", "2R", "RE", "RL", "DE" or "DL" (V3 words are shown as
// the V1 type they are read as, in upper case), "RE", "2I" or "1C" for a header made in Python.
std::string FileTypeOf(const har::HeaderRec& header);

// Sizes of the array by dimension, first dimension first.
std::vector<pybind11::ssize_t> ShapeOf(const har::HeaderRec& header);

// One entry per dimension: None where the set is not known, else (set name, element names), with
// None for the element names of a set whose elements are not known. A dimension that is a single
// element of a set shows as (set name, [element name]).
pybind11::list SetsOf(const har::HeaderRec& header);

// The values: float32 for real arrays, int32 for integer ones, both views of the header's own storage
// with `owner` (the Python header object) as their base; a read-only array of str for strings.
pybind11::array ArrayOf(har::HeaderRec& header, pybind11::handle owner);

} // namespace tarnex_py
