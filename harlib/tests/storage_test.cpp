/*
 * Tests the checked allocators, the shared bytes-in-use figure, the numbered vectors, string
 * vectors, two-dimensional arrays, seven-dimensional arrays, matrices, name checks and the machine
 * memory figures. Most tests read BytesInUse first and expect the same figure at the end, so every
 * allocation they make must be freed again. Error texts are compared whole, including the
 * bracketed routine names that callers add in turn. Tests that need fixed memory figures use the
 * WithMemoryProbe fixture and install TightMemory with SetMemoryProbe.
 */
#include "harlib/check_name.hpp"
#include "harlib/checked_memory.hpp"
#include "harlib/mat7.hpp"
#include "harlib/memory_status.hpp"
#include "harlib/vectors.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using namespace har;

// Memory figures for the reports, restored after each test.
MemoryStatus TightMemory() {
    return {100, 42};
} // 100 MB available, 42 MB in use

// TearDown runs even when an ASSERT ends the test early, so the fake figures never reach a later
// test.
class WithMemoryProbe : public ::testing::Test {
  protected:
    void TearDown() override { SetMemoryProbe(nullptr); }
};

// ---- Checked blocks and bytes in use ------------------------------------------------------------

TEST(SafeGetMem, ZeroFilledCountedAndChecked) {
    // Reading the figure first makes the test independent of bytes that other code already holds.
    const std::int64_t before = BytesInUse();
    Block<std::byte> block;
    // A size of zero succeeds but allocates nothing, so the block stays nil.
    EXPECT_TRUE(SafeGetMem(block, 0));
    EXPECT_TRUE(block.is_nil());

    EXPECT_EQ(SafeGetMem(block, -1).message(), "Size<0 [SafeGetMem]");

    ASSERT_TRUE(SafeGetMem(block, 1000));
    // The figure rises by exactly the byte count asked for.
    EXPECT_EQ(BytesInUse(), before + 1000);
    for (std::byte b : block.span())
        EXPECT_EQ(b, std::byte{0});
    // A second allocation into a block that is not nil is refused, and the block keeps its 1000
    // bytes.
    EXPECT_EQ(SafeGetMem(block, 10).message(), "pointer should be nil [SafeGetMem]");
    EXPECT_EQ(block.size(), 1000u);

    Block<double> doubles;
    ASSERT_TRUE(SafeGetMem2(doubles, 10));
    // Ten doubles add 80 bytes, so the total is 1000 + 80 = 1080.
    EXPECT_EQ(BytesInUse(), before + 1080);
    EXPECT_EQ(SafeGetMem2(doubles, 1).message(), "pointer should be nil [SafeGetMem2]");
    // The nil check comes before the size check: -2 on a held block reports nil, while on a fresh
    // block (below) it reports Size<0.
    EXPECT_EQ(SafeGetMem2(doubles, -2).message(), "pointer should be nil [SafeGetMem2]");

    // Freeing twice is harmless: the second call finds nil.
    SafeFreeMem(block);
    SafeFreeMem(block);
    SafeFreeMem(doubles);
    EXPECT_TRUE(block.is_nil());
    // Both frees take their bytes back off the figure.
    EXPECT_EQ(BytesInUse(), before);

    Block<double> fresh;
    EXPECT_EQ(SafeGetMem2(fresh, -2).message(), "Size<0 [SafeGetMem2]");
}

TEST(NilChecks, Messages) {
    Block<float> nil;
    EXPECT_EQ(CheckNotNil(nil).message(), "Unexpected Nil Pointer");
    EXPECT_TRUE(CheckNil(nil));
    // Once three elements are allocated, the two checks swap results.
    ASSERT_TRUE(SafeGetMem2(nil, 3));
    EXPECT_EQ(CheckNil(nil).message(), "Expected Nil Pointer");
    EXPECT_TRUE(CheckNotNil(nil));
}

// ---- Vectors ------------------------------------------------------------------------------------

