/*
 * Tests the parsing of mapping descriptions and the set and mapping stores. ParseMapDescription is
 * checked against a table where each description has either its expected parts or its expected
 * failure reason. The fixture's SetStore holds REG(10) with elements, AGG(3) without elements and
 * NAMED(3), and the tests build mappings over these sets with CreateMap. CheckMapValid judges
 * those mappings, and AddToMapStore stores them, keeping one mapping per key.
 */
#include "map_description.hpp"
#include "map_store.hpp"

#include <gtest/gtest.h>

namespace combar {
namespace {

TEST(MapDescription, Grammar) {
    struct Case {
        const char* description;
        const char* reason; // empty: a mapping
        const char* name;
        const char* from;
        std::int32_t from_size;
        const char* to;
        std::int32_t to_size;
    };
    // The expected results show that the keywords are case-insensitive and that "(10)", " 10" and
    // ":10" are all read as sizes. Words after the target are ignored, and a name longer than 12
    // characters is cut to 12. A size too large for 32 bits, "99999999999", cannot be read.
    // Multi-part reasons are joined with "\r\n".
    const Case cases[] = {
        {"Mapping REGMAP from REG(10) to AGG(3)", "", "REGMAP", "REG", 10, "AGG", 3},
        {"mapping m FROM reg 10 TO agg 3", "", "m", "reg", 10, "agg", 3},
        {"Mapping M from REG:10 to AGG:3 and more words", "", "M", "REG", 10, "AGG", 3},
        {"Mapping ABCDEFGHIJKLMNO from REG(x10) to AGG(3)", "", "ABCDEFGHIJKL", "REG", 10, "AGG", 3},
        {"", "First word of description must be \"Mapping\".", "", "", 0, "", 0},
        {"Set REG", "First word of description must be \"Mapping\".", "", "", 0, "", 0},
        {"Mapping 1M from REG(10) to AGG(3)",
         "Illegal mapping name -- reason:\r\nMapping name must start with a letter A-Z", "", "", 0, "", 0},
        {"Mapping M of REG(10) to AGG(3)", "Third word of description must be \"from\".", "", "", 0, "", 0},
        {"Mapping M from 9REG(10) to AGG(3)",
         "Illegal source set name -- reason:\r\nSet name must start with a letter A-Z", "", "", 0, "", 0},
        {"Mapping M from REG to AGG(3)", "Cannot read size of source set", "", "", 0, "", 0},
        {"Mapping M from REG(99999999999) to AGG(3)", "Cannot read size of source set", "", "", 0, "", 0},
        {"Mapping M from REG(10) into AGG(3)", "Fifth word of description must be \"to\".", "", "", 0, "", 0},
        {"Mapping M from REG(10) to 3AGG(3)",
         "Illegal target set name -- reason:\r\nSet name must start with a letter A-Z", "", "", 0, "", 0},
        {"Mapping M from REG(10) to AGG(X)", "Cannot read size of target set", "", "", 0, "", 0},
        {"Mapping M from REG(10) to", "Mapping description is incomplete.", "", "", 0, "", 0},
        {"Mapping", "Mapping description is incomplete.", "", "", 0, "", 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseMapDescription(c.description);
        EXPECT_EQ(parsed.reason, c.reason) << c.description;
        EXPECT_EQ(parsed.ok, std::string(c.reason).empty()) << c.description;
        if (!parsed.ok) continue;
        EXPECT_EQ(parsed.name, c.name);
        EXPECT_EQ(parsed.from_name, c.from);
        EXPECT_EQ(parsed.from_size, c.from_size);
        EXPECT_EQ(parsed.to_name, c.to);
        EXPECT_EQ(parsed.to_size, c.to_size);
    }
}

class MapStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ElementList reg;
        for (int i = 1; i <= 10; ++i)
            reg.push_back("R" + std::to_string(i));
        // Each set's position in the store is given in the trailing comment, and these positions
        // are what CreateMap and the MapRecord fields take as set numbers.
        ASSERT_TRUE(AddToSetStore(sets, "REG", &reg, "H", 10));   // 1
        ASSERT_TRUE(AddToSetStore(sets, "AGG", nullptr, "H", 3)); // 2
        const ElementList named{"X", "R2", "Y"};
        ASSERT_TRUE(AddToSetStore(sets, "NAMED", &named, "H", 3)); // 3
    }
    SetStore sets;
};

TEST_F(MapStoreTest, ProportionalAndNamedEntries) {
    // With no entries given, CreateMap fills a proportional mapping in which four, four and two
    // REG elements go to AGG's three elements. Every AGG element is reached, so covers is true.
    // The key joins the mapping name with both set names and sizes.
    auto proportional = CreateMap("M", 1, 2, sets, std::nullopt);
    ASSERT_TRUE(proportional);
    EXPECT_EQ(proportional->int_mapping, (std::vector<std::int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
    EXPECT_TRUE(proportional->covers);
    EXPECT_EQ(proportional->key, "M/REG(10)AGG(3)");

    // R2 goes to its namesake; the others proportionally.
    auto named = CreateMap("N", 1, 3, sets, std::nullopt);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->int_mapping, (std::vector<std::int32_t>{1, 2, 1, 1, 2, 2, 2, 2, 3, 3}));

    // The last entry, 4, exceeds AGG's size of 3, so no mapping is returned and the message names
    // the limit and the function.
    auto bad = CreateMap("B", 1, 2, sets, std::vector<std::int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 4});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.message(), "MapTo=4>ToSetSize=3 [CreateMap]");
}

