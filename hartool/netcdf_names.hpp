#pragma once
// The attributes by which a netCDF file written by hartool keeps what a HAR header holds beyond its
// values, and the names hartool gives variables and dimensions.
#include <string>
#include <string_view>

namespace hartool {

inline constexpr const char* kHarName = "har_name"; // the four characters of the name
inline constexpr const char* kHarType = "har_type"; // the type as stored in the file
inline constexpr const char* kHarCoefficient = "har_coefficient";
inline constexpr const char* kHarStorage = "har_storage";
inline constexpr const char* kHarSets = "har_sets";                   // set of each dimension, "-" for none
inline constexpr const char* kHarStatus = "har_set_status";           // 'k', 'u', 'e' per dimension
inline constexpr const char* kHarPositions = "har_element_positions"; // for each dimension, 'e': position
inline constexpr const char* kHarStringLength = "har_string_length";
inline constexpr const char* kHarEncoding = "har_encoding"; // names read as Windows-1252
inline constexpr const char* kHarFraming = "har_framing";   // global: "New Fujitsu", "Old Lahey"
inline constexpr const char* kWindows1252 = "windows-1252";

// A netCDF name for a HAR name: letters, digits and "_" kept, anything else "_", a leading digit or an
// empty name prefixed by "v".
std::string NetcdfName(std::string_view har_name);

} // namespace hartool
