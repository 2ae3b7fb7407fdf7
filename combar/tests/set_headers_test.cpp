/*
 * Tests that build HAR headers by hand and check which sets and mappings the set store takes from
 * them. StringHeader and RealHeader make 1C element lists and RE arrays with named dimensions.
 * StoreHeaderSets and StoreHARFileSets fill a SetStore, and SetRecToHeadRec turns a stored set
 * back into a 1C header. MapFromHeader and StoreHARFileMaps read mappings against the sets already
 * stored, so sets are stored before maps.
 */
#include "element_lists.hpp"
#include "map_headers.hpp"
#include "set_headers.hpp"

#include <gtest/gtest.h>

namespace combar {
namespace {

// Makes a 1C header whose NumStrings is the item count and whose LenString is width, 12 unless
// given.
har::HeaderPtr StringHeader(const std::string& name, const std::string& long_name, const ElementList& items,
                            std::int32_t width = 12) {
    auto h = std::make_unique<har::HeaderRec>();
    h->Name = name;
    h->LongName = long_name;
    h->HeadType = "1C";
    h->StoreMethod = "FULL";
    h->NumStrings = static_cast<std::int32_t>(items.size());
    h->LenString = width;
    EXPECT_TRUE(ToPStrVec(items, h->StringRec));
    return h;
}

// A real header whose dimensions are (set name, size, elements or none).
har::HeaderPtr
RealHeader(const std::vector<std::tuple<std::string, std::int32_t, std::optional<ElementList>>>& dims) {
    auto h = std::make_unique<har::HeaderRec>();
    h->Name = "ARR ";
    h->HeadType = "RE";
    h->StoreMethod = "FULL";
    // Dims[0] holds the number of dimensions, and the sizes fill Dims from index 7 downwards while
    // the rest stay 1. For sizes 10, 10, 3 this gives Dims[0]=3, Dims[7]=10, Dims[6]=10 and
    // Dims[5]=3. RDelst[1..3] marks each dimension 'k' when its elements are given and 'u'
    // otherwise.
    h->Dims.fill(1);
    h->Dims[0] = static_cast<std::int32_t>(dims.size());
    h->RE.acdim = h->Dims[0];
    for (std::size_t k = 0; k < dims.size(); ++k) {
        const auto& [name, size, elements] = dims[k];
        h->Dims[7 - k] = size;
        h->SetNames[7 - k] = name;
        h->RE.RDelst[k + 1] = elements ? 'k' : 'u';
        if (elements) {
            EXPECT_TRUE(ToPStrVec(*elements, h->SetElements[7 - k]));
        }
    }
    return h;
}

// Numbered("C", 3) gives C1, C2, C3.
ElementList Numbered(const std::string& prefix, int count) {
    ElementList names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(SetHeaders, RealArrayDimensionsAndStringHeaders) {
    SetStore store;
    // REG with unknown elements first: a later list of REG's elements does not change the stored set.
    auto first =
        RealHeader({{"REG", 10, std::nullopt}, {"REG", 10, std::nullopt}, {"COM", 3, Numbered("C", 3)}});
    auto added = StoreHeaderSets(store, first.get());
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 2); // REG*REG adds one set
    // Of these three dimensions only REG(3) is expected to be stored: the unnamed one and the
    // size-0 one add nothing, as the final count of 4 shows.
    auto small = RealHeader({{"REG", 3, Numbered("S", 3)}, {"", 4, std::nullopt}, {"X", 0, std::nullopt}});
    ASSERT_TRUE(StoreHeaderSets(store, small.get()));
    // This list matches REG(10) by name and size, yet that set stays without elements, as checked
    // below.
    auto list = StringHeader("RLST", "Set REG regions", Numbered("R", 10));
    ASSERT_TRUE(StoreHeaderSets(store, list.get()));
    // Neither this 13-wide list nor the DUP list, whose two elements differ only in case, adds a
    // set.
    auto wide = StringHeader("WIDE", "Set WIDE", Numbered("W", 2), 13);
    ASSERT_TRUE(StoreHeaderSets(store, wide.get()));
    // A long name of just "Set" yields no name, so the set is named from its size and header name,
    // as Set5_AB.
    auto unnamed = StringHeader("AB", "Set", Numbered("U", 5));
    ASSERT_TRUE(StoreHeaderSets(store, unnamed.get()));
    auto repeats = StringHeader("DUP", "Set DUP", {"usa", "USA"});
    ASSERT_TRUE(StoreHeaderSets(store, repeats.get()));

    ASSERT_EQ(store.Count(), 4);
    EXPECT_EQ(store.At(1).key, "REG(10)");
    EXPECT_FALSE(store.At(1).ElementsKnown());
    EXPECT_EQ(store.At(2).key, "COM(3)");
    EXPECT_EQ(store.At(3).key, "REG(3)");
    EXPECT_EQ(store.At(4).name, "Set5_AB  ");

    har::HeaderPtr made;
    // REG(10) never got its elements, so it cannot become a 1C header and an error Status comes
    // back.
    const auto unknown = SetRecToHeadRec(store.At(1), made);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.message(), "The elements of set REG are unknown. [SetRecToHeadRec]");

