/*
 * Tests reading and writing MIF/MID text. A MID file gives one region and name per line.
 * ReadMifText then fills those regions' polygons from Region and NONE objects, keeping the header
 * lines and the Pen/Brush lines after each object. Failures name the file, the line and the item
 * expected. Further tests cover UTF-16 input, the process decimal separator, a save-and-reload
 * round trip with three decimals, missing files, the bundled world map and a large grid map.
 */
#include "mif_files.hpp"
#include "number_format.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::IsOk;

using test::TempFolder;

// A point count and the five points of a closed unit square, without the Region line, so tests can
// add their own object line.
const std::string kSquare = "5\r\n0 0\r\n0 1\r\n1 1\r\n1 0\r\n0 0\r\n";

// A map whose MID already gave `regions` regions.
tmap MapWithRegions(int regions) {
    // ReadMifText fills regions that already exist, so the map is sized first.
    tmap map;
    map.regions.resize(static_cast<std::size_t>(regions));
    return map;
}

// Blank or whitespace-only lines are accepted only after the last name. A blank line earlier fails
// with its line number. An empty file gives no regions.
TEST(MidFile, BlankLinesOnlyAtTheEnd) {
    struct Case {
        const char* name;
        std::string text;
        int regions; // -1: fails
        std::string message;
    };
    const Case cases[] = {
        {"trailing blank lines", "\"A\"\r\n  \"B\" \t\r\n\r\n \r\n", 2, ""},
        {"LF line ends", "A\nB\n", 2, ""},
        {"blank line between names", "A\r\nB\r\n\r\nC\r\nD\r\n", -1, "Blank line in file x.MID near line 3"},
        {"blank first line", "\r\nA\r\n", -1, "Blank line in file x.MID near line 1"},
        {"empty file", "", 0, ""},
    };
    for (const auto& c : cases) {
        tmap map;
        const Status read = ReadMidText(c.text, "x.MID", map);
        EXPECT_EQ(bool(read), c.regions >= 0) << c.name;
        EXPECT_EQ(read.message(), c.message) << c.name;
        if (read) {
            EXPECT_EQ(map.numregion(), c.regions) << c.name;
            EXPECT_EQ(map.namelines.size(), static_cast<std::size_t>(c.regions)) << c.name;
        }
    }
    tmap map;
    ASSERT_TRUE(IsOk(ReadMidText("\"A\"\r\n  \"B\" \t\r\n", "x", map)));
    // The region name is the whole trimmed line with its quotes kept.
    EXPECT_EQ(map.region(2).regname, "\"B\""); // the whole trimmed line
}

TEST(ObjectLine, RecognisesRegionAndNone) {
    // The keyword ignores case and may be followed by spaces or tabs. The count accepts the
    // prefixes $ and 0x, so "$10" is 16 and "0x1F" is 31. NONE counts as 0, and any extra word
    // fails.
    const std::pair<const char*, int> cases[] = {
        {"Region 3", 3}, {"  region   12  ", 12}, {"REGION\t2", 2},  {"Region $10", 16}, {"Region 0x1F", 31},
        {"NONE", 0},     {" none ", 0},           {"REGIONS 3", -1}, {"Region 3 x", -1}, {"Region", -1},
        {"NONE 1", -1},  {"Pline 3", -1},         {"", -1},
    };
    for (const auto& [line, expected] : cases) {
        std::int32_t count = 99;
        EXPECT_EQ(IsObjectLine(line, count), expected >= 0) << line;
        // On failure the count is set to -1, not left at 99.
        EXPECT_EQ(count, expected) << line;
    }
}

// Lines before the first object are kept as header lines, including the blank one. Trailer lines
// after an object are kept but the blank line between them is not. NONE leaves region 2 with no
// polygons, and a lowercase "region" is accepted.
TEST(MifFile, ReadsObjectsTrailersAndHeaderLines) {
    const std::string mif = "Version 300\r\nCharset \"WindowsLatin1\"\r\n\r\nData\r\n"
                            "Region 2\r\n" +
                            kSquare +
                            "  4\r\n5 5\r\n5 6\r\n6 6\r\n5 5\r\n"
                            "    Pen (1,2,0)\r\n\r\n    Brush (2,16777215,16777215)\r\n"
                            "NONE\r\n"
                            "region 1\r\n" +
                            kSquare;
    tmap map = MapWithRegions(3);
    ASSERT_TRUE(IsOk(ReadMifText(mif, "m.MIF", map)));
    EXPECT_EQ(map.headlines,
              (std::vector<std::string>{"Version 300", "Charset \"WindowsLatin1\"", "", "Data"}));
    ASSERT_EQ(map.region(1).numpoly(), 2);
    EXPECT_EQ(map.region(1).polys[1].points[2], (tmappoint{6, 6}));
    EXPECT_EQ(map.region(1).footlines,
              (std::vector<std::string>{"    Pen (1,2,0)", "    Brush (2,16777215,16777215)"}));
    EXPECT_EQ(map.region(2).numpoly(), 0);
    EXPECT_EQ(map.region(3).numpoly(), 1);
}

