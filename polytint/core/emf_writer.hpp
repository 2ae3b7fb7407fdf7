#pragma once
// Writes a Picture as an enhanced metafile (EMF) with the screen's reference resolution of 96 dots
// per inch: header bounds in device units, frame in 0.01 mm, pens, brushes, the "Arial" font and
// text with its measured character advances.
#include "picture.hpp"
#include "status.hpp"

#include <string>

namespace polytint {

// Writes the file as WriteWholeFile does (file_names.hpp), so an existing file survives a failure.
// A failure is a write error "Cannot write file NAME" and, where the system gave one, ": " and its
// reason.
Status WriteEmfFile(const Picture& picture, const std::string& file_name);

} // namespace polytint
