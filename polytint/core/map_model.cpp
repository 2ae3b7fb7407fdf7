/*
 * Keeps the derived fields of a tmap consistent with its points. ComputePolygonGeometry gives each
 * ring's signed area and centroid, and ComputeMapExtent and ComputeRegionTotals gather these over
 * regions and the map. PrepareMap chains them after reading: it prunes and orients rings, then
 * fills SizeOrder and the label points. The Delete routines edit by 1-based number and recompute
 * nothing, so derived fields keep their old values until the next PrepareMap.
 */
#include "map_model.hpp"

#include "scores.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace polytint {

void FatalError(const std::string& text) {
    throw FatalErrorException(text);
}

// Each edge k-1 -> k adds x_k*y_(k-1) - x_(k-1)*y_k to s1+s2, so a ring that runs clockwise with y
// pointing up comes out positive. The square (0,0),(0,1),(1,1),(1,0),(0,0) gives s1 = s2 = 1, area
// 1, sx = sy = 0.5 and centroid (0.5, 0.5); the same square run the other way gives area -1.
void ComputePolygonGeometry(tpoly& poly) {
    double s1 = 0, s2 = 0, sx = 0, sy = 0;
    const auto& pts = poly.points;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const double a = pts[k - 1].x, b = pts[k - 1].y;
        const double x = pts[k].x, y = pts[k].y;
        const double dx = x - a, dy = y - b;
        const double mx = (x + a) / 2, my = (y + b) / 2;
        const double t1 = dx * my;
        const double t2 = -dy * mx;
        s1 += t1;
        s2 += t2;
        sx += t1 * mx;
        sy += t2 * my;
    }
    poly.PolArea = (s1 + s2) / 2;
    // The sums give no usable centroid for a ring with zero or negative area, so it takes its last
    // point instead, and a ring without points gets the origin.
    if (poly.PolArea > 0)
        poly.polycentroid = {sx / poly.PolArea, sy / poly.PolArea};
    else if (!pts.empty())
        poly.polycentroid = pts.back();
    else
        poly.polycentroid = {0, 0};
}

void ComputeMapExtent(tmap& map) {
    // These values survive only when the map has no points; otherwise the first point resets min
    // and max to itself.
    map.MapMaxX = map.MapMaxY = 0.1;
    map.MapMinX = map.MapMinY = 0;
    bool first = true;
    for (const auto& region : map.regions) {
        for (const auto& poly : region.polys) {
            // The last point of a ring repeats the first.
            for (std::size_t k = 0; k + 1 < poly.points.size(); ++k) {
                const auto& p = poly.points[k];
                if (first) {
                    map.MapMaxX = map.MapMinX = p.x;
                    map.MapMaxY = map.MapMinY = p.y;
                    first = false;
                    continue;
                }
                if (p.x > map.MapMaxX)
                    map.MapMaxX = p.x;
                else if (p.x < map.MapMinX)
                    map.MapMinX = p.x;
                if (p.y > map.MapMaxY)
                    map.MapMaxY = p.y;
                else if (p.y < map.MapMinY)
                    map.MapMinY = p.y;
            }
        }
    }
    map.ExtentX = map.MapMaxX - map.MapMinX;
    map.ExtentY = map.MapMaxY - map.MapMinY;
}

namespace {

// Counts are 32-bit in the model; saturate rather than wrap on absurdly large maps.
std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// NaN (from overflowing coordinates) sorts as the smallest value so the comparisons stay a strict order.
double SortKey(double v) {
    return std::isnan(v) ? -HUGE_VAL : v;
}

} // namespace

void ComputeRegionTotals(tmap& map) {
    map.nMapPoly = 0;
    map.nMapPoints = 0;
    for (auto& region : map.regions) {
        region.RegArea = 0;
        region.regtotpoint = 0;
        for (auto& poly : region.polys) {
            ComputePolygonGeometry(poly);
            region.RegArea += std::fabs(poly.PolArea);
            region.regtotpoint = SaturatingAdd(region.regtotpoint, poly.numpoint());
        }
        map.nMapPoly = SaturatingAdd(map.nMapPoly, region.numpoly());
        map.nMapPoints = SaturatingAdd(map.nMapPoints, region.regtotpoint);
    }
}

