// Interoperability with a real Fortran compiler. CTest first builds the two programs in fortran/
// and runs write_records, which leaves fortran.dat in HARLIB_FORTRAN_DIR. This test reads that
// file as New Fujitsu and writes the same records to harlib.dat, which read_records then checks.

#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "record_test_util.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace rectest;

// Little-endian byte images of the records that write_records is expected to have produced, one
// field per record.
struct Expected {
    Bytes ints;
    Bytes reals;
    Bytes mixed_ints;
    Bytes doubles;
    Bytes big;
};

Expected MakeExpected() {
    Expected e;
    // The values include 2147483647, the largest int32, so the full range of the integer bytes is
    // checked.
    for (std::int32_t v : {1, -2, 300000, 4, 2147483647})
        har::AppendI32LE(e.ints, v);
    for (int i = 1; i <= 100; ++i)
        har::AppendF32LE(e.reals, float(i) * 0.5f);
    har::AppendI32LE(e.mixed_ints, 3);
    har::AppendI32LE(e.mixed_ints, 7);
    for (int i = 1; i <= 3; ++i)
        har::AppendF64LE(e.doubles, double(i) / 3.0);
    // A 70000-byte record of the letters A to Z repeated.
    for (int i = 0; i < 70000; ++i)
        e.big.push_back(std::byte('A' + i % 26));
    return e;
}

Bytes ToBytes(std::span<const std::byte> s) {
    return {s.begin(), s.end()};
}

class FortranInterop : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("HARLIB_FORTRAN_DIR");
        // Outside CTest the variable is unset and the test is skipped rather than failed.
        if (!dir) GTEST_SKIP() << "run through CTest, which builds the Fortran side";
        dir_ = dir;
    }
    std::string dir_;
};

TEST_F(FortranInterop, ReadsWhatFortranWroteAndWritesTheSameBytes) {
    const Expected e = MakeExpected();
    const std::string fortran_file = dir_ + "/fortran.dat";

    har::RecordFile in;
    // A true result means New Fujitsu.
    auto flavour = har::OpenLaheyFile(in, fortran_file);
    ASSERT_TRUE(flavour) << flavour.message();
    EXPECT_TRUE(*flavour) << "a gfortran file is New Fujitsu";

    auto head = har::GetHead(in, true);
    ASSERT_TRUE(head) << head.message();
    EXPECT_EQ(head->name, "XYZW");
    auto ints = har::ReadLaheyRec(in, true);
    ASSERT_TRUE(ints) << ints.message();
    EXPECT_EQ(ToBytes(*ints), e.ints);
    // The zero-length record reads back as an empty span, not as the end of the file.
    auto empty = har::ReadLaheyRec(in, true);
    ASSERT_TRUE(empty) << empty.message();
    EXPECT_TRUE(empty->empty());
    auto reals = har::ReadLaheyRec(in, true);
    ASSERT_TRUE(reals) << reals.message();
    EXPECT_EQ(ToBytes(*reals), e.reals);
    // Reads a record laid out as WriteRecBuf writes it: 8 bytes of integers, then 8-byte elements,
    // three of them here.
    auto mixed = har::GetRecBuf(in, 8, 8, true);
    ASSERT_TRUE(mixed) << mixed.message();
    EXPECT_EQ(ToBytes(mixed->ints), e.mixed_ints);
    EXPECT_EQ(ToBytes(mixed->elements), e.doubles);
    EXPECT_EQ(mixed->count, 3);
    auto big = har::ReadLaheyRec(in, true);
    ASSERT_TRUE(big) << big.message();
    EXPECT_EQ(ToBytes(*big), e.big);
    // At the end of the file GetHead succeeds with found false.
    auto end = har::GetHead(in, true);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->found);

    // The same records written by the library: byte for byte what gfortran wrote.
    const std::string harlib_file = dir_ + "/harlib.dat";
    har::RecordFile out;
    // The final true selects New Fujitsu framing for every write below.
    ASSERT_TRUE(har::CreateLaheyFile(out, harlib_file, true));
    ASSERT_TRUE(har::WriteLaheyRec(out, Text("XYZW"), true));
    ASSERT_TRUE(har::WriteLaheyRec(out, e.ints, true));
    ASSERT_TRUE(har::WriteLaheyRec(out, {}, true));
    ASSERT_TRUE(har::WriteLaheyRec(out, e.reals, true));
    ASSERT_TRUE(har::WriteRecBuf(out, e.mixed_ints, true, 3, 8, e.doubles));
    ASSERT_TRUE(har::WriteLaheyRec(out, e.big, true));
    ASSERT_TRUE(har::CloseLaheyFile(out));
    // Byte-for-byte comparison with the file written by gfortran.
    EXPECT_EQ(ReadFile(harlib_file), ReadFile(fortran_file));
}

} // namespace
