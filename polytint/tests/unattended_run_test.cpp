/*
 * Runs RunUnattended end to end: each test copies the sample world map, its MID and its scores
 * text into a fresh temporary folder, passes an argument list, and checks the exit code, the out
 * and err streams and the files left behind. Run empties both streams first, so each check sees
 * only the latest run. Some tests build their own maps with GridMap. One test limits file sizes
 * while it runs, and another converts the picture with an external EMF converter, skipping when
 * that converter cannot be run.
 */
#include "command_line.hpp"
#include "qt_app.hpp"
#include "qt_text_measurer.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"
#include "unattended_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace polytint {
namespace {

class UnattendedRunTest : public ::testing::Test {
  protected:
    // Each test starts from its own copies, so companion files written next to the map never reach
    // the shared data folder.
    void SetUp() override {
        test::EnsureGuiApplication();
        for (const char* name : {"world.MIF", "world.MID", "world-gdp.txt"})
            std::filesystem::copy_file(std::string(POLYTINT_DATA_DIR) + "/" + name, folder.file(name));
    }
    // Clearing out and err here means a check after a second Run cannot match text left by the
    // first.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunUnattended(args, out, err, measurer);
    }

    test::TempFolder folder;
    QtTextMeasurer measurer;
    std::ostringstream out, err;
};

TEST_F(UnattendedRunTest, WritesThePictureAndTheMapsCompanionFiles) {
    // The extensions are replaced: scores from .txt, the picture to .EMF.
    folder.Write("world-gdp.csv", "not used");
    // The scores name ends in .csv and the picture in .png, yet the run must use world-gdp.txt and
    // write out.EMF.
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("world-gdp.csv"), folder.file("out.png"), "--bmp",
                   folder.file("out.bmp")}),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(folder.Exists("out.EMF"));
    EXPECT_TRUE(folder.Exists("out.bmp"));
    const std::string opt = folder.Read("world.OPT");
    // Both companion files are written next to the map by the run.
    EXPECT_EQ(std::count(opt.begin(), opt.end(), '\n'), 36);
    const std::string ctr = folder.Read("world.CTR");
    // One centre line per region: the world map has 177 regions, which matches 175 unscored plus 2
    // matched in the scores-by-name test.
    EXPECT_EQ(std::count(ctr.begin(), ctr.end(), '\n'), 177);
    // An EMF header carries the signature " EMF" at byte offset 40.
    EXPECT_EQ(folder.Read("out.EMF").substr(40, 4), " EMF");
}

TEST_F(UnattendedRunTest, RelativeNamesUseTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    // Bare names without extensions resolve against the current folder: "world" becomes world.MIF,
    // "world-gdp" the .txt scores and "pictures-out" gets .EMF.
    std::filesystem::current_path(folder.file(""));
    const int code = Run({"world", "world-gdp", "pictures-out"});
    // Restored before any check, so a failing expectation cannot leave later tests in the
    // temporary folder.
    std::filesystem::current_path(previous);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_TRUE(folder.Exists("pictures-out.EMF"));
}

TEST_F(UnattendedRunTest, FailuresGiveExitCodeOne) {
    // No arguments at all: the usage text goes to err, and its first line is 52 characters with
    // the newline.
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err.str(), std::string(kCommandLineUsage) + "\n");
    EXPECT_EQ(err.str().substr(0, 52), "Usage: polytint MAP [SCORES [PICTURE]] [--bmp FILE]\n");

    // A missing map is reported by its MID name, and nothing is drawn.
    EXPECT_EQ(Run({folder.file("nomap.MIF"), folder.file("s"), folder.file("o")}), 1);
    EXPECT_EQ(err.str(), "Cannot locate file\n" + folder.file("nomap.MID") + "\n");
    EXPECT_FALSE(folder.Exists("o.EMF"));

    // Unreadable scores: reported, and the unshaded picture is still written.
    folder.Write("bad.txt", "1\r\nabc\r\n");
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("bad.txt"), folder.file("o")}), 1);
    EXPECT_EQ(err.str(), "Could not read data near line 2 of scores file " + folder.file("bad.txt") + "\n");
    EXPECT_TRUE(folder.Exists("o.EMF"));
    // A folder given as the scores file is just as unreadable.
    std::filesystem::create_directory(folder.file("folder.txt"));
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("folder.txt"), folder.file("o")}), 1);
    // Opening a folder fails before any line is read, so the message differs from the
    // unreadable-line one.
    EXPECT_EQ(err.str(), "Cannot open file " + folder.file("folder.txt") + "[TxtOpen]\n");

    // The picture name gets its .EMF before writing, and the missing folder shows in the system's
    // error text.
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), folder.file("missing/o")}), 1);
    EXPECT_EQ(err.str(),
              "Cannot write file " + folder.file("missing/o.EMF") + ": No such file or directory\n");
}

