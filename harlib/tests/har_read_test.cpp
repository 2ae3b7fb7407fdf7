// Reading HAR files built byte by byte by the test-side fixture builder.
#include "harlib/har_read.hpp"
#include "harlib/memory_status.hpp"
#include "harlib/re_details.hpp"
#include "harlib/real_records.hpp"
#include "record_test_util.hpp"
#include "test_support/har_test_util.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <span>

namespace har {
namespace {

using hartest::File;
using hartest::Rec;

// Each test runs under both record framings: the parameter is false for the run named OldLahey and
// true for NewFujitsu. A test builds a File in that framing, writes it to one fixed path in a
// temporary directory and reads it back with ReadHarFile.
class ReadTest : public ::testing::TestWithParam<bool> {
  protected:
    bool fujitsu() const { return GetParam(); }
    File NewFile() const { return File(fujitsu()); }
    // Every call writes to the same in.har, so a later Read overwrites the earlier file. With a
    // message pointer the status text is handed back and nothing is asserted; without one the read
    // must succeed. The image is returned either way and stays null on failure.
    HarFilePtr Read(const File& file, std::string* message = nullptr) {
        const std::string path = dir_.file("in.har");
        file.write(path);
        HarFilePtr image;
        auto st = ReadHarFile(path, image);
        if (message)
            *message = st.message();
        else
            EXPECT_TRUE(st) << st.message();
        return image;
    }
    // For files that must fail to read: checks that no image came back and returns the status text
    // for the caller to compare.
    std::string ReadError(const File& file) {
        std::string message;
        auto image = Read(file, &message);
        EXPECT_FALSE(image);
        return message;
    }
    std::string Path() const { return dir_.file("in.har"); }
    hartest::TempDir dir_;
};

// The set-and-element record of an RE header.
Rec SetRecord(std::int32_t sets_to_read, const std::vector<std::string>& sets, const std::string& status,
              const std::vector<std::int32_t>& sizes, const std::vector<std::string>& element_names = {}) {
    // Layout in order: the count of element lists that follow in their own records, -1, the number
    // of sets, the coefficient name padded to 12, -1, each set name padded to 12, then the status
    // string with one letter per set (k, e, u or n), one size per set, and finally the
    // element-name count and names. For example, {"REG","REG"} with "kk" and sizes {2,2} gives two
    // 12-byte names, "kk", then 2 and 2.
    Rec r;
    r.blanks().i32(sets_to_read).i32(-1).i32(std::int32_t(sets.size())).str("coef", 12).i32(-1);
    for (const auto& s : sets)
        r.str(s, 12);
    r.raw(status);
    for (auto s : sizes)
        r.i32(s);
    r.i32(std::int32_t(element_names.size()));
    for (const auto& e : element_names)
        r.str(e, 12);
    return r;
}

// Missing dimensions are padded with 1, so sizes {2,2} give the dimension list {7,2,2,1,1,1,1,1}.
void AddReDesc(File& f, const std::string& name, const std::vector<std::int32_t>& sizes,
               const char* storage = "FULL", const char* type = "RE") {
    std::int32_t d[7] = {1, 1, 1, 1, 1, 1, 1};
    for (std::size_t k = 0; k < sizes.size(); ++k)
        d[k] = sizes[k];
    f.name(name).desc(type, storage, "with sets", {7, d[0], d[1], d[2], d[3], d[4], d[5], d[6]});
}

// Writes three records for one full array. Their leading integers count down 3, 2, 1, so the value
// record carries 1. The middle record gives lo and hi for each of the seven dimensions, here
// 1..size, so a single block covers the whole array. The values follow with dimension 1 fastest.
void AddFullData(File& f, const std::vector<std::int32_t>& sizes, const std::vector<float>& values) {
    std::int32_t d[7] = {1, 1, 1, 1, 1, 1, 1};
    for (std::size_t k = 0; k < sizes.size(); ++k)
        d[k] = sizes[k];
    f.add(Rec().blanks().i32s({3, 7, d[0], d[1], d[2], d[3], d[4], d[5], d[6]}));
    f.add(Rec().blanks().i32s({2, 1, d[0], 1, d[1], 1, d[2], 1, d[3], 1, d[4], 1, d[5], 1, d[6]}));
    Rec data;
    data.blanks().i32(1);
    for (float v : values)
        data.f32(v);
    f.add(data);
}

// Builds one header of each kind. XXCD is kept apart in image->XXCD, so the eight headers STRS to
// SPDE are the ones counted by NumHeaders.
TEST_P(ReadTest, EveryV1TypeReads) {
    File f = NewFile();
    f.header1C("XXCD", "Creation Date and Time", {"at noon"}, 70);
    // The third string is empty. It must come back as "" and not as padding.
    f.header1C("STRS", "strings", {"alpha", "be", ""}, 8);
    f.header2I("INTS", 2, 3, {1, 2, 3, 4, 5, 6});
    f.headerRLFull("REAL", {2, 2}, {1.5f, 2.5f, 3.5f, 4.5f});
    // 2R of 3 x 2 in one block.
    f.name("MAT2").desc("2R", "FULL", "matrix", {2, 3, 2});
    // Leading 1 marks the last record. The matrix is 3 x 2, and the block covers rows 1..3 and
    // columns 1..2. The six values fill column by column, so zero-based (2,1) is index 2+3*1=5,
    // which holds 6.
    f.add(Rec().blanks().i32s({1, 3, 2, 1, 3, 1, 2}).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6));
    // RE over REG x REG, both known.
    AddReDesc(f, "SETS", {2, 2});
    // Both dimensions are the known set REG, so only one element list follows and both dimensions
    // take their names from it.
    f.add(SetRecord(1, {"REG", "REG"}, "kk", {2, 2}));
    f.strings({"north", "south"}, 12);
    // Identity matrix: 1 and 0 down the first column, 0 and 1 down the second.
    AddFullData(f, {2, 2}, {1, 0, 0, 1});
    // 64-bit full.
    f.name("DBLE").desc("DL", "FULL", "doubles", {7, 3, 1, 1, 1, 1, 1, 1});
    // Same three-record layout as AddFullData, written out for three 8-byte values.
    f.add(Rec().blanks().i32s({3, 7, 3, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32s({2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(1).f64(0.25).f64(1e10).f64(-3));
    // Sparse RL 10 x 5: offsets 1, 10, 11.
    f.name("SPAR").desc("RL", "SPSE", "sparse", {7, 10, 5, 1, 1, 1, 1, 1});
    // The counts record holds 3 nonzeros, then 4, then the real kind 4. SparseRealKind shows the
    // third number is the value size, and SparseTooFew shows the first is the expected count.
    f.add(Rec().blanks().i32s({3, 4, 4}).blanks(80));
    // Offsets are one-based over the 10 x 5 array, dimension 1 fastest. Offset 1 lands at (0,0),
    // offset 10 at (9,0) and offset 11 at (0,1), holding 7, 8 and 9.
    f.add(Rec().blanks().i32s({1, 3, 3}).i32s({1, 10, 11}).f32(7).f32(8).f32(9));
    // Sparse DE without set records (all unknown): 64-bit values.
    f.name("SPDE").desc("DE", "SPSE", "sparse doubles", {7, 4, 1, 1, 1, 1, 1, 1});
    // Reads no element lists, and the single set has status u with size 4. The counts record then
    // gives 1 nonzero with real kind 8, so the value is a double placed at offset 3, which is
    // index 2.
    f.add(SetRecord(0, {"unk4"}, "u", {4}));
    f.add(Rec().blanks().i32s({1, 4, 8}));
    f.add(Rec().blanks().i32s({1, 1, 1}).i32(3).f64(2.5));

    HarFilePtr image = Read(f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->IsFujitsu, fujitsu());
    ASSERT_TRUE(image->XXCD);
    EXPECT_EQ(image->XXCD->StringRec[1], "at noon");
    ASSERT_EQ(image->NumHeaders(), 8);
    ASSERT_TRUE(image->XXHS); // completed on reading
    const auto& h = image->Headers;

    EXPECT_EQ(h[0]->Name, "STRS");
    EXPECT_EQ(h[0]->NumStrings, 3);
    EXPECT_EQ(h[0]->StringRec[1], "alpha");
    EXPECT_EQ(h[0]->StringRec[2], "be");
    EXPECT_EQ(h[0]->StringRec[3], "");
    EXPECT_EQ(h[0]->SizeText, "3 length 8");

    EXPECT_EQ(h[1]->HeadType, "2I");
    // IntArr is indexed one-based as (row, column) and filled column by column. For the 2 x 3
    // array, (1,3) is the fifth value.
    EXPECT_EQ(h[1]->IntArr.at(1, 1), 1);
    EXPECT_EQ(h[1]->IntArr.at(2, 1), 2);
    EXPECT_EQ(h[1]->IntArr.at(1, 3), 5);
    EXPECT_EQ(h[1]->IntArr.at(2, 3), 6);

    // Real arrays are read as HeadType RE, and FileType keeps the type as stored.
    EXPECT_EQ(h[2]->HeadType, "RE");
    EXPECT_EQ(h[2]->FileType, "RL");
    EXPECT_EQ(h[2]->Dims[0], 2);
    EXPECT_EQ((std::vector<float>(h[2]->HeadMat.values().begin(), h[2]->HeadMat.values().end())),
              (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));

    EXPECT_EQ(h[3]->HeadType, "RE");
    EXPECT_EQ(h[3]->FileType, "2R");
    // For the 3 x 2 matrix, Dims[7] holds the rows and Dims[6] the columns.
    EXPECT_EQ(h[3]->Dims[7], 3);
    EXPECT_EQ(h[3]->Dims[6], 2);
    EXPECT_EQ(h[3]->HeadMat.at({2, 1, 0, 0, 0, 0, 0}), 6.0f);
    EXPECT_EQ(h[3]->HeadMat.at({1, 0, 0, 0, 0, 0, 0}), 2.0f);

    EXPECT_EQ(h[4]->SizeText, "REG*REG");
    EXPECT_EQ(h[4]->RE.CoefName, "coef");
    ASSERT_FALSE(h[4]->SetElements[7].is_nil());
    ASSERT_FALSE(h[4]->SetElements[6].is_nil());
    // The two dimensions over REG hold separate element lists, even though they come from one
    // record in the file.
    EXPECT_NE(&h[4]->SetElements[7][1], &h[4]->SetElements[6][1]);
    EXPECT_EQ(h[4]->SetElements[6][2], "south");
    EXPECT_TRUE(ValidREDetails(h[4].get()));

    EXPECT_EQ(h[5]->HeadType, "RE"); // 64-bit arrays are ordinary real arrays once read
    EXPECT_EQ(h[5]->FileType, "DL");
    // Doubles are narrowed to float on reading, which is why 1e10 is compared as 1e10f.
    EXPECT_EQ(h[5]->HeadMat.values()[0], 0.25f);
    EXPECT_EQ(h[5]->HeadMat.values()[1], 1e10f);

    const Mat7& sparse = h[6]->HeadMat;
    EXPECT_EQ(h[6]->HeadType, "RE");
    EXPECT_EQ(h[6]->StoreMethod, "SPSE");
    EXPECT_EQ(sparse.at({0, 0, 0, 0, 0, 0, 0}), 7.0f);
    EXPECT_EQ(sparse.at({9, 0, 0, 0, 0, 0, 0}), 8.0f);
    EXPECT_EQ(sparse.at({0, 1, 0, 0, 0, 0, 0}), 9.0f);
    // Entries not listed in the sparse record stay zero, so the total is just 7+8+9.
    float sum = 0;
    for (float v : sparse.values())
        sum += v;
    EXPECT_EQ(sum, 24.0f);

    EXPECT_EQ(h[7]->HeadType, "RE");
    EXPECT_EQ(h[7]->FileType, "DE");
    EXPECT_EQ(h[7]->HeadMat.values()[2], 2.5f);
    EXPECT_EQ(h[7]->SetNames[7], ""); // "unk4" names an unknown set of size 4
    // With the set name cleared, the size text falls back to the bare size.
    EXPECT_EQ(h[7]->SizeText, "4");
}

TEST_P(ReadTest, RealMatricesBecomeRealArrays) {
    File f = NewFile();
    f.name("ROW4").desc("2R", "FULL", "one row", {2, 1, 4});
    // A 1 x 4 matrix in a single block. The third value is an infinite bit pattern, so it comes
    // back as 424242 and BadCount becomes 1.
    f.add(Rec().blanks().i32s({1, 1, 4, 1, 1, 1, 4}).f32(1).f32(2).f32bits(0x7F800000).f32(4));
    f.name("M3X4").desc("2R", "FULL", "three by four", {2, 3, 4});
    // Two blocks of the 3 x 4 matrix, columns 1..2 then 3..4. Zero-based (2,3) is index 2+3*3=11,
    // which holds 12, and (0,1) is index 3, which holds 4.
    f.add(Rec().blanks().i32s({2, 3, 4, 1, 3, 1, 2}).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6));
    f.add(Rec().blanks().i32s({1, 3, 4, 1, 3, 3, 4}).f32(7).f32(8).f32(9).f32(10).f32(11).f32(12));
    // Blocks that are pieces of the matrix (rows 2-3 of one column) beside one that is not (row 1 of two).
    f.name("PART").desc("2R", "FULL", "in parts", {2, 3, 2});
    // The blocks of the 3 x 2 matrix land as follows. Row 1 over columns 1..2 puts 1 at index 0
    // and 4 at index 3. Rows 2..3 of column 1 put 2 and 3 at indices 1 and 2. Rows 2..3 of column
    // 2 put 5 at index 4 and the bad value at index 5, giving 1,2,3,4,5,424242.
    f.add(Rec().blanks().i32s({3, 3, 2, 1, 1, 1, 2}).f32(1).f32(4));
    f.add(Rec().blanks().i32s({2, 3, 2, 2, 3, 1, 1}).f32(2).f32(3));
    f.add(Rec().blanks().i32s({1, 3, 2, 2, 3, 2, 2}).f32(5).f32bits(0xFF800000));
    HarFilePtr image = Read(f);
    ASSERT_TRUE(image);
    const HeaderRec& row = *image->Headers[0];
    EXPECT_EQ(row.HeadType, "RE");
    // Dims[0] is 1 for this 1 x 4 row, while the 3 x 4 matrix below has 2.
    EXPECT_EQ(row.Dims[0], 1);
    EXPECT_EQ(row.Dims[7], 4);
    EXPECT_EQ(row.Dims[6], 1);
    EXPECT_EQ((std::vector<float>(row.HeadMat.values().begin(), row.HeadMat.values().end())),
              (std::vector<float>{1, 2, 424242.0f, 4}));
    EXPECT_EQ(row.HeadMat.BadCount, 1);
    const HeaderRec& m = *image->Headers[1];
    EXPECT_EQ(m.Dims[0], 2);
    EXPECT_EQ(m.Dims[7], 3);
    EXPECT_EQ(m.Dims[6], 4);
    EXPECT_EQ(m.SizeText, "3*4");
    EXPECT_EQ(m.HeadMat.at({2, 3, 0, 0, 0, 0, 0}), 12.0f);
    EXPECT_EQ(m.HeadMat.at({0, 1, 0, 0, 0, 0, 0}), 4.0f);
    const Mat7& parts = image->Headers[2]->HeadMat;
    EXPECT_EQ((std::vector<float>(parts.values().begin(), parts.values().end())),
              (std::vector<float>{1, 2, 3, 4, 5, 424242.0f}));
    EXPECT_EQ(parts.BadCount, 1);
}

TEST_P(ReadTest, BadValuesAreReplacedAndCounted) {
    File f = NewFile();
    f.name("BADV").desc("RL", "FULL", "bad", {7, 4, 1, 1, 1, 1, 1, 1});
    f.add(Rec().blanks().i32s({3, 7, 4, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32s({2, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Of the four values, only 1.0 is finite. The other three bit patterns are each replaced with
    // 424242 and counted.
    f.add(Rec().blanks().i32(1).f32bits(0x7F800000).f32(1).f32bits(0x7FC00001).f32bits(0xFF800000));
    f.name("BADD").desc("DL", "FULL", "bad", {7, 2, 1, 1, 1, 1, 1, 1});
    f.add(Rec().blanks().i32s({3, 7, 2, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32s({2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Both doubles become 424242. Infinity cannot be stored, and 1e300 has no finite float form.
    f.add(Rec().blanks().i32(1).f64(std::numeric_limits<double>::infinity()).f64(1e300));
    HarFilePtr image = Read(f);
    ASSERT_TRUE(image);
    const Mat7& a = image->Headers[0]->HeadMat;
    EXPECT_EQ(a.BadCount, 3);
    EXPECT_EQ(a.values()[0], 424242.0f);
    EXPECT_EQ(a.values()[1], 1.0f);
    EXPECT_EQ(a.values()[3], 424242.0f);
    const Mat7& b = image->Headers[1]->HeadMat;
    EXPECT_EQ(b.BadCount, 2); // 1e300 is finite in 64 bits but has no 32-bit form
    EXPECT_EQ(b.values()[0], 424242.0f);
    EXPECT_EQ(b.values()[1], 424242.0f);
}

TEST_P(ReadTest, FullArraySplitIntoBlocks) {
    File f = NewFile();
    f.name("SPLT").desc("RL", "FULL", "split", {7, 3, 2, 1, 1, 1, 1, 1});
    // Five records in all, counting down from 5. Two block-bounds and value pairs follow this
    // header record.
    f.add(Rec().blanks().i32s({5, 7, 3, 2, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32s({4, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(3).f32(1).f32(2).f32(3));
    // The second block covers rows 2..3 of column 2, so 5 and 6 go to indices 4 and 5. Row 1 of
    // column 2 is never written and reads 0.
    f.add(Rec().blanks().i32s({2, 2, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(1).f32(5).f32(6));
    HarFilePtr image = Read(f);
    ASSERT_TRUE(image);
    const auto v = image->Headers[0]->HeadMat.values();
    EXPECT_EQ((std::vector<float>(v.begin(), v.end())), (std::vector<float>{1, 2, 3, 0, 5, 6}));
}

TEST_P(ReadTest, SetAndElementDetails) {
    File f = NewFile();
    // k then e: the e dimension's name is eltnam[1].
    AddReDesc(f, "KEDM", {2, 1});
    // Status "ke": the first dimension is the known set REG, with its elements in the next record.
    // The e dimension is named from the element-name list, so the header reports "food" in place
    // of COM.
    f.add(SetRecord(1, {"REG", "COM"}, "ke", {2, 3}, {"food"}));
    f.strings({"r1", "r2"}, 12);
    AddFullData(f, {2, 1}, {1, 2});
    // A string array split over two records.
    f.name("SPL5").desc("1C", "FULL", "split strings", {2, 5, 4});
    // Five 4-byte strings are declared; this record holds three and the next holds two. The fifth
    // string, "e", must come from the second record.
    f.add(Rec().blanks().i32s({0, 5, 3}).str("a", 4).str("b", 4).str("c", 4));
    f.add(Rec().blanks().i32s({1, 5, 2}).str("d", 4).str("e", 4));
    // A 300-byte string keeps 255 characters.
    f.header1C("LONG", "long", {std::string(300, 'q')}, 300);
    HarFilePtr image = Read(f);
    ASSERT_TRUE(image);
    const HeaderRec& ke = *image->Headers[0];
    EXPECT_EQ(ke.SetNames[7], "REG");
    EXPECT_EQ(ke.SetNames[6], "food");
    EXPECT_EQ(ke.RE.eltnam[1], "food");
    EXPECT_EQ(ke.SizeText, "REG*food");
    EXPECT_TRUE(ValidREDetails(&ke)) << ValidREDetails(&ke).message();
    EXPECT_EQ(image->Headers[1]->StringRec[5], "e");
    EXPECT_EQ(image->Headers[2]->StringRec[1], std::string(255, 'q'));
}

TEST_P(ReadTest, ReadHeaderFromHarFileByName) {
    File f = NewFile();
    f.header1C("AREG", "regions", {"r1", "r2"}, 12);
    f.header2I("REGM", 1, 2, {1, 1});
    f.write(Path());
    HeaderPtr header;
    // The name is matched without regard to case, so "regm" finds REGM.
    ASSERT_TRUE(ReadHeaderFromHarFile(Path(), "regm", header));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Name, "REGM");
    EXPECT_EQ(header->IntArr.at(1, 2), 1);
    HeaderPtr none;
    // A name that is not in the file still returns success, and the pointer stays null.
    ASSERT_TRUE(ReadHeaderFromHarFile(Path(), "NOPE", none));
    EXPECT_FALSE(none);
    HeaderPtr first;
    // An empty name yields the first header in the file.
    ASSERT_TRUE(ReadHeaderFromHarFile(Path(), "", first));
    EXPECT_EQ(first->Name, "AREG");
    // The output pointer must be null on entry. Passing the already filled first makes the call
    // fail with this message.
    EXPECT_EQ(ReadHeaderFromHarFile(Path(), "AREG", first).message(),
              "Expected Nil Pointer [ReadHeaderFromHarFile:AREG]");
}

// Runs every TEST_P twice, once per framing, named by the lambda.
INSTANTIATE_TEST_SUITE_P(BothFramings, ReadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NewFujitsu" : "OldLahey"; });

// name labels a failing expectation, and message is the exact status text expected from
// ReadHarFile.
struct BadCase {
    const char* name;
    File file;
    std::string message;
};

// Each case builds a file that breaks at one point. The expected message is the error text
// followed by the bracketed chain of reading functions, innermost first. The shared tail adds the
// two outermost frames.
std::vector<BadCase> BadCases() {
    std::vector<BadCase> cases;
    auto add = [&](const char* name, File f, std::string message) {
        cases.push_back({name, std::move(f), std::move(message)});
    };
    const std::string tail = " [ReadMoreIntoHarFile] [ReadHarFile]";
    {
        File f(true);
        // A 1C description given eight dimension entries in place of three is rejected for its
        // length.
        f.name("WRNG").desc("1C", "FULL", "x", {2, 1, 4, 0, 0, 0, 0, 0});
        add("DescriptionWrongLength", std::move(f),
            "Bad details at header \"WRNG\"\nDescription Record wrong length [GetDesc] [GetHeaderDetails] "
            "[GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        f.name("ZZZZ").desc("ZZ", "FULL", "x", {2, 1, 4});
        add("UnknownType", std::move(f),
            "Bad details at header \"ZZZZ\"\nUnrecognized Data Type ZZ\n"
            "You may be able to read this data using a more recent version of this program.\n"
            "The Arrayscope option \"Ignore Bad Headers\" lets you see remaining good headers.\n"
            " [GetIntsExpected] [GetDesc] [GetHeaderDetails] [GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        // Type 02 is reported as illegal, with a message apart from the one for unknown types such
        // as ZZ.
        f.name("OLD2").desc("02", "FULL", "x", {2, 1, 4});
        add("IllegalType02", std::move(f),
            "Bad details at header \"OLD2\"\nIllegal data type 02 [GetDesc] [GetHeaderDetails] "
            "[GetHeaderRecord]" +
                tail);
    }
    {
        File f(false);
        f.name("SHRT").desc("RL", "FULL", "x", {7, 3, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({3, 7, 3, 1, 1, 1, 1, 1, 1}));
        f.add(Rec().blanks().i32s({2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        // The block announces three values, but the record holds only two.
        f.add(Rec().blanks().i32(1).f32(1).f32(2));
        add("BlockOneShort", std::move(f), "RL record wrong length [GetRLData] [ReadHeaderData:SHRT]" + tail);
    }
    {
        File f(false);
        f.name("RNGE").desc("RL", "FULL", "x", {7, 3, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({3, 7, 3, 1, 1, 1, 1, 1, 1}));
        // The block bounds for dimension 1 run 2..4, past its size of 3.
        f.add(Rec().blanks().i32s({2, 2, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        f.add(Rec().blanks().i32(1).f32(1).f32(2).f32(3));
        add("BlockOutsideArray", std::move(f),
            "Block range 2..4 of dimension 1 outside its size 3 [GetRLData] [ReadHeaderData:RNGE]" + tail);
    }
    {
        File f(true);
        f.name("NHER").desc("RL", "SPSE", "x", {7, 10, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({3, 4, 4}));
        // The trailing zero makes seven words follow the counts, three offsets plus three values
        // plus one, and the reader rejects the record. KREC in the message is the record's leading
        // 5.
        f.add(Rec().blanks().i32s({5, 3, 3}).i32s({1, 2, 3}).f32(1).f32(2).f32(3).i32(0));
        add("SparseNhere", std::move(f),
            "Nhere(3) <>(Extra(7) div 2) at KREC=5 [GetRLSparseData] [ReadHeaderData:NHER]" + tail);
    }
    {
        File f(true);
        f.name("NEGO").desc("RL", "SPSE", "x", {7, 10, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({1, 4, 4}));
        f.add(Rec().blanks().i32s({1, 1, 1}).i32(-5).f32(1));
        add("SparseNegativeOffset", std::move(f),
            "unexpected offset<0 [GetRLSparseData] [ReadHeaderData:NEGO]" + tail);
    }
    {
        File f(true);
        f.name("BIGO").desc("RL", "SPSE", "x", {7, 10, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({1, 4, 4}));
        // One-based offsets may go up to the array's size, 10 here, so 11 is outside.
        f.add(Rec().blanks().i32s({1, 1, 1}).i32(11).f32(1));
        add("SparseOffsetBeyondArray", std::move(f),
            "Sparse offset 11 outside the array's 10 values [GetRLSparseData] [ReadHeaderData:BIGO]" + tail);
    }
    {
        File f(true);
        f.name("KIND").desc("RL", "SPSE", "x", {7, 10, 1, 1, 1, 1, 1, 1});
        // Real kind 8 in an RL sparse header is rejected; only the DE type takes 8-byte values.
        f.add(Rec().blanks().i32s({1, 4, 8}));
        add("SparseRealKind", std::move(f),
            "Expected 4 byte real kind: found 8 [GetRLSparseData] [ReadHeaderData:KIND]" + tail);
    }
    {
        File f(true);
        f.name("NNZX").desc("RL", "SPSE", "x", {7, 10, 1, 1, 1, 1, 1, 1});
        f.add(Rec().blanks().i32s({2, 4, 4}));
        // Two nonzeros are declared, but the only data record carries one.
        f.add(Rec().blanks().i32s({1, 2, 1}).i32(3).f32(1));
        add("SparseTooFew", std::move(f),
            "NRead(1) <> NNZ(2) [GetRLSparseData] [ReadHeaderData:NNZX]" + tail);
    }
    {
        File f(true);
        AddReDesc(f, "SIZE", {5, 6});
        // REG appears for both dimensions but with sizes 5 and 6.
        f.add(SetRecord(1, {"REG", "REG"}, "kk", {5, 6}));
        f.strings({"a", "b", "c", "d", "e"}, 12);
        add("SameSetTwoSizes", std::move(f),
            "At header SIZE\nSet REG has 2 different sizes in same header.  [GetOrgREData] [GetREData] "
            "[GetHeaderDetails] [GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        f.name("FEW6").desc("1C", "FULL", "x", {2, 6, 4});
        // Six strings are declared but only five arrive across the two records.
        f.add(Rec().blanks().i32s({0, 6, 3}).str("a", 4).str("b", 4).str("c", 4));
        f.add(Rec().blanks().i32s({1, 6, 2}).str("d", 4).str("e", 4));
        add("TooFewStrings", std::move(f),
            "Too few strings in 1C record [GetHarStrings] [Get1CData] [ReadHeaderData:FEW6]" + tail);
    }
    {
        File f(true);
        f.name("MANY").desc("1C", "FULL", "x", {2, 2, 4});
        // Two strings are declared and three are given.
        f.add(Rec().blanks().i32s({1, 2, 3}).str("a", 4).str("b", 4).str("c", 4));
        add("TooManyStrings", std::move(f),
            "Too many strings in 1C record [GetHarStrings] [Get1CData] [ReadHeaderData:MANY]" + tail);
    }
    {
        File f(true);
        AddReDesc(f, "STAT", {2});
        // "x" is none of the status letters k, e, u or n.
        f.add(SetRecord(0, {"REG"}, "x", {2}));
        add("BadStatusLetter", std::move(f),
            "At header STAT\nRDelst not k, e, u or n [GetOrgREData] [GetREData] [GetHeaderDetails] "
            "[GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        AddReDesc(f, "TRNC", {2});
        Rec r;
        // Three sets are announced, but the record ends after the first set name.
        r.blanks().i32(1).i32(-1).i32(3).str("coef", 12).i32(-1).str("REG", 12);
        f.add(r);
        add("SetRecordTooShort", std::move(f),
            "At header TRNC\nSet and element record too short [GetOrgREData] [GetREData] [GetHeaderDetails] "
            "[GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        AddReDesc(f, "ACDM", {2});
        // The set count 16 exceeds the maximum of 15, so the record is rejected before any set
        // name is read.
        f.add(Rec().blanks().i32(0).i32(-1).i32(16));
        add("AcdimTooLarge", std::move(f),
            "At header ACDM\nAcDim too large=16 but max is 15 [GetOrgREData] [GetREData] [GetHeaderDetails] "
            "[GetHeaderRecord]" +
                tail);
    }
    {
        File f(true);
        f.name("2IBD").desc("2I", "FULL", "x", {2, 2, 2});
        // A 2 x 2 integer block holds three integers in place of four.
        f.add(Rec().blanks().i32s({1, 2, 2, 1, 2, 1, 2}).i32s({1, 2, 3}));
        add("IntBlockWrongLength", std::move(f),
            "2I record wrong length [Get2IData] [ReadHeaderData:2IBD]" + tail);
    }
    {
        File f(true);
        // The file ends right after the description. The message begins with a space because the
        // innermost frame adds no text of its own.
        f.name("TRUN").desc("RL", "FULL", "x", {7, 3, 1, 1, 1, 1, 1, 1});
        add("TruncatedAfterDescription", std::move(f),
            " [GetRecBuf] [GetRLData] [ReadHeaderData:TRUN]" + tail);
    }
    return cases;
}

TEST(ReadBadInput, ClearMessages) {
    hartest::TempDir dir;
    const std::string path = dir.file("bad.har");
    // Every case is written to the same path, overwriting the previous one, and the image must
    // stay null on failure.
    for (auto& c : BadCases()) {
        c.file.write(path);
        HarFilePtr image;
        auto st = ReadHarFile(path, image);
        EXPECT_FALSE(st) << c.name;
        EXPECT_FALSE(image) << c.name;
        EXPECT_EQ(st.message(), c.message) << c.name;
    }
}

TEST(ReadBadInput, MissingFileAndTooManyHeaders) {
    hartest::TempDir dir;
    HarFilePtr image;
    const std::string missing = dir.file("missing.har");
    EXPECT_EQ(ReadHarFile(missing, image).message(),
              "File " + missing + " does not exist.  [ReadMoreIntoHarFile] [ReadHarFile]");
    // Writes MaxHeaders+1 headers, one more than the reader accepts.
    File f(true);
    for (int i = 0; i <= MaxHeaders; ++i)
        f.header2I("H" + std::to_string(i), 1, 1, {i});
    f.write(dir.file("many.har"));
    EXPECT_EQ(ReadHarFile(dir.file("many.har"), image).message(),
              "Too many headers: max is 10050 [ReadMoreIntoHarFile] [ReadHarFile]");
}

MemoryStatus SmallMachine() {
    return MemoryStatus{1000, 10};
}

// Each file announces sizes far beyond what it holds or what memory allows, and only the start and
// end of each message are compared. For strings, 88000000 one-byte strings are claimed but 25
// bytes remain. For full, 100000*100000*4 bytes gives 40000000000. For ints,
// 2000000000*2000000000*4 exceeds the 64-bit range and is reported as its maximum. The sparse case
// is refused by the memory check.
TEST(ReadBadInput, HostileSizeClaimsEndWithAMessage) {
    hartest::TempDir dir;
    const std::string path = dir.file("huge.har");
    const std::string tail = " [ReadMoreIntoHarFile] [ReadHarFile]";
    File strings(true);
    strings.name("HUGE").desc("1C", "FULL", "x", {2, 88000000, 1});
    strings.add(Rec().blanks().i32s({1, 88000000, 1}).raw("a"));
    File full(true);
    full.name("FULL").desc("RL", "FULL", "x", {7, 100000, 100000, 1, 1, 1, 1, 1});
    full.add(Rec().blanks().i32s({3, 7, 100000, 100000, 1, 1, 1, 1, 1}));
    File ints(true);
    ints.name("INTS").desc("2I", "FULL", "x", {2, 2000000000, 2000000000});
    File sparse(true);
    sparse.name("SPSE").desc("RL", "SPSE", "x", {7, 60000, 60000, 1, 1, 1, 1, 1});
    sparse.add(Rec().blanks().i32s({0, 4, 4}));
    const struct {
        const char* name;
        File* file;
        std::string start, end;
    } cases[] = {
        {"strings", &strings, "Data of 88000000 bytes announced but only 25 bytes left in the file",
         " [GetHarStrings] [Get1CData] [ReadHeaderData:HUGE]" + tail},
        {"full", &full, "Data of 40000000000 bytes announced but only ",
         " [GetRLData] [ReadHeaderData:FULL]" + tail},
        {"ints", &ints, "Data of 9223372036854775807 bytes announced",
         " [Get2IData] [ReadHeaderData:INTS]" + tail},
        {"sparse", &sparse, "Not enough memory for Real array size (60000*60000*1*1*1*1*1) ",
         " [AllocMat7UK (Real)] [GetRLSparseData] [ReadHeaderData:SPSE]" + tail},
    };
    // Installs the small probe for the loop and removes it afterwards. The loop only uses EXPECT,
    // so the removal is always reached.
    SetMemoryProbe(&SmallMachine);
    for (const auto& c : cases) {
        c.file->write(path);
        HarFilePtr image;
        auto st = ReadHarFile(path, image);
        EXPECT_TRUE(st.message().starts_with(c.start)) << c.name << ": " << st.message();
        EXPECT_TRUE(st.message().ends_with(c.end)) << c.name << ": " << st.message();
    }
    SetMemoryProbe(nullptr);
}

// Reads every prefix of a two-header file from 1 byte up to one byte short of the whole. A prefix
// may read successfully only if it ends at a record boundary, and then an image must exist. Every
// failure must carry a message ending in the outer frame.
TEST(ReadBadInput, EveryTruncationFailsCleanly) {
    hartest::TempDir dir;
    File f(false);
    f.header1C("STRS", "strings", {"alpha", "be"}, 8);
    AddReDesc(f, "SETS", {2, 2});
    f.add(SetRecord(1, {"REG", "REG"}, "kk", {2, 2}));
    f.strings({"north", "south"}, 12);
    AddFullData(f, {2, 2}, {1, 0, 0, 1});
    const hartest::Bytes whole = f.bytes();
    // Byte offsets at which each record of the file ends, used to tell a cut between records from
    // a cut inside one.
    const std::vector<std::size_t> record_ends = f.RecordEnds();
    const std::string path = dir.file("cut.har");
    int successes = 0;
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        hartest::WriteBytes(path, hartest::Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        HarFilePtr image;
        auto st = ReadHarFile(path, image);
        // A file cut inside a record never reads as a whole one.
        const bool at_record_end =
            std::find(record_ends.begin(), record_ends.end(), cut) != record_ends.end();
        if (st) {
            EXPECT_TRUE(at_record_end) << cut;
            EXPECT_TRUE(image) << cut;
            ++successes;
        } else {
            EXPECT_TRUE(st.message().ends_with("[ReadHarFile]")) << cut << ": " << st.message();
            EXPECT_FALSE(image);
        }
    }
    // Cut after the whole first header (name, description and data), the rest is simply absent.
    EXPECT_GT(successes, 0);
}

// The block records of a 3 x 2 x 2 array: one block that is a piece of the array (with an infinity), one
// spread over it, and two single values.
File BlockRecords(bool fujitsu) {
    // Eight records counting down to 1, for a 3 x 2 x 2 array where value i+1 belongs at index i,
    // except index 2, which holds infinity. The first block fills indices 0..5. The second covers
    // rows 1..2 and columns 1..2 of layer 2, giving indices 6, 7, 9 and 10. The last two are
    // single values at indices 8 and 11.
    File f(fujitsu);
    f.add(Rec().blanks().i32s({8, 1, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(7).f32(1).f32(2).f32bits(0x7F800000).f32(4).f32(5).f32(6));
    f.add(Rec().blanks().i32s({6, 1, 2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(5).f32(7).f32(8).f32(10).f32(11));
    f.add(Rec().blanks().i32s({4, 3, 3, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(3).f32(9));
    f.add(Rec().blanks().i32s({2, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    f.add(Rec().blanks().i32(1).f32(12));
    return f;
}

// Result of one walk: the status text, the array's 48 bytes, and the number of blocks reported as
// already in place.
struct Walked {
    std::string message;
    std::vector<std::byte> array; // the values as stored, dimension 1 fastest
    int in_place = 0;             // blocks read straight into the array
};

// Walks the block records from a pipe (so that a cut meets the reads, not the size check) into a 3 x 2 x 2
// array, straight into it where WalkFull can or all through the buffer.
Walked WalkBlocks(const hartest::Bytes& bytes, bool fujitsu, bool into_array) {
    // The array starts zeroed, so any index no block writes stays 0 in both walks.
    Walked walked;
    walked.array.assign(12 * 4, std::byte{0});
    RecordFile file;
    EXPECT_TRUE(rectest::OpenAsPipe(
        file, rectest::Bytes(reinterpret_cast<const std::byte*>(bytes.data()),
                             reinterpret_cast<const std::byte*>(bytes.data()) + bytes.size())));
    // Under the old Lahey framing, one byte is consumed here before RealRecords takes over the
    // stream.
    std::byte lahey_marker[1];
    if (!fujitsu) {
        EXPECT_TRUE(file.Read(lahey_marker));
    }
    RealRecords records(file, fujitsu, {3, 2, 2, 1, 1, 1, 1}, 4);
    // An empty target makes WalkFull deliver every block through its buffer, which gives the
    // reference result.
    const std::span<std::byte> target = into_array ? std::span(walked.array) : std::span<std::byte>{};
    const Status st = records.WalkFull(
        [&](const FullBlock& block) {
            // An in-place block's values are already in the target array, so it is only counted.
            if (block.in_place) {
                ++walked.in_place;
                return;
            }
            const std::byte* value = block.values;
            // Copies the block dimension 1 fastest into index i1+3*(i2+2*i3), zero-based. For
            // example, (2,0,1) goes to 2+3*(0+2)=8.
            for (std::int64_t i3 = block.lo[2]; i3 <= block.hi[2]; ++i3)
                for (std::int64_t i2 = block.lo[1]; i2 <= block.hi[1]; ++i2)
                    for (std::int64_t i1 = block.lo[0]; i1 <= block.hi[0]; ++i1, value += 4)
                        std::memcpy(&walked.array[std::size_t(4 * (i1 + 3 * (i2 + 2 * i3)))], value, 4);
        },
        target);
    walked.message = st.message();
    return walked;
}

// Blocks read straight into the array give the same values, and every damaged or cut file the same
// message, as blocks read through the buffer.
TEST(WalkFull, StraightIntoTheArrayAsThroughTheBuffer) {
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(fujitsu ? "New Fujitsu" : "Old Lahey");
        // The same block records are built in each framing.
        const hartest::Bytes whole = BlockRecords(fujitsu).bytes();
        const Walked intact = WalkBlocks(whole, fujitsu, true);
        EXPECT_EQ(intact.message, "");
        // Three of the four blocks can go straight into the array: the contiguous first block and
        // the two single values. The spread block at indices 6, 7, 9 and 10 cannot.
        EXPECT_EQ(intact.in_place, 3);
        EXPECT_EQ(intact.array, WalkBlocks(whole, fujitsu, false).array);
        for (int i = 0; i < 12; ++i) {
            float value = 0;
            std::memcpy(&value, &intact.array[std::size_t(4 * i)], 4);
            if (i == 2)
                EXPECT_TRUE(std::isinf(value));
            else
                EXPECT_EQ(value, float(i + 1)) << i;
        }
        std::vector<hartest::Bytes> variants;
        // Builds every proper prefix of the bytes, plus two copies of the whole with one byte
        // flipped, one by 0x01 and one by 0x80, at each position.
        for (std::size_t at = 0; at < whole.size(); ++at) {
            if (at > 0) variants.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(at));
            for (const std::uint8_t change : {std::uint8_t(0x01), std::uint8_t(0x80)}) {
                hartest::Bytes damaged = whole;
                damaged[at] ^= change;
                variants.push_back(std::move(damaged));
            }
        }
        for (const auto& variant : variants) {
            const Walked direct = WalkBlocks(variant, fujitsu, true);
            const Walked buffered = WalkBlocks(variant, fujitsu, false);
            // Reading straight into the array must fail at the same point, with the same message,
            // as reading through the buffer. When both succeed, the arrays must match byte for
            // byte.
            ASSERT_EQ(direct.message, buffered.message) << variant.size();
            if (direct.message.empty()) {
                EXPECT_EQ(direct.array, buffered.array);
            }
        }
    }
}

} // namespace
} // namespace har
