/*
 * Turns a tmap back into MID and MIF texts with CR LF ends. The MID gets one region name per line.
 * The MIF gets the header lines, then for each region its REGION count, each ring's point count
 * and points, and its trailer lines. Both files are then written together.
 */
#include "file_names.hpp"
#include "mif_files.hpp"
#include "number_format.hpp"

namespace polytint {

Status SaveMapFiles(const std::string& map_file_name, const tmap& map) {
    std::string mid;
    for (const auto& region : map.regions) {
        mid += region.regname;
        mid += "\r\n";
    }
    std::string mif;
    for (const auto& line : map.headlines) {
        mif += line;
        mif += "\r\n";
    }
    for (const auto& region : map.regions) {
        mif += "REGION " + std::to_string(region.numpoly()) + "\r\n";
        for (const auto& poly : region.polys) {
            mif += std::to_string(poly.numpoint());
            mif += "\r\n";
            for (const auto& point : poly.points) {
                // Coordinates are rounded to 3 decimals with a '.' point: (1.23456, -2) becomes
                // "1.235 -2.000".
                mif += FormatFixed(point.x, 3);
                mif += ' ';
                mif += FormatFixed(point.y, 3);
                mif += "\r\n";
            }
        }
        for (const auto& line : region.footlines) {
            mif += line;
            mif += "\r\n";
        }
    }
    // The pair is replaced together: a failure leaves the old MID beside the old MIF.
    const FileContents pair[] = {{ChangeFileExt(map_file_name, ".MID"), mid},
                                 {ChangeFileExt(map_file_name, ".MIF"), mif}};
    return WriteWholeFiles(pair);
}

} // namespace polytint
