#pragma once
// tarnex.Header(name, array, sets, long_name, coefficient): a new HeaderRec holding a copy of a NumPy
// array in harlib's storage, described the way the writer expects ("RE", "2I" or "1C").
#include "harlib/header_rec.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <string>

namespace tarnex_py {

// Real arrays (any floating type, rounded to 32 bits) of up to 7 dimensions become "RE" headers with
// the given sets (None, or per dimension None or (set name, element names or None)); integer arrays of
// one or two dimensions whose values fit 32 bits become "2I" headers; one-dimensional arrays of str
// (Latin-1, at most 255 characters each) become "1C" headers. Bad names and sizes raise HarError with
// harlib's message; arrays of another kind or shape raise TypeError or ValueError.
har::HeaderPtr MakeHeader(const std::string& name, const pybind11::array& values,
                          const pybind11::object& sets, const std::string& long_name,
                          const std::string& coefficient);

} // namespace tarnex_py
