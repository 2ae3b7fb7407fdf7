#include "qt_app.hpp"
#include "qt_text_measurer.hpp"
#include "test_files.hpp"
#include "unattended_run.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace polytint {
namespace {

class UnattendedRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureGuiApplication();
        for (const char* name : {"world.MIF", "world.MID", "world-gdp.txt"})
            std::filesystem::copy_file(std::string(POLYTINT_DATA_DIR) + "/" + name, folder.Path(name));
    }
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
    EXPECT_EQ(Run({folder.Path("world.MIF"), folder.Path("world-gdp.csv"), folder.Path("out.png"), "--bmp",
                   folder.Path("out.bmp")}),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(folder.Exists("out.EMF"));
    EXPECT_TRUE(folder.Exists("out.bmp"));
    const std::string opt = folder.Read("world.OPT");
    EXPECT_EQ(std::count(opt.begin(), opt.end(), '\n'), 36);
    const std::string ctr = folder.Read("world.CTR");
    EXPECT_EQ(std::count(ctr.begin(), ctr.end(), '\n'), 177);
    EXPECT_EQ(folder.Read("out.EMF").substr(40, 4), " EMF");
}

TEST_F(UnattendedRunTest, RelativeNamesUseTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path(""));
    const int code = Run({"world", "world-gdp", "pictures-out"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_TRUE(folder.Exists("pictures-out.EMF"));
}

TEST_F(UnattendedRunTest, FailuresGiveExitCodeOne) {
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err.str(), "Usage: polytint MAP [SCORES [PICTURE]] [--bmp FILE]\n");

    EXPECT_EQ(Run({folder.Path("nomap.MIF"), folder.Path("s"), folder.Path("o")}), 1);
    EXPECT_EQ(err.str(), "Cannot locate file\n" + folder.Path("nomap.MID") + "\n");
    EXPECT_FALSE(folder.Exists("o.EMF"));

    // Unreadable scores: reported, and the unshaded picture is still written.
    folder.Write("bad.txt", "1\r\nabc\r\n");
    EXPECT_EQ(Run({folder.Path("world.MIF"), folder.Path("bad.txt"), folder.Path("o")}), 1);
    EXPECT_EQ(err.str(), "Could not read data near line 2 of scores file " + folder.Path("bad.txt") + "\n");
    EXPECT_TRUE(folder.Exists("o.EMF"));
    // A folder given as the scores file is just as unreadable.
    std::filesystem::create_directory(folder.Path("folder.txt"));
    EXPECT_EQ(Run({folder.Path("world.MIF"), folder.Path("folder.txt"), folder.Path("o")}), 1);
    EXPECT_EQ(err.str(), "Cannot open file " + folder.Path("folder.txt") + "[TxtOpen]\n");

    EXPECT_EQ(Run({folder.Path("world.MIF"), folder.Path("world-gdp.txt"), folder.Path("missing/o")}), 1);
    EXPECT_EQ(err.str(), "Cannot write file " + folder.Path("missing/o.EMF") + "\n");
}

TEST_F(UnattendedRunTest, AnUnreadableCentreFileEndsTheRun) {
    std::string ctr;
    for (int i = 0; i < 177; ++i)
        ctr += i == 4 ? "x  1\r\n" : "1  1\r\n";
    folder.Write("world.CTR", ctr);
    EXPECT_EQ(Run({folder.Path("world.MIF"), folder.Path("world-gdp.txt"), folder.Path("o")}), 1);
    EXPECT_EQ(out.str(), "Error: Error reading line 5 of file " + folder.Path("world.CTR") + "\n");
    EXPECT_FALSE(folder.Exists("o.EMF"));
}

TEST_F(UnattendedRunTest, OptionsFileLinesAreAppliedAndReported) {
    folder.Write("world.OPT", "FontSize 12x\r\nShowLegend False\r\n");
    EXPECT_EQ(Run({folder.Path("world.MIF")}), 0);
    EXPECT_EQ(out.str(), "Ignored undecipherable option: \"FontSize 12x\"\n");
    EXPECT_NE(folder.Read("world.OPT").find("ShowLegend False  !"), std::string::npos);
}

TEST_F(UnattendedRunTest, TheKeyOfAWideMapStaysInsideThePicture) {
    if (std::system(EMF2SVG_PROGRAM " --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no emf2svg-conv";
    // Twelve squares by two: a picture about six times wider than tall, where the key placed at 80 %
    // of the height would run off the bottom edge.
    const auto grid = test::GridMap(12, 2);
    folder.Write("wide.MIF", grid.mif);
    folder.Write("wide.MID", grid.mid);
    std::string scores;
    for (int i = 0; i < 24; ++i)
        scores += std::to_string(i) + "\r\n";
    folder.Write("wide.txt", scores);
    folder.Write("wide.OPT", "FontSize 8\r\nNumberRegions False\r\n");
    ASSERT_EQ(Run({folder.Path("wide.MIF"), folder.Path("wide.txt"), folder.Path("wide.EMF")}), 0)
        << err.str();

    const std::string command = std::string(EMF2SVG_PROGRAM) + " -i '" + folder.Path("wide.EMF") + "' -o '" +
                                folder.Path("wide.svg") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string svg = folder.Read("wide.svg");
    auto number = [&](std::size_t at, const std::string& name) {
        const std::string key = " " + name + "=\"";
        const auto start = svg.find(key, at) + key.size();
        return std::stod(svg.substr(start, svg.find('"', start) - start));
    };
    const double height = number(svg.find("<svg"), "height");
    int rows = 0;
    for (auto at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        ++rows;
        EXPECT_GT(number(at, "y"), 0) << svg.substr(at, 200);
        EXPECT_LT(number(at, "y"), height) << svg.substr(at, 200); // the baseline of the row's text
    }
    EXPECT_EQ(rows, 5);
}

TEST_F(UnattendedRunTest, ThousandsOfRegionsRenderAndWrite) {
    const auto grid = test::GridMap(80, 50);
    folder.Write("grid.MIF", grid.mif);
    folder.Write("grid.MID", grid.mid);
    std::string scores;
    for (int i = 0; i < 4000; ++i)
        scores += std::to_string(i % 97) + "\r\n";
    folder.Write("grid.txt", scores);
    EXPECT_EQ(Run({folder.Path("grid.MIF"), folder.Path("grid.txt"), folder.Path("grid.EMF")}), 0)
        << err.str();
    EXPECT_GT(std::filesystem::file_size(folder.Path("grid.EMF")), 4000u * 20);
}

} // namespace
} // namespace polytint
