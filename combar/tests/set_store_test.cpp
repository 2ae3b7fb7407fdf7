/*
 * Tests of the set store. ParseSetDescription picks a set name out of a header's long name, while
 * AddToSetStore keys sets by upper-cased name and size and keeps the first record for each key.
 * The helpers find sets, build unused names, locate the elements of one list in another, and fill
 * the table of which stored sets lie inside which.
 */
#include "set_description.hpp"
#include "set_store.hpp"

#include <gtest/gtest.h>

namespace combar {
namespace {

// Copies C strings into an ElementList so each case can be written inline.
ElementList Names(std::initializer_list<const char*> names) {
    return ElementList(names.begin(), names.end());
}

TEST(SetDescription, NameTakenFromLongName) {
    struct Case {
        const char* description;
        std::int32_t count;
        const char* header;
        std::optional<std::string> expected;
    };
    // As these cases show, the name follows a leading "Set" in any case and stops at a non-name
    // character, so "of:" gives "of". A second "set" and the dashes are passed over, and a mapping
    // description gives no name. Without a usable word the name is "Set", the count, "_" and the
    // header name, and a longer word is cut to 12 characters.
    const Case cases[] = {
        {"Set REG regions of the world", 10, "AREG", "REG"},
        {"set of: REG", 10, "AREG", "of"},
        {"SET set  -- Com_1 commodities", 4, "COM ", "Com_1"},
        {"Mapping REGMAP from REG(10) to AGG(3)", 10, "MAP1", std::nullopt},
        {"Set", 5, "AB  ", "Set5_AB  "},
        {"", 5, "AB  ", "Set5_AB  "},
        {"!!! ??? ...", 7, "XY  ", "Set7_XY  "},
        {"Set ABCDEFGHIJKLMNOP", 3, "LONG", "ABCDEFGHIJKL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSetDescription(c.description, c.count, c.header), c.expected) << c.description;
}

TEST(SetStore, KeyIsNameAndSizeAndFirstRecordIsKept) {
    SetStore store;
    // The key folds case but keeps the size: "reg" with 10 elements is REG(10) at position 1,
    // while the record keeps "reg", which SetDisplayText shows.
    auto first = AddToSetStore(store, "reg", nullptr, "HDR1", 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position, 1);
    EXPECT_TRUE(first->added);
    EXPECT_EQ(store.At(1).key, "REG(10)");

    // Same name and size, now with elements: the stored record without elements stays.
    const auto ten = Names({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    // The existing position comes back with added false, and the new elements and header name are
    // dropped.
    auto again = AddToSetStore(store, "REG", &ten, "HDR2", 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->position, 1);
    EXPECT_FALSE(again->added);
    EXPECT_FALSE(store.At(1).ElementsKnown());
    EXPECT_EQ(store.At(1).header_name, "HDR1");

    const auto three = Names({"x", "yy", "z"});
    // The same name with another size is another set; longest_element is 2, from "yy".
    auto other = AddToSetStore(store, "REG", &three, "HDR3", 3);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->position, 2);
    EXPECT_EQ(store.At(2).longest_element, 2);
    EXPECT_EQ(SetDisplayText(&store.At(1)), "reg(10)");
    EXPECT_EQ(SetDisplayText(&store.At(2)), "REG(3)");
    EXPECT_EQ(SetDisplayText(nullptr), "?");

    // The lookup ignores case but also needs the size, so REG with 4 finds nothing.
    const auto found = FindSetElems(store, "Reg", 3);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.position, 2);
    ASSERT_NE(found.elements, nullptr);
    EXPECT_FALSE(FindSetElems(store, "REG", 4).found);
}

TEST(SetStore, SetsWithBadOrRepeatedElementsAreNotStored) {
    struct Case {
        ElementList elements;
        std::string reason;
    };
    // Each list is refused without an error Status: the call succeeds with position 0, added false
    // and a reason. Repeats are found case-insensitively with 1-based positions, and for a, b, b,
    // a the pair named is 2 and 3, not 1 and 4.
    const Case cases[] = {
        {Names({"usa", "EU", "USA"}), "Elements 1 and 3 are the same"},
        {Names({"a", "b", "b", "a"}), "Elements 2 and 3 are the same"},
        {Names({"a", "1b"}), "Element name must start with a letter A-Z"},
        {Names({"a", "b-c"}), "Illegal character \"-\" in Element name"},
        {Names({"a", ""}), "Element name must not be blank"},
        {Names({"abcdefghijklm"}), "Element name must be at most 12 characters long"},
    };
    for (const auto& c : cases) {
        SetStore store;
        auto added = AddToSetStore(store, "S", &c.elements, "HEAD", std::int32_t(c.elements.size()));
        ASSERT_TRUE(added);
        EXPECT_EQ(added->position, 0);
        EXPECT_FALSE(added->added);
        EXPECT_EQ(added->reason, c.reason);
        EXPECT_EQ(store.Count(), 0);
    }
}

TEST(SetStore, TooManySets) {
    SetStore store;
    // Sizes 0 to kMaxSets-1 give kMaxSets distinct keys and fill the store.
    for (int i = 0; i < kMaxSets; ++i)
        ASSERT_TRUE(AddToSetStore(store, "S", nullptr, "H", i));
    // A new key past the limit is an error Status rather than a refused record.
    auto more = AddToSetStore(store, "S", nullptr, "H", kMaxSets);
    ASSERT_FALSE(more);
    EXPECT_EQ(more.message(), "Too many sets [AddToSetStore]");
    // A key already present is still found.
    auto known = AddToSetStore(store, "s", nullptr, "H", 5);
    ASSERT_TRUE(known);
    // S(5) was added on the sixth call (i=5), since positions count from 1.
    EXPECT_EQ(known->position, 6);
}

TEST(SetStore, MakeSetNameAvoidsKeysInUse) {
    SetStore store;
    ASSERT_TRUE(AddToSetStore(store, "AGGREG", nullptr, "H", 3));
    ASSERT_TRUE(AddToSetStore(store, "aggreg1", nullptr, "H", 3));
    // AGGREG(3) and AGGREG1(3) are taken, so suffix 2 is the next free one; with size 4 the plain
    // name is free.
    EXPECT_EQ(MakeSetName(store, "AGGREG", 3), "AGGREG2");
    EXPECT_EQ(MakeSetName(store, "AGGREG", 4), "AGGREG");
    // A 14-character name keeps its last 12 characters. Once that key is used, a digit goes after
    // the last 11, so the name stays at 12.
    EXPECT_EQ(MakeSetName(store, "ABCDEFGHIJKLMN", 3), "CDEFGHIJKLMN");
    ASSERT_TRUE(AddToSetStore(store, "CDEFGHIJKLMN", nullptr, "H", 3));
    EXPECT_EQ(MakeSetName(store, "ABCDEFGHIJKLMN", 3), "DEFGHIJKLMN1");
}

TEST(SetStore, ElementComparisons) {
    const auto abc = Names({"A", "B", "C"});
    const auto ba = Names({"B", "a"});
    std::vector<std::int32_t> positions;
    // Each element of the first list is found in the second, ignoring case, with 1-based
    // positions: B is 2 and a is 1. A missing element, a longer first list or a null list fails.
    ASSERT_TRUE(FindElementPositions(&ba, 2, &abc, 3, positions));
    EXPECT_EQ(positions, (std::vector<std::int32_t>{2, 1}));
    const auto bd = Names({"B", "D"});
    EXPECT_FALSE(FindElementPositions(&bd, 2, &abc, 3, positions));
    EXPECT_FALSE(FindElementPositions(&abc, 3, &ba, 2, positions));
    EXPECT_FALSE(FindElementPositions(nullptr, 0, &abc, 3, positions));

    const auto abc_lower = Names({"a", "b", "c"});
    // Compares the first n elements ignoring case. An n of 0 is true for any two lists, but a null
    // list is false even then.
    EXPECT_TRUE(SameElements(&abc, &abc_lower, 3));
    EXPECT_FALSE(SameElements(&abc, &ba, 2));
    EXPECT_TRUE(SameElements(&abc, &ba, 0));
    EXPECT_FALSE(SameElements(&abc, nullptr, 0));
}

TEST(SetStore, SubsetTable) {
    SetStore store;
    const auto reg = Names({"USA", "CAN", "MEX", "FRA", "DEU"});
    const auto eu = Names({"deu", "fra"});
    const auto na = Names({"usa", "can", "mex"});
    const auto same = Names({"USA", "CAN", "MEX", "FRA", "DEU"});
    ASSERT_TRUE(AddToSetStore(store, "REG", &reg, "H", 5));
    ASSERT_TRUE(AddToSetStore(store, "EU", &eu, "H", 2));
    ASSERT_TRUE(AddToSetStore(store, "NA", &na, "H", 3));
    ASSERT_TRUE(AddToSetStore(store, "WORLD", &same, "H", 5));
    ASSERT_TRUE(AddToSetStore(store, "UNK", nullptr, "H", 7));
    // Six relations: EU and NA each lie in both REG and WORLD, and REG and WORLD, holding the same
    // elements, lie in each other. UNK, with unknown elements, is in none.
    ASSERT_TRUE(FindSubsets(store));
    EXPECT_EQ(store.relations, 6);
    ASSERT_NE(store.Subset(2, 1), nullptr);
    // For set i inside set j, Subset(i, j) holds the position in j of each element of i: deu is
    // 5th and fra 4th in REG.
    EXPECT_EQ(*store.Subset(2, 1), (std::vector<std::int32_t>{5, 4}));
    EXPECT_NE(store.Subset(3, 4), nullptr);
    EXPECT_NE(store.Subset(1, 4), nullptr);
    EXPECT_NE(store.Subset(4, 1), nullptr);
    EXPECT_EQ(store.Subset(1, 2), nullptr);
    EXPECT_EQ(store.Subset(2, 3), nullptr);
    EXPECT_EQ(store.Subset(2, 5), nullptr);
}

} // namespace
} // namespace combar