// A full disk while the picture is written: exit code 1, the message, and the old picture stays. The
// map's companion files are written first, so they exist before the limit applies.
TEST_F(UnattendedRunTest, AFullDiskKeepsTheOldPicture) {
    // A first good run gives the companion files' sizes and contents to compare against.
    ASSERT_EQ(Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), folder.file("o")}), 0)
        << err.str();
    const std::string opt = folder.Read("world.OPT"), ctr = folder.Read("world.CTR");
    folder.Write("o.EMF", "the good old picture");
    folder.Write("o.bmp", "the good old bitmap");
    int code = 0;
    {
        // One byte more than the larger companion file: both companion files still fit, but the
        // picture does not, and the limit lasts only for this block.
        const tarnex::test::ScopedFileSizeLimit full_disk(std::max(opt.size(), ctr.size()) + 1);
        code = Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), folder.file("o"), "--bmp",
                    folder.file("o.bmp")});
    }
    EXPECT_EQ(code, 1);
    // Only the first line of err is compared.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
              "Cannot write file " + folder.file("o.EMF") + ": File too large");
    EXPECT_EQ(folder.Read("o.EMF"), "the good old picture");
    EXPECT_EQ(folder.Read("o.bmp"), "the good old bitmap");
    EXPECT_EQ(folder.Read("world.OPT"), opt);
    EXPECT_EQ(folder.Read("world.CTR"), ctr);
    // Seven entries: the MIF, MID, scores text, OPT, CTR, o.EMF and o.bmp, so the failed write
    // leaves no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 7);
}

TEST_F(UnattendedRunTest, ScoresByNameTakeThePlaceOfTheScoreFile) {
    // Write returns the file's path; the keys differ from region names in case and blanks, and
    // Atlantis names no region.
    const std::string csv =
        folder.Write("gdp.csv", "country,gdp\r\nfiji,4.5\r\n TANZANIA ,2\r\nAtlantis,3\r\n");
    // MAP PICTURE: the second name is the picture now.
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("shaded"), "--scores-csv", csv, "gdp"}), 0)
        << err.str();
    // Fiji and Tanzania match despite case and surrounding blanks, so 177 − 2 = 175 regions get 0.
    EXPECT_EQ(err.str(), "175 regions have no score in column gdp of file " + csv + " and get 0\n" +
                             "1 key of column gdp of file " + csv + " matches no region: Atlantis\n");
    EXPECT_TRUE(folder.Exists("shaded.EMF"));

    // A missing column is an error, as unreadable scores are; the unshaded picture is still written.
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("plain"), "--scores-csv", csv, "pop"}), 1);
    EXPECT_EQ(err.str(), "No column pop in file " + csv + "\n");
    EXPECT_TRUE(folder.Exists("plain.EMF"));
    // The unshaded picture must differ from the shaded one.
    EXPECT_NE(folder.Read("plain.EMF"), folder.Read("shaded.EMF"));

    // Only a file after --scores-har is rejected with the usage text.
    EXPECT_EQ(Run({folder.file("world.MIF"), "--scores-har", folder.file("absent.har")}), 1);
    EXPECT_EQ(err.str(), std::string(kCommandLineUsage) + "\n");
    // --key alone has nothing to modify and is refused.
    EXPECT_EQ(Run({folder.file("world.MIF"), "--key", "iso"}), 1);
    EXPECT_EQ(err.str(), "--key goes with --scores-csv\n");
}

