#pragma once
// The MIF/MID map file pair: reading into a tmap, and writing one back.
#include "map_model.hpp"
#include "status.hpp"

#include <string>
#include <string_view>

namespace polytint {

// Reads NAME.MID and NAME.MIF (any extension of `map_file_name` is replaced) into `map`, which the
// caller passes empty, and prepares it. Input errors: "Cannot locate file: NAME", the MID and MIF
// messages below. On failure the map is partly filled and must be discarded.
Status LoadMapFiles(const std::string& map_file_name, tmap& map);

// One region per non-blank line; blank lines only at the end:
// "Blank line in file NAME near line N".
Status ReadMidFile(const std::string& mid_file_name, tmap& map);
Status ReadMidText(std::string_view text, const std::string& mid_file_name, tmap& map);

// Geometry for the map's numregion regions:
// "Error reading file NAME near line N\r\nwhile expecting to read WHAT".
Status ReadMifFile(const std::string& mif_file_name, tmap& map);
Status ReadMifText(std::string_view bytes, const std::string& mif_file_name, tmap& map);

// True when the MIF text holds a Region object with at least one polygon: without one the file is no
// map, whatever its MID file says.
bool HasRegionObject(std::string_view mif_bytes);
// The same for a MIF file: an input error "Not a map file (no Region object)\r\nNAME", or the MIF
// reader's when the file cannot be read.
Status CheckIsMapFile(const std::string& mif_file_name);

// "REGION n" (any case, blanks around) gives n; "NONE" gives 0; anything else is no object line and
// gives -1.
bool IsObjectLine(std::string_view line, std::int32_t& polygon_count);

// Writes NAME.MID and NAME.MIF from the prepared map, coordinates with 3 decimals, CR LF line ends.
// The two replace their old files together (WriteWholeFiles). A failure is a write error
// "Cannot write file NAME: REASON".
Status SaveMapFiles(const std::string& map_file_name, const tmap& map);

} // namespace polytint