TEST(Vectors, LimitsAndSlots) {
    // Each status is computed when the array is built, so all five refused allocations run before
    // any message is compared.
    struct Case {
        const char* name;
        Status status;
        const char* message;
    };
    LongIntVec ints;
    SingleVec reals;
    PStrVec strings;
    LongIntArr arr;
    const Case cases[] = {
        {"long_int_limit", AllocLongIntVec(ints, 268435455), "NElm(268435455)>MaxLongInt(268435454)"},
        {"single_limit", AllocSingleVec(reals, 300000000),
         "NElm(300000000)>MaxSingle(268435454) [AllocSingleVec]"},
        {"string_limit", AllocPStrVec(strings, 134217727), "NElm(134217727)>MaxPtr(134217726)"},
        {"arr_rows", AllocArr(arr, 134217727, 1), "NElm(134217727)>MaxPtr(134217726)"},
        {"arr_cols", AllocArr(arr, 1, 268435456), "NElm(268435456)>MaxCol(268435455)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.message(), c.message);
    }
    // A refused allocation leaves its target nil.
    EXPECT_TRUE(ints.is_nil() && reals.is_nil() && strings.is_nil() && arr.is_nil());

    ASSERT_TRUE(AllocLongIntVec(ints, 5));
    EXPECT_EQ(ints.size(), 6u); // slot 0 allocated, elements 1..5
    ints[5] = 7;
    // The message carries only SafeGetMem's tag, because AllocLongIntVec adds none of its own.
    EXPECT_EQ(AllocLongIntVec(ints, 5).message(), "pointer should be nil [SafeGetMem]");
    ASSERT_TRUE(AllocSingleVec(reals, 3));
    EXPECT_EQ(reals.size(), 4u);
    // Storage is zero-filled, so the last slot reads 0.
    EXPECT_EQ(reals[3], 0.0f);
}

TEST_F(WithMemoryProbe, SingleVecNeedsTheMemory) {
    // With 102,400 KB available, n = 27,000,000 needs (108,000,004) div 1024 = 105,468 KB and is
    // refused, while n = 1000 needs 3 KB and passes.
    SetMemoryProbe(TightMemory);
    SingleVec reals;
    // 100 MB = 102,400 KB; (4n + 4) div 1024 above that is refused before allocating.
    EXPECT_EQ(AllocSingleVec(reals, 27000000).message(),
              "Not enough memory for vector length 27000000 [AllocSingleVec]");
    // The refusal comes before any allocation, so the vector stays nil.
    EXPECT_TRUE(reals.is_nil());
    EXPECT_TRUE(AllocSingleVec(reals, 1000));
}

TEST(StringVectors, AllocDupeAddFree) {
    const std::int64_t before = BytesInUse();
    PStrVec one;
    // n = 0 still gives one slot, slot 0, holding an empty string.
    ASSERT_TRUE(AllocPStrVec(one, 0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "");
    // The nil check is reported under both the inner routine's name and AllocPStrVec's.
    EXPECT_EQ(AllocPStrVec(one, 2).message(), "pointer should be nil [SafeGetMem2] [AllocPStrVec]");
    FreePStrVec(one, 0);

    PStrVec names;
    ASSERT_TRUE(AllocPStrVec(names, 3));
    names[1] = "AGR";
    names[2] = "MANUFACT";
    names[3] = "SVC";
    PStrVec copy;
    // The result is the longest length over slots 0..3; "MANUFACT" gives 8.
    auto longest = DupePStrVec(names, copy, 3);
    ASSERT_TRUE(longest);
    EXPECT_EQ(*longest, 8);
    EXPECT_EQ(copy[2], "MANUFACT");
    EXPECT_EQ(DupePStrVec(names, copy, 3).message(), "Expected Nil Pointer [DupePStrVec]");
    PStrVec nil;
    PStrVec target;
    // The source is checked before the target, so a nil source is reported even though target is
    // also nil.
    EXPECT_EQ(DupePStrVec(nil, target, 3).message(), "Unexpected Nil Pointer [DupePStrVec]");

    PStrVec empties;
    ASSERT_TRUE(AllocPStrVec(empties, 2));
    PStrVec empties_copy;
    EXPECT_EQ(*DupePStrVec(empties, empties_copy, 2), 1); // the longest length starts at 1

    // The vector grows from 4 slots to 5: slots 0..3 keep their strings and "GOV" lands in slot 4.
    ASSERT_TRUE(AddToPStrVec(names, "GOV", 3));
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], "AGR");
    EXPECT_EQ(names[4], "GOV");

    for (PStrVec* v : {&names, &copy, &empties, &empties_copy})
        FreePStrVec(*v, 0);
    // The second free finds the vector already reset, so nothing more comes off the figure.
    FreePStrVec(names, 4); // twice
    EXPECT_EQ(BytesInUse(), before);
}