TEST_F(MapStoreTest, Validity) {
    struct Case {
        std::vector<std::int32_t> entries;
        bool valid;
        bool covers;
        const char* reason;
    };
    // The second case is valid but never reaches AGG element 2, so covers is false. The last case
    // has 3 entries for a 10-element source set and fails on the size check.
    const Case cases[] = {
        {{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, true, true, ""},
        {{1, 1, 1, 1, 3, 3, 3, 3, 3, 3}, true, false, ""},
        {{1, 1, 1, 0, 2, 2, 2, 2, 3, 3}, false, false, "MapTo<1"},
        {{1, 1, 1, 1, 2, 2, 2, 2, 3, 7}, false, false, "MapTo=7>ToSetSize=3"},
        {{1, 2, 3}, false, false, "IntMappingSize <>FromSet^.NumElements"},
    };
    for (const auto& c : cases) {
        MapRecord m;
        m.name = "M";
        m.from_set = 1;
        m.to_set = 2;
        m.int_mapping = c.entries;
        const auto validity = CheckMapValid(m, sets);
        EXPECT_EQ(validity.valid, c.valid);
        EXPECT_EQ(validity.reason, c.reason);
        if (c.valid) {
            EXPECT_EQ(m.covers, c.covers);
        }
    }
}

TEST_F(MapStoreTest, SameKeyStoredOnce) {
    MapStore store;
    // "map" and "MAP" give the same key even though the entries differ, so the second is reported
    // as present at position 1 and is not added. The stored mapping keeps the first one's name, as
    // the display text shows.
    auto first = CreateMap("map", 1, 2, sets, std::nullopt);
    auto second = CreateMap("MAP", 1, 2, sets, std::vector<std::int32_t>(10, 1));
    ASSERT_TRUE(first && second);
    auto a = AddToMapStore(store, sets, *first);
    auto b = AddToMapStore(store, sets, *second);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->added);
    EXPECT_FALSE(b->added);
    EXPECT_EQ(b->position, 1);
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(MappingDisplayText(&store.At(1), sets), "Mapping map from REG(10) to AGG(3)");

    // A mapping that fails CheckMapValid is refused, with the validity reason wrapped in the
    // store's own message.
    MapRecord invalid = *first;
    invalid.int_mapping[0] = 0;
    auto refused = AddToMapStore(store, sets, invalid);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "Bad mapping -- reason:\r\nMapTo<1 [AddToMapStore]");
}

} // namespace
} // namespace combar
