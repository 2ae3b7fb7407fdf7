/*
 * Checks how single WAGG strings become header/weight pairs and how a pair is found by header
 * name.
 */
#include "weighting.hpp"

#include <gtest/gtest.h>

namespace combar {
namespace {

TEST(Weighting, Spellings) {
    struct Case {
        const char* text;
        WeightStringKind kind;
        const char* header;
        const char* weight;
    };
    // Case is folded and a leading XX dropped. "@@" or "@@@@" serve as the blank, and both names
    // are cut and padded to four characters. A leading "?", a string under 3 characters or one
    // without a separator is skipped.
    const Case cases[] = {
        {"ABCD WGT1", WeightStringKind::kPair, "ABCD", "WGT1"},
        {"XXABCD@@WGT1", WeightStringKind::kPair, "ABCD", "WGT1"},
        {"abcd@@@@wgt1", WeightStringKind::kPair, "ABCD", "WGT1"},
        {"  ab   w  ", WeightStringKind::kPair, "AB  ", "W   "},
        {"ABCDEF WEIGHTS", WeightStringKind::kPair, "ABCD", "WEIG"},
        {"?ABC DEF", WeightStringKind::kSkip, "", ""},
        {"AB", WeightStringKind::kSkip, "", ""},
        {"ABCDWGT1", WeightStringKind::kSkip, "", ""},
        {"", WeightStringKind::kSkip, "", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseWeightString(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        if (c.kind != WeightStringKind::kPair) continue;
        EXPECT_EQ(parsed.pair.header, c.header) << c.text;
        EXPECT_EQ(parsed.pair.weight, c.weight) << c.text;
    }
    const std::vector<WeightPair> table{{"ABCD", "WGT1"}, {"AB  ", "W   "}};
    // The lookup normalises "ab" to "AB  " before comparing.
    ASSERT_NE(FindWeightPair(table, "ab"), nullptr);
    EXPECT_EQ(FindWeightPair(table, "ab")->weight, "W   ");
    EXPECT_EQ(FindWeightPair(table, "ZZZZ"), nullptr);
}

} // namespace
} // namespace combar
