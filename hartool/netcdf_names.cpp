/*
 * Maps HAR names to netCDF names, turning "1A@B" into "v1A_B", for example.
 */
#include "netcdf_names.hpp"

#include <cctype>

namespace hartool {

std::string NetcdfName(std::string_view har_name) {
    std::string name;
    for (const char c : har_name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "v" + name;
    return name;
}

} // namespace hartool
