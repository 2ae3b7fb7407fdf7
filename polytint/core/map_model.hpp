#pragma once
// The in-memory map: regions of polygons read from a MIF/MID pair, and the operations that keep its
// derived fields (orientation, areas, centroids, extent, size order) consistent after reading or editing.
//
// Regions, polygons and points are numbered from 1 wherever a number is visible (SizeOrder, ScoreOrder,
// Rank, biggestpoly, the region and polygon arguments of the Delete routines); the vectors themselves
// are 0-based, so region r is regions[r - 1].
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace polytint {

// A violated internal precondition (a programming error; failures of files and input are Status). The
// unattended run turns it into the line "Error: " + what() on standard output and exit code 1; the
// window's general error report shows it.
class FatalErrorException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws FatalErrorException with the text; never returns.
[[noreturn]] void FatalError(const std::string& text);

// A colour laid out 0x00BBGGRR (red in the low byte).
using TColor = std::uint32_t;

constexpr TColor RGBColor(int red, int green, int blue) {
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}
constexpr int RedOf(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct tmappoint {
    double x = 0;
    double y = 0;
    bool operator==(const tmappoint&) const = default;
};

using pointArr = std::vector<tmappoint>;

// One ring of a region. A ring is expected to be closed: its last point repeats its first.
struct tpoly {
    double PolArea = 0;     // signed area; never negative after PrepareMap
    tmappoint polycentroid; // computed centroid
    tmappoint showcentroid; // where this polygon's label is drawn
    pointArr points;

    std::int32_t numpoint() const { return static_cast<std::int32_t>(points.size()); }
};

// One region: one line of the MID file.
struct tregion {
    std::string regname;          // the trimmed MID line, bytes as read
    std::string regkey;           // a GDAL map's key field value for scores by name; empty otherwise
    std::int32_t regtotpoint = 0; // sum of numpoint over the polygons
    std::int32_t biggestpoly = 0; // 1 after PrepareMap
    std::int32_t Rank = 0;        // 1 for the smallest score
    std::int32_t ScoreOrder = 0;  // entry i: the region with the i-th smallest score
    std::int32_t SizeOrder = 0;   // entry i: the region with the i-th largest area
    TColor RegColor = 0;          // fill colour computed by the renderer
    double RegArea = 0;           // sum of |PolArea|
    double RawScore = 0;
    std::vector<tpoly> polys;
    std::vector<std::string> footlines; // trailer lines after the last coordinates, verbatim

    std::int32_t numpoly() const { return static_cast<std::int32_t>(polys.size()); }
};

struct tmap {
    std::int32_t nMapPoints = 0;
    std::int32_t nMapPoly = 0;
    bool HasScores = false;
    double MapMaxX = 0.1, MapMaxY = 0.1, MapMinX = 0, MapMinY = 0;
    double ExtentX = 0.1, ExtentY = 0.1;
    // Score statistics of the current scores, set together with Rank and ScoreOrder.
    double ScoreMin = 0, ScoreMedian = 0, ScoreMax = 0;
    std::vector<tregion> regions;
    std::vector<std::string> headlines; // MIF lines before the first object line, verbatim
    std::vector<std::string> namelines; // entry i-1 is the name of region i

    std::int32_t numregion() const { return static_cast<std::int32_t>(regions.size()); }
    tregion& region(std::int32_t r) { return regions[static_cast<std::size_t>(r - 1)]; }
    const tregion& region(std::int32_t r) const { return regions[static_cast<std::size_t>(r - 1)]; }
};

// Sets PolArea and polycentroid from the edge sums (no closing edge is added).
void ComputePolygonGeometry(tpoly& poly);
// MapMin/Max and Extent from points 1..numpoint-1 of every polygon; 0..0.1 for a map without points.
void ComputeMapExtent(tmap& map);
// RegArea, regtotpoint, nMapPoly, nMapPoints.
void ComputeRegionTotals(tmap& map);
// Recomputes everything derived: drops rings under 4 points, orients and sorts polygons, keeps the
// positive-area ones, extent, totals, size order, label points, and the score order when HasScores.
void PrepareMap(tmap& map);

// Removes polygon p (1-based). Out of range is a FatalError ("Pol<1" / "Pol>Reg.NumPoly").
void DeletePolygon(tregion& region, std::int32_t p);
// Removes region r with its name line; does nothing when r is out of range.
void DeleteRegion(tmap& map, std::int32_t r);
// Removes polygon p of region r, or the whole region when it has only that polygon; ignores bad indices.
void DeleteRegionPolygon(tmap& map, std::int32_t r, std::int32_t p);
void ClearMap(tmap& map);

} // namespace polytint