TEST(MifFile, CoordinateLines) {
    struct Case {
        const char* line;
        bool ok;
        tmappoint point;
    };
    const Case cases[] = {
        {"146.5 -34.25", true, {146.5, -34.25}},
        {"146.5     -34.25  ", true, {146.5, -34.25}},
        {"1e2 +2.5E-1", true, {100, 0.25}},
        {".5 -.5", true, {0.5, -0.5}},
        {" 1 2", false, {}},  // leading space: x is empty
        {"1\t2", false, {}},  // no space: y is empty
        {"1 2\t", false, {}}, // tabs are not accepted around the number
        {"1 1,000", false, {}},
        {"1 abc", false, {}},
        {"1 1e999", false, {}}, // out of range
    };
    for (const auto& c : cases) {
        tmap map = MapWithRegions(1);
        const std::string mif =
            std::string("Region 1\r\n  5\r\n0 0\r\n0 1\r\n1 1\r\n") + c.line + "\r\n0 0\r\n";
        const Status read = ReadMifText(mif, "m.MIF", map);
        EXPECT_EQ(bool(read), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(map.region(1).polys[0].points[3], c.point) << c.line;
        } else {
            EXPECT_EQ(read.message(),
                      "Error reading file m.MIF near line 6\r\nwhile expecting to read coordinates line")
                << c.line;
        }
    }
}

TEST(MifFile, FailuresNameTheLineAndTheItem) {
    struct Case {
        const char* name;
        std::string mif;
        int regions;
        std::string where; // "line N ... WHAT"
    };
    const std::string nine = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n";
    // Running out of objects fails when the text ends right after an object's coordinates. It does
    // not fail when the text ends after a trailer line or holds no object at all.
    const Case cases[] = {
        {"nine trailer lines are fine", "Region 1\r\n" + kSquare + nine, 1, ""},
        {"the tenth fails", "Region 1\r\n" + kSquare + nine + "j\r\n", 1,
         "17\r\nwhile expecting to read Pen/Brush lines"},
        {"unreadable count", "Region 1\r\nfive\r\n", 1, "2\r\nwhile expecting to read NumPoint line"},
        {"negative count", "Region 1\r\n-5\r\n", 1, "2\r\nwhile expecting to read NumPoint line"},
        {"truncated coordinates", "Region 1\r\n5\r\n0 0\r\n", 1,
         "4\r\nwhile expecting to read coordinates line"},
        {"file ends after an object's coordinates while regions are left", "Region 1\r\n" + kSquare, 2,
         "8\r\nwhile expecting to read NumPoint line"},
        {"huge polygon count on a short file", "Region 2000000000\r\n0\r\n0\r\n", 1,
         "4\r\nwhile expecting to read NumPoint line"},
        {"huge point count on a short file", "Region 1\r\n2147483647\r\n0 0\r\n", 1,
         "4\r\nwhile expecting to read coordinates line"},
        {"fewer objects than names, last line no object", "Region 1\r\n" + kSquare + "Pen (1,2,0)\r\n", 3,
         ""},
        {"no objects at all", "Version 300\r\n", 2, ""},
    };
    for (const auto& c : cases) {
        tmap map = MapWithRegions(c.regions);
        const Status read = ReadMifText(c.mif, "m.MIF", map);
        EXPECT_EQ(bool(read), c.where.empty()) << c.name;
        if (!c.where.empty()) {
            EXPECT_EQ(read.message(), "Error reading file m.MIF near line " + c.where) << c.name;
        }
    }
}

// The same text as UTF-16LE, that is the byte-order mark FF FE and then each ASCII byte followed
// by a zero byte.
TEST(MifFile, ReadsUtf16AndUsesTheProcessDecimalSeparator) {
    const std::string text = "Region 1\r\n" + kSquare;
    std::string utf16le = "\xFF\xFE";
    for (char c : text)
        utf16le += std::string{c, '\0'};
    tmap map = MapWithRegions(1);
    ASSERT_TRUE(IsOk(ReadMifText(utf16le, "m.MIF", map)));
    EXPECT_EQ(map.region(1).polys[0].numpoint(), 5);

    // With ',' as the process separator, "0,5" reads as 0.5 and "0.5" fails.
    SetProcessDecimalSeparator(',');
    tmap comma = MapWithRegions(1);
    const bool comma_ok =
        bool(ReadMifText("Region 1\r\n4\r\n0,5 0\r\n0 1\r\n1 1\r\n0,5 0\r\n", "m.MIF", comma));
    tmap point = MapWithRegions(1);
    const bool point_ok =
        bool(ReadMifText("Region 1\r\n4\r\n0.5 0\r\n0 1\r\n1 1\r\n0.5 0\r\n", "m.MIF", point));
    // The separator is set back before the assertions, so a failed ASSERT cannot leave the comma
    // for later tests.
    SetProcessDecimalSeparator('.');
    ASSERT_TRUE(comma_ok);
    EXPECT_EQ(comma.region(1).polys[0].points[0].x, 0.5);
    EXPECT_FALSE(point_ok);
}