    // A copy with a lower-case header name. The header made from it is upper-cased to CSET and its
    // LongName is "Set " plus the set name. LenString is the longest element, 2 for "C3", and
    // StringRec is indexed from 1.
    SetRecord com = store.At(2);
    com.header_name = "cset";
    ASSERT_TRUE(SetRecToHeadRec(com, made));
    EXPECT_EQ(made->Name, "CSET");
    EXPECT_EQ(made->HeadType, "1C");
    EXPECT_EQ(made->LongName, "Set COM");
    EXPECT_EQ(made->NumStrings, 3);
    EXPECT_EQ(made->LenString, 2);
    EXPECT_EQ(made->StringRec[3], "C3");
}

TEST(SetHeaders, SupSetsBeforeRealArraySetsAndMappingsFromHeaders) {
    har::HarFileRec sup;
    // The RE header with unknown AGG elements comes before the 1C list of AGG. Two sets (AGG(3),
    // TOP(1)) with AGG's elements known show that string headers are taken first.
    sup.Headers.push_back(RealHeader({{"AGG", 3, std::nullopt}}));
    sup.Headers.push_back(StringHeader("AGG", "Set AGG groups", {"A1", "A2", "A3"}));
    // An integer mapping as a 3x1 2I array: each of the three AGG elements maps to position 1 of
    // TOP.
    auto ints = std::make_unique<har::HeaderRec>();
    ints->Name = "MAP1";
    ints->HeadType = "2I";
    ints->LongName = "Mapping M from AGG(3) to TOP(1)";
    ints->Dim1 = 3;
    ints->Dim2 = 1;
    ASSERT_TRUE(har::AllocArr(ints->IntArr, 3, 1));
    for (int i = 1; i <= 3; ++i)
        ints->IntArr.at(i, 1) = 1;
    sup.Headers.push_back(std::move(ints));
    sup.Headers.push_back(StringHeader("TOP", "Set TOP", {"T"}));
    // A mapping by element names: "t" and "T" match TOP's "T" whatever their case, but "x" does
    // not. MapFromHeader therefore reports the upper-cased "X" and gives no mapping.
    sup.Headers.push_back(StringHeader("MAP2", "Mapping N from AGG(3) to TOP(1)", {"t", "T", "x"}));

    SetStore sets;
    ASSERT_TRUE(StoreHARFileSets(sets, &sup));
    ASSERT_EQ(sets.Count(), 2);
    EXPECT_TRUE(sets.At(1).ElementsKnown()); // the 1C header came first although listed second

    const auto by_names = MapFromHeader(sets, sup.Headers[4].get());
    EXPECT_FALSE(by_names.mapping);
    EXPECT_EQ(by_names.reason, "Element \"X\" is not a member of the target set");
    EXPECT_EQ(MapFromHeader(sets, sup.Headers[0].get()).reason, "Not an integer or string header");

    // Only MAP1 is stored; its key joins the mapping name M with the source and target set keys.
    MapStore maps;
    ASSERT_TRUE(StoreHARFileMaps(maps, sets, &sup));
    ASSERT_EQ(maps.Count(), 1);
    EXPECT_EQ(maps.At(1).key, "M/AGG(3)TOP(1)");
    EXPECT_EQ(maps.At(1).int_mapping, (std::vector<std::int32_t>{1, 1, 1}));
}

} // namespace
} // namespace combar
