#pragma once
// Which region lies under a map point, and cropping the map to a rectangle.
#include "map_model.hpp"

namespace polytint {

struct PointInPolygonResult {
    int state = -1;  // 1 inside, 0 on a vertex or edge, -1 outside or undecided
    int winding = 0; // signed winding count when inside
};

// Angle-sum test over the ring's distinct vertices (the last point repeats the first).
PointInPolygonResult PointInPolygon(double x, double y, const tpoly& polygon);

// The region of the first polygon strictly containing the point, testing small regions first (so an
// enclave wins over the region around it); -1 and polygon 0 when none.
std::int32_t FindRegionAt(double x, double y, const tmap& map, std::int32_t& polygon);

// Clips every polygon to the closed rectangle, removes what is left empty, and prepares the map again.
void CropMap(tmap& map, double xmin, double xmax, double ymin, double ymax);

} // namespace polytint
