/*
 * Tests that maps read through GDAL load into the same regions as a MIF/MID pair holding the same
 * rings and names. Each test writes its input into a TempFolder, either through test::WriteGdalMap
 * or as literal text. It then loads it with LoadMapIntoDocument or LoadGdalMapFile and checks the
 * regions, names, keys, notices or error messages. The main comparison draws each map into an EMF
 * file and compares the bytes with the MIF map's, so a difference in polygons, region order or
 * names shows up. Loading also writes OPT and CTR files beside the map, and the first test checks
 * those too.
 */
#include "emf_writer.hpp"
#include "gdal_map_reader.hpp"
#include "gdal_test_maps.hpp"
#include "map_document.hpp"
#include "mif_files.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>
#include <ogr_core.h>

namespace polytint {
namespace {

using test::IsOk;

// Three regions: a square with a hole, two separate squares, and a name outside ASCII; every ring
// closed, the holes' areas distinct so the region's polygons sort the same whatever the ring order.
const std::vector<test::TestFeature> kFeatures = {
    {"North", "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 5,2 5,2 2))"},
    {"South", "MULTIPOLYGON (((0 -10,0 -2,6 -2,6 -10,0 -10)),((8 -10,8 -7,12 -7,12 -10,8 -10)))"},
    {"C\xC3\xB4te d'Ivoire", "POLYGON ((12 0,12 6,20 6,20 0,12 0))"},
};

// The same map as a MIF/MID pair, rings as in the WKT above.
constexpr const char* kMif = "Version 300\r\nCharset \"Neutral\"\r\nDelimiter \",\"\r\nColumns 1\r\n"
                             "  name Char(254)\r\nData\r\n\r\n"
                             "Region 2\r\n  5\r\n0 0\r\n0 10\r\n10 10\r\n10 0\r\n0 0\r\n"
                             "  5\r\n2 2\r\n4 2\r\n4 5\r\n2 5\r\n2 2\r\n"
                             "Region 2\r\n  5\r\n0 -10\r\n0 -2\r\n6 -2\r\n6 -10\r\n0 -10\r\n"
                             "  5\r\n8 -10\r\n8 -7\r\n12 -7\r\n12 -10\r\n8 -10\r\n"
                             "Region 1\r\n  5\r\n12 0\r\n12 6\r\n20 6\r\n20 0\r\n12 0\r\n";
// One quoted name per line, in the same order as kFeatures, so region N of the MIF map matches
// feature N of the GDAL maps.
constexpr const char* kMid = "\"North\"\r\n\"South\"\r\n\"C\xC3\xB4te d'Ivoire\"\r\n";

// Loads the map with names and region numbers shown, draws it and returns the EMF file's bytes.
std::string EmfOfMap(const test::TempFolder& folder, const std::string& map_name,
                     const std::string& emf_name) {
    MapDocument document;
    // Expectations rather than assertions, because gtest's ASSERT macros cannot be used in a
    // function that returns a string; a failed step is recorded and the bytes are still returned.
    EXPECT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file(map_name), nullptr)));
    // Names are drawn into the picture, so a name read differently changes the EMF bytes and fails
    // the comparison.
    document.options.live.ShowNames = true;
    // Each call builds its own document and measurer, so nothing carries over from one format's
    // drawing to the next.
    ApproximateTextMeasurer measurer;
    RedrawDocument(document, measurer);
    EXPECT_TRUE(IsOk(WriteEmfFile(document.MF, folder.file(emf_name))));
    return folder.Read(emf_name);
}

