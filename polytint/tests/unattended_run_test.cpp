#include "qt_app.hpp"
#include "qt_text_measurer.hpp"
#include "test_files.hpp"
#include "unattended_run.hpp"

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