TEST(TwoDimensionalArrays, AllocDupeFree) {
    const std::int64_t before = BytesInUse();
    LongIntArr arr;
    // AllocArr takes the last row and column, not counts, so it makes 4 by 3 entries.
    ASSERT_TRUE(AllocArr(arr, 3, 2)); // rows 0..3, columns 0..2
    EXPECT_EQ(arr.last_row(), 3);
    EXPECT_EQ(arr.last_col(), 2);
    arr.at(3, 2) = 32;
    arr.at(1, 1) = 11;
    LongIntArr copy;
    ASSERT_TRUE(DupeLongIntArr(arr, copy, 3, 2));
    EXPECT_EQ(copy.at(3, 2), 32);
    EXPECT_EQ(copy.at(1, 1), 11);
    // Entries never set stay zero in the copy.
    EXPECT_EQ(copy.at(0, 0), 0);
    EXPECT_EQ(DupeLongIntArr(arr, copy, 3, 2).message(), "Expected Nil Pointer [DupeLongIntArr]");
    FreeArr(arr);
    FreeArr(copy);
    FreeArr(copy);
    EXPECT_EQ(BytesInUse(), before);
}

// ---- Seven-dimensional arrays -------------------------------------------------------------------

TEST(Mat7, DimensionOneVariesFastest) {
    Mat7 mat;
    // The given sizes fill Dims from slot 7 downward (Dims[7] = 2, Dims[6] = 3, Dims[5] = 4), the
    // unused slots hold 1, and size(1) reads Dims[7].
    ASSERT_TRUE(AllocMat7(mat, Mat7DimsOf(std::array<std::int64_t, 3>{2, 3, 4})));
    EXPECT_EQ(mat.Dims[7], 2);
    EXPECT_EQ(mat.Dims[6], 3);
    EXPECT_EQ(mat.Dims[5], 4);
    EXPECT_EQ(mat.Dims[1], 1);
    EXPECT_EQ(mat.size(1), 2);
    EXPECT_EQ(mat.count(), 24);
    EXPECT_TRUE(mat.HasRoot());
    for (float v : mat.values())
        EXPECT_EQ(v, 0.0f);
    // Element (i1, i2, i3), 0-based, sits at i1 + 2 * (i2 + 3 * i3).
    mat.at({1, 2, 3, 0, 0, 0, 0}) = 5.0f;
    // The element (1, 2, 3) is at index 1 + 2 * (2 + 9) = 23, the last of 24.
    EXPECT_EQ(mat.values()[1 + 2 * (2 + 3 * 3)], 5.0f);
    mat.at({1, 0, 0, 0, 0, 0, 0}) = 1.0f;
    EXPECT_EQ(mat.values()[1], 1.0f);
}

