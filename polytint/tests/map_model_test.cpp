/*
 * Tests the map model: the signed area and centroid sums of a polygon, and PrepareMap. Preparation
 * turns rings to positive area, drops degenerate rings and sorts polygons by area. It also ranks
 * regions by size, finds the extent, recomputes score ranks and resets label points. The file also
 * tests deleting polygons and regions. The helpers build rings, squares and regions directly,
 * without reading any file.
 */
#include "map_model.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace polytint {
namespace {

tpoly Ring(std::initializer_list<tmappoint> points) {
    tpoly poly;
    poly.points = points;
    return poly;
}

// A closed clockwise square (positive area with y up) of side `side` at (x, y).
tpoly Square(double x, double y, double side) {
    return Ring({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
}

// A region with the given polygons and the default name "r", as a test fixture.
tregion Region(std::vector<tpoly> polys, std::string name = "r") {
    tregion region;
    region.regname = std::move(name);
    region.polys = std::move(polys);
    return region;
}

// A clockwise ring has positive area, a counter-clockwise one negative. The closing edge counts
// only when the ring repeats its first point.
TEST(PolygonGeometry, FollowsTheEdgeSums) {
    struct Case {
        const char* name;
        tpoly poly;
        double area;
        tmappoint centroid;
    };
    const Case cases[] = {
        {"clockwise unit square", Square(0, 0, 1), 1.0, {0.5, 0.5}},
        {"counter-clockwise square is negative, centroid is the last point",
         Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}),
         -4.0,
         {0, 0}},
        // Closed, this triangle has area -0.5; without the closing edge the sums give -1.
        {"open ring adds no closing edge", Ring({{1, 0}, {1, 1}, {0, 1}}), -1.0, {0, 1}},
        {"no points", tpoly{}, 0.0, {0, 0}},
    };
    // Each case is copied because ComputePolygonGeometry writes into the polygon and the array is
    // const.
    for (auto c : cases) {
        ComputePolygonGeometry(c.poly);
        EXPECT_DOUBLE_EQ(c.poly.PolArea, c.area) << c.name;
        // Centroids are checked only for the cases with zero or negative area.
        if (c.area <= 0) {
            EXPECT_EQ(c.poly.polycentroid, c.centroid) << c.name;
        }
    }
    // The centroid follows the midpoint sums: (5/6, 1/2) for this trapezoid, whose exact centroid is
    // (7/9, 4/9).
    tpoly trapezoid = Ring({{0, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 0}});
    ComputePolygonGeometry(trapezoid);
    // The trapezoid's area is (1 + 2) / 2 × 1 = 1.5, and the x sum 1.25 divided by it gives 5/6.
    EXPECT_DOUBLE_EQ(trapezoid.PolArea, 1.5);
    EXPECT_DOUBLE_EQ(trapezoid.polycentroid.x, 1.25 / 1.5);
    EXPECT_DOUBLE_EQ(trapezoid.polycentroid.y, 0.5);
}

// Region 1 is counter-clockwise and gets reversed to area +4. Region 2 loses its three-point ring
// and keeps the square. Region 3 loses all its rings and keeps one empty polygon, as does the NONE
// region 5. Region 4 drops its zero-area ring and sorts the rest as 5 then 2.
TEST(PrepareMap, OrientsFiltersAndSortsPolygons) {
    tmap map;
    map.regions.push_back(Region({Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})}));  // counter-clockwise
    map.regions.push_back(Region({Ring({{0, 0}, {0, 1}, {0, 0}}), Square(5, 5, 1)})); // 3 points dropped
    map.regions.push_back(Region({Ring({{0, 0}, {0, 1}, {0, 0}})}));                  // all dropped
    map.regions.push_back(Region({Square(0, 0, std::sqrt(2.0)), Ring({{9, 9}, {9, 9}, {9, 9}, {9, 9}}),
                                  Square(0, 0, std::sqrt(5.0))})); // areas 2, 0, 5
    map.regions.push_back(Region({}));                             // a NONE object
    PrepareMap(map);

    const auto& r1 = map.region(1);
    EXPECT_DOUBLE_EQ(r1.polys[0].PolArea, 4.0);
    EXPECT_EQ(r1.polys[0].points[1], (tmappoint{0, 2})); // reversed
    EXPECT_EQ(map.region(2).numpoly(), 1);
    EXPECT_EQ(map.region(2).polys[0].numpoint(), 5);
    for (int r : {3, 5}) {
        ASSERT_EQ(map.region(r).numpoly(), 1) << r;
        EXPECT_EQ(map.region(r).polys[0].numpoint(), 0) << r;
        EXPECT_EQ(map.region(r).polys[0].PolArea, 0) << r;
    }
    const auto& r4 = map.region(4);
    ASSERT_EQ(r4.numpoly(), 2);
    EXPECT_NEAR(r4.polys[0].PolArea, 5.0, 1e-12);
    EXPECT_NEAR(r4.polys[1].PolArea, 2.0, 1e-12);
    // biggestpoly is 1-based: the largest polygon sits first after sorting.
    EXPECT_EQ(r4.biggestpoly, 1);
    EXPECT_NEAR(r4.RegArea, 7.0, 1e-12);
    EXPECT_EQ(r4.regtotpoint, 10);
    EXPECT_EQ(r4.polys[0].showcentroid, r4.polys[0].polycentroid);
    // One polygon each for regions 1, 2, 3 and 5, plus two for region 4, gives 6.
    EXPECT_EQ(map.nMapPoly, 6);
    EXPECT_EQ(map.nMapPoints, 5 + 5 + 0 + 10 + 0);
}