TEST(MapFiles, LoadPrepareSaveAndReadBack) {
    TempFolder folder;
    folder.Write("m.mid", "\"North\"\r\n\"South\"\r\n");
    folder.Write(
        "m.mif",
        "Version 300\r\nData\r\n\r\nRegion 1\r\n  5\r\n0.12345 0\r\n2 0\r\n2 2\r\n0 2\r\n0.12345 0\r\n"
        "    Brush (2,255,255)\r\nNONE\r\n");
    tmap map;
    // The extension of the given name does not matter, nor the letter case of the files'.
    ASSERT_TRUE(IsOk(LoadMapFiles(folder.file("m.whatever"), map)));
    // The ring is counter-clockwise, so preparation reverses it. Its area is the trapezoid
    // (1.87655 + 2) / 2 × 2 = 3.87655.
    EXPECT_DOUBLE_EQ(map.region(1).polys[0].PolArea, 3.87655);
    ASSERT_TRUE(IsOk(SaveMapFiles(folder.file("copy.MIF"), map)));
    EXPECT_EQ(folder.Read("copy.MID"), "\"North\"\r\n\"South\"\r\n");
    // The saved text writes REGION in capitals, the count without indentation and coordinates with
    // three decimals. The points appear in reversed order, and the NONE object becomes a region
    // holding an empty polygon.
    EXPECT_EQ(folder.Read("copy.MIF"),
              "Version 300\r\nData\r\n\r\nREGION 1\r\n5\r\n0.123 0.000\r\n0.000 2.000\r\n"
              "2.000 2.000\r\n2.000 0.000\r\n0.123 0.000\r\n    Brush (2,255,255)\r\n"
              "REGION 1\r\n0\r\n");
    tmap again;
    // A name without an extension also finds copy.MID and copy.MIF.
    ASSERT_TRUE(IsOk(LoadMapFiles(folder.file("copy"), again)));
    ASSERT_EQ(again.numregion(), 2);
    EXPECT_EQ(again.region(1).polys[0].points, (pointArr{{0.123, 0}, {0, 2}, {2, 2}, {2, 0}, {0.123, 0}}));
    EXPECT_EQ(again.region(2).polys[0].numpoint(), 0);
}

TEST(MapFiles, MissingFilesAndReadErrors) {
    TempFolder folder;
    tmap map;
    // The MID file is looked for first; when only it exists, the MIF file is the one reported.
    EXPECT_EQ(LoadMapFiles(folder.file("none.MIF"), map).message(),
              "Cannot locate file: " + folder.file("none.MID"));
    folder.Write("half.MID", "A\r\n");
    EXPECT_EQ(LoadMapFiles(folder.file("half.MIF"), map).message(),
              "Cannot locate file: " + folder.file("half.MIF"));
    EXPECT_EQ(ReadMifFile(folder.file("absent.MIF"), map).message(),
              "Error reading file " + folder.file("absent.MIF") + " near line 0\r\nwhile expecting to read ");
}

TEST(MapFiles, TheBundledWorldMapLoads) {
    tmap map;
    ASSERT_TRUE(IsOk(LoadMapFiles(std::string(POLYTINT_DATA_DIR) + "/world.MIF", map)));
    EXPECT_EQ(map.numregion(), 177);
    EXPECT_EQ(map.region(1).regname, "\"Fiji\"");
    EXPECT_GT(map.nMapPoints, 10000);
    EXPECT_NEAR(map.MapMinX, -180, 1e-9);
    EXPECT_NEAR(map.MapMaxX, 180, 1e-9);
    // Every region of the bundled map has positive area after preparation.
    for (const auto& region : map.regions)
        EXPECT_GT(region.RegArea, 0) << region.regname;
}

TEST(MapFiles, ThousandsOfRegionsLoad) {
    TempFolder folder;
    // A 100 by 50 grid gives 5000 regions; the total of 25000 points means 5 per region, and the
    // map spans 100 units across.
    const auto grid = test::GridMap(100, 50);
    folder.Write("grid.MIF", grid.mif);
    folder.Write("grid.MID", grid.mid);
    tmap map;
    ASSERT_TRUE(IsOk(LoadMapFiles(folder.file("grid.MIF"), map)));
    EXPECT_EQ(map.numregion(), 5000);
    EXPECT_EQ(map.nMapPoints, 25000);
    EXPECT_EQ(map.ExtentX, 100);
}

} // namespace
} // namespace polytint
