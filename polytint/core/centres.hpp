#pragma once
// Label points of the regions and the CTR file beside the map: one line per region, x and y of the
// label point of its largest polygon with 4 decimals, two spaces apart.
#include "map_model.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace polytint {

// Writes NAME.CTR from polygon 1 of each region ("0.0000  0.0000" for a region without polygons).
// On failure `message` is "Cannot write file NAME".
[[nodiscard]] bool WriteCentres(const std::string& map_file_name, const tmap& map, std::string& message);

// Reads NAME.CTR into the showcentroid of polygon 1 of each region. A file whose line-feed count differs
// from the region count is first rewritten from the current centres. Returns false (with the message of
// WriteCentres) only when that rewrite fails. An unreadable number is a FatalError
// "Error reading line I of file NAME".
[[nodiscard]] bool ReadCentres(const std::string& map_file_name, tmap& map, std::string& message);

// Reads the label points from the text of a CTR file named `file_name`, one line per region; a region
// without polygons skips its line, and numbers missing at the end read as 0. An unreadable number is a
// FatalError "Error reading line I of file NAME".
void ReadCentreText(std::string_view text, const std::string& file_name, tmap& map);

// Number of line-feed characters in the file, or -1 when it cannot be read.
std::int64_t CountLineFeeds(const std::string& file_name);

// The CTR file's name for a map file name (an existing file of another letter case is found).
std::string CentreFileName(const std::string& map_file_name);

} // namespace polytint
