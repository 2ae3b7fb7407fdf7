// Reading of V3-layout headers into the V1 model: accepted type words, value conversion, set
// information, the refusals, and hostile sizes. Fixtures come from the test-side V3 writer.
#include "harlib/checked_memory.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_read_v3.hpp"
#include "test_support/v3_fixture.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hartest::AddRecords;
using hartest::AddV3;
using hartest::Body;
using hartest::Bytes;
using hartest::File;
using hartest::Rec;
using hartest::V3Dim;
using hartest::V3Header;
using hartest::V3Records;

// Builds a fresh file path under the test temp directory. The process id keeps parallel test
// processes apart, and the atomic counter gives each call within one process its own name.
std::string TempPath() {
    static std::atomic<int> counter{0};
    return (std::filesystem::path(testing::TempDir()) /
            ("v3_read_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".har"))
        .string();
}

// The status starts as ok and the header starts empty, so a failed read shows up as a failing
// status with no header.
struct ReadOutcome {
    har::Status status = har::Status::ok();
    har::HeaderPtr header;
};

// Writes the fixture, reads the one header with the given name, and deletes the file before
// returning, on failure as well as on success. V3Accept asks for "v3hd" and still expects the
// header named "V3HD", so the name lookup is expected to ignore case.
ReadOutcome ReadNamed(const File& file, const std::string& name) {
    const std::string path = TempPath();
    file.write(path);
    ReadOutcome out;
    out.status = har::ReadHeaderFromHarFile(path, name, out.header);
    std::filesystem::remove(path);
    return out;
}

// Narrows each double to float, which is the width HeadMat holds. For example, 1.0 / 3.0 becomes
// the nearest float, so the expected values compare exactly with what the reader stores.
std::vector<float> Floats(std::initializer_list<double> values) {
    std::vector<float> out;
    for (double v : values)
        out.push_back(float(v));
    return out;
}

// ---- Accepted headers -------------------------------------------------------------------------

struct AcceptCase {
    const char* name;
    V3Header header;
    std::string type;                 // HeadType after reading
    // Slot 0 holds the number of V3 sizes and the sizes fill the slots from 7 downward. For
    // example, sizes {3, 2} give {2, 1, 1, 1, 1, 1, 2, 3}, and unused slots stay 1.
    std::array<std::int32_t, 8> dims; // Dims[0..7]
    bool has_set_info;
    std::vector<float> reals;                       // HeadMat values in file order ("RE")
    std::vector<std::int32_t> ints;                 // IntArr in column order ("2I")
    // Without set information the names are empty strings. A dimension of kind 'e' reads with its
    // element name standing as the set name, as in the "de" case where "south" appears here.
    std::vector<std::string> set_names;             // SetNames of slots 7, 6, ...
    std::vector<std::vector<std::string>> elements; // SetElements[1..] of slots 7, 6, ...
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

// Every fixture header is named V3HD, which is the name that ReadNamed and the refusal messages
// rely on. Values are given in file order.
V3Header Make(std::string type, std::vector<std::int64_t> sizes, std::vector<double> values) {
    V3Header h;
    h.name = "V3HD";
    h.type = std::move(type);
    h.sizes = std::move(sizes);
    h.values = std::move(values);
    return h;
}

// Adds a coefficient name and one V3Dim per size, in the same order as the sizes.
V3Header WithSets(V3Header h, std::string coefficient, std::vector<V3Dim> dims) {
    h.coefficient = std::move(coefficient);
    h.dims = std::move(dims);
    return h;
}

// Spreads the values over several value records of at most per_record values each. For example,
// five values at 2 per record become records holding {1, 2}, {3, 4} and {5}.
V3Header Split(V3Header h, std::size_t per_record) {
    h.values_per_record = per_record;
    return h;
}

// Two known sets of kind 'k', with two and three elements. They are reused wherever a dimension of
// size 2 or 3 needs set information.
const V3Dim kReg{"REG", 'k', {"north", "south"}, "", 0};
const V3Dim kCom{"COM", 'k', {"agr", "man", "ser"}, "", 0};

// Integer cases leave set_names and elements empty because the integer branch of the test never
// checks sets. Even "ie_with_set" only checks that HasSetInfo is set.
const std::vector<AcceptCase> kAcceptCases = {
    {"rl_two_dims",
     Make("rl", {3, 2}, {1, 2, 3, 4, 5, 6}),
     "RE",
     {2, 1, 1, 1, 1, 1, 2, 3},
     false,
     Floats({1, 2, 3, 4, 5, 6}),
     {},
     {"", ""},
     {}},
    {"rl_no_dims", Make("rl", {}, {7.5}), "RE", {0, 1, 1, 1, 1, 1, 1, 1}, false, Floats({7.5}), {}, {}, {}},
    {"rl_split_over_records",
     Split(Make("rl", {5}, {1, 2, 3, 4, 5}), 2),
     "RE",
     {1, 1, 1, 1, 1, 1, 1, 5},
     false,
     Floats({1, 2, 3, 4, 5}),
     {},
     {""},
     {}},
    {"dl_64bit_values",
     Make("dl", {4}, {0.1, 1e10, -2.5, 1.0 / 3.0}),
     "RE",
     {1, 1, 1, 1, 1, 1, 1, 4},
     false,
     Floats({0.1, 1e10, -2.5, 1.0 / 3.0}),
     {},
     {""},
     {}},
    {"re_three_dims_with_sets",
     WithSets(Make("re", {2, 3, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), "FLOW", {kReg, kCom, kReg}),
     "RE",
     {3, 1, 1, 1, 1, 2, 3, 2},
     true,
     Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
     {},
     {"REG", "COM", "REG"},
     {{"north", "south"}, {"agr", "man", "ser"}, {"north", "south"}}},
    {"de_with_single_element_dimension",
     WithSets(Make("de", {3, 1}, {1.5, 2.5, 3.5}), "PRICE", {kCom, V3Dim{"REG", 'e', {}, "south", 2}}),
     "RE",
     {2, 1, 1, 1, 1, 1, 1, 3},
     true,
     Floats({1.5, 2.5, 3.5}),
     {},
     {"COM", "south"},
     {{"agr", "man", "ser"}, {"south"}}},
    {"il_two_dims",
     Make("il", {4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}),
     "2I",
     {2, 1, 1, 1, 1, 1, 2, 4},
     false,
     {},
     {1, 2, 3, 4, 5, 6, 7, 8},
     {},
     {}},
    {"ie_with_set",
     WithSets(Make("ie", {2}, {-7, 9}), "MAP", {kReg}),
     "2I",
     {1, 1, 1, 1, 1, 1, 1, 2},
     true,
     {},
     {-7, 9},
     {},
     {}},
};

// Each case runs with both File flavours, which the test names call fujitsu and lahey.
class V3Accept : public ::testing::TestWithParam<std::tuple<AcceptCase, bool>> {};

TEST_P(V3Accept, ReadsIntoV1Model) {
    const auto& [c, fujitsu] = GetParam();
    File file(fujitsu);
    // A 1C header before the V3 header and a 2I header after it make the reader skip a header and
    // then stop at the right boundary.
    file.header1C("AREG", "before", {"a", "b"}, 12);
    AddV3(file, c.header);
    file.header2I("REGM", 2, 1, {1, 2});

    const ReadOutcome read = ReadNamed(file, "v3hd");
    ASSERT_TRUE(read.status) << read.status.message();
    ASSERT_TRUE(read.header);
    const har::HeaderRec& h = *read.header;
    EXPECT_EQ(h.Name, "V3HD");
    EXPECT_EQ(h.HeadType, c.type);
    EXPECT_EQ(h.FileType, c.header.type);
    EXPECT_TRUE(h.IsV3);
    EXPECT_EQ(h.HasSetInfo, c.has_set_info);
    // Only type RE counts as real data; 2I does not.
    EXPECT_EQ(h.IsRealData, c.type == "RE");
    EXPECT_EQ(h.Dims, c.dims);
    EXPECT_EQ(h.V3Info.V3Header, "V3HD");
    // Counts the sizes in the file, so "rl_no_dims" gives 0.
    EXPECT_EQ(h.V3Info.V3NumDims, std::int32_t(c.header.sizes.size()));

    if (c.type == "RE") {
        const auto values = h.HeadMat.values();
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), c.reals);
        EXPECT_EQ(h.HeadMat.BadCount, 0);
        for (std::size_t i = 0; i < c.set_names.size(); ++i)
            EXPECT_EQ(h.SetNames[7 - i], c.set_names[i]) << "dimension " << i + 1;
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            const har::PStrVec& v = h.SetElements[7 - i];
            ASSERT_FALSE(v.is_nil()) << "dimension " << i + 1;
            // The element list starts at index 1, so entry 0 is skipped before comparing.
            EXPECT_EQ(std::vector<std::string>(v.span().begin() + 1, v.span().end()), c.elements[i]);
        }
    } else {
        // A missing size reads as 1, so a one-dimensional integer header has Dim2 = 1.
        const std::int32_t dim1 = std::int32_t(c.header.sizes.size() > 0 ? c.header.sizes[0] : 1);
        const std::int32_t dim2 = std::int32_t(c.header.sizes.size() > 1 ? c.header.sizes[1] : 1);
        EXPECT_EQ(h.Dim1, dim1);
        EXPECT_EQ(h.Dim2, dim2);
        std::vector<std::int32_t> got;
        // The first index runs fastest. For a 4 by 2 header, file values 1..8 fill column 1 with
        // 1..4 and column 2 with 5..8.
        for (std::int32_t i2 = 1; i2 <= dim2; ++i2)
            for (std::int32_t i1 = 1; i1 <= dim1; ++i1)
                got.push_back(h.IntArr.at(i1, i2));
        EXPECT_EQ(got, c.ints);
    }
}

// Names each instance after the case, with a suffix for the File flavour.
INSTANTIATE_TEST_SUITE_P(TypeWords, V3Accept,
                         ::testing::Combine(::testing::ValuesIn(kAcceptCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_fujitsu" : "_lahey");
                         });

// A file mixing layouts reads whole, and the headers after a V3 header are found where they should be.
TEST(V3Read, WholeFileWithBothLayouts) {
    // Reads the whole file, not a single header, so the position after each V3 header must be
    // exactly where the next header starts.
    for (bool fujitsu : {false, true}) {
        File file(fujitsu);
        AddV3(file, WithSets(Make("re", {2, 3}, {1, 2, 3, 4, 5, 6}), "FLOW", {kReg, kCom}));
        file.header1C("AREG", "names", {"x", "y"}, 8);
        AddV3(file, Make("il", {3}, {3, 1, 2}));
        const std::string path = TempPath();
        file.write(path);
        har::HarFilePtr image;
        const har::Status st = har::ReadHarFile(path, image);
        std::filesystem::remove(path);
        ASSERT_TRUE(st) << st.message();
        ASSERT_EQ(image->NumHeaders(), 3);
        EXPECT_EQ(image->Headers[0]->HeadType, "RE");
        // The set names of the two dimensions are joined with '*' in dimension order.
        EXPECT_EQ(image->Headers[0]->SizeText, "REG*COM");
        EXPECT_EQ(image->Headers[1]->HeadType, "1C");
        EXPECT_EQ(image->Headers[2]->HeadType, "2I");
        // Indexing is 1-based: the values {3, 1, 2} put 2 at index 3.
        EXPECT_EQ(image->Headers[2]->IntArr.at(3, 1), 2);
    }
}

// Infinities and NaNs of either width, and 64-bit values beyond the 32-bit range, become the substitute.
TEST(V3Read, BadValuesAreReplacedAndCounted) {
    // For "rl", inf and nan give 2 bad values out of 4. For "dl", the extra 1e300 lies beyond the
    // float range and is also replaced, so the count is 3. That is why the expected count is size
    // - 2 in both cases.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const char* type : {"rl", "dl"}) {
        File file(true);
        std::vector<double> values = {1, inf, nan, 2};
        if (std::string(type) == "dl") values.push_back(1e300);
        AddV3(file, Make(type, {std::int64_t(values.size())}, values));
        const ReadOutcome read = ReadNamed(file, "V3HD");
        ASSERT_TRUE(read.status) << read.status.message();
        const auto got = read.header->HeadMat.values();
        EXPECT_EQ(got[0], 1.0f);
        EXPECT_EQ(got[1], har::BadValueSubstitute);
        EXPECT_EQ(got[2], har::BadValueSubstitute);
        EXPECT_EQ(got[3], 2.0f);
        EXPECT_EQ(read.header->HeadMat.BadCount, std::int64_t(values.size()) - 2) << type;
    }
}

// ---- Refusals -----------------------------------------------------------------------------------

struct RefuseCase {
    const char* name;
    // Built through a function so that each flavour of the loop gets its own fresh records.
    std::function<std::vector<Bytes>()> records; // all records of the header named V3HD
    std::string message;                         // the whole message ReadHeaderFromHarFile gives
};

void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Bytes> RecordsOf(V3Header h) {
    return V3Records(h);
}

// at() throws if the index lies past the last record, so a fixture that points at the wrong record
// fails loudly.
std::vector<Bytes> Replace(V3Header h, std::size_t index, const Rec& rec) {
    auto records = V3Records(h);
    records.at(index) = rec.bytes();
    return records;
}

// As the refusal cases show, the second width is the long name, the third the set name, the fourth
// the set element, and the fifth the coefficient.
V3Header Widths(V3Header h, hartest::V3Widths w) {
    h.widths = w;
    return h;
}

// Every refusal message ends with this tag.
const std::string kTail = " [ReadHeaderFromHarFile:V3HD]";

// Messages are compared whole, so any change to this text, including its spelling, makes every
// case built from it fail.
std::string NotYet(const std::string& word, const std::string& reason) {
    return "At header V3HD\nCannnot yet process this V3 Data Type \"" + word + "\" at header V3HD\n" +
           reason +
           " [CouldBeV1Header]\nYou may need a later program version to read this file [GetHeaderDetails]" +
           kTail;
}

// Each tag names a step on the failing path, innermost first.
std::string BadInfo(const std::string& reason) {
    return reason + " [ReadHAV3Info] [GetDesc] [GetHeaderDetails]" + kTail;
}

std::string BadData(const std::string& reason) {
    return reason + " [ReadV3Data] [ReadHeaderData:V3HD]" + kTail;
}

std::string SetNames(const std::string& reason) {
    return "At header V3HD\n" + reason + " [GetHarStrings] [GetOrgREData] [GetREData] [GetHeaderDetails]" +
           kTail;
}

// The data records of an "rl" header start at this position; for an "re" header with one known set,
// the set record is here, followed by the three records of its element names.
constexpr std::size_t kData = hartest::kV3FirstAfterHead;

// A value record may hold bytes beyond its values. Records holding exactly their values go straight into
// the array, the others through the buffer; the values are the same either way.
TEST(V3Read, ValueRecordsWithSpareBytes) {
    // kData + 3 is the second value record, which holds 3 and 4. The replacement says it has 2
    // values but carries a third float, 99. The expected result 1..5 shows that the spare float is
    // dropped.
    for (const bool fujitsu : {false, true}) {
        File file(fujitsu);
        AddRecords(file, Replace(Split(Make("rl", {5}, {1, 2, 3, 4, 5}), 2), kData + 3,
                                 Body().i64(0).i64(2).i64(0).f32(3).f32(4).f32(99)));
        const ReadOutcome read = ReadNamed(file, "V3HD");
        ASSERT_TRUE(read.status) << read.status.message();
        const auto got = read.header->HeadMat.values();
        EXPECT_EQ(std::vector<float>(got.begin(), got.end()), Floats({1, 2, 3, 4, 5}));
    }
}

// Each case replaces or removes records of an otherwise valid header, so that exactly one check
// fails.
const std::vector<RefuseCase> kRefuseCases = {
    {"cl_string_type", [] { return RecordsOf(Make("cl", {2}, {})); },
     NotYet("cl", "v3 string type not yet supported")},
    {"ce_string_type", [] { return RecordsOf(Make("ce", {2}, {})); },
     NotYet("ce", "v3 string type not yet supported")},
    {"il_three_dims",
     [] {
         // Integer headers allow at most two dimensions, so three are refused before any data is
         // read.
         return RecordsOf(Make("il", {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}));
     },
     NotYet("il", "Number of dimensions 3 exceeds current limit=2")},
    {"long_name_width_80",
     [] {
         // A long-name width of 80 is above the limit of 70. The next three cases do the same for
         // the other widths.
         return RecordsOf(Widths(Make("rl", {1}, {1}), {12, 80, 12, 12, 12}));
     },
     NotYet("rl", "Longname length 80 exceeds current limit=70")},
    {"coefficient_width_13",
     [] {
         return RecordsOf(Widths(Make("rl", {1}, {1}), {12, 70, 12, 12, 13}));
     },
     NotYet("rl", "Coefficient name length 13 exceeds current limit=12")},
    {"set_name_width_20",
     [] {
         return RecordsOf(Widths(Make("rl", {1}, {1}), {12, 70, 20, 12, 12}));
     },
     NotYet("rl", "Set name length 20 exceeds current limit=12")},
    {"element_width_13",
     [] {
         return RecordsOf(Widths(Make("rl", {1}, {1}), {12, 70, 12, 13, 12}));
     },
     NotYet("rl", "Set element length 13 exceeds current limit=12")},
    {"unknown_type_word", [] { return RecordsOf(Make("xl", {1}, {1})); },
     "At header V3HD\nUnrecognized V3 Data Type xl [GetHeaderDetails]" + kTail},
    {"rl_eight_dims",
     [] {
         // This passes CouldBeV1Header, where "rl" allows up to 17 dimensions. It fails later,
         // because Dims keeps slot 0 for the count and has only seven slots left for sizes.
         return RecordsOf(Make("rl", {1, 1, 1, 1, 1, 1, 1, 2}, {1, 2}));
     },
     "Too many dimensions [TransferV3Data] [ReadHeaderData:V3HD]" + kTail},
    {"re_eight_dims_known_sets",
     [] {
         // Eight known sets of one element each, with the last widened to two elements so that it
         // matches the final size of 2.
         std::vector<V3Dim> dims;
         for (int k = 1; k <= 8; ++k)
             dims.push_back(V3Dim{"S" + std::to_string(k), 'k', {"a"}, "", 0});
         dims.back().elements = {"a", "b"};
         return RecordsOf(WithSets(Make("re", {1, 1, 1, 1, 1, 1, 1, 2}, {1, 2}), "C", dims));
     },
     "Too many dimensions [TransferV3Data] [ReadHeaderData:V3HD]" + kTail},
    {"width_count_below_5",
     [] {
         // The first int is the number of widths that follow. At least five are required.
         return Replace(Make("rl", {1}, {1}), hartest::kV3Widths, Body().i32s({4, 12, 70, 12, 12, 12}));
     },
     BadInfo("expected Ints^[1]>=5")},
    {"widths_record_short",
     [] {
         // The record announces five widths but holds only four, so the byte count falls short.
         return Replace(Make("rl", {1}, {1}), hartest::kV3Widths, Body().i32s({5, 12, 70, 12, 12}));
     },
     BadInfo("Record too Short 24/28 [GetRecBuf]")},
    {"negative_width",
     [] {
         return Replace(Make("rl", {1}, {1}), hartest::kV3Widths, Body().i32s({5, -1, 70, 12, 12, 12}));
     },
     BadInfo("Negative V3 width -1")},
    {"no_following_records",
     [] {
         // The count record says that no further records follow the header.
         return Replace(Make("rl", {1}, {1}), hartest::kV3Count, Body().i32s({0, 0}));
     },
     BadInfo("Expect 1 record here")},
    {"sixteen_sizes",
     [] {
         // The type record holds the type word, the text "FULL" and the number of sizes. Sixteen
         // is one more than the allowed 15.
         return Replace(Make("rl", {1}, {1}), hartest::kV3Type, Body().str("rl", 2).str("FULL", 4).i32(16));
     },
     BadInfo("Number of V3 dimensions 16 is outside 0..15")},
    {"size_beyond_32_bits",
     [] {
         // 2^32 is one more than the largest int32, so a single size is already refused.
         return Replace(Make("rl", {1}, {1}), hartest::kV3Type,
                        Body().str("rl", 2).str("FULL", 4).i32(1).i64(std::int64_t(1) << 32));
     },
     BadInfo("V3 size 4294967296 of dimension 1 is outside 0..2147483647")},
    {"data_start_not_4_bytes", [] { return Replace(Make("rl", {1}, {1}), kData, Body().i32(0).i32(0)); },
     BadData("Expect 4 bytes start of V3 1C data")},
    {"more_values_than_announced",
     [] {
         // The value record's second number announces 3 values, against the header's 2.
         return Replace(Make("rl", {2}, {1, 2}), kData + 2, Body().i64(1).i64(3).i64(0).f32(1).f32(2).f32(3));
     },
     BadData("More values in V3 array than its 2")},
    {"fewer_values_than_announced",
     [] {
         return Replace(Make("rl", {2}, {1, 2}), kData + 2, Body().i64(1).i64(1).i64(0).f32(1));
     },
     BadData("Too few values in V3 array: 1 of 2")},
    {"value_record_shorter_than_amount",
     [] {
         // "dl" needs 8 bytes per value, but this record holds two 4-byte floats.
         return Replace(Make("dl", {2}, {1, 2}), kData + 2, Body().i64(1).i64(2).i64(0).f32(1).f32(2));
     },
     BadData("V3 record too short for 2 values")},
    {"product_beyond_32_bits",
     [] {
         // Each size fits in 32 bits, but 65536 * 65536 = 2^32 does not.
         return Replace(Make("rl", {65536, 65536}, {}), kData + 1,
                        Body().i64(0).i32(2).i64(65536).i64(65536));
     },
     BadData("V3 array size 65536*65536 does not fit in 32 bits")},
    {"sizes_beyond_64_bits",
     [] {
         // The product is about 2^93, which is past even 64 bits. The expected message still names
         // the three factors.
         return RecordsOf(Make("rl", {2147483647, 2147483647, 2147483647}, {}));
     },
     BadData("V3 array size 2147483647*2147483647*2147483647 does not fit in 32 bits")},
    {"values_not_in_file",
     [] {
         // 100000000 floats need 400000000 bytes. Dropping the value record leaves 0 bytes, so the
         // read is refused from the space left in the file.
         auto records = V3Records(Make("rl", {100000000}, {}));
         records.pop_back();
         return records;
     },
     BadData("V3 array of 100000000 values needs 400000000 bytes but the file has only 0 left")},
    {"data_size_differs_from_header",
     [] {
         // The data's size record says one dimension of 2 while the header announced 3. The value
         // record is made consistent with 2 so that only the mismatch between header and data
         // fails.
         auto records = Replace(Make("rl", {3}, {1, 2, 3}), kData + 1, Body().i64(0).i32(1).i64(2));
         records.at(kData + 2) = Body().i64(1).i64(2).i64(0).f32(1).f32(2).bytes();
         return records;
     },
     "V3 array holds 2 values but header V3HD has 3 [TransferV3Data] [ReadHeaderData:V3HD]" + kTail},
    {"set_names_start_not_4_bytes",
     [] {
         // For the "re" case, kData + 1 starts the element names of REG, and this record is 8
         // bytes instead of 4.
         return Replace(WithSets(Make("re", {2}, {1, 2}), "C", {kReg}), kData + 1, Body().i32(0).i32(0));
     },
     SetNames("Expected 4 bytes start of V3 1C data")},
    {"set_names_count_differs_from_size",
     [] {
         // REG has 2 elements, but the size record of its names says 3.
         return Replace(WithSets(Make("re", {2}, {1, 2}), "C", {kReg}), kData + 2,
                        Body().i64(0).i32(1).i64(3));
     },
     SetNames("Expected 2 strings in record, but found 3")},
    {"set_names_more_than_announced",
     [] {
         // At an element width of 12, 36 bytes hold three names, one more than the two announced.
         return Replace(WithSets(Make("re", {2}, {1, 2}), "C", {kReg}), kData + 3,
                        Body().i64(1).i64(36).i64(0).str("a", 12).str("b", 12).str("c", 12));
     },
     SetNames("Too many strings in 1C record")},
    {"set_names_fewer_than_announced",
     [] {
         // 12 bytes hold one name, one fewer than the two announced.
         return Replace(WithSets(Make("re", {2}, {1, 2}), "C", {kReg}), kData + 3,
                        Body().i64(1).i64(12).i64(0).str("a", 12));
     },
     SetNames("Too few strings in 1C record")},
    {"set_elements_not_in_file",
     [] {
         // 50000000 names at width 12 need 600000000 bytes.
         V3Header h = WithSets(Make("re", {50000000}, {}), "C", {V3Dim{"BIG", 'k', {}, "", 0}});
         auto records = V3Records(h);
         // This keeps the records up to kData + 2, and back() then becomes the size record, with
         // no name records after it.
         records.resize(kData + 3); // the set record, then the start of the element names
         records.back() = Body().i64(0).i32(1).i64(50000000).bytes();
         return records;
     },
     "At header V3HD\nV3 array of 50000000 strings needs 600000000 bytes but the file has only 0 left "
     "[GetHarStrings] [GetOrgREData] [GetREData] [GetHeaderDetails]" +
         kTail},
};

class V3Refuse : public ::testing::TestWithParam<RefuseCase> {};

// Each case runs in both flavours. BytesInUse must be back at its starting value afterwards, so a
// refused read keeps no checked memory.
TEST_P(V3Refuse, FailsWithMessage) {
    const RefuseCase& c = GetParam();
    const std::int64_t bytes_before = har::BytesInUse();
    for (bool fujitsu : {false, true}) {
        File file(fujitsu);
        AddRecords(file, c.records());
        const ReadOutcome read = ReadNamed(file, "V3HD");
        EXPECT_FALSE(read.status) << (fujitsu ? "fujitsu" : "lahey");
        EXPECT_EQ(read.status.message(), c.message) << (fujitsu ? "fujitsu" : "lahey");
        // A failed read must leave the header empty.
        EXPECT_FALSE(read.header);
    }
    EXPECT_EQ(har::BytesInUse(), bytes_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, V3Refuse, ::testing::ValuesIn(kRefuseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The checks of CouldBeV1Header run in a fixed order: limits first, then the kind of the type word.
TEST(V3Read, CouldBeV1HeaderChecksInOrder) {
    // The type word "cl" and three dimensions would each be refused as well. The long-name limit
    // must be the one reported, which shows that the limits are checked first.
    har::THAV3Info info;
    info.V3DType = "cl";
    info.V3NumDims = 3;
    har::V3Limits limits;
    limits.long_name = 71;
    auto st = har::CouldBeV1Header(info, limits);
    EXPECT_EQ(st.message(), "Longname length 71 exceeds current limit=70 [CouldBeV1Header]");
    limits.long_name = 70;
    info.V3DType = "il";
    EXPECT_EQ(har::CouldBeV1Header(info, limits).message(),
              "Number of dimensions 3 exceeds current limit=2 [CouldBeV1Header]");
    info.V3NumDims = 18;
    // "rl" allows 17 dimensions where "il" allows 2, so 18 is needed to trip it.
    info.V3DType = "rl";
    EXPECT_EQ(har::CouldBeV1Header(info, limits).message(),
              "Number of dimensions 18 exceeds current limit=17 [CouldBeV1Header]");
    info.V3NumDims = 2;
    info.V3DType = "zz";
    EXPECT_EQ(har::CouldBeV1Header(info, limits).message(),
              "unrecognized v3 data type \"zz\" [CouldBeV1Header]");
    // Here "rl" and "dl" map to "RL", even though a full read stores the header as "RE".
    for (auto [word, v1] :
         {std::pair{"rl", "RL"}, {"dl", "RL"}, {"re", "RE"}, {"de", "RE"}, {"il", "2I"}, {"ie", "2I"}}) {
        info.V3DType = word;
        auto type = har::CouldBeV1Header(info, limits);
        ASSERT_TRUE(type) << word;
        EXPECT_EQ(*type, v1);
    }
}

} // namespace
