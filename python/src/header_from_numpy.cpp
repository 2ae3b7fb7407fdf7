/*
 * Builds a new harlib header record from a NumPy array. MakeHeader checks the header name and long
 * name, then picks a builder by dtype kind: floating arrays become a 7-dimension real matrix with
 * optional per-dimension sets, copied in Fortran order; integer arrays a 1-based two-dimensional
 * integer array; str, bytes or object arrays a 1-based string vector. Sets and coefficient names
 * are refused for any non-real array. Each builder ends with CompleteHeaderRecord; harlib failures
 * become HarFailure through ThrowIfFailed, and malformed Python input raises TypeError or
 * ValueError.
 */
#include "header_from_numpy.hpp"

#include "har_error.hpp"
#include "harlib/check_name.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"
#include "harlib/re_details.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace py = pybind11;

namespace tarnex_py {
namespace {

// Element names and strings longer than this are cut by the reader.
constexpr std::size_t MaxStringLength = 255;
// Element names hold at most 12 characters.
constexpr std::size_t MaxElementLength = 12;
// Long names hold at most 70 characters.
constexpr std::size_t MaxLongNameLength = 70;

// The file holds bytes; a str is stored as its Latin-1 bytes.
std::string Latin1Bytes(py::handle text, const std::string& what) {
    // Bytes objects are taken as they stand, with no encoding step.
    if (PyBytes_Check(text.ptr())) return std::string(py::reinterpret_borrow<py::bytes>(text));
    if (!PyUnicode_Check(text.ptr())) throw py::type_error(what + " must be a str");
    // Returns a new reference, or null with a Python error set when a character is above U+00FF;
    // that error is cleared and replaced by a ValueError.
    PyObject* bytes = PyUnicode_AsLatin1String(text.ptr());
    if (bytes == nullptr) {
        PyErr_Clear();
        throw py::value_error(what + " holds characters outside Latin-1, which a HAR file cannot hold");
    }
    // Steals the new reference, so the bytes object is released with the returned wrapper.
    return std::string(py::reinterpret_steal<py::bytes>(bytes));
}

// The reader drops trailing blanks and control characters, so the header holds what will be read back.
std::string WithoutTrailingBlanks(std::string text) {
    // The unsigned cast keeps Latin-1 bytes above 127, which as signed char would be negative and
    // count as blanks; only space and control bytes (≤ 32) are dropped.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.pop_back();
    return text;
}

// The check runs on a copy, and the returned name is normalised from that copy after the check;
// reserved names are returned normalised without it.
std::string CheckedName(const std::string& name) {
    std::string checked = name;
    const std::string normalised = har::NormHeaderName(name);
    // Names beginning with "XX" are the library's own; the writer lets them through unchecked.
    if (har::IsReservedHeader(normalised)) return normalised;
    ThrowIfFailed(har::CheckHeaderName(checked));
    return har::NormHeaderName(checked);
}

struct GivenSet {
    std::string name;
    std::optional<std::vector<std::string>> elements;
};

// Returns one entry per dimension, all empty when sets is None. A str is refused explicitly
// because it is also a sequence. Example: shape (3, 4) with [None, ("REG", ["a", "b", "c", "d"])]
// leaves entry 0 empty and gives entry 1 four names.
std::vector<std::optional<GivenSet>> ParseSets(const py::object& sets,
                                               const std::vector<py::ssize_t>& shape) {
    std::vector<std::optional<GivenSet>> parsed(shape.size());
    if (sets.is_none()) return parsed;
    if (!py::isinstance<py::sequence>(sets) || py::isinstance<py::str>(sets))
        throw py::type_error("sets must be a list with one entry per dimension");
    const auto entries = py::reinterpret_borrow<py::sequence>(sets);
    if (entries.size() != shape.size())
        throw py::value_error("sets has " + std::to_string(entries.size()) + " entries for an array of " +
                              std::to_string(shape.size()) + " dimensions");
    for (std::size_t k = 0; k < shape.size(); ++k) {
        const py::object entry = entries[k];
        if (entry.is_none()) continue;
        const std::string where = "sets[" + std::to_string(k) + "]";
        if (!py::isinstance<py::sequence>(entry) || py::isinstance<py::str>(entry) || py::len(entry) != 2)
            throw py::type_error(where + " must be None or (set name, element names or None)");
        const auto pair = py::reinterpret_borrow<py::sequence>(entry);
        GivenSet given;
        given.name = Latin1Bytes(pair[0], where + " set name");
        // harlib checks the set name, limited to 12 characters.
        ThrowIfFailed(har::CheckName(given.name, 12, "Set name"));
        const py::object elements = pair[1];
        if (!elements.is_none()) {
            if (!py::isinstance<py::sequence>(elements) || py::isinstance<py::str>(elements))
                throw py::type_error(where + " element names must be a list of str");
            const auto names = py::reinterpret_borrow<py::sequence>(elements);
            // The element count must equal that dimension's size, e.g. 4 names for size 4.
            if (py::ssize_t(names.size()) != shape[k])
                throw py::value_error(where + " names " + std::to_string(names.size()) +
                                      " elements for a dimension of size " + std::to_string(shape[k]));
            given.elements.emplace();
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::string element = Latin1Bytes(names[i], where + " element name");
                // "ab " is refused because the reader would return "ab"; empty and 13-character
                // names are refused too.
                if (element.empty() || element.size() > MaxElementLength ||
                    WithoutTrailingBlanks(element) != element)
                    throw py::value_error(where + " element name \"" + element +
                                          "\" must be 1 to 12 characters without trailing blanks");
                given.elements->push_back(std::move(element));
            }
        }
        // A set is written once per header, so every dimension naming it must list the same elements.
        for (std::size_t m = 0; m < k; ++m)
            if (parsed[m] && parsed[m]->name == given.name && parsed[m]->elements && given.elements &&
                *parsed[m]->elements != *given.elements)
                throw py::value_error(where + " lists other elements for set " + given.name +
                                      " than an earlier dimension");
        // Every entry set here passed both the name and element checks.
        parsed[k] = std::move(given);
    }
    return parsed;
}

std::vector<py::ssize_t> ShapeOfArray(const py::array& values) {
    return std::vector<py::ssize_t>(values.shape(), values.shape() + values.ndim());
}

// The target is sized by the allocation to the array's element count; an empty one returns early
// since its data may be absent.
void CopyReals(const py::array& values, std::span<float> target) {
    if (target.empty()) return;
    // Dimension 1 varies fastest in harlib's storage: NumPy's Fortran order.
    if (values.dtype().itemsize() == 4) {
        // ensure converts or copies to Fortran-order float32 when needed and returns null with a
        // Python error set on failure; only itemsize-4 floats take this path, so half and long
        // double go through doubles.
        auto floats = py::array_t<float, py::array::f_style | py::array::forcecast>::ensure(values);
        if (!floats) throw py::error_already_set();
        // Valid because the Fortran-order float array and the target hold the same count of 4-byte
        // values.
        std::memcpy(target.data(), floats.data(), target.size_bytes());
        return;
    }
    auto doubles = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(values);
    if (!doubles) throw py::error_already_set();
    const double* source = doubles.data();
    // Rounded to the nearest 32-bit value; beyond the 32-bit range the result is an infinity.
    for (std::size_t i = 0; i < target.size(); ++i)
        target[i] = static_cast<float>(source[i]);
}

har::HeaderPtr MakeRealHeader(const std::string& name, const py::array& values, const py::object& sets,
                              const std::string& long_name, const std::string& coefficient) {
    const std::vector<py::ssize_t> shape = ShapeOfArray(values);
    // The matrix has seven slots, so more dimensions cannot be stored.
    if (shape.size() > 7) throw py::value_error("a real array has at most 7 dimensions");
    if (!coefficient.empty()) ThrowIfFailed(har::CheckName(coefficient, 12, "Coefficient name"));
    const auto given_sets = ParseSets(sets, shape);

    auto header = std::make_unique<har::HeaderRec>();
    header->Name = name;
    header->LongName = long_name;
    header->HeadType = "RE";
    header->FileType = "RE";
    header->StoreMethod = "FULL";
    har::Mat7Dims sizes{};
    sizes.fill(1);
    // Dimension k goes in slot 8 − k: shape (3, 4) gives sizes[7] = 3 and sizes[6] = 4, every
    // other slot 1.
    for (std::size_t k = 1; k <= shape.size(); ++k)
        sizes[8 - k] = shape[k - 1];
    // The allocation checks every size and the memory available before anything is copied.
    ThrowIfFailed(har::AllocMat7(header->HeadMat, sizes));
    header->Dims.fill(1);
    // Dims[0] holds the dimension count and Dims[1..7] copy the seven slot sizes in the same
    // reversed order.
    header->Dims[0] = std::int32_t(shape.size());
    for (std::size_t slot = 1; slot <= 7; ++slot)
        header->Dims[slot] = std::int32_t(sizes[slot]);
    CopyReals(values, header->HeadMat.values());

    har::REDetails& re = header->RE;
    re.acdim = std::int32_t(shape.size());
    re.acdmkn = true;
    re.CoefName = coefficient;
    // Slot 0 of the set status list is a terminator, slots 1 to 7 start as 'u'.
    re.RDelst.fill('u');
    re.RDelst[0] = '\0';
    bool all_named = true;
    // Dimensions without a set are skipped; named ones get their element names copied into a
    // 1-based vector, or no vector when only the set name was given.
    for (std::size_t k = 1; k <= shape.size(); ++k) {
        const auto& set = given_sets[k - 1];
        if (!set) {
            all_named = false;
            continue;
        }
        har::PStrVec elements;
        if (set->elements) {
            ThrowIfFailed(har::AllocPStrVec(elements, std::int64_t(set->elements->size())));
            for (std::size_t i = 0; i < set->elements->size(); ++i)
                elements[i + 1] = (*set->elements)[i];
        }
        ThrowIfFailed(har::StoreSetDetails2(*header, int(k), set->name, shape[k - 1],
                                            set->elements ? &elements : nullptr));
    }
    // True only when every dimension has a set; a zero-dimension array has none to miss and is
    // true.
    re.stknow = all_named;
    ThrowIfFailed(har::CompleteHeaderRecord(header.get()));
    // The set sizes are checked only after the record is completed.
    ThrowIfFailed(har::CheckSetSizes(*header));
    return header;
}

// int32 arrays and empty arrays need no check. min and max are compared as Python ints, so uint64
// and int64 values compare exactly: an int64 array holding 2**31 raises.
void CheckIntegerRange(const py::array& values) {
    if (values.size() == 0 || values.dtype().is(py::dtype::of<std::int32_t>())) return;
    const py::object low = values.attr("min")();
    const py::object high = values.attr("max")();
    const py::int_ least(std::numeric_limits<std::int32_t>::min());
    const py::int_ most(std::numeric_limits<std::int32_t>::max());
    if (low < least || high > most)
        throw py::value_error("integer values must fit 32 bits (" + std::string(py::str(low)) + " to " +
                              std::string(py::str(high)) + " given)");
}

har::HeaderPtr MakeIntegerHeader(const std::string& name, const py::array& values,
                                 const std::string& long_name) {
    const std::vector<py::ssize_t> shape = ShapeOfArray(values);
    if (shape.empty() || shape.size() > 2)
        throw py::value_error("an integer array has one or two dimensions");
    CheckIntegerRange(values);
    // The cast to int32 cannot lose values, as the range was checked first; C order gives the
    // row-major layout read below.
    auto ints = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!ints) throw py::error_already_set();
    const std::int64_t rows = shape[0];
    // A one-dimensional array of n values becomes n rows of one column.
    const std::int64_t cols = shape.size() == 2 ? shape[1] : 1;

