/*
 * Tests MapDocument loading. LoadMapIntoDocument resets the options to their defaults, applies the
 * map's OPT file and writes the OPT and CTR files beside the map. When a load fails, the earlier
 * map, its file name and its options stay. Further tests cover drawing a loaded document and
 * LoadScoresIntoDocument, which keeps the values it read before a failure but leaves the ranks as
 * they were.
 */
#include "map_document.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::IsOk;

// One square region of side 2, whose centre (1, 1) is what the CTR file records.
const char* kMif = "Region 1\r\n5\r\n0 0\r\n0 2\r\n2 2\r\n2 0\r\n0 0\r\n";

TEST(MapDocument, LoadingResetsOptionsAndWritesCompanionFiles) {
    test::TempFolder folder;
    folder.Write("a.MID", "A\r\n");
    folder.Write("a.MIF", kMif);
    folder.Write("a.OPT", "FontSize 12\r\n");
    MapDocument document;
    // ShowLegend is turned off before loading, to show that the load puts it back to its default.
    ASSERT_TRUE(document.options.SetOptionFromText(document.options.FindOption("ShowLegend"), "False"));
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file("a.MIF"), nullptr)));
    EXPECT_EQ(document.options.live.FontSize, 12);
    EXPECT_TRUE(document.options.live.ShowLegend); // reset to its default first
    EXPECT_TRUE(document.MapLoaded);
    EXPECT_EQ(document.MapFileName, folder.file("a.MIF"));
    // The label point of the square from (0,0) to (2,2) is written with four decimals.
    EXPECT_EQ(folder.Read("a.CTR"), "1.0000  1.0000\r\n");
    const std::string opt = folder.Read("a.OPT");
    // The OPT file is rewritten in full, with 36 line ends instead of the single line written
    // above.
    EXPECT_EQ(std::count(opt.begin(), opt.end(), '\n'), 36);

    ApproximateTextMeasurer measurer;
    RedrawDocument(document, measurer);
    // The drawing takes its width from the render settings.
    EXPECT_EQ(document.MF.width, document.render.ImgW);
    EXPECT_GT(document.MF.ops.size(), 3u);
}

TEST(MapDocument, AFailedLoadKeepsTheMapAndItsOptions) {
    test::TempFolder folder;
    folder.Write("good.MID", "A\r\n");
    folder.Write("good.MIF", kMif);
    folder.Write("bad.MID", "A\r\nB\r\n");
    folder.Write("bad.MIF", "Region 1\r\nfive\r\n");
    folder.Write("bad.OPT", "FontSize 9\r\n");
    MapDocument document;
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file("good.MIF"), nullptr)));

    const Status bad_map = LoadMapIntoDocument(document, folder.file("bad.MIF"), nullptr);
    EXPECT_EQ(bad_map.kind(), ErrorKind::Input);
    EXPECT_EQ(bad_map.message(), "Error reading file " + folder.file("bad.MIF") +
                                     " near line 2\r\nwhile expecting to read NumPoint line");
    EXPECT_EQ(document.MapFileName, folder.file("good.MIF"));
    EXPECT_EQ(document.AMap.numregion(), 1);
    // FontSize stays at the value the good map loaded with, not the 9 from bad.OPT.
    EXPECT_EQ(document.options.live.FontSize, 6); // the kept map keeps its options
    // The failed map's OPT file is still rewritten, in the "value  !" form, although its map was
    // refused.
    EXPECT_NE(folder.Read("bad.OPT").find("FontSize 9  !"),
              std::string::npos); // the failed map's are written
    // No CTR file is written for a map that failed to load.
    EXPECT_FALSE(folder.Exists("bad.CTR"));

    const Status missing = LoadMapIntoDocument(document, folder.file("none.MIF"), nullptr);
    EXPECT_EQ(missing.kind(), ErrorKind::Input);
    // The MID file is looked for first, so its name is the one reported.
    EXPECT_EQ(missing.message(), "Cannot locate file\r\n" + folder.file("none.MID"));

    // A map whose label points cannot be read, and one whose OPT file cannot be written.
    folder.Write("bad.CTR", "x  1\r\n");
    folder.Write("bad.MID", "A\r\n");
    folder.Write("bad.MIF", kMif);
    const Status bad_centres = LoadMapIntoDocument(document, folder.file("bad.MIF"), nullptr);
    EXPECT_EQ(bad_centres.kind(), ErrorKind::Fatal);
    EXPECT_EQ(bad_centres.message(), "Error reading line 1 of file " + folder.file("bad.CTR"));
    EXPECT_EQ(document.MapFileName, folder.file("good.MIF"));
    EXPECT_EQ(document.options.live.FontSize, 6);
    folder.Write("bad.CTR", "1  1\r\n");
    Status unwritable = Status::Ok();
    {
        // Inside this block, writes beyond 8 bytes fail, so rewriting bad.OPT gives "File too
        // large". The limit ends with the block, before the checks.
        const tarnex::test::ScopedFileSizeLimit full_disk(8);
        unwritable = LoadMapIntoDocument(document, folder.file("bad.MIF"), nullptr);
    }
    EXPECT_EQ(unwritable.kind(), ErrorKind::Write);
    EXPECT_EQ(unwritable.message(), "Cannot write file " + folder.file("bad.OPT") + ": File too large");
    EXPECT_EQ(document.MapFileName, folder.file("good.MIF"));
    EXPECT_EQ(document.options.live.FontSize, 6);
}

TEST(MapDocument, ScoresNeedAReadableFile) {
    test::TempFolder folder;
    folder.Write("a.MID", "A\r\nB\r\n");
    folder.Write("a.MIF", std::string(kMif) + kMif);
    MapDocument document;
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file("a.MIF"), nullptr)));
    // Scores 2 and 1 give region 1 the rank 2.
    EXPECT_TRUE(IsOk(LoadScoresIntoDocument(document, folder.Write("s.txt", "2\r\n1\r\n"))));
    EXPECT_TRUE(document.AMap.HasScores);
    EXPECT_EQ(document.AMap.region(1).Rank, 2);
    // The second line "x" cannot be read, so loading fails after region 1 already took the 7.
    EXPECT_FALSE(LoadScoresIntoDocument(document, folder.Write("t.txt", "7\r\nx\r\n")));
    EXPECT_EQ(document.AMap.region(1).RawScore, 7); // read before the failure
    EXPECT_EQ(document.AMap.region(1).Rank, 2);     // the order stays as it was
}

} // namespace
} // namespace polytint
