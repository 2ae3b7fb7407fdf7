#pragma once
// Writing Python headers through harlib's WriteHarFile (bookkeeping headers, storage choice, the file
// replaced only once complete).
#include "header_object.hpp"

#include <string>
#include <vector>

namespace tarnex_py {

// Writes the headers in the given order, with a new history followed by `history`. Each header's
// record is lent to the image and given back unchanged, also when writing fails; the caller keeps the
// header objects alive meanwhile. The interpreter is released while the file is written. Raises
// ValueError for a bookkeeping header (XXCD, XXCR, XXCP, XXHS, XXFF) or a header listed twice, and
// HarFailure with harlib's message when writing fails.
void WriteFile(const std::string& path, const std::vector<HeaderObject*>& headers, bool fujitsu,
               const std::vector<std::string>& history);

} // namespace tarnex_py
