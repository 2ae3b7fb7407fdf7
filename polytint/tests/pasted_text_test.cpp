/*
 * Tests how pasted clipboard text becomes numbers, and how region names and scores are copied out.
 * Each cell is trimmed and parsed with the process decimal separator. Lines split into
 * tab-separated float rows, rows into a rectangular table, and the table is written into a map's
 * scores. Failures come back as Result messages, and outer steps put "At row N: " in front of the
 * message from the cell.
 */
#include "number_format.hpp"
#include "pasted_text.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

// Sets the process decimal separator for one test and restores "." afterwards.
struct SeparatorScope {
    // The separator is process-wide, so the destructor puts '.' back for later tests.
    explicit SeparatorScope(char c) { SetProcessDecimalSeparator(c); }
    ~SeparatorScope() { SetProcessDecimalSeparator('.'); }
};

// The trimmed set is specific: U+00A0 and the byte 0x10 stay, while 0x0F and 0x11 at the ends go.
TEST(TrimBlanks, RemovesTheBlankSetFromBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t12\r\n", "12"},
        {"\xEF\xBB\xBF"
         "5\xE3\x80\x80",
         "5"}, // U+FEFF, U+3000
        {"\xE2\x80\x8B"
         "7\xE2\x80\xAF",
         "7"}, // U+200B, U+202F
        {"\xC2\xA0"
         "1\xC2\xA0",
         "\xC2\xA0"
         "1\xC2\xA0"}, // U+00A0 stays
        {"\x10"
         "1",
         "\x10"
         "1"}, // U+0010 stays
        {"\x0F"
         "1\x11",
         "1"},
        {"   ", ""},
        {"a b", "a b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimBlanks(in), out) << in;
}

// With '.', a comma groups thousands. Empty text and a lone "-" read as 0, and a trailing
// separator is allowed. With ',', a '.' is also accepted as the decimal point, but a second
// separator fails. The failure message quotes the text.
TEST(ParseNumber, PointAndCommaSeparators) {
    struct Case {
        char separator;
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {'.', "1,234.5", true, 1234.5},
        {'.', "7.", true, 7},
        {'.', "-", true, 0},
        {'.', "", true, 0},
        {'.', " 2e3 ", true, 2000},
        {'.', ".5", true, 0.5},
        {'.', "+4", true, 4},
        {'.', "abc", false, 0},
        {'.', "1.2.3", false, 0},
        {',', "1,5", true, 1.5},
        {',', "1.5", true, 1.5},
        {',', "1,5,5", false, 0},
        {',', "7,", true, 7},
    };
    for (const auto& c : cases) {
        SeparatorScope scope(c.separator);
        const Result<double> value = ParseNumber(c.text);
        EXPECT_EQ(bool(value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*value, c.value) << c.text;
        } else {
            EXPECT_EQ(value.message(), "\"" + std::string(c.text) + "\" is not a number");
        }
    }
}

TEST(PastedLine, CellsAndMessages) {
    // Empty cells and "- " count as 0, and the trailing tab adds a last empty cell, so four tabs
    // give five cells.
    const Result<std::vector<float>> row = ParsePastedLine("1\t\t- \t0.1\t");
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, (std::vector<float>{1, 0, 0, 0.1f, 0}));
    EXPECT_NE(static_cast<double>((*row)[3]), 0.1); // held in single precision

    const Result<std::vector<float>> empty = ParsePastedLine("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Columns are numbered from 1, and the message quotes the trimmed cell. With no limit given,
    // the maximum is 10000, so 10000 tabs, which make 10001 cells, fail.
    EXPECT_EQ(ParsePastedLine("1\tabc ").message(), "Expected number in col 2, found: \"abc\".");
    EXPECT_EQ(ParsePastedLine("1\t2\t3", 2).message(), "Too many numbers in pasted line (3), max is 2.");
    EXPECT_EQ(ParsePastedLine(std::string(10000, '\t')).message(),
              "Too many numbers in pasted line (10001), max is 10000.");
}

// One final line break is dropped, and so is one blank line after it. From three trailing CRLFs,
// an empty line survives. A lone CR does not split lines. Empty text fails.
TEST(ClipboardLines, TrailingBreaks) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"1\r\n2", {"1", "2"}},
        {"1\r\n2\r\n", {"1", "2"}},
        {"1\r\n2\r\n\r\n", {"1", "2"}},
        {"1\r\n2\r\n\r\n\r\n", {"1", "2", ""}},
        {"1\n2\n", {"1", "2"}},
        {"1\r2", {"1\r2"}},
        {"\r\n", {}},
    };
    for (const auto& c : cases) {
        const Result<std::vector<std::string>> lines = GetClipboardLines(c.text);
        ASSERT_TRUE(lines) << c.text;
        EXPECT_EQ(*lines, c.lines) << c.text;
    }
    const Result<std::vector<std::string>> none = GetClipboardLines("");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.message(), "Clipboard contains no suitable data");
}

