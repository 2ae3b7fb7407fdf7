// Writing HAR files: the records as laid out on disk (checked by the test-side record splitter), the
// choice of storage, the bookkeeping headers, name checks, round trips, and writes that fail part way.
#include "common/tarnex_settings.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/re_details.hpp"
#include "harlib/tarnex_settings.hpp"
#include "harlib/time_text.hpp"
#include "test_support/har_test_util.hpp"
#include "test_support/scoped_state.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace har {
namespace {

using hartest::Bytes;
using hartest::I32At;

// Builds a complete RE header: the k-th size goes into Dims[7-k] and Dims[0] holds the count, so
// sizes {3,4} give Dims {2,1,1,1,1,1,4,3}. Values are copied in HeadMat storage order; if fewer
// are given, the rest keep what AllocMat7 left, which the all-zero test expects to be zero. Every
// dimension is marked 'u' in RDelst.
HeaderPtr Real(const std::string& name, const std::vector<std::int32_t>& sizes,
               const std::vector<float>& values) {
    auto h = std::make_unique<HeaderRec>();
    h->Name = name;
    h->LongName = "real " + name;
    h->HeadType = "RE";
    h->Dims.fill(1);
    for (std::size_t k = 0; k < sizes.size(); ++k)
        h->Dims[7 - k] = sizes[k];
    h->Dims[0] = std::int32_t(sizes.size());
    EXPECT_TRUE(AllocMat7(h->HeadMat, HeaderMat7Dims(*h)));
    std::copy(values.begin(), values.end(), h->HeadMat.values().begin());
    h->RE.acdim = h->Dims[0];
    h->RE.acdmkn = true;
    h->RE.RDelst.fill('u');
    return h;
}

// PStrVec is indexed from 1, so item i lands in slot i+1; Create1C builds the 1C header with
// strings of the given length.
HeaderPtr Strings(const std::string& name, const std::vector<std::string>& items, std::int32_t length) {
    PStrVec vec;
    EXPECT_TRUE(AllocPStrVec(vec, std::int64_t(items.size())));
    for (std::size_t i = 0; i < items.size(); ++i)
        vec[i + 1] = items[i];
    HeaderPtr h;
    EXPECT_TRUE(Create1C(h, name, "strings " + name, length, std::int32_t(items.size()), vec));
    return h;
}

// A FULL 2I matrix whose cell (r,c) holds r*100000+c, so a value read back tells its own row and
// column; for example (4,3) gives 400003.
HeaderPtr Ints(const std::string& name, std::int32_t dim1, std::int32_t dim2) {
    auto h = std::make_unique<HeaderRec>();
    h->Name = name;
    h->HeadType = "2I";
    h->StoreMethod = "FULL";
    h->Dim1 = dim1;
    h->Dim2 = dim2;
    EXPECT_TRUE(AllocArr(h->IntArr, dim1, dim2));
    for (std::int32_t c = 1; c <= dim2; ++c)
        for (std::int32_t r = 1; r <= dim1; ++r)
            h->IntArr.at(r, c) = r * 100000 + c;
    return h;
}

class WriteTest : public ::testing::Test {
  protected:
    // The sparse percent is a setting that outlives a test; setting it to 60 before and after
    // keeps one test's choice out of the next.
    void SetUp() override { SetSparsePercent(60); }
    void TearDown() override { SetSparsePercent(60); }