// Region areas 1, 9, 1 and 4. SizeOrder at position i holds the region number in that place of the
// descending order: region 2, then 4, then 1 before 3, so the tie keeps file order.
TEST(PrepareMap, SizeOrderIsDescendingAndKeepsTies) {
    tmap map;
    map.regions.push_back(Region({Square(0, 0, 1)}));
    map.regions.push_back(Region({Square(0, 0, 3)}));
    map.regions.push_back(Region({Square(5, 0, 1)}));
    map.regions.push_back(Region({Square(0, 5, 2)}));
    PrepareMap(map);
    std::vector<int> order;
    for (const auto& r : map.regions)
        order.push_back(r.SizeOrder);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST(PrepareMap, ExtentSkipsTheClosingPointAndDefaultsWithoutPoints) {
    tmap map;
    // The last point (-50, -50) is treated as the closing point and left out of the extent.
    map.regions.push_back(Region({Ring({{1, 2}, {1, 4}, {3, 4}, {3, 2}, {-50, -50}})}));
    ComputeMapExtent(map);
    EXPECT_EQ(map.MapMinX, 1);
    EXPECT_EQ(map.MapMaxX, 3);
    EXPECT_EQ(map.MapMinY, 2);
    EXPECT_EQ(map.MapMaxY, 4);
    EXPECT_EQ(map.ExtentX, 2);

    tmap empty;
    empty.regions.push_back(Region({}));
    // A map without points gets the default extent from 0 to 0.1.
    PrepareMap(empty);
    EXPECT_EQ(empty.MapMinX, 0);
    EXPECT_EQ(empty.MapMaxX, 0.1);
    EXPECT_EQ(empty.ExtentY, 0.1);
}

// Scores 5 and 1 give region 1 the rank 2 and ScoreMin 1. The moved label point is reset to the
// polygon's centroid.
TEST(PrepareMap, RecomputesTheScoreOrderAndResetsLabels) {
    tmap map;
    map.regions.push_back(Region({Square(0, 0, 1)}));
    map.regions.push_back(Region({Square(2, 0, 1)}));
    map.regions[0].RawScore = 5;
    map.regions[1].RawScore = 1;
    map.HasScores = true;
    map.regions[0].polys[0].showcentroid = {100, 100};
    PrepareMap(map);
    EXPECT_EQ(map.region(1).Rank, 2);
    EXPECT_EQ(map.ScoreMin, 1);
    EXPECT_EQ(map.region(1).polys[0].showcentroid, (tmappoint{0.5, 0.5}));
}

TEST(Deleting, PolygonsAndRegions) {
    tmap map;
    map.regions.push_back(Region({Square(0, 0, 2), Square(5, 5, 1)}, "a"));
    map.regions.push_back(Region({Square(9, 9, 1)}, "b"));
    map.regions.push_back(Region({Square(20, 9, 1)}, "c"));
    map.namelines = {"a", "b", "c"};

    // Region 1 had two polygons, so it keeps one.
    DeleteRegionPolygon(map, 1, 2); // region keeps its other polygon
    EXPECT_EQ(map.region(1).numpoly(), 1);
    // Deleting region 2's only polygon removes the region and its name line, so "c" becomes region
    // 2.
    DeleteRegionPolygon(map, 2, 1); // its only polygon: the region goes
    ASSERT_EQ(map.numregion(), 2);
    EXPECT_EQ(map.region(2).regname, "c");
    EXPECT_EQ(map.namelines, (std::vector<std::string>{"a", "c"}));
    DeleteRegionPolygon(map, 3, 1); // out of range: nothing
    // Region 1 now has one polygon, so polygon 2 is out of range and nothing changes, as with
    // region 0 below.
    DeleteRegionPolygon(map, 1, 2);
    DeleteRegion(map, 0);
    EXPECT_EQ(map.numregion(), 2);

    // DeletePolygon refuses index 0 and any index past the region's polygon count by throwing
    // FatalErrorException with these texts.
    for (auto [p, text] : {std::pair{0, "Pol<1"}, std::pair{2, "Pol>Reg.NumPoly"}}) {
        try {
            DeletePolygon(map.region(1), p);
            ADD_FAILURE() << "no fatal error for " << p;
        } catch (const FatalErrorException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

} // namespace
} // namespace polytint
