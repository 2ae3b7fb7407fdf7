/*
 * Finds the region under a map point and clips the map to a rectangle. PointInPolygon sums the
 * signed angle steps between a polygon's vertices as seen from the point. FindRegionAt applies
 * this over regions in the order their SizeOrder fields give. CropMap rewrites point lists,
 * deletes polygons left with no point inside, and prepares the map again.
 */
#include "hit_test.hpp"

#include <cmath>
#include <numbers>

namespace polytint {

PointInPolygonResult PointInPolygon(double x, double y, const tpoly& polygon) {
    // m counts distinct vertices: a closed triangle stores 4 points, so m is 3; fewer than 3
    // stored points leave the result undecided.
    const std::int32_t m = polygon.numpoint() - 1;
    if (m < 2) return {};
    const double pi = std::numbers::pi;
    // A step within 4e-5·π of a half turn means the point lies between two consecutive vertices.
    const double tol = 4e-5 * pi;
    const auto& pts = polygon.points;
    double dx = pts[0].x - x, dy = pts[0].y - y;
    if (dx == 0 && dy == 0) return {0, 0};
    const double a1 = std::atan2(dy, dx);
    double prev = a1, sum = 0;
    // Each step is taken the short way round: prev 3.0 and a -3.0 give 6.0, then 6.0 − 2π ≈
    // −0.283, negated because prev > a, so +0.283 counterclockwise across ±π.
    auto step = [&](double a) {
        double diff = std::fabs(a - prev);
        if (std::fabs(diff - pi) < tol) return false; // the point lies on the edge
        if (diff > pi) diff -= 2 * pi;
        if (prev > a) diff = -diff;
        sum += diff;
        prev = a;
        return true;
    };
    // This visits vertices 1 to m−1; the final step back to a1 closes the ring without reading the
    // repeated last point.
    for (std::int32_t k = 2; k <= m; ++k) {
        dx = pts[static_cast<std::size_t>(k - 1)].x - x;
        dy = pts[static_cast<std::size_t>(k - 1)].y - y;
        if (dx == 0 && dy == 0) return {0, 0};
        if (!step(std::atan2(dy, dx))) return {0, 0};
    }
    if (!step(a1)) return {0, 0};
    // The 0.2 bias decides the rounding: a full turn gives 1.2, which rounds to 1, and a sum near
    // 0 gives 0.2, which rounds to 0.
    int winding = static_cast<int>(std::nearbyint(std::fabs(sum) / (2 * pi) + 0.2));
    if (winding == 0) return {-1, 0};
    if (sum < 0) winding = -winding;
    return {1, winding};
}

std::int32_t FindRegionAt(double x, double y, const tmap& map, std::int32_t& polygon) {
    polygon = 0;
    for (std::int32_t i = map.numregion(); i >= 1; --i) {
        // SizeOrder values outside 1..numregion are skipped rather than indexed.
        const std::int32_t r = map.region(i).SizeOrder;
        if (r < 1 || r > map.numregion()) continue;
        const auto& region = map.region(r);
        for (std::int32_t p = 1; p <= region.numpoly(); ++p) {
            if (PointInPolygon(x, y, region.polys[static_cast<std::size_t>(p - 1)]).state == 1) {
                polygon = p;
                return r;
            }
        }
    }
    return -1;
}

namespace {

// Replaces each run of points outside [low, high] on one axis by two points on the boundary line.
template <typename Get, typename Make>
pointArr ClipAxis(const pointArr& points, double low, double high, Get get, Make make) {
    pointArr out;
    out.reserve(points.size());
    // Worked on x in [0,10]: (5,1), (12,2), (15,3), (8,4) give (5,1), (10,2), (10,4), (8,4).
    // Entering an outside run clamps its first point, and leaving it clamps the first point back
    // inside.
    bool previous_inside = true;
    double clamp = 0;
    for (const auto& p : points) {
        const double v = get(p);
        if (v > high || v < low) {
            clamp = v > high ? high : low;
            if (previous_inside) out.push_back(make(p, clamp));
            previous_inside = false;
        } else {
            if (!previous_inside) out.push_back(make(p, clamp));
            out.push_back(p);
            previous_inside = true;
        }
    }
    return out;
}

} // namespace

void CropMap(tmap& map, double xmin, double xmax, double ymin, double ymax) {
    // The loops run from last to first, so deleting a polygon or region shifts no index still to
    // be visited.
    for (std::int32_t r = map.numregion(); r >= 1; --r) {
        for (std::int32_t p = map.region(r).numpoly(); p >= 1; --p) {
            auto& poly = map.region(r).polys[static_cast<std::size_t>(p - 1)];
            std::size_t inside = 0, outside = 0, first_inside = 0;
            for (std::size_t k = 0; k < poly.points.size(); ++k) {
                const auto& pt = poly.points[k];
                if (pt.x >= xmin && pt.x <= xmax && pt.y >= ymin && pt.y <= ymax) {
                    if (inside++ == 0) first_inside = k;
                } else {
                    ++outside;
                }
            }
            if (outside == 0) continue;
            if (inside == 0) {
                DeleteRegionPolygon(map, r, p);
                if (r > map.numregion()) break; // the region went with its last polygon
                continue;
            }
            pointArr ring;
            // With points p0..p4 (p4 = p0) and first_inside 2, the ring becomes p2, p3, p4, p1,
            // p2. It starts and ends inside, so both clipping passes keep its ends.
            if (first_inside > 0) {
                // Points s..n, then 2..s: the same count, and a closed ring stays closed.
                ring.assign(poly.points.begin() + static_cast<std::ptrdiff_t>(first_inside),
                            poly.points.end());
                ring.insert(ring.end(), poly.points.begin() + 1,
                            poly.points.begin() + static_cast<std::ptrdiff_t>(first_inside) + 1);
            } else {
                ring = poly.points;
            }
            ring = ClipAxis(
                ring, xmin, xmax, [](const tmappoint& q) { return q.x; },
                [](const tmappoint& q, double c) {
                    return tmappoint{c, q.y};
                });
            ring = ClipAxis(
                ring, ymin, ymax, [](const tmappoint& q) { return q.y; },
                [](const tmappoint& q, double c) {
                    return tmappoint{q.x, c};
                });
            poly.points = std::move(ring);
        }
    }
    PrepareMap(map);
}

} // namespace polytint