TEST(GdalMap, ShapefileGeoJsonAndGeoPackageDrawTheSameRecordsAsTheMifMap) {
    test::TempFolder folder;
    folder.Write("mif.MIF", kMif);
    folder.Write("mif.MID", kMid);
    // The MIF map is drawn first as the reference; loading it also writes mif.CTR, which the loop
    // compares against.
    const std::string expected = EmfOfMap(folder, "mif.MIF", "mif.EMF");
    // Guards against two failed or empty drawings comparing equal.
    ASSERT_GT(expected.size(), 200u);
    // The declared layer types differ, so the same features arrive as a polygon layer, an untyped
    // layer and a multipolygon layer.
    const struct {
        const char* driver;
        const char* file;
        OGRwkbGeometryType type;
    } formats[] = {{"ESRI Shapefile", "shp.shp", wkbPolygon},
                   {"GeoJSON", "json.geojson", wkbUnknown},
                   {"GPKG", "gpkg.gpkg", wkbMultiPolygon}};
    for (const auto& format : formats) {
        // Failures inside the loop are labelled with the driver name.
        SCOPED_TRACE(format.driver);
        ASSERT_TRUE(test::WriteGdalMap(format.driver, folder.file(format.file), format.type, kFeatures));
        // Each format gets its own EMF name, for example "shp.shp.EMF", so no drawing overwrites
        // another.
        EXPECT_EQ(EmfOfMap(folder, format.file, std::string(format.file) + ".EMF"), expected);
        // The companion files sit beside the map as for MIF, and the centres agree with the MIF map's.
        const std::string stem = std::string(format.file).substr(0, std::string(format.file).find('.'));
        EXPECT_TRUE(folder.Exists(stem + ".OPT"));
        EXPECT_EQ(folder.Read(stem + ".CTR"), folder.Read("mif.CTR"));
    }
}

// A default choice names regions from the string field, quoted as a MID line would be, and leaves
// keys empty. Choosing "code" as the name gives its integers 10, 20 and 30 without quotes. Asking
// for "CODE" as the key finds the field "code" despite the letter case.
TEST(GdalMap, RegionsTakeTheirNamesAndKeysFromTheChosenFields) {
    test::TempFolder folder;
    ASSERT_TRUE(test::WriteGdalMap("GPKG", folder.file("m.gpkg"), wkbPolygon, kFeatures));
    const struct {
        MapFieldChoice fields;
        std::vector<std::string> names;
        std::vector<std::string> keys;
    } cases[] = {
        {{}, {"\"North\"", "\"South\"", "\"C\xC3\xB4te d'Ivoire\""}, {"", "", ""}},
        {{"code", ""}, {"10", "20", "30"}, {"", "", ""}},
        {{"", "CODE"}, {"\"North\"", "\"South\"", "\"C\xC3\xB4te d'Ivoire\""}, {"10", "20", "30"}},
    };
    for (const auto& c : cases) {
        // A fresh map for each case, so regions from one load cannot leak into the next.
        tmap map;
        std::string notice;
        ASSERT_TRUE(IsOk(LoadGdalMapFile(folder.file("m.gpkg"), c.fields, map, notice)));
        std::vector<std::string> names, keys;
        for (const auto& region : map.regions) {
            names.push_back(region.regname);
            keys.push_back(region.regkey);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(keys, c.keys);
        // The name lines hold the same text as the region names.
        EXPECT_EQ(map.namelines, c.names);
        // Every feature has a polygon, so there is nothing to report.
        EXPECT_EQ(notice, "");
    }
}

// The only property is an integer, so regions are named by feature position. The point at position
// 1 is skipped, and the polygon keeps the number 2 rather than being renumbered.
TEST(GdalMap, WithoutAStringFieldRegionsAreNumberedInFeatureOrder) {
    test::TempFolder folder;
    const std::string file = folder.Write("n.geojson", R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"v":1},"geometry":{"type":"Point","coordinates":[0,0]}},
        {"type":"Feature","properties":{"v":2},"geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[0,0]]]}}
        ]})");
    tmap map;
    std::string notice;
    ASSERT_TRUE(IsOk(LoadGdalMapFile(file, {}, map, notice)));
    ASSERT_EQ(map.numregion(), 1);
    EXPECT_EQ(map.region(1).regname, "2");
}

