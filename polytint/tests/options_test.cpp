/*
 * Tests the table of 36 options: the default values, how each option is written as a line, how
 * value text of each kind is parsed, and reading and writing the .OPT file that sits next to a
 * map. Options are numbered from 1 and found by name with FindOption. SetOptionFromText updates
 * both the option entry and the typed `live` fields. When parsing fails, it leaves the entry as it
 * was.
 */
#include "options.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace polytint {
namespace {

using test::IsOk;

// Counts '\n' only. The written file ends every line with CRLF, so the count equals the number of
// lines.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// option(1) is the first line, so numbering starts at 1. FindOption ignores case ("title" finds
// Title) and returns -1 for an unknown name. An empty string value still leaves its blanks before
// '!'.
TEST(Options, DefaultsAndTheFirstLine) {
    EmfOptions options;
    ASSERT_EQ(options.NumOptions(), 36);
    EXPECT_EQ(options.DefOptions.size(), 36u);
    EXPECT_EQ(
        FormatOptionLine(options.option(1)),
        "RegLineWidth 1  ! Line width for region boundaries (-1[no line],0[thinnest line] ..10) [Integer]");
    EXPECT_EQ(FormatOptionLine(options.option(options.FindOption("title"))),
              "Title   ! Map title: blank for no title [String]");
    EXPECT_EQ(FormatOptionLine(options.option(options.FindOption("ScaleBounds"))),
              "ScaleBounds 1 10  ! Min and max for color scale (if not automatic) [2 real numbers]");
    EXPECT_EQ(FormatOptionLine(options.option(options.FindOption("MidColor"))),
              "MidColor 225 225 90  ! Color for median score [3 integers RGB value]");
    EXPECT_EQ(FormatOptionLine(options.option(options.FindOption("LegendPos"))),
              "LegendPos 10 80  ! Color key position: Left,Top as % of Map size (10..90) [2 integers]");
    EXPECT_EQ(FormatOptionLine(options.option(options.FindOption("UseGreys"))),
              "UseGreys False  ! Use grey tints for region shading [Boolean]");
    EXPECT_EQ(options.live.FontSize, 6);
    EXPECT_EQ(options.live.MidColor, RGBColor(225, 225, 90));
    EXPECT_EQ(options.live.TitlePos, (TMapPos{50, 95}));
    EXPECT_TRUE(options.live.ShowPreview);
    EXPECT_EQ(options.FindOption("nosuch"), -1);
}

// These cases map out each value kind. An integer must be the whole text and fit in 32 bits, but
// it is not checked against its stated range. Two integers may be followed by extra text, yet "10
// 101" fails. RGB allows trailing text but not a channel of 256. A Boolean takes "yes" in any
// case, but not "1". Reals reject ','. A title is trimmed.
TEST(Options, ValueTextsByKind) {
    struct Case {
        const char* key;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"FontSize", "12", true},
        {"FontSize", "25", true}, // not tested against the range
        {"FontSize", "12x", false},
        {"FontSize", "", false},
        {"FontSize", "99999999999", false},
        {"LegendPos", "10 80 99", true},
        {"LegendPos", "10", false},
        {"LegendPos", "10 101", false},
        {"RegLineColor", "255   0 0 junk", true},
        {"RegLineColor", "256 0 0", false},
        {"RegLineColor", "1 2", false},
        {"UseGreys", "yEs", true},
        {"UseGreys", "1", false},
        {"ScaleBounds", "0.24 0.76", true},
        {"ScaleBounds", "1,5 2", false},
        {"Title", "  A title  ", true},
    };
    for (const auto& c : cases) {
        // A fresh EmfOptions for each case keeps one case's change out of the next.
        EmfOptions options;
        const int number = options.FindOption(c.key);
        const TEMFOption before = options.option(number);
        EXPECT_EQ(options.SetOptionFromText(number, c.text), c.ok) << c.key << " " << c.text;
        if (!c.ok) {
            EXPECT_EQ(FormatOptionLine(options.option(number)), FormatOptionLine(before)) << c.text;
        }
    }
    EmfOptions options;
    ASSERT_TRUE(options.SetOptionFromText(options.FindOption("LegendPos"), "10 80 99"));
    EXPECT_EQ(options.live.LegendPos, (TMapPos{10, 80}));
    ASSERT_TRUE(options.SetOptionFromText(options.FindOption("RegLineColor"), "255 0 0"));
    // Red 255 ends up in the low byte of the stored colour.
    EXPECT_EQ(options.live.RegLineColor, 0x0000FFu);
    ASSERT_TRUE(options.SetOptionFromText(options.FindOption("Title"), "  A title  "));
    EXPECT_EQ(options.live.Title, "A title");
    // 37 is one past the last of the 36 options, so SetOptionFromText throws FatalErrorException.
    try {
        (void)options.SetOptionFromText(37, "1");
        FAIL();
    } catch (const FatalErrorException& e) {
        EXPECT_STREQ(e.what(), "Bad OptNo");
    }
}

