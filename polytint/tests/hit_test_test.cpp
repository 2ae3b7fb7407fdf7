#include "hit_test.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

tpoly Ring(std::vector<tmappoint> points) {
    tpoly poly;
    poly.points = std::move(points);
    return poly;
}

tpoly Square(double x, double y, double side) {
    return Ring({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
}

TEST(PointInPolygon, InsideOutsideAndBoundary) {
    const tpoly square = Square(0, 0, 2);
    struct Case {
        tmappoint point;
        int state;
    };
    const Case cases[] = {
        {{1, 1}, 1}, {{0.1, 1.9}, 1}, {{3, 1}, -1},  {{-1, -1}, -1}, // inside and outside
        {{0, 0}, 0}, {{2, 2}, 0},                                    // on a vertex
        {{1, 0}, 0}, {{0, 1}, 0},     {{2, 1.5}, 0},                 // on an edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(c.point.x, c.point.y, square).state, c.state)
            << c.point.x << "," << c.point.y;
    EXPECT_EQ(PointInPolygon(1, 1, square).winding, -1); // clockwise ring
    EXPECT_EQ(PointInPolygon(0, 0, tpoly{}).state, -1);
    EXPECT_EQ(PointInPolygon(0, 0, Ring({{0, 0}, {0, 0}})).state, -1); // fewer than 2 distinct vertices
}

TEST(FindRegionAt, EnclavesWinAndEmptyPolygonsNeverHit) {
    tmap map;
    map.regions.resize(3);
    map.region(1).polys = {Square(0, 0, 10)};
    map.region(2).polys = {Square(4, 4, 2)}; // an island inside region 1
    map.region(3).polys = {tpoly{}};
    PrepareMap(map);
    std::int32_t polygon = -1;
    EXPECT_EQ(FindRegionAt(5, 5, map, polygon), 2);
    EXPECT_EQ(polygon, 1);
    EXPECT_EQ(FindRegionAt(1, 1, map, polygon), 1);
    EXPECT_EQ(FindRegionAt(4, 5, map, polygon), 1); // on the island's edge: only region 1 contains it
    EXPECT_EQ(FindRegionAt(0, 0, map, polygon), -1);
    EXPECT_EQ(polygon, 0);
    EXPECT_EQ(FindRegionAt(20, 20, map, polygon), -1);
}

TEST(CropMap, KeepsClipsAndRemoves) {
    tmap map;
    map.regions.resize(3);
    map.namelines = {"a", "b", "c"};
    map.region(1).polys = {Square(1, 1, 2)};                    // inside the rectangle
    map.region(2).polys = {Square(20, 20, 1), Square(1, 5, 1)}; // first polygon outside, second inside
    map.region(3).polys = {Ring({{0, 8}, {0, 12}, {4, 12}, {4, 8}, {0, 8}})}; // leaves through the top
    PrepareMap(map);
    const tpoly kept = map.region(1).polys[0];
    CropMap(map, 0, 10, 0, 10);
    ASSERT_EQ(map.numregion(), 3);
    EXPECT_EQ(map.region(1).polys[0].points, kept.points);
    EXPECT_EQ(map.region(2).numpoly(), 1);
    EXPECT_EQ(map.region(2).polys[0].points[0], (tmappoint{1, 5}));
    // The ring starts at its first inside point; the excursion above y = 10 becomes two boundary points.
    EXPECT_EQ(map.region(3).polys[0].points, (pointArr{{0, 8}, {0, 10}, {4, 10}, {4, 8}, {0, 8}}));

    CropMap(map, 0, 10, 0, 4); // region 2's last polygon lies outside: the region goes
    ASSERT_EQ(map.numregion(), 1);
    EXPECT_EQ(map.namelines, (std::vector<std::string>{"a"}));
}

TEST(CropMap, RotatesToTheFirstInsidePoint) {
    tmap map;
    map.regions.resize(1);
    map.region(1).polys = {Ring({{-5, 0}, {-5, 5}, {5, 5}, {5, 0}, {-5, 0}})};
    PrepareMap(map);
    CropMap(map, 0, 10, 0, 10);
    // Starts at (5,5): then (5,0), (-5,0) clamped to (0,0), (-5,5) dropped, back to (0,5) and (5,5).
    EXPECT_EQ(map.region(1).polys[0].points, (pointArr{{5, 5}, {5, 0}, {0, 0}, {0, 5}, {5, 5}}));
}

} // namespace
} // namespace polytint
