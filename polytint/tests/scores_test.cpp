/*
 * Tests the plain score path. ReadScoresText and ReadScoresFile give regions one number per line,
 * in region order. OrderRegionsByScore fills Rank, ScoreOrder and the minimum, median and maximum.
 * SetRandomScores fills colour-valued random scores. Maps hold empty regions, since only RawScore
 * and the ranking fields are used.
 */
#include "scores.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::IsOk;

tmap MapWithRegions(int n) {
    tmap map;
    map.regions.resize(static_cast<std::size_t>(n));
    return map;
}

std::vector<double> Scores(const tmap& map) {
    std::vector<double> scores;
    for (const auto& r : map.regions)
        scores.push_back(r.RawScore);
    return scores;
}

TEST(ScoreFile, OneNumberPerLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> scores;
        std::string message;
    };
    const Case cases[] = {
        {"blank line skipped, missing number is 0", "1\r\n\r\n2\r\n", {1, 2, 0}, ""},
        {"text after the first token ignored", "1 x\r\n 2\tabc\r\n-3e1\r\n", {1, 2, -30}, ""},
        {"numbers beyond the last region ignored", "1\n2\n3\n4\n5\n", {1, 2, 3}, ""},
        {"second line is a word",
         "1\r\nabc\r\n3\r\n",
         {1, 0, 0},
         "Could not read data near line 2 of scores file s.txt"},
        {"comma is not a decimal separator",
         "1,5\r\n",
         {0, 0, 0},
         "Could not read data near line 1 of scores file s.txt"},
    };
    for (const auto& c : cases) {
        tmap map = MapWithRegions(3);
        const Status read = ReadScoresText(c.text, "s.txt", map);
        EXPECT_EQ(bool(read), c.message.empty()) << c.name;
        EXPECT_EQ(read.message(), c.message) << c.name;
        EXPECT_EQ(Scores(map), c.scores) << c.name;
    }
}

TEST(ScoreFile, OpenFailures) {
    tmap map = MapWithRegions(1);
    // Open errors end with the suffix "[TxtOpen]".
    EXPECT_EQ(ReadScoresFile("", map).message(), "Blank File Name[TxtOpen]");
    EXPECT_EQ(ReadScoresFile("/nonexistent/s.txt", map).message(),
              "Cannot open file /nonexistent/s.txt[TxtOpen]");
    test::TempFolder folder;
    // A folder opens on Linux but cannot be read: the same message, no exception.
    EXPECT_EQ(ReadScoresFile(folder.path().string(), map).message(),
              "Cannot open file " + folder.path().string() + "[TxtOpen]");
    EXPECT_TRUE(IsOk(ReadScoresFile(folder.Write("s.txt", "7\r\n"), map)));
    EXPECT_EQ(map.region(1).RawScore, 7);
}

TEST(ScoreOrder, RanksAndStatistics) {
    struct Case {
        std::vector<double> scores;
        std::vector<int> ranks;
        double min, median, max;
    };
    const Case cases[] = {
        {{3, 1, 2, 4}, {3, 1, 2, 4}, 1, 2.5, 4},
        {{3, 1, 2}, {3, 1, 2}, 1, 2, 3},
        {{5, 5, 1, 5}, {2, 3, 1, 4}, 1, 5, 5}, // equal scores rank in region order
        {{-1}, {1}, -1, -1, -1},
    };
    for (const auto& c : cases) {
        tmap map = MapWithRegions(static_cast<int>(c.scores.size()));
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            map.regions[i].RawScore = c.scores[i];
        OrderRegionsByScore(map);
        std::vector<int> ranks;
        for (const auto& r : map.regions)
            ranks.push_back(r.Rank);
        EXPECT_EQ(ranks, c.ranks);
        for (int j = 1; j <= map.numregion(); ++j)
            EXPECT_EQ(map.region(map.region(j).ScoreOrder).Rank, j);
        EXPECT_EQ(map.ScoreMin, c.min);
        EXPECT_EQ(map.ScoreMedian, c.median);
        EXPECT_EQ(map.ScoreMax, c.max);
    }
    tmap empty;
    OrderRegionsByScore(empty); // nothing to order, no crash
}

TEST(RandomScores, AreColoursWithComponentsBelow255) {
    tmap map = MapWithRegions(200);
    std::mt19937 generator(42);
    SetRandomScores(map, generator);
    EXPECT_TRUE(map.HasScores);
    for (const auto& r : map.regions) {
        const auto v = static_cast<std::uint32_t>(r.RawScore);
        EXPECT_EQ(static_cast<double>(v), r.RawScore);
        // Each score must be a whole number, and each of its three bytes must be at most 254.
        EXPECT_LE(v & 0xFF, 254u);
        EXPECT_LE((v >> 8) & 0xFF, 254u);
        EXPECT_LE(v >> 16, 254u);
    }
    // The region ranked first must hold the minimum score.
    EXPECT_EQ(map.region(map.region(1).ScoreOrder).RawScore, map.ScoreMin);
}

} // namespace
} // namespace polytint