// Five features: a point, a square, a line, one with no geometry and a collection holding a point
// and a polygon. Only the square and the collection yield regions, in feature order; the other
// three are counted in the notice.
TEST(GdalMap, AMixedLayerDrawsItsPolygonsAndCountsTheRest) {
    test::TempFolder folder;
    const std::string file = folder.file("mixed.geojson");
    ASSERT_TRUE(
        test::WriteGdalMap("GeoJSON", file, wkbUnknown,
                           {{"point", "POINT (1 1)"},
                            {"square", "POLYGON ((0 0,0 2,2 2,2 0,0 0))"},
                            {"line", "LINESTRING (0 0,5 5)"},
                            {"nothing", ""},
                            {"both", "GEOMETRYCOLLECTION (POINT (9 9),POLYGON ((3 0,3 1,4 1,3 0)))"}}));
    MapDocument document;
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, file, nullptr)));
    ASSERT_EQ(document.AMap.numregion(), 2);
    EXPECT_EQ(document.AMap.region(1).regname, "\"square\"");
    EXPECT_EQ(document.AMap.region(2).regname, "\"both\"");
    EXPECT_EQ(document.LoadNotice,
              "Skipped 3 features without polygons in layer regions of map file " + file);
}

// Every bad input must give an Input error whose message starts with the expected text, and must
// leave the document without a loaded map.
TEST(GdalMap, BadInputsAreRefusedWithAMessage) {
    test::TempFolder folder;
    ASSERT_TRUE(test::WriteGdalMap("GeoJSON", folder.file("points.geojson"), wkbPoint,
                                   {{"a", "POINT (1 1)"}, {"b", "POINT (2 2)"}}));
    ASSERT_TRUE(test::WriteGdalMap("GPKG", folder.file("empty.gpkg"), wkbPolygon, {}));
    ASSERT_TRUE(test::WriteGdalMap("GPKG", folder.file("good.gpkg"), wkbPolygon, kFeatures));
    folder.Write("broken.geojson", "{\"type\": \"FeatureCollection\", \"features\": [");
    const struct {
        const char* name;
        const char* file;
        MapFieldChoice fields;
        std::string expected; // the message starts with this; FILE stands for the file's name
    } cases[] = {
        {"no polygon layer", "points.geojson", {}, "No polygon layer in map file FILE"},
        {"empty layer", "empty.gpkg", {}, "No polygons in layer regions of map file FILE"},
        {"missing name field",
         "good.gpkg",
         {"label", ""},
         "No field label in layer regions of map file FILE"},
        {"missing key field", "good.gpkg", {"", "iso"}, "No field iso in layer regions of map file FILE"},
        {"unreadable file", "broken.geojson", {}, "Cannot open map file FILE: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapDocument document;
        // The field choice goes on the document because LoadMapIntoDocument takes it from there.
        document.fields = c.fields;
        const Status loaded = LoadMapIntoDocument(document, folder.file(c.file), nullptr);
        EXPECT_EQ(loaded.kind(), ErrorKind::Input);
        std::string expected = c.expected;
        // The FILE placeholder becomes the full path that was passed to the loader.
        expected.replace(expected.find("FILE"), 4, folder.file(c.file));
        // Only the prefix is compared, because the "Cannot open" message goes on with text after
        // its colon.
        EXPECT_EQ(loaded.message().substr(0, expected.size()), expected);
        EXPECT_FALSE(document.MapLoaded);
    }
}

// A missing map is reported with the path as given, after a CR LF.
TEST(GdalMap, AMissingFileIsReportedByItsOwnName) {
    test::TempFolder folder;
    MapDocument document;
    EXPECT_EQ(LoadMapIntoDocument(document, folder.file("absent.shp"), nullptr).message(),
              "Cannot locate file\r\n" + folder.file("absent.shp"));
}

// A GDAL map saved as MIF/MID loads again with the same name lines and the same total point count.
TEST(GdalMap, MapSaveAsWritesAMifPairThatLoadsAgain) {
    test::TempFolder folder;
    ASSERT_TRUE(test::WriteGdalMap("GPKG", folder.file("m.gpkg"), wkbPolygon, kFeatures));
    MapDocument document;
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file("m.gpkg"), nullptr)));
    ASSERT_TRUE(IsOk(SaveMapFiles(folder.file("copy.MIF"), document.AMap)));
    MapDocument copy;
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(copy, folder.file("copy.MIF"), nullptr)));
    EXPECT_EQ(copy.AMap.namelines, document.AMap.namelines);
    EXPECT_EQ(copy.AMap.nMapPoints, document.AMap.nMapPoints);
}

} // namespace
} // namespace polytint
