#pragma once
// Maps in any polygon format GDAL reads (Shapefile, GeoJSON, GeoPackage, ...), read into the same tmap
// a MIF/MID pair gives: one region per polygon feature in feature order, every ring of its polygons a
// polygon of the region, coordinates as stored (no reprojection).
#include "map_model.hpp"
#include "status.hpp"

#include <string>

namespace polytint {

// Which attribute fields of a GDAL layer name the regions and key them for scores by name.
struct MapFieldChoice {
    // The field whose value is the region's name; empty: the first of "name", "NAME", "Name" that
    // exists, else the first string field, else the feature's number counted from 1.
    std::string name_field;
    // The field scores are matched on instead of the name; empty: the name.
    std::string key_field;
};

// True when the name's extension is one a GDAL vector driver claims, except the MIF/MID pair's own
// extensions (those stay with the MIF reader).
bool IsGdalMapExtension(const std::string& file_name);
// True when, besides, the file exists (with either letter case). A name whose file is missing keeps
// meaning the MIF/MID pair of that name, as any extension always did.
bool IsGdalMapFileName(const std::string& file_name);

// Reads the first polygon layer of the file into `map`, which the caller passes empty, and prepares
// it. A string name field gives names as a MID file holds them (in double quotes); `regkey` holds the
// key field's value when one was chosen. Features without polygons are skipped; `notice` then says how
// many ("Skipped N features without polygons in layer L of map file NAME"), else it is empty.
// Input errors: "Cannot open map file NAME: REASON", "No polygon layer in map file NAME",
// "No field F in layer L of map file NAME", "No polygons in layer L of map file NAME".
Status LoadGdalMapFile(const std::string& file_name, const MapFieldChoice& fields, tmap& map,
                       std::string& notice);

} // namespace polytint