    auto header = std::make_unique<har::HeaderRec>();
    header->Name = name;
    header->LongName = long_name;
    header->HeadType = "2I";
    header->FileType = "2I";
    header->StoreMethod = "FULL";
    ThrowIfFailed(har::AllocArr(header->IntArr, rows, cols));
    header->Dim1 = std::int32_t(rows);
    header->Dim2 = std::int32_t(cols);
    const std::int32_t* source = ints.data();
    // IntArr is 1-based and the source row-major: for shape (2, 3), source index 5 (row 1, column
    // 2) goes to at(2, 3).
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < cols; ++c)
            header->IntArr.at(r + 1, c + 1) = source[r * cols + c];
    ThrowIfFailed(har::CompleteHeaderRecord(header.get()));
    return header;
}

// Iterating the array yields NumPy str or bytes scalars, which Latin1Bytes accepts; object arrays
// holding anything else raise TypeError.
har::HeaderPtr MakeStringHeader(const std::string& name, const py::array& values,
                                const std::string& long_name) {
    if (values.ndim() != 1) throw py::value_error("an array of strings has one dimension");
    std::vector<std::string> strings;
    std::size_t longest = 1;
    for (py::handle item : values) {
        // Trailing blanks are dropped before the length check, so "abc   " counts as 3 characters.
        std::string text = WithoutTrailingBlanks(Latin1Bytes(item, "a string of the array"));
        if (text.size() > MaxStringLength)
            throw py::value_error("strings of a HAR file hold at most 255 characters");
        // longest starts at 1, so an all-empty or empty array still gets a string width of 1.
        longest = std::max(longest, text.size());
        strings.push_back(std::move(text));
    }
    har::PStrVec vector;
    ThrowIfFailed(har::AllocPStrVec(vector, std::int64_t(strings.size())));
    // The string vector is 1-based.
    for (std::size_t i = 0; i < strings.size(); ++i)
        vector[i + 1] = std::move(strings[i]);
    har::HeaderPtr header;
    ThrowIfFailed(
        har::Create1C(header, name, long_name, std::int32_t(longest), std::int32_t(strings.size()), vector));
    ThrowIfFailed(har::CompleteHeaderRecord(header.get()));
    return header;
}

