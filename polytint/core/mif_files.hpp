#pragma once
// The MIF/MID map file pair: reading into a tmap, and writing one back.
#include "map_model.hpp"

#include <string>
#include <string_view>

namespace polytint {

// Reads NAME.MID and NAME.MIF (any extension of `map_file_name` is replaced) into `map`, which the
// caller passes empty, and prepares it. Messages: "Cannot locate file: NAME", the MID and MIF
// messages below. On failure the map is partly filled and must be discarded.
[[nodiscard]] bool LoadMapFiles(const std::string& map_file_name, tmap& map, std::string& message);

// One region per non-blank line; blank lines only at the end:
// "Blank line in file NAME near line N".
[[nodiscard]] bool ReadMidFile(const std::string& mid_file_name, tmap& map, std::string& message);
[[nodiscard]] bool ReadMidText(std::string_view text, const std::string& mid_file_name, tmap& map,
                               std::string& message);

// Geometry for the map's numregion regions:
// "Error reading file NAME near line N\r\nwhile expecting to read WHAT".
[[nodiscard]] bool ReadMifFile(const std::string& mif_file_name, tmap& map, std::string& message);
[[nodiscard]] bool ReadMifText(std::string_view bytes, const std::string& mif_file_name, tmap& map,
                               std::string& message);

// True when the MIF text holds a Region object with at least one polygon: without one the file is no
// map, whatever its MID file says.
bool HasRegionObject(std::string_view mif_bytes);
// The same for a MIF file: false with "Not a map file (no Region object)\r\nNAME", or with the MIF
// reader's message when the file cannot be read.
[[nodiscard]] bool CheckIsMapFile(const std::string& mif_file_name, std::string& message);

// "REGION n" (any case, blanks around) gives n; "NONE" gives 0; anything else is no object line and
// gives -1.
bool IsObjectLine(std::string_view line, std::int32_t& polygon_count);

// Writes NAME.MID and NAME.MIF from the prepared map, coordinates with 3 decimals, CR LF line ends.
// On failure `message` is "Cannot write file NAME".
[[nodiscard]] bool SaveMapFiles(const std::string& map_file_name, const tmap& map, std::string& message);

} // namespace polytint
