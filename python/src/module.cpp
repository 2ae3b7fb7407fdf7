// tarnex._core: the compiled part of the tarnex package. The package's Python files build the
// HarFile mapping and the xarray conversions on top of it.
#include "har_error.hpp"
#include "harlib/checked_memory.hpp"
#include "harlib/header_name.hpp"
#include "harlib_lock.hpp"
#include "header_from_numpy.hpp"
#include "header_object.hpp"
#include "header_views.hpp"
#include "read_file.hpp"
#include "write_file.hpp"

#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace pybind11::literals;
using tarnex_py::HeaderObject;

namespace {

// Reads with the interpreter released and harlib's mutex held, then wraps the records as Header
// objects once the interpreter is back; the flavour and history go out through the two reference
// parameters. The interpreter is given up before the mutex is taken, so a thread waiting for the
// mutex never blocks other Python threads.
py::list ReadHeaders(const std::string& path, const std::optional<std::vector<std::string>>& wanted,
                     bool& fujitsu, std::vector<std::string>& history) {
    // Declared outside the locked block so that the records outlive both the lock and the released
    // interpreter.
    tarnex_py::FileContents contents;
    {
        py::gil_scoped_release unlocked;
        const std::lock_guard<std::mutex> one_file_at_a_time(tarnex_py::HarlibMutex());
        contents = tarnex_py::ReadFile(path, wanted);
    }
    // From here the interpreter is held again, which py::list and py::cast need.
    py::list headers;
    for (auto& record : contents.headers)
        headers.append(py::cast(HeaderObject(std::move(record))));
    fujitsu = contents.fujitsu;
    history = std::move(contents.history);
    return headers;
}

// Shows name, file type, sizes and long name, e.g. a 3 by 4 real array as <tarnex.Header ABCD RE
// (3, 4) "text">; an empty shape shows as ().
std::string Representation(const HeaderObject& header) {
    const har::HeaderRec& record = header.record();
    std::string shape;
    for (auto size : tarnex_py::ShapeOf(record))
        shape += (shape.empty() ? "" : ", ") + std::to_string(size);
    return "<tarnex.Header " + tarnex_py::ShortName(record) + " " + tarnex_py::FileTypeOf(record) + " (" +
           shape + ") \"" + record.LongName + "\">";
}

} // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "HAR (Header Array) files through harlib; use the tarnex package, not this module.";
    // A HarFailure thrown from C++ reaches Python as tarnex._core.HarError.
    py::register_exception<tarnex_py::HarFailure>(m, "HarError");

    py::class_<HeaderObject>(m, "Header",
                             R"(One header of a HAR file: its name, type, long name, sets and values.

Header(name, array, sets=None, long_name="", coefficient="") makes a new header from a NumPy array:
floating-point values (rounded to 32 bits) of up to 7 dimensions, 32-bit integers of one or two
dimensions, or strings of one dimension. sets: None, or per dimension None or
(set_name, [element names] or None); real arrays only.)")
        .def(py::init([](const std::string& name, const py::object& array, const py::object& sets,
                         const std::string& long_name, const std::string& coefficient) {
                 // Lists, scalars and other array-likes as NumPy makes arrays of them.
                 const py::array values = py::module_::import("numpy").attr("asarray")(array);
                 // The new Header owns the record that MakeHeader builds from the converted array.
                 return HeaderObject(tarnex_py::MakeHeader(name, values, sets, long_name, coefficient));
             }),
             "name"_a, "array"_a, "sets"_a = py::none(), "long_name"_a = "", "coefficient"_a = "")
        .def_property_readonly("name", [](const HeaderObject& h) { return tarnex_py::ShortName(h.record()); })
        .def_property_readonly(
            "type", [](const HeaderObject& h) { return tarnex_py::FileTypeOf(h.record()); },
            "The type the file held: 1C, 2I, 2R, RE, RL, DE or DL")
        .def_property_readonly(
            "long_name", [](const HeaderObject& h) { return tarnex_py::Latin1Text(h.record().LongName); })
        .def_property_readonly(
            "coefficient",
            [](const HeaderObject& h) { return tarnex_py::Latin1Text(h.record().RE.CoefName); })
        .def_property_readonly(
            "storage", [](const HeaderObject& h) { return h.record().StoreMethod; },
            "FULL or SPSE as read; the writer chooses again for real arrays")
        .def_property_readonly("sets", [](const HeaderObject& h) { return tarnex_py::SetsOf(h.record()); })
        .def_property_readonly(
            "shape",
            [](const HeaderObject& h) { return py::tuple(py::cast(tarnex_py::ShapeOf(h.record()))); })
        .def_property_readonly("is_v3", [](const HeaderObject& h) { return h.record().IsV3; })
        .def_property_readonly(
            "bad_count", [](const HeaderObject& h) { return h.record().HeadMat.BadCount; },
            "Number of infinities and NaNs replaced by 424242.0 on reading")
        .def_property_readonly(
            "array",
            [](py::object self) {
                // self is taken as a Python object, not as HeaderObject&, so that the same object
                // can be handed to ArrayOf as the owner of the returned view.
                auto& header = self.cast<HeaderObject&>();
                return tarnex_py::ArrayOf(header.record(), self);
            },
            "The values. Real and integer arrays are views of the header's own storage (no copy); "
            "strings come as a read-only array of str.")
        .def("__repr__", &Representation);

    m.def(
        "read",
        [](const std::string& path, const std::optional<std::vector<std::string>>& wanted) {
            // Overwritten by ReadHeaders from the file's own framing.
            bool fujitsu = true;
            std::vector<std::string> history;
            // headers=None reads the whole file; a list reads only those headers, in file order.
            py::list headers = ReadHeaders(path, wanted, fujitsu, history);
            return py::make_tuple(headers, fujitsu, history);
        },
        "path"_a, "headers"_a = py::none(),
        "Reads headers: (list of Header, New Fujitsu framing, history lines)");

    m.def(
        "write",
        [](const std::string& path, const std::vector<py::object>& headers, bool fujitsu,
           const std::vector<std::string>& history) {
            // The list keeps every header object alive while its record is lent to the writer.
            std::vector<HeaderObject*> objects;
            // The cast raises for an item that is not a Header, before anything is lent or
            // written.
            for (const py::object& header : headers)
                objects.push_back(&header.cast<HeaderObject&>());
            // The pointers stay valid for the whole call because `headers` holds a reference to
            // each object.
            tarnex_py::WriteFile(path, objects, fujitsu, history);
        },
        "path"_a, "headers"_a, "fujitsu"_a, "history"_a);

    // Gives Python the same normalised form that the reader and writer compare names in.
    m.def("norm_header_name", [](const std::string& name) { return har::NormHeaderName(name); });
    m.def("bytes_in_use", &har::BytesInUse, "Bytes of array storage harlib holds at the moment");
}