// None, or a list whose entries are all None, counts as no sets; a str or other non-sequence
// counts as given, so it is refused for non-real arrays rather than ignored.
bool NoSets(const py::object& sets) {
    if (sets.is_none()) return true;
    if (!py::isinstance<py::sequence>(sets) || py::isinstance<py::str>(sets)) return false;
    for (py::handle entry : sets)
        if (!entry.is_none()) return false;
    return true;
}

} // namespace

har::HeaderPtr MakeHeader(const std::string& name, const py::array& values, const py::object& sets,
                          const std::string& long_name, const std::string& coefficient) {
    // The name is checked before the dtype, so a bad name is reported first.
    const std::string checked = CheckedName(name);
    if (long_name.size() > MaxLongNameLength)
        throw py::value_error("a long name holds at most 70 characters");
    // 'f' floating, 'i' signed and 'u' unsigned integers, 'U' str, 'S' bytes, 'O' objects; any
    // other kind, such as bool or complex, reaches the TypeError below.
    const char kind = values.dtype().kind();
    if (kind == 'f') return MakeRealHeader(checked, values, sets, long_name, coefficient);
    if (!NoSets(sets)) throw py::value_error("sets are kept for real arrays only");
    if (!coefficient.empty()) throw py::value_error("a coefficient name is kept for real arrays only");
    if (kind == 'i' || kind == 'u') return MakeIntegerHeader(checked, values, long_name);
    if (kind == 'U' || kind == 'S' || kind == 'O') return MakeStringHeader(checked, values, long_name);
    throw py::type_error("a header holds real numbers, integers or strings, not NumPy dtype " +
                         std::string(py::str(values.dtype())));
}

} // namespace tarnex_py
