#pragma once
// Writes a Picture as an enhanced metafile (EMF) with the screen's reference resolution of 96 dots
// per inch: header bounds in device units, frame in 0.01 mm, pens, brushes, the "Arial" font and
// text with its measured character advances.
#include "picture.hpp"

#include <string>

namespace polytint {

// Writes the file through a temporary file and a rename, so an existing file survives a failure.
// On failure `message` is "Cannot write file NAME".
[[nodiscard]] bool WriteEmfFile(const Picture& picture, const std::string& file_name, std::string& message);

} // namespace polytint