// One decimal place, with no trailing ".0" for whole numbers. -0.01 prints as "0", not "-0".
TEST(Options, FormatOptReal) {
    const std::pair<double, const char*> cases[] = {{1, "1"},        {2.54, "2.5"},   {0.24, "0.2"},
                                                    {0.76, "0.8"},   {-3.25, "-3.2"}, {-0.01, "0"},
                                                    {1e6, "1000000"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(FormatOptReal(x), text) << x;
}

// Keywords match regardless of case, a tab may separate key and value, and "! text" after the
// value is dropped. Both CRLF and LF end a line. Lines with bad values or unknown keys are
// reported and skipped, while a blank line is skipped silently. FontSize stays 25 because the
// later "12x" fails.
TEST(OptFile, ReadsLinesAndReportsIgnoredOnes) {
    EmfOptions options;
    std::ostringstream console;
    ReadOptText("fontsize 25\r\n"
                "RegLineColor 255 0 0 ! pure red\r\n"
                "LegendPos\t10 80\r\n"
                "UseGreys 1\r\n"
                "Bogus 3\r\n"
                "Alone\r\n"
                "Title   ! Map title: blank for no title [String]\r\n"
                "\r\n"
                "ScaleBounds 0.24 0.76\n"
                "FontSize 12x\n",
                options, &console);
    EXPECT_EQ(options.live.FontSize, 25);
    EXPECT_EQ(options.live.RegLineColor, 0x0000FFu);
    EXPECT_FALSE(options.live.UseGreys);
    EXPECT_EQ(options.live.Title, "");
    EXPECT_EQ(options.live.ScaleBounds, (TReal2{0.24, 0.76}));
    EXPECT_EQ(console.str(), "Ignored undecipherable option: \"UseGreys 1\"\n"
                             "Ignored unrecognized option: \"Bogus 3\"\n"
                             "Ignored unrecognized option (no space): \"Alone\"\n"
                             "Ignored undecipherable option: \"FontSize 12x\"\n");

    test::TempFolder folder;
    // Given m.MIF, WriteOptFile writes m.OPT. Reals are written to one decimal, so 0.24 and 0.76
    // come back as 0.2 and 0.8.
    ASSERT_TRUE(IsOk(WriteOptFile(folder.file("m.MIF"), options)));
    const std::string written = folder.Read("m.OPT");
    EXPECT_EQ(CountLines(written), 36);
    EXPECT_NE(written.find("\r\nFontSize 25  ! Font Size (4..10) [Integer]\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nScaleBounds 0.2 0.8  !"), std::string::npos);
}

TEST(OptFile, TitleRoundTripLosesBlanksAndComments) {
    test::TempFolder folder;
    EmfOptions options;
    // When the file is read back, the '!' in the title starts a comment, so only "Growth" returns.
    ASSERT_TRUE(options.SetOptionFromText(options.FindOption("Title"), "Growth ! 2024"));
    ASSERT_TRUE(IsOk(WriteOptFile(folder.file("m.MIF"), options)));
    EmfOptions again;
    // "m.mif" in lower case still finds m.OPT, because the last four characters are replaced by
    // ".OPT".
    ASSERT_TRUE(IsOk(ReadOptFile(folder.file("m.mif"), again, nullptr)));
    EXPECT_EQ(again.live.Title, "Growth");
    EXPECT_EQ(ReadOptFile(folder.file("absent.MIF"), again, nullptr).message(),
              "Cannot open file " +
                  folder.file("absent.MIF").substr(0, folder.file("absent.MIF").size() - 4) + ".OPT");
}

} // namespace
} // namespace polytint