TEST(Mat7, EstimateOfTheTree) {
    struct Case {
        const char* name;
        Mat7Dims dims;
        int element_size;
        Mat7Estimate kb;
    };
    // (1,1,1,1,1,5,10): 50 elements, 10 references, 4 bytes of overhead per reference.
    const Case cases[] = {
        {"small", {0, 1, 1, 1, 1, 1, 5, 10}, 4, {0, 0, 0, 0}},
        {"million", {0, 1, 1, 1, 1, 1, 1000, 1000}, 4, {3906, 8, 4, 3918}},
        // Halves round to the even neighbour: 1536 bytes is 1.5 KB -> 2, 2560 is 2.5 KB -> 2.
        {"halves", {0, 1, 1, 1, 1, 1, 1, 384}, 4, {2, 0, 0, 2}},
        {"halves_down", {0, 1, 1, 1, 1, 1, 1, 640}, 4, {2, 0, 0, 2}},
        {"column_leaves", {0, 1, 1, 1, 1, 1, 1000, 1}, 8, {8, 8, 8, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mat7Estimate e = EstimateMat7KB(c.dims, c.element_size);
        EXPECT_EQ(e.data_kb, c.kb.data_kb);
        EXPECT_EQ(e.references_kb, c.kb.references_kb);
        EXPECT_EQ(e.overhead_kb, c.kb.overhead_kb);
        EXPECT_EQ(e.required_kb, c.kb.required_kb);
    }
}

TEST_F(WithMemoryProbe, TooLargeArraysAreRefusedWithAReport) {
    SetMemoryProbe(TightMemory);
    Mat7 real;
    DoubleMat7 dbl;
    struct Case {
        const char* name;
        Status status;
        std::string message;
    };
    // The size in the reports lists Dims from slot 7 down to slot 1. Real: 6000 * 5000 * 4 bytes =
    // 120,000,000 bytes = 114 MB, above the 100 MB available. Double: 4 * 1000 * 4000 * 8 bytes =
    // 122 MB of values alone.
    const Case cases[] = {
        {"dimension_too_large", AllocMat7(real, {0, 1, 1, 1, 1, 1, 268435455, 1}),
         "Dimension too large(268435455), max is 268435454 [AllocMat7UK (Real)]"},
        {"double_inner_too_large", AllocDoubleMat7(dbl, {0, 1, 1, 1, 1, 1, 1, 134217727}),
         "Dimension too large(134217727), max is 268435454 [AllocMat7UK (Double)]"},
        {"real_memory", AllocMat7(real, {0, 1, 1, 1, 1, 1, 6000, 5000}),
         "Not enough memory for Real array size (5000*6000*1*1*1*1*1) \n"
         "Required: 114 MB, [Reals:114MB, Pointers:0MB, Heap overhead:0MB]\n"
         "Available: 100 MB.   Already used: 42 MB. \n [AllocMat7UK (Real)]"},
        {"double_memory", AllocDoubleMat7(dbl, {0, 1, 1, 1, 1, 4000, 1000, 4}),
         "Not enough memory for Double array size (4*1000*4000*1*1*1*1) \n"
         "Required: 167 MB, [Doubles:122MB, Pointers:30MB, Heap overhead:15MB]\n"
         "Available: 100 MB.   Already used: 42 MB. \n [AllocMat7UK (Double)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.message(), c.message);
    }
    // A refused array has no root.
    EXPECT_FALSE(real.HasRoot());
    EXPECT_FALSE(dbl.HasRoot());
    // The largest inner size a Double array may have passes the size check.
    EXPECT_TRUE(AllocDoubleMat7(dbl, {0, 1, 1, 1, 1, 1, 0, 134217726}));
}

TEST(Mat7, CopiesAndCounts) {
    const std::int64_t before = BytesInUse();
    DoubleMat7 source;
    ASSERT_TRUE(AllocDoubleMat7(source, Mat7DimsOf(std::array<std::int64_t, 2>{3, 2})));
    const double values[] = {0.0, 1.0 / 3.0, -2.5, 0.0, std::nan(""), 1e300};
    std::copy(std::begin(values), std::end(values), source.values().begin());

    Mat7 rounded;
    // Copying to reals rounds each value to float, so 1e300 becomes infinity.
    ASSERT_TRUE(copyDoublemat7(source, rounded));
    EXPECT_EQ(rounded.Dims, source.Dims);
    EXPECT_EQ(rounded.values()[1], static_cast<float>(1.0 / 3.0));
    EXPECT_TRUE(std::isinf(rounded.values()[5]));

    CountNonZeros(rounded);
    // The values 1/3, -2.5 and infinity are counted. The two zeros and the NaN are not.
    EXPECT_EQ(rounded.NonZeroCount, 3); // zeros and NaN do not count
    EXPECT_EQ(rounded.TotalCount, 6);

    rounded.BadCount = 2;
    Mat7 copy;
    // copymat7 copies the counts along with the values, including BadCount set by hand.
    ASSERT_TRUE(copymat7(rounded, copy));
    EXPECT_EQ(copy.BadCount, 2);
    EXPECT_EQ(copy.NonZeroCount, 3);
    EXPECT_EQ(copy.values()[2], -2.5f);

    Mat7 empty;
    Mat7 target;
    EXPECT_EQ(copymat7(empty, target).message(), "Unexpected nil Root [copymat7]");
    DoubleMat7 empty_double;
    // Root A, the source, is checked before root B, the target.
    EXPECT_EQ(CopyDoublemat7PreAlloc(empty_double, copy).message(),
              "Unexpected nil Root A [CopyDoublemat7PreAlloc]");
    EXPECT_EQ(CopyDoublemat7PreAlloc(source, target).message(),
              "Unexpected nil Root B [CopyDoublemat7PreAlloc]");

    // Allocating again releases what the record held.
    ASSERT_TRUE(AllocMat7(copy, Mat7DimsOf(std::array<std::int64_t, 1>{4})));
    // The new allocation also resets the counts that the copy carried.
    EXPECT_EQ(copy.BadCount, 0);
    EXPECT_EQ(copy.count(), 4);

    FreeMat7(copy);
    FreeMat7(copy);
    FreeMat7(rounded);
    FreeDoubleMat7(source);
    EXPECT_EQ(BytesInUse(), before);
}

// ---- Matrices -----------------------------------------------------------------------------------

TEST_F(WithMemoryProbe, Mat2LimitsAndTakeOver) {
    Mat2 m;
    EXPECT_EQ(AllocMat2(m, 268435455, 1).message(),
              "Too many rows(268435455), max is 268435454 [AllocMat2UK]");
    EXPECT_EQ(AllocMat2(m, 1, 268435455).message(),
              "Too many cols(268435455), max is 268435454 [AllocMat2UK]");
    EXPECT_EQ(EstimateMat2KB(1, 1000, 4), 4);      // round(3.9) + round(8/1024) + round(16/1024)
    EXPECT_EQ(EstimateMat2KB(1000, 256, 4), 1016); // 1000 + round(7.8) + round(7.8)
    // 10000 rows * 3000 columns * 4 bytes = 120,000,000 bytes, more than the 100 MB the probe
    // reports.
    SetMemoryProbe(TightMemory);
    EXPECT_EQ(AllocMat2(m, 10000, 3000).message(),
              "Not enough memory for array size 10000 rows and 3000 columns [AllocMat2UK]");
    // The probe is cleared before the allocation that must succeed.
    SetMemoryProbe(nullptr);

    // A matrix of rows of reals becomes an array whose dimension 1 runs along a row.
    ASSERT_TRUE(AllocMat2(m, 4, 3));
    m.at(2, 1) = 21.0f;
    // The buffer address is kept to show that AdoptMat2 takes over the same storage without
    // copying it.
    const float* storage = m.values().data();
    Mat7 mat;
    mat.AdoptMat2(std::move(m));
    EXPECT_TRUE(m.is_nil());
    // The three columns become dimension 1 and the four rows become dimension 2.
    EXPECT_EQ(mat.size(1), 3);
    EXPECT_EQ(mat.size(2), 4);
    EXPECT_EQ(mat.values().data(), storage);
    // Index (1, 2) is column 1 of row 2, which is the element set through m.at(2, 1).
    EXPECT_EQ(mat.at({1, 2, 0, 0, 0, 0, 0}), 21.0f);
}

// ---- Names --------------------------------------------------------------------------------------

TEST(CheckName, RulesInOrder) {
    struct Case {
        const char* text;
        std::int64_t max;
        const char* message; // empty = valid
    };
    // The rules are checked in order: length, then blank, then first letter, then each character.
    // So "1-345…" fails on length alone, and a lowercase first letter such as "a" is accepted.
    const Case cases[] = {
        {"AGR", 12, ""},
        {"a1@_Z", 12, ""},
        {"ABCDEFGHIJKL", 12, ""},
        {"ABCDEFGHIJKLM", 12, "Element name must be at most 12 characters long"},
        {"", 12, "Element name must not be blank"},
        {"1ABC", 12, "Element name must start with a letter A-Z"},
        {"_ABC", 12, "Element name must start with a letter A-Z"},
        {"AB-C", 12, "Illegal character \"-\" in Element name"},
        {"AB C", 12, "Illegal character \" \" in Element name"},
        {"1-3456789012345", 12, "Element name must be at most 12 characters long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckName(c.text, c.max, "Element name").message(), c.message);
    }
    EXPECT_EQ(CheckElementName("AB.C").message(), "Illegal character \".\" in Element name");
}

TEST(MemoryStatus, MachineFiguresAreSane) {
    const MemoryStatus m = ReadSystemMemoryStatus();
    // The figures depend on the machine, so only their sign is checked.
    EXPECT_GT(m.available_mb, 0);
    EXPECT_GT(m.used_mb, 0);
}

} // namespace
