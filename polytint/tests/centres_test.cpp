/*
 * Tests the CTR centre files of a map: writing computed label centres, reading hand-edited ones,
 * rejecting unreadable numbers and resetting moved labels. The fixture writes a two-region map, a
 * 2 by 2 square at the origin and a unit square at 146..147 by -35..-34, so the computed centres
 * are (1, 1) and (146.5, -34.5). Each case compares the first polygon's label point with those
 * centres or with the values in the file.
 */
#include "centres.hpp"
#include "mif_files.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::TempFolder;

class CentresTest : public ::testing::Test {
  protected:
    // Kept callable on its own: ReadsHandEditedFiles calls it again per case to start from a fresh
    // map and folder.
    void SetUp() override {
        folder.Write("m.MID", "A\r\nB\r\n");
        folder.Write("m.MIF", "Region 1\r\n5\r\n0 0\r\n0 2\r\n2 2\r\n2 0\r\n0 0\r\nRegion 1\r\n"
                              "5\r\n146 -35\r\n146 -34\r\n147 -34\r\n147 -35\r\n146 -35\r\n");
        map = tmap{};
        const Status loaded = LoadMapFiles(folder.file("m.MIF"), map);
        ASSERT_TRUE(loaded) << loaded.message();
    }
    // Regions are numbered from 1 here: Label(1) is the square at the origin.
    tmappoint Label(int region) const { return map.region(region).polys[0].showcentroid; }

    TempFolder folder;
    tmap map;
};

TEST_F(CentresTest, WritesComputedCentresWithFourDecimals) {
    ASSERT_TRUE(WriteCentres(folder.file("m.MIF"), map));
    // Four decimals, two spaces between x and y, CRLF endings: 146.5 becomes "146.5000".
    EXPECT_EQ(folder.Read("m.CTR"), "1.0000  1.0000\r\n146.5000  -34.5000\r\n");
    EXPECT_EQ(CountLineFeeds(folder.file("m.CTR")), 2);
    // A missing file gives -1, which differs from an empty file's 0.
    EXPECT_EQ(CountLineFeeds(folder.file("absent.CTR")), -1);
}

TEST_F(CentresTest, ReadsHandEditedFiles) {
    struct Case {
        const char* name;
        std::string ctr;
        tmappoint first, second;
        bool rewritten;
    };
    // Separators and trailing text are flexible, but a file whose line-feed count differs from the
    // region count (one or three here, for two regions) is discarded, and the computed centres are
    // used and written back.
    const Case cases[] = {
        {"two spaces", "5.5  6.5\r\n7  8\r\n", {5.5, 6.5}, {7, 8}, false},
        {"tab and single space, LF only", "5.5\t6.5\n7 8\n", {5.5, 6.5}, {7, 8}, false},
        {"several spaces and trailing text",
         "  5.5     6.5   ignored\r\n7e0  8\r\n",
         {5.5, 6.5},
         {7, 8},
         false},
        {"no final line break", "5.5  6.5\r\n7  8", {1, 1}, {146.5, -34.5}, true},
        {"a line too many", "5.5  6.5\r\n7  8\r\n9  9\r\n", {1, 1}, {146.5, -34.5}, true},
    };
    for (const auto& c : cases) {
        // Without the reset a rewritten file or labels read in one case would carry into the next.
        SetUp();
        folder.Write("m.CTR", c.ctr);
        ASSERT_TRUE(ReadCentres(folder.file("m.MIF"), map)) << c.name;
        EXPECT_EQ(Label(1), c.first) << c.name;
        EXPECT_EQ(Label(2), c.second) << c.name;
        // A rewrite is detected only as a change of the file's contents.
        EXPECT_EQ(folder.Read("m.CTR") != c.ctr, c.rewritten) << c.name;
    }
}

TEST_F(CentresTest, AnUnreadableNumberIsFatal) {
    folder.Write("m.CTR", "1  1\r\nabc  2\r\n");
    const Status read = ReadCentres(folder.file("m.MIF"), map);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.kind(), ErrorKind::Fatal);
    EXPECT_EQ(read.message(), "Error reading line 2 of file " + folder.file("m.CTR"));
}

TEST_F(CentresTest, APreparationDiscardsMovedLabels) {
    // (9, 9) is outside the square, and preparing the map puts the label back at the computed
    // centre (1, 1).
    map.region(1).polys[0].showcentroid = {9, 9};
    PrepareMap(map);
    EXPECT_EQ(Label(1), (tmappoint{1, 1}));
}

} // namespace
} // namespace polytint
