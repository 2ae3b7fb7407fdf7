#pragma once
// Label points of the regions and the CTR file beside the map: one line per region, x and y of the
// label point of its largest polygon with 4 decimals, two spaces apart.
#include "map_model.hpp"
#include "status.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace polytint {

// Writes NAME.CTR from polygon 1 of each region ("0.0000  0.0000" for a region without polygons).
// A failure is a write error "Cannot write file NAME: REASON".
Status WriteCentres(const std::string& map_file_name, const tmap& map);

// Reads NAME.CTR into the showcentroid of polygon 1 of each region. A file whose line-feed count differs
// from the region count is first rewritten from the current centres (WriteCentres' write error when
// that fails). An unreadable number is a fatal error "Error reading line I of file NAME"; the regions
// before it have their new label points then.
Status ReadCentres(const std::string& map_file_name, tmap& map);

// Reads the label points from the text of a CTR file named `file_name`, one line per region; a region
// without polygons skips its line, and numbers missing at the end read as 0. An unreadable number is a
// fatal error "Error reading line I of file NAME".
Status ReadCentreText(std::string_view text, const std::string& file_name, tmap& map);

// Number of line-feed characters in the file, or -1 when it cannot be read.
std::int64_t CountLineFeeds(const std::string& file_name);

// The CTR file's name for a map file name (an existing file of another letter case is found).
std::string CentreFileName(const std::string& map_file_name);

} // namespace polytint