void PrepareMap(tmap& map) {
    for (auto& region : map.regions) {
        // Walks from the last polygon down so each deletion leaves the lower, unvisited indices in
        // place; a closed ring with under 4 points has fewer than three distinct corners.
        for (std::int32_t p = region.numpoly(); p >= 1; --p)
            if (region.polys[static_cast<std::size_t>(p - 1)].numpoint() < 4) DeletePolygon(region, p);
    }
    for (auto& region : map.regions) {
        for (auto& poly : region.polys) {
            ComputePolygonGeometry(poly);
            // Reversing makes every ring's area positive; the geometry is then recomputed so the
            // centroid comes from the sums instead of the last point.
            if (poly.PolArea < 0) {
                std::reverse(poly.points.begin(), poly.points.end());
                ComputePolygonGeometry(poly);
            }
        }
        // Largest first; equal areas keep their order.
        std::stable_sort(region.polys.begin(), region.polys.end(), [](const tpoly& a, const tpoly& b) {
            return SortKey(a.PolArea) > SortKey(b.PolArea);
        });
        region.biggestpoly = 1;
        std::size_t keep = 1;
        // keep becomes the 1-based position of the last polygon after the first one with positive
        // area. For example, areas 5, 2, 0, 0 give keep 2, so the zero-area tail is cut, while the
        // first polygon always stays.
        for (std::size_t k = region.polys.size(); k >= 2; --k) {
            if (region.polys[k - 1].PolArea > 0) {
                keep = k;
                break;
            }
        }
        // An empty region gets one empty polygon so that biggestpoly 1 always names an element.
        if (region.polys.empty())
            region.polys.emplace_back();
        else
            region.polys.resize(keep);
    }
    ComputeMapExtent(map);
    ComputeRegionTotals(map);

    // order lists 1-based region numbers by falling RegArea and is spread across the regions:
    // areas 3, 7, 5 give order 2, 3, 1, so regions[0].SizeOrder is 2, not region 1's own rank.
    std::vector<std::int32_t> order(map.regions.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return SortKey(map.region(a).RegArea) > SortKey(map.region(b).RegArea);
    });
    for (std::size_t i = 0; i < order.size(); ++i)
        map.regions[i].SizeOrder = order[i];

    // Label points go back to the computed centroids, discarding any earlier placement.
    for (auto& region : map.regions)
        for (auto& poly : region.polys)
            poly.showcentroid = poly.polycentroid;

    if (map.HasScores && map.numregion() > 0) OrderRegionsByScore(map);
}

void DeletePolygon(tregion& region, std::int32_t p) {
    if (p < 1) FatalError("Pol<1");
    if (p > region.numpoly()) FatalError("Pol>Reg.NumPoly");
    region.polys.erase(region.polys.begin() + (p - 1));
}

void DeleteRegion(tmap& map, std::int32_t r) {
    if (r < 1 || r > map.numregion()) return;
    map.regions.erase(map.regions.begin() + (r - 1));
    // namelines can be shorter than regions, so a name is erased only when region r has one.
    if (static_cast<std::size_t>(r) <= map.namelines.size())
        map.namelines.erase(map.namelines.begin() + (r - 1));
}

void DeleteRegionPolygon(tmap& map, std::int32_t r, std::int32_t p) {
    if (r < 1 || r > map.numregion()) return;
    auto& region = map.region(r);
    if (p < 1 || p > region.numpoly()) return;
    // Removing a region's only polygon removes the region, and every later region moves down one
    // number.
    if (region.numpoly() == 1)
        DeleteRegion(map, r);
    else
        DeletePolygon(region, p);
}

void ClearMap(tmap& map) {
    map = tmap{};
}

} // namespace polytint