TEST(PasteMatrix, RowsMustAgree) {
    // The message gives the first row's count and the count of the row that differs.
    EXPECT_EQ(PasteMatrix("1\t2\r\n3\t4\t5\r\n").message(), "row 1 has 2 numbers\r\nbut row 2 has 3 numbers");
    EXPECT_EQ(PasteMatrix("1\t1\r\n2\t2\r\n3\tabc\r\n").message(),
              "At row 3: Expected number in col 2, found: \"abc\".");
    const Result<std::vector<std::vector<float>>> table = PasteMatrix("\r\n");
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->empty());
}

// A column of as many numbers as there are regions fits, and so does a single row of that length.
// Scores pass through float, so region 3 holds float 0.1. Region 1, with the highest of the three
// scores, gets Rank 3. A size mismatch returns two messages and changes no score.
TEST(PasteScores, ColumnRowAndMismatch) {
    tmap map;
    map.regions.resize(3);
    EXPECT_TRUE(PasteScores(map, "3\r\n1\r\n0.1\r\n").empty());
    EXPECT_TRUE(map.HasScores);
    EXPECT_EQ(map.region(3).RawScore, static_cast<double>(0.1f));
    EXPECT_EQ(map.region(1).Rank, 3);
    EXPECT_TRUE(PasteScores(map, "7\t8\t9\r\n").empty());
    EXPECT_EQ(map.region(2).RawScore, 8);

    const auto messages = PasteScores(map, "1\t2\r\n3\t4\r\n");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Clipboard should contain a column of 3 numbers, one for each region.",
                            "Size mismatch:\r\nClipboard has 2 rows 2 columns\r\nMap has 3 regions."}));
    EXPECT_EQ(map.region(2).RawScore, 8); // unchanged
    EXPECT_EQ(PasteScores(map, "1\r\nabc\r\n3\r\n").at(1),
              "At row 2: Expected number in col 1, found: \"abc\".");

    tmap one;
    one.regions.resize(1);
    EXPECT_TRUE(PasteScores(one, "5").empty()); // 1 x 1 is a column
}

// Names are copied as they are, quotes included, one per CRLF line. Once there are scores, each
// name is followed by a tab and its score with four decimals.
TEST(CopyNames, NamesAndScoresWithFourDecimals) {
    tmap map;
    map.regions.resize(2);
    map.region(1).regname = "\"North\"";
    map.region(2).regname = "S\xFC"
                            "d"; // Windows-1252 bytes are decoded for the clipboard
    EXPECT_EQ(CopyNamesText(map), "\"North\"\r\nS\xC3\xBC"
                                  "d\r\n");
    map.HasScores = true;
    map.region(1).RawScore = 1.5;
    map.region(2).RawScore = -2.25;
    EXPECT_EQ(CopyNamesText(map), "\"North\"\t1.5000\r\nS\xC3\xBC"
                                  "d\t-2.2500\r\n");
}

} // namespace
} // namespace polytint