    // Writes one header into a new image and returns the records of that header (name record first).
    std::vector<Bytes> WriteOne(HeaderPtr header, bool fujitsu = true) {
        HarFilePtr image;
        EXPECT_TRUE(NewHarFile(image, "Test", "now"));
        image->IsFujitsu = fujitsu;
        EXPECT_TRUE(AddHeaderNil(image.get(), header));
        // WriteHarFile puts the bookkeeping headers ahead of the one added here, which is why only
        // the records of the last header are returned.
        auto st = WriteHarFile(path(), "Test", "now", *image);
        EXPECT_TRUE(st) << st.message();
        return RecordsOfLastHeader();
    }
    std::vector<Bytes> AllRecords(bool* fujitsu = nullptr) {
        bool f = false;
        std::vector<Bytes> records;
        // SplitRecords also reports which record framing it found, in f.
        EXPECT_TRUE(hartest::SplitRecords(hartest::ReadBytes(path()), f, records));
        if (fujitsu) *fujitsu = f;
        return records;
    }
    std::vector<Bytes> RecordsOfLastHeader() {
        auto records = AllRecords();
        std::size_t start = 0;
        // This relies on name records being the only 4-byte records: the last one marks where the
        // final header starts.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].size() == 4) start = i;
        return std::vector<Bytes>(records.begin() + std::ptrdiff_t(start), records.end());
    }
    // Reads count 32-bit ints starting at byte from; the default of 4 skips the four blank bytes
    // each data record begins with.
    std::vector<std::int32_t> IntsOf(const Bytes& rec, std::size_t count, std::size_t from = 4) {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(I32At(rec, from + 4 * i));
        return out;
    }
    std::string path() const { return dir_.file("out.har"); }
    hartest::TempDir dir_;
};

TEST_F(WriteTest, OneValueIsThreeRecords) {
    auto records = WriteOne(Real("ONE", {1}, {2.5f}));
    ASSERT_EQ(records.size(), 6u); // name, description, set record, then the three data records
    EXPECT_EQ(hartest::StrAt(records[0], 0, 4), "ONE ");
    EXPECT_EQ(hartest::StrAt(records[1], 4, 6), "REFULL");
    // The first data record gives the number of data records left counting itself (3), then 7
    // dimensions and their sizes.
    EXPECT_EQ(IntsOf(records[3], 9), (std::vector<std::int32_t>{3, 7, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(records[4].size(), 64u);
    // Bounds record: 2 records left, then a lower and upper bound for each of the seven
    // dimensions; 4 blank bytes plus 15 ints make 64.
    EXPECT_EQ(IntsOf(records[4], 15),
              (std::vector<std::int32_t>{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Last record: 4 blank bytes, 1 record left and the single float, 12 bytes.
    ASSERT_EQ(records[5].size(), 12u);
    EXPECT_EQ(I32At(records[5], 4), 1);
    EXPECT_EQ(hartest::F32At(records[5], 8), 2.5f);
    EXPECT_EQ(hartest::StrAt(records[5], 0, 4), "    ");
}

// Sizes {3,0} give no elements at all; even at percent 0, which elsewhere picks SPSE for a fully
// nonzero array, the header is written FULL.
TEST_F(WriteTest, ZeroSizeIsWrittenFullWhateverTheSetting) {
    SetSparsePercent(0);
    auto records = WriteOne(Real("ZERO", {3, 0}, {}));
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(hartest::StrAt(records[1], 6, 4), "FULL");
    EXPECT_EQ(IntsOf(records[3], 9), (std::vector<std::int32_t>{3, 7, 3, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(IntsOf(records[4], 15),
              (std::vector<std::int32_t>{2, 1, 3, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // The empty dimension shows as bounds 1 to 0, and the data record carries only its count, 8
    // bytes.
    EXPECT_EQ(IntsOf(records[5], 1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(records[5].size(), 8u);
}

TEST_F(WriteTest, StorageChoice) {
    const struct {
        int percent;
        int nonzero;
        const char* storage;
    } cases[] = {
        {60, 4, "FULL"},  {60, 3, "SPSE"}, {100, 3, "FULL"},
        {100, 0, "FULL"}, {60, 0, "SPSE"}, {0, 10, "SPSE"},
    };
    // With 10 values: at 60 the switch falls between 3 nonzero (SPSE) and 4 (FULL); 100 keeps FULL
    // even for all zeros; 0 picks SPSE even when all 10 are nonzero.
    for (const auto& c : cases) {
        SetSparsePercent(c.percent);
        std::vector<float> values(10, 0.0f);
        for (int i = 0; i < c.nonzero; ++i)
            values[std::size_t(i)] = float(i + 1);
        auto records = WriteOne(Real("MIX", {10}, values));
        EXPECT_EQ(hartest::StrAt(records[1], 6, 4), c.storage) << c.percent << " " << c.nonzero;
    }
    // The same 60 threshold at 100 elements: 39 nonzero are sparse, 40 are not.
    EXPECT_TRUE(ChooseSparse(39, 100, 60));
    EXPECT_FALSE(ChooseSparse(40, 100, 60));
    EXPECT_TRUE(ChooseSparse(0, 0x7FFFFFFF, 60));
    EXPECT_FALSE(ChooseSparse(0, std::int64_t(0x7FFFFFFF) + 1, 60)); // positions would not fit 32 bits
}

TEST_F(WriteTest, AllZeroArrayIsSparseWithOneEmptyRecord) {
    auto records = WriteOne(Real("NULL", {50}, {}));
    ASSERT_EQ(records.size(), 5u); // name, description, set record, count, data
    EXPECT_EQ(hartest::StrAt(records[1], 4, 6), "RESPSE");
    // The count record starts with the nonzero total, here 0, and is padded with 80 blanks to 96
    // bytes.
    EXPECT_EQ(records[3].size(), 96u);
    EXPECT_EQ(IntsOf(records[3], 3), (std::vector<std::int32_t>{0, 4, 4}));
    EXPECT_EQ(hartest::StrAt(records[3], 16, 80), std::string(80, ' '));
    // One data record with 1 record left, 0 nonzero in all and 0 in this record: just the blank
    // prefix and three ints.
    EXPECT_EQ(IntsOf(records[4], 3), (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(records[4].size(), 16u);
}

TEST_F(WriteTest, SparseRecordsHoldAtMost2333Entries) {
    for (const int nonzero : {2333, 2334}) {
        std::vector<float> values(10000, 0.0f);
        for (int i = 0; i < nonzero; ++i)
            values[std::size_t(i) * 4] = float(i + 1);
        auto records = WriteOne(Real("SPAR", {10000}, values));
        const std::size_t first_data = 4;
        ASSERT_EQ(records.size(), nonzero == 2333 ? 5u : 6u);
        EXPECT_EQ(IntsOf(records[3], 1)[0], nonzero);
        // Each data record gives records left, the nonzero total and how many entries it holds;
        // 2333 fit in the first, so 2334 spills one into a second record.
        EXPECT_EQ(IntsOf(records[first_data], 3),
                  (std::vector<std::int32_t>{nonzero == 2333 ? 1 : 2, nonzero, 2333}));
        // The positions of all entries come first, then their values: 16 fixed bytes plus 4+4 per
        // entry, with the first value at byte 16+4*2333.
        EXPECT_EQ(records[first_data].size(), 16u + 8u * 2333u);
        EXPECT_EQ(I32At(records[first_data], 16), 1); // first position
        EXPECT_EQ(I32At(records[first_data], 20), 5); // every fourth value
        EXPECT_EQ(hartest::F32At(records[first_data], 16 + 4 * 2333), 1.0f);
        if (nonzero == 2334) {
            EXPECT_EQ(IntsOf(records[5], 3), (std::vector<std::int32_t>{1, 2334, 1}));
            // The 2334th nonzero sits at index 2333*4, position 9333.
            EXPECT_EQ(I32At(records[5], 16), 2333 * 4 + 1);
            EXPECT_EQ(hartest::F32At(records[5], 20), 2334.0f);
        }
    }
}

TEST_F(WriteTest, IntegerMatrixGoesAtMost7000ToARecord) {
    auto records = WriteOne(Ints("INTS", 3, 5000));
    ASSERT_EQ(records.size(), 5u);
    // The description record carries 2 and then the sizes 3 and 5000, starting at byte 80.
    EXPECT_EQ(IntsOf(records[1], 3, 80), (std::vector<std::int32_t>{2, 3, 5000}));
    // Records hold whole columns, as many as keep the count within 7000: 2333 columns of 3 rows is
    // 6999, so 5000 columns take three records, each headed by records left, the sizes, the row
    // range and the column range.
    const std::vector<std::vector<std::int32_t>> heads = {
        {3, 3, 5000, 1, 3, 1, 2333}, {2, 3, 5000, 1, 3, 2334, 4666}, {1, 3, 5000, 1, 3, 4667, 5000}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(IntsOf(records[2 + i], 7), heads[i]);
    // Values start after the 32-byte head and run down each column: (1,1)=100001, (2,1)=200001,
    // then at byte 44 (1,2)=100002; the third record opens at column 4667.
    EXPECT_EQ(I32At(records[2], 32), 100001);
    EXPECT_EQ(I32At(records[2], 36), 200001);
    EXPECT_EQ(I32At(records[2], 44), 100002);
    EXPECT_EQ(I32At(records[4], 32), 104667);
}

TEST_F(WriteTest, FullBlockShapes) {
    // Percent 100 forces FULL, so only the block split is tested.
    SetSparsePercent(100);
    // Blocks hold at most 7000 values: a 100*100 slice of 10000 splits into rows 1-70 and 71-100
    // of dimension 2, giving 200 blocks for 100 slices; 8000 splits into 7000+1000; 100 values fit
    // in one block.
    const struct {
        std::vector<std::int32_t> sizes;
        std::size_t blocks;
        std::vector<std::int32_t> first_bounds, last_bounds;
    } cases[] = {
        {{100, 100, 100},
         200,
         {400, 1, 100, 1, 70, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {2, 1, 100, 71, 100, 100, 100, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{8000},
         2,
         {4, 1, 7000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {2, 7001, 8000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{10, 10},
         1,
         {2, 1, 10, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {2, 1, 10, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        std::int64_t total = 1;
        for (auto s : c.sizes)
            total *= s;
        std::vector<float> values(static_cast<std::size_t>(total));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = float(i + 1);
        auto records = WriteOne(Real("BLKS", c.sizes, values));
        const std::size_t data_start = 3; // name, description, set record
        // After the count record, each block adds a bounds record and a data record.
        ASSERT_EQ(records.size(), data_start + 1 + 2 * c.blocks);
        // The count record starts with how many data records follow counting itself: 2 per block
        // plus 1.
        EXPECT_EQ(I32At(records[data_start], 4), std::int32_t(2 * c.blocks + 1));
        EXPECT_EQ(IntsOf(records[data_start + 1], 15), c.first_bounds);
        EXPECT_EQ(IntsOf(records[records.size() - 2], 15), c.last_bounds);
        EXPECT_EQ(I32At(records.back(), 4), 1);
        std::size_t most = 0;
        for (std::size_t i = data_start + 2; i < records.size(); i += 2)
            most = std::max(most, records[i].size());
        // 8 bytes of blank prefix and count, plus 7000 four-byte floats.
        EXPECT_LE(most, 28008u);
        // The values follow in file order across blocks.
        float expected = 1;
        bool in_order = true;
        // Values were 1, 2, 3 ... in storage order, so reading the data records from byte 8 must
        // count up without a gap.
        for (std::size_t i = data_start + 2; i < records.size(); i += 2)
            for (std::size_t off = 8; off < records[i].size(); off += 4)
                in_order &= hartest::F32At(records[i], off) == expected++;
        EXPECT_TRUE(in_order);
    }
}

TEST_F(WriteTest, SetRecordsOfKnownSets) {
    auto h = Real("COMS", {2, 2}, {1, 2, 3, 4});
    PStrVec com;
    ASSERT_TRUE(AllocPStrVec(com, 2));
    com[1] = "food";
    com[2] = "manufactures";
    ASSERT_TRUE(StoreSetDetails2(*h, 1, "COM", 2, &com));
    ASSERT_TRUE(StoreSetDetails2(*h, 2, "COM", 2, &com));
    h->RE.CoefName = "flows";
    h->RE.elno[1] = h->RE.elno[2] = 2;
    auto records = WriteOne(std::move(h));
    ASSERT_EQ(records.size(), 7u); // name, description, set record, element names, three data records
    EXPECT_EQ(hartest::StrAt(records[1], 4, 6), "REFULL");
    const Bytes& set = records[2];
    const std::size_t a = 2;
    // The set record is 36 fixed bytes plus 17 per dimension: a 12-character set name, one k/u
    // flag and one 32-bit int.
    ASSERT_EQ(set.size(), 36 + 17 * a);
    EXPECT_EQ(IntsOf(set, 3), (std::vector<std::int32_t>{1, -1, 2}));
    EXPECT_EQ(hartest::StrAt(set, 16, 12), "flows       ");
    EXPECT_EQ(I32At(set, 28), -1);
    EXPECT_EQ(hartest::StrAt(set, 32, 24), "COM         COM         ");
    // 'k' marks each dimension whose elements are known; both dimensions use COM, whose names are
    // written once, in the single element-names record.
    EXPECT_EQ(hartest::StrAt(set, 56, 2), "kk");
    EXPECT_EQ(I32At(set, 58), 2); // not aligned
    EXPECT_EQ(I32At(set, 66), 0);
    EXPECT_EQ(IntsOf(records[3], 3), (std::vector<std::int32_t>{1, 2, 2}));
    // Element names are padded to 12 characters each.
    EXPECT_EQ(hartest::StrAt(records[3], 16, 24), "food        manufactures");
}

TEST_F(WriteTest, UnknownSetsAreNamedAndInvalidDetailsGiveRL) {
    auto records = WriteOne(Real("UNKN", {3, 4}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(hartest::StrAt(records[1], 4, 2), "RE");
    // With no set details, each dimension is named Unk followed by its size and flagged 'u'.
    EXPECT_EQ(hartest::StrAt(records[2], 32, 24), "Unk3        Unk4        ");
    EXPECT_EQ(hartest::StrAt(records[2], 56, 2), "uu");
    EXPECT_EQ(I32At(records[2], 28), -1); // stknow

    auto h = Real("NOKN", {3}, {1, 2, 3});
    // Clearing acdmkn makes the header RL and drops its set record.
    h->RE.acdmkn = false;
    records = WriteOne(std::move(h));
    ASSERT_EQ(records.size(), 5u); // no set record
    EXPECT_EQ(hartest::StrAt(records[1], 4, 2), "RL");
}

TEST_F(WriteTest, BookkeepingAndOrder) {
    HarFilePtr image;
    ASSERT_TRUE(NewHarFile(image, "Ignored", "then"));
    std::vector<HeaderPtr> headers;
    headers.push_back(Real("BBBB", {1}, {1}));
    headers.push_back(Strings("xxab", {"mine"}, 4));
    headers.push_back(Real("AAAA", {1}, {2}));
    headers.push_back(Strings("XXFF", {"no"}, 2));
    for (auto& h : headers)
        ASSERT_TRUE(AddHeaderNil(image.get(), h));
    image->Headers.push_back(Strings("xxzz", {"raw"}, 3)); // not completed: the name is still lower case
    const std::vector<std::string> lines = {"line one"};
    ASSERT_TRUE(AddHistoryLines(*image, lines));
    // The program name and date passed here, not those given to NewHarFile, end up in XXCR and
    // XXCD.
    ASSERT_TRUE(WriteHarFile(path(), "Prog", "01/02/26 03:04:05", *image));
    bool fujitsu = false;
    auto records = AllRecords(&fujitsu);
    EXPECT_TRUE(fujitsu);
    std::vector<std::string> names;
    for (const auto& r : records)
        if (r.size() == 4) names.push_back(hartest::StrAt(r, 0, 4));
    // The four bookkeeping headers come first, then the other XX names upper-cased, then the rest
    // in the order added; XXFF is not among the written names.
    EXPECT_EQ(names,
              (std::vector<std::string>{"XXCD", "XXCR", "XXCP", "XXHS", "XXAB", "XXZZ", "BBBB", "AAAA"}));

    HarFilePtr back;
    ASSERT_TRUE(ReadHarFile(path(), back));
    EXPECT_EQ(back->XXCD->StringRec[1], "at 01/02/26 03:04:05");
    EXPECT_EQ(back->XXCD->LongName, "Creation Date and Time");
    EXPECT_EQ(back->XXCR->StringRec[1], "Prog");
    EXPECT_EQ(back->XXCR->StringRec[2], "HARFILE 4/Jan/2010");
    EXPECT_EQ(back->XXCP->StringRec[1], std::string(CompilerTag()));
    // The default history line stays first and the added line follows it.
    EXPECT_EQ(back->XXHS->NumStrings, 2);
    EXPECT_EQ(back->XXHS->StringRec[2], "line one");
}

TEST_F(WriteTest, NameProblemsWriteNothing) {
    const struct {
        std::vector<std::string> names;
        std::string message;
    } cases[] = {
        {{"ab", "AB"}, "Header \"AB  \" appears twice, at positions 1 and 2 [WriteHarFile]"},
        {{"AAAA", "BBBB", "A-B"},
         "Header no 3, \"A-B \" is illegal: \r\nHeader must only contain letters A-Z or digits 0-9 "
         "[WriteHarFile]"},
    };
    // Each name finding is returned with the writer's tag appended, with positions counting from
    // 1, and no file is created.
    for (const auto& c : cases) {
        HarFilePtr image;
        ASSERT_TRUE(NewHarFile(image, "T", "now"));
        for (const auto& n : c.names) {
            HeaderPtr h = Strings("tmp", {"x"}, 1);
            h->Name = n;
            image->Headers.push_back(std::move(h));
        }
        EXPECT_EQ(WriteHarFile(path(), "T", "now", *image).message(), c.message);
        EXPECT_FALSE(std::filesystem::exists(path()));
    }
}

TEST_F(WriteTest, FailedWriteKeepsThePreviousFile) {
    // An existing target must come through a failed write unchanged.
    hartest::WriteBytes(path(), {'o', 'l', 'd'});
    HarFilePtr image;
    ASSERT_TRUE(NewHarFile(image, "T", "now"));
    PStrVec lines;
    ASSERT_TRUE(AllocPStrVec(lines, 1));
    lines[1] = "wide";
    ASSERT_TRUE(Create1C(image->XXHS, "XXHS", "File History", 80, 1, lines));
    // History strings longer than 60 are refused before anything is written.
    EXPECT_EQ(WriteHarFile(path(), "T", "now", *image).message(),
              "History strings are of length 80 should be 60. [WriteHarFile]");
    EXPECT_EQ(hartest::ReadBytes(path()), (Bytes{'o', 'l', 'd'}));
    // One entry, out.har itself: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

    auto bad_type = Real("BADT", {1}, {1});
    bad_type->HeadType = "DE";
    ASSERT_TRUE(CreateHistoryHeader(*image) || true);
    // With XXHS cleared, the failure comes from BADT's type instead, with each level adding its
    // tag to the message.
    image->XXHS.reset();
    image->Headers.push_back(std::move(bad_type));
    EXPECT_EQ(WriteHarFile(path(), "T", "now", *image).message(),
              "unknown header type: \"DE\" [WriteHead:BADT] [WriteHarFile]");
    EXPECT_EQ(hartest::ReadBytes(path()), (Bytes{'o', 'l', 'd'}));
}

// A write that runs into the file-size limit part way through, in a child process so that the limit
// does not touch the test runner.
TEST_F(WriteTest, WriteFailingPartWayLeavesNoTruncatedFile) {
    hartest::WriteBytes(path(), {'o', 'l', 'd'});
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit makes the write call fail instead of ending
        // the process, so the error reaches WriteHarFile.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Percent 100 keeps the million values FULL, about 4,000,000 bytes, far past the 64 KiB
        // limit, on the path the expected message names.
        SetSparsePercent(100);
        HarFilePtr image;
        if (!NewHarFile(image, "T", "now")) ::_exit(3);
        HeaderPtr big = Real("BIG", {1000000}, std::vector<float>(1000000, 1.0f));
        if (!AddHeaderNil(image.get(), big)) ::_exit(3);
        auto st = WriteHarFile(path(), "T", "now", *image);
        const bool expected = st.message() == "cannot write to disk (probably no space): File too large "
                                              "[WriteRecBuf] [WriteRealFull] [WriteRLData] "
                                              "[WriteHead:BIG ] [WriteHarFile]";
        // _exit skips the test framework's shutdown in the child; 0 means the expected message, 2
        // another message, and 3 a failed setup.
        if (!expected) std::fprintf(stderr, "%s\n", st.message().c_str());
        ::_exit(expected ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent checks that the old bytes survive and that no partial or temporary file remains.
    EXPECT_EQ(hartest::ReadBytes(path()), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// Whoever else uses the folder: a link planted at a temporary name the writer once used, or at the
// target itself, is never written through; a target that is not a regular file is refused and left.
TEST_F(WriteTest, OtherUsersOfTheFolderLoseNothing) {
    // victim is an unrelated file in the same folder; links to it are planted at the target and at
    // two temporary-looking names.
    hartest::WriteBytes(dir_.file("victim"), {'v'});
    const std::string planted[] = {dir_.file(".out.har." + std::to_string(::getpid()) + ".0.tmp"),
                                   dir_.file("out.har.tmp~")};
    for (const auto& link : planted)
        std::filesystem::create_symlink(dir_.file("victim"), link);
    std::filesystem::create_symlink(dir_.file("victim"), dir_.file("out.har"));
    HarFilePtr image;
    ASSERT_TRUE(NewHarFile(image, "T", "now"));
    ASSERT_TRUE(WriteHarFile(dir_.file("out.har"), "T", "now", *image));
    EXPECT_EQ(hartest::ReadBytes(dir_.file("victim")), Bytes{'v'});
    // The target link is replaced by a regular file rather than followed, and the planted links
    // stay where they were.
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.file("out.har")));
    HarFilePtr back;
    EXPECT_TRUE(ReadHarFile(dir_.file("out.har"), back));
    for (const auto& link : planted)
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;

    ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir_.file("device"));
    for (const char* name : {"fifo", "device"}) {
        const std::string target = dir_.file(name);
        const auto before = std::filesystem::symlink_status(target).type();
        // A FIFO and a link to a device are refused with the not-a-regular-file message and left
        // untouched.
        EXPECT_EQ(WriteHarFile(target, "T", "now", *image).message(),
                  "Can't create file: " + target + " (not a regular file) [CreateLaheyFile] [WriteHarFile]");
        EXPECT_EQ(std::filesystem::symlink_status(target).type(), before);
    }
    // victim, the two planted links, out.har, fifo and device: six entries, nothing extra.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 6);
}

TEST_F(WriteTest, RoundTripEveryTypeInBothFramings) {
    for (const bool fujitsu : {false, true}) {
        HarFilePtr image;
        ASSERT_TRUE(NewHarFile(image, "T", "now"));
        image->IsFujitsu = fujitsu;
        // Two nonzero values out of 40 make this header SPSE at the default 60.
        std::vector<float> sparse(40, 0.0f);
        sparse[3] = -1.5f;
        sparse[39] = 8;
        HeaderPtr headers[] = {Strings("STRS", {"one", "two", ""}, 5), Ints("INTS", 4, 3),
                               Real("FULL", {2, 3, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                               Real("SPSE", {8, 5}, sparse)};
        auto com = Real("SETS", {2}, {5, 6});
        PStrVec names;
        ASSERT_TRUE(AllocPStrVec(names, 2));
        names[1] = "a1";
        names[2] = "b2";
        ASSERT_TRUE(StoreSetDetails2(*com, 1, "AB", 2, &names));
        for (auto& h : headers)
            ASSERT_TRUE(AddHeaderNil(image.get(), h));
        ASSERT_TRUE(AddHeaderNil(image.get(), com));
        ASSERT_TRUE(WriteHarFile(path(), "T", "now", *image));

        HarFilePtr back;
        ASSERT_TRUE(ReadHarFile(path(), back));
        EXPECT_EQ(back->IsFujitsu, fujitsu);
        // Only the five added headers count; the bookkeeping headers are held in their own
        // members.
        ASSERT_EQ(back->NumHeaders(), 5);
        const auto& h = back->Headers;
        EXPECT_EQ(h[0]->StringRec[2], "two");
        EXPECT_EQ(h[0]->LenString, 5);
        EXPECT_EQ(h[1]->IntArr.at(4, 3), 400003);
        // {1,2,1} is the highest index in each of the sizes 2, 3 and 2, so it holds the last
        // value, 12.
        EXPECT_EQ(h[2]->HeadMat.at({1, 2, 1, 0, 0, 0, 0}), 12.0f);
        EXPECT_EQ(h[2]->StoreMethod, "FULL");
        EXPECT_EQ(h[2]->SizeText, "2*3*2"); // the "Unk" names are blanked again
        EXPECT_EQ(h[3]->StoreMethod, "SPSE");
        EXPECT_EQ(h[3]->HeadMat.values()[3], -1.5f);
        EXPECT_EQ(h[3]->HeadMat.values()[39], 8.0f);
        EXPECT_EQ(h[4]->SizeText, "AB");
        // The set stored for dimension 1 is read back in slot 7, with 'k' in RDelst[1].
        EXPECT_EQ(h[4]->SetElements[7][2], "b2");
        EXPECT_EQ(h[4]->RE.RDelst[1], 'k');

        // Writing what was read gives the same framing again.
        ASSERT_TRUE(WriteHarFile(dir_.file("again.har"), "T", "now", *back));
        // Starting from the opposite value proves that SplitRecords set the flag.
        bool again_fujitsu = !fujitsu;
        std::vector<Bytes> records;
        ASSERT_TRUE(
            hartest::SplitRecords(hartest::ReadBytes(dir_.file("again.har")), again_fujitsu, records));
        EXPECT_EQ(again_fujitsu, fujitsu);
    }
}

TEST_F(WriteTest, SixtyFourBitArraysAreWrittenAsFourByteReals) {
    // A hand-built file with a DE header of two 8-byte reals; reading it gives an RE header.
    hartest::File f(false);
    f.name("DBLE").desc("DE", "FULL", "doubles", {7, 2, 1, 1, 1, 1, 1, 1});
    f.add(hartest::Rec()
              .blanks()
              .i32s({0, -1, 1})
              .str("coef", 12)
              .i32(-1)
              .str("PAIR", 12)
              .raw("u")
              .i32(2)
              .i32(0));
    f.add(hartest::Rec().blanks().i32s({3, 7, 2, 1, 1, 1, 1, 1, 1}));
    f.add(hartest::Rec().blanks().i32s({2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Data record: remaining count 1, then two 64-bit values.
    f.add(hartest::Rec().blanks().i32(1).f64(1.25).f64(-2));
    f.write(dir_.file("in.har"));
    HarFilePtr image;
    ASSERT_TRUE(ReadHarFile(dir_.file("in.har"), image));
    ASSERT_EQ(image->Headers[0]->HeadType, "RE");
    ASSERT_TRUE(WriteHarFile(path(), "T", "now", *image));
    auto records = RecordsOfLastHeader();
    EXPECT_EQ(hartest::StrAt(records[1], 4, 6), "REFULL");
    // Written back as 4-byte floats: 4 blank bytes, the count and two floats make 16 bytes.
    ASSERT_EQ(records.back().size(), 16u);
    EXPECT_EQ(hartest::F32At(records.back(), 8), 1.25f);
    EXPECT_EQ(hartest::F32At(records.back(), 12), -2.0f);
    bool fujitsu = true;
    AllRecords(&fujitsu);
    EXPECT_FALSE(fujitsu); // Old Lahey in, Old Lahey out
}

TEST(Settings, UseSparseFromTheSettingsFile) {
    hartest::TempDir dir;
    const std::string ini = dir.file("TARNEX.ini");
    const struct {
        std::string text;
        std::optional<bool> value;
    } cases[] = {
        {"[TARNEX]\r\nUseSparse=false\r\n", false},
        {"[tarnex]\nusesparse = No\n", false},
        {"[TARNEX]\nUseSparse=0\n", false},
        {"[TARNEX]\nUseSparse=YES\n", true},
        {"[Other]\nUseSparse=false\n", std::nullopt},
        {"[TARNEX]\nUseSparse=maybe\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        hartest::WriteBytes(ini, Bytes(c.text.begin(), c.text.end()));
        EXPECT_EQ(tarnex::ReadTarnexBool(ini, "UseSparse"), c.value) << c.text;
    }
    EXPECT_EQ(tarnex::ReadTarnexBool(dir.file("absent.ini"), "UseSparse"), std::nullopt);

    hartest::WriteBytes(ini, Bytes{'[', 'T', 'A', 'R', 'N', 'E', 'X', ']', '\n', 'U', 's', 'e', 'S',
                                   'p', 'a', 'r', 's', 'e', '=', 'f', 'a', 'l',  's', 'e', '\n'});
    {
        // TARNEX_CONFIG names the settings file that UseSparseSetting reads; a false there turns
        // sparse off, while an absent file leaves the default, true.
        const tarnex::test::ScopedEnv config("TARNEX_CONFIG", ini);
        EXPECT_EQ(tarnex::TarnexConfigPath(), ini);
        EXPECT_FALSE(UseSparseSetting());
    }
    {
        const tarnex::test::ScopedEnv config("TARNEX_CONFIG", dir.file("absent.ini"));
        EXPECT_TRUE(UseSparseSetting());
    }
    // A settings file that never ends is not read: the default applies.
    const tarnex::test::ScopedEnv config("TARNEX_CONFIG", "/dev/zero");
    // The refusal is reported on stderr, naming the path and the reason.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(UseSparseSetting());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings file /dev/zero ignored: not a regular file\n");
}

TEST(DateText, UsesTheLocaleFormats) {
    {
        // UTC and the C locale pin the text, so time 0 reads 01/01/70 00:00:00.
        const tarnex::test::ScopedEnv tz("TZ", "UTC");
        const tarnex::test::ScopedEnv locale("LC_ALL", "C");
        ::tzset();
        EXPECT_EQ(DateTimeText(0), "01/01/70 00:00:00");
        EXPECT_FALSE(LocalDateTimeText().empty());
    }
    ::tzset();
}

} // namespace
} // namespace har
