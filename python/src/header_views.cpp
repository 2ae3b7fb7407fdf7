/*
 * Turns a harlib header record into Python values. ShapeOf derives the NumPy shape by header type,
 * SetsOf describes each dimension's set, and ArrayOf returns the values: string headers as a new
 * read-only str array, integer and real headers as views onto the record's own storage with owner
 * as their base. Bytes are decoded as Latin-1, and several of harlib's vectors are 1-based, so
 * indices are shifted by one.
 */
#include "header_views.hpp"

#include <algorithm>
#include <cstdint>

using namespace pybind11::literals;

namespace py = pybind11;

namespace tarnex_py {
namespace {

bool IsReal(const har::HeaderRec& header) {
    return header.HeadType == "RE" || header.HeadType == "RL";
}

// Number of dimensions of a real array: as described, but never fewer than its last size other than 1,
// so that the view always covers every value.
int RealDims(const har::HeaderRec& header) {
    // Starts from the described count clamped to 0..7, then raises it to the highest dimension
    // with a size other than 1: described 1 with sizes (5, 1, 3, 1, …) gives 3.
    int ndim = std::clamp(header.OrigNDim(), 0, 7);
    for (int k = 7; k > ndim; --k)
        if (header.DimSize(k) != 1) {
            ndim = k;
            break;
        }
    return ndim;
}

// Storage of an empty array may be absent; a view still needs an address (never read through).
template <class T> T* DataOrPlaceholder(T* data) {
    // One placeholder per element type, shared by every empty view.
    static T placeholder{};
    return data != nullptr ? data : &placeholder;
}

// Set status of dimension k (1-based): 'k', 'u' or 'e'; 'u' beyond the described dimensions.
char StatusOf(const har::HeaderRec& header, int k) {
    // Beyond the described dimensions, and for any letter other than 'k' or 'e', the status is
    // 'u'.
    if (k > std::clamp(header.RE.acdim, 0, 7)) return 'u';
    const char letter = header.RE.RDelst[std::size_t(k)];
    return letter == 'k' || letter == 'e' ? letter : 'u';
}

py::list ElementList(const har::PStrVec& elements, std::size_t count) {
    py::list names;
    // Stops at count or at the end of the 1-based vector, whichever comes first, so a short vector
    // gives fewer names.
    for (std::size_t i = 1; i <= count && i < elements.size(); ++i)
        names.append(Latin1Text(elements[i]));
    return names;
}

} // namespace

py::str Latin1Text(std::string_view bytes) {
    // Latin-1 decoding accepts every byte; null means only a Python error such as lack of memory.
    PyObject* text = PyUnicode_DecodeLatin1(bytes.data(), py::ssize_t(bytes.size()), nullptr);
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

std::string ShortName(const har::HeaderRec& header) {
    // Trailing spaces are dropped; an all-blank name gives an empty string.
    const auto end = header.Name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : header.Name.substr(0, end + 1);
}

std::string FileTypeOf(const har::HeaderRec& header) {
    // V3 type words are lowercase; "il" and "ie" both report as "2I", any other is uppercased,
    // e.g. "re" as "RE".
    if (header.IsV3) {
        const std::string& word = header.V3Info.V3DType;
        if (word == "il" || word == "ie") return "2I";
        std::string type = word;
        for (char& c : type)
            c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return type;
    }
    return header.FileType.empty() ? header.HeadType : header.FileType;
}

std::vector<py::ssize_t> ShapeOf(const har::HeaderRec& header) {
    if (header.HeadType == "1C") return {header.NumStrings};
    if (header.HeadType == "2I") {
        // Both sizes other than 1 give two dimensions; so does a header described with two or
        // more.
        if (header.Dim1 != 1 && header.Dim2 != 1) return {header.Dim1, header.Dim2};
        if (header.OrigNDim() >= 2) return {header.Dim1, header.Dim2};
        // Otherwise one dimension of the size that is not 1: Dim1 = 1, Dim2 = 5 gives (5,).
        return {header.Dim1 != 1 ? header.Dim1 : header.Dim2};
    }
    std::vector<py::ssize_t> shape;
    for (int k = 1; k <= RealDims(header); ++k)
        shape.push_back(header.DimSize(k));
    return shape;
}

py::list SetsOf(const har::HeaderRec& header) {
    py::list sets;
    if (header.HeadType == "1C") {
        sets.append(py::none());
        return sets;
    }
    const std::vector<py::ssize_t> shape = ShapeOf(header);
    for (int k = 1; k <= int(shape.size()); ++k) {
        const std::size_t slot = std::size_t(8 - k);
        const char status = StatusOf(header, k);
        // An 'e' status takes its set name from RE.StName at k; otherwise from SetNames in the
        // reversed slot 8 − k.
        const std::string& name = status == 'e' ? header.RE.StName[std::size_t(k)] : header.SetNames[slot];
        if (name.find_first_not_of(' ') == std::string::npos) {
            sets.append(py::none());
        } else if (status == 'e') {
            // An 'e' dimension lists only its one element name.
            sets.append(py::make_tuple(Latin1Text(name), ElementList(header.SetElements[slot], 1)));
        } else if (status == 'k' && !header.SetElements[slot].is_nil()) {
            const auto size = std::size_t(shape[std::size_t(k - 1)]);
            sets.append(py::make_tuple(Latin1Text(name), ElementList(header.SetElements[slot], size)));
        } else {
            sets.append(py::make_tuple(Latin1Text(name), py::none()));
        }
    }
    return sets;
}

py::array ArrayOf(har::HeaderRec& header, py::handle owner) {
    const std::vector<py::ssize_t> shape = ShapeOf(header);
    if (header.HeadType == "1C") {
        py::list strings;
        for (std::int32_t i = 1; i <= header.NumStrings && std::size_t(i) < header.StringRec.size(); ++i)
            strings.append(Latin1Text(header.StringRec[std::size_t(i)]));
        // A new NumPy array, not a view, so it is made read-only to keep edits from appearing
        // lost.
        py::array values = py::module_::import("numpy").attr("array")(strings, "dtype"_a = "str");
        values.attr("setflags")("write"_a = false);
        return values;
    }
    if (header.HeadType == "2I") {
        // IntArr holds rows 0..Dim1 of columns 0..Dim2; row and column 0 are not used.
        const py::ssize_t row = py::ssize_t(sizeof(std::int32_t)) * (py::ssize_t(header.Dim2) + 1);
        const py::ssize_t column = sizeof(std::int32_t);
        std::int32_t* first = header.IntArr.values().data();
        // Skips row 0 (Dim2 + 1 values) and column 0 of row 1, so the view starts at (1, 1): index
        // 5 when Dim2 = 3.
        if (first != nullptr) first += header.Dim2 + 2;
        std::vector<py::ssize_t> strides;
        if (shape.size() == 2)
            strides = {row, column};
        else
            strides = {header.Dim1 != 1 ? row : column};
        return py::array(py::dtype::of<std::int32_t>(), shape, strides, DataOrPlaceholder(first), owner);
    }
    if (!IsReal(header)) throw std::runtime_error("unexpected header type " + header.HeadType);
    // Dimension 1 varies fastest: Fortran order.
    std::vector<py::ssize_t> strides;
    py::ssize_t stride = sizeof(float);
    for (py::ssize_t size : shape) {
        strides.push_back(stride);
        // Strides grow by each size but never by 0, so a zero-size dimension leaves later strides
        // nonzero.
        stride *= std::max<py::ssize_t>(size, 1);
    }
    float* first = header.HeadMat.values().data();
    return py::array(py::dtype::of<float>(), shape, strides, DataOrPlaceholder(first), owner);
}

} // namespace tarnex_py