TEST_F(UnattendedRunTest, AnUnreadableCentreFileEndsTheRun) {
    std::string ctr;
    // 177 lines, one per region; the fifth (i == 4) starts with "x".
    for (int i = 0; i < 177; ++i)
        ctr += i == 4 ? "x  1\r\n" : "1  1\r\n";
    folder.Write("world.CTR", ctr);
    EXPECT_EQ(Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), folder.file("o")}), 1);
    // This error goes to out with an "Error: " prefix, not to err, and it stops the run before the
    // picture.
    EXPECT_EQ(out.str(), "Error: Error reading line 5 of file " + folder.file("world.CTR") + "\n");
    EXPECT_FALSE(folder.Exists("o.EMF"));
}

TEST_F(UnattendedRunTest, OptionsFileLinesAreAppliedAndReported) {
    folder.Write("world.OPT", "FontSize 12x\r\nShowLegend False\r\n");
    // A bad option line is reported but does not fail the run.
    EXPECT_EQ(Run({folder.file("world.MIF")}), 0);
    EXPECT_EQ(out.str(), "Ignored undecipherable option: \"FontSize 12x\"\n");
    // The run rewrites the options file, and the applied line shows up followed by "  !".
    EXPECT_NE(folder.Read("world.OPT").find("ShowLegend False  !"), std::string::npos);
}

TEST_F(UnattendedRunTest, TheKeyOfAWideMapStaysInsideThePicture) {
    // The converter's own check decides whether this test can run at all.
    if (std::system(EMF2SVG_PROGRAM " --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no emf2svg-conv";
    // Twelve squares by two: a picture about six times wider than tall, where the key placed at 80 %
    // of the height would run off the bottom edge.
    const auto grid = test::GridMap(12, 2);
    folder.Write("wide.MIF", grid.mif);
    folder.Write("wide.MID", grid.mid);
    std::string scores;
    // One score per region: 24 regions, scores 0 to 23.
    for (int i = 0; i < 24; ++i)
        scores += std::to_string(i) + "\r\n";
    folder.Write("wide.txt", scores);
    folder.Write("wide.OPT", "FontSize 8\r\nNumberRegions False\r\n");
    ASSERT_EQ(Run({folder.file("wide.MIF"), folder.file("wide.txt"), folder.file("wide.EMF")}), 0)
        << err.str();

    // The paths are single-quoted for the shell; converter errors are discarded.
    const std::string command = std::string(EMF2SVG_PROGRAM) + " -i '" + folder.file("wide.EMF") + "' -o '" +
                                folder.file("wide.svg") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string svg = folder.Read("wide.svg");
    // Reads the number in the first name="..." attribute found at or after position at.
    auto number = [&](std::size_t at, const std::string& name) {
        const std::string key = " " + name + "=\"";
        const auto start = svg.find(key, at) + key.size();
        return std::stod(svg.substr(start, svg.find('"', start) - start));
    };
    // The picture height, from the root svg element.
    const double height = number(svg.find("<svg"), "height");
    int rows = 0;
    // Every text element is one key row; its baseline y must lie strictly inside the picture.
    for (auto at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        ++rows;
        EXPECT_GT(number(at, "y"), 0) << svg.substr(at, 200);
        EXPECT_LT(number(at, "y"), height) << svg.substr(at, 200); // the baseline of the row's text
    }
    // The key of this map has 5 text rows.
    EXPECT_EQ(rows, 5);
}

TEST_F(UnattendedRunTest, ThousandsOfRegionsRenderAndWrite) {
    // 80 × 50 gives 4000 regions.
    const auto grid = test::GridMap(80, 50);
    folder.Write("grid.MIF", grid.mif);
    folder.Write("grid.MID", grid.mid);
    std::string scores;
    for (int i = 0; i < 4000; ++i)
        scores += std::to_string(i % 97) + "\r\n";
    folder.Write("grid.txt", scores);
    EXPECT_EQ(Run({folder.file("grid.MIF"), folder.file("grid.txt"), folder.file("grid.EMF")}), 0)
        << err.str();
    // More than 80,000 bytes, an average above 20 bytes per region.
    EXPECT_GT(std::filesystem::file_size(folder.file("grid.EMF")), 4000u * 20);
}

} // namespace
} // namespace polytint
