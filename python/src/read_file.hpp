#pragma once
// Reading a HAR file for tarnex.read: the whole file through harlib's ReadHarFile, or only the named
// headers, whose data are read while the others' are skipped.
#include "harlib/header_rec.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tarnex_py {

struct FileContents {
    std::vector<har::HeaderPtr> headers; // in file order; the bookkeeping headers are not among them
    bool fujitsu = true;
    std::vector<std::string> history; // the lines of XXHS
};

// Throws HarFailure with harlib's message when the file cannot be read, and when a wanted header is
// not in the file ("No header NAME in FILE"). Wanted names match in any case; a header named twice in
// the file is taken from its first occurrence. Needs no Python: callers may release the interpreter.
FileContents ReadFile(const std::string& path, const std::optional<std::vector<std::string>>& wanted);

} // namespace tarnex_py
