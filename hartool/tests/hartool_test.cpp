// hartool as users run it, through its run() function: round trips HAR -> netCDF -> HAR and
// HAR -> CSV -> HAR over files holding every kind of header, the tables it prints, and bad input.
#include "axis_order.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"
#include "harlib/time_text.hpp"
#include "harlib/vectors.hpp"
#include "hartool_run.hpp"
#include "header_builder.hpp"
#include "header_layout.hpp"
#include "test_support/har_test_util.hpp"
#include "test_support/v3_fixture.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sstream>

namespace {

using hartest::TempDir;

// One call's result: the exit status `Run` returned, and everything it wrote to its output and
// error streams, captured as text.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// The string_views point into `args`, which outlives the call to `Run`. Output and errors go to
// separate string streams, so tests can check each one exactly and see that a successful command
// printed nothing to the other.
Outcome RunTool(std::vector<std::string> args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = hartool::Run(views, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// A failed build fails the test with the builder's message; so does a header that `PutHeader`
// refuses. The ASSERTs return only from this helper, so the caller goes on after recording the
// failure.
void Add(har::HarFileRec& image, har::Result<har::HeaderPtr> header) {
    ASSERT_TRUE(header) << header.message();
    ASSERT_TRUE(hartool::PutHeader(image, std::move(*header)));
}

// Builds a dimension with named elements; its size is always the element count, so the two cannot
// disagree.
hartool::Dimension Set(std::string name, std::vector<std::string> elements) {
    hartool::Dimension dim;
    dim.set = std::move(name);
    dim.size = std::int64_t(elements.size());
    dim.elements = std::move(elements);
    return dim;
}

// Builds a dimension with a size but no element names, as the unknown-element header USET needs.
hartool::Dimension Sized(std::string name, std::int64_t size) {
    hartool::Dimension dim;
    dim.set = std::move(name);
    dim.size = size;
    return dim;
}

// Fills every cell by cycling through `values`. For example, USET has 4 x 2 = 8 cells and gets 7
// values, so cell 8 wraps back to values[0] = 1. An empty list gives zeros, and a failed result
// passes through untouched so that `Add` reports it.
har::Result<har::HeaderPtr> Filled(har::Result<har::HeaderPtr> header, std::vector<float> values) {
    if (header) {
        auto span = (*header)->HeadMat.values();
        for (std::size_t i = 0; i < span.size(); ++i)
            span[i] = values.empty() ? 0.0f : values[i % values.size()];
    }
    return header;
}

// Element lists shared by the sample file and the tests that print or slice it.
const std::vector<std::string> kRegions = {"North", "South", "East"};
const std::vector<std::string> kGoods = {"Food", "Mining"};

// A file of every header kind the writer makes, in the given framing: strings (one not UTF-8), integers,
// real arrays full and sparse, known, unknown and single-element sets, a set used twice, a single value,
// an array without sets, and values that test exactness.
void WriteSampleFile(const std::string& path, bool fujitsu) {
    // The name and date given here match those passed to `WriteHarFile` below.
    har::HarFilePtr image;
    ASSERT_TRUE(har::NewHarFile(image, "test", "01/01/26 00:00:00"));
    // Picks the record framing that the round trips must preserve; `RoundTrip` compares it after
    // netCDF.
    image->IsFujitsu = fujitsu;
    // The second string holds the single byte 0xE9, which on its own is not valid UTF-8. The third
    // has a comma and quotes, which the CSV export must quote.
    Add(*image,
        hartool::MakeStringHeader("NAMS", "Names", {"North", "Caf\xE9 au lait", "A, \"quoted\" name"}, 20));
    {
        // Values sit near the 32-bit limits. For example, i=0, j=0 gives -2147483000 and i=2, j=1
        // gives 2147483007, both inside ±2147483647, so any narrowing or float detour shows up.
        auto ints = hartool::MakeIntHeader("INTS", "Integers", 3, 2);
        ASSERT_TRUE(ints);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                hartool::SetInt(**ints, i, j, (i - 1) * 2147483000 + j * 7);
        Add(*image, std::move(ints));
    }
    // Each value tests exactness. -0.0 must keep its sign, 1e-40 is subnormal and 3.4e38 is near
    // the float maximum. 16777217 cannot be stored as a float and becomes 16777216, as the `show`
    // test prints.
    Add(*image, Filled(hartool::MakeRealHeader("FULR", "Full reals", "fullr",
                                               {Set("REG", kRegions), Set("COM", kGoods)}),
                       {0.1f, -0.0f, 1e-40f, 3.4e38f, 16777217.0f, -2.5f}));
    {
        // This header has 3 x 2 x 4 = 24 cells with only two nonzero. The first dimension runs
        // fastest, so index 5 = 2 + 3·1 is East, Mining, Y1, and 17 = 12 + 5 is East, Mining, Y3.
        // The --nonzero CSV test expects exactly these.
        auto sparse = hartool::MakeRealHeader(
            "SPAR", "Mostly zeros", "spar",
            {Set("REG", kRegions), Set("COM", kGoods), Set("YR", {"Y1", "Y2", "Y3", "Y4"})});
        ASSERT_TRUE(sparse);
        (*sparse)->HeadMat.values()[5] = 1.25f;
        (*sparse)->HeadMat.values()[17] = -7.0f;
        Add(*image, std::move(sparse));
    }
    // ZONE has four unnamed elements, and the second dimension has no set name at all. The CSV
    // export calls it dim2 and numbers positions from 1.
    Add(*image,
        Filled(hartool::MakeRealHeader("USET", "Unknown elements", "uset", {Sized("ZONE", 4), Sized("", 2)}),
               {1, 2, 3, 4, 5, 6, 7}));
    {
        // A one-element dimension carrying a status and position. Only the netCDF round trip,
        // which keeps names, compares these.
        hartool::Dimension food = Set("COM", {"Food"});
        food.status = 'e';
        food.position = 1;
        Add(*image,
            Filled(hartool::MakeRealHeader("ELEM", "One element", "elem", {Set("REG", kRegions), food}),
                   {4, 5, 6}));
    }
    // The same set on both axes; netCDF must give the second axis its own dimension, COM_2.
    Add(*image,
        Filled(hartool::MakeRealHeader("TWIC", "Set twice", "twic", {Set("COM", kGoods), Set("COM", kGoods)}),
               {1, 2, 3, 4}));
    // No dimensions, so the header holds exactly one value.
    Add(*image, Filled(hartool::MakeRealHeader("SCAL", "Single value", "scal", {}), {42.5f}));
    ASSERT_TRUE(har::WriteHarFile(path, "test", "01/01/26 00:00:00", *image));
}

// Headers the library writes only through other programs: RL, 64-bit DL, V3 real and integer arrays.
void WriteRawFile(const std::string& path, bool fujitsu) {
    // Records written by hand in the chosen framing, for header kinds that the library's writer
    // does not produce.
    hartest::File file(fujitsu);
    file.headerRLFull("RLHD", {2, 3}, {1, 2, 3, 4, 5, 6});
    file.header1C("SETC", "Set COM", {"Food", "Mining"}, 12);
    hartest::V3Header reals;
    reals.name = "V3RE";
    reals.type = "re";
    reals.sizes = {2, 3};
    reals.coefficient = "v3coef";
    reals.dims = {{"COM", 'k', {"Food", "Mining"}, "", 0}, {"REG", 'k', kRegions, "", 0}};
    reals.values = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    hartest::AddV3(file, reals);
    // The copy keeps the sizes, coefficient and dimensions of V3RE and changes only the name, type
    // and values. 0.1 and 1e30 test how double values come back.
    hartest::V3Header doubles = reals;
    doubles.name = "V3DE";
    doubles.type = "de";
    doubles.values = {0.1, 0.2, 0.3, 0.4, 0.5, 1e30};
    hartest::AddV3(file, doubles);
    // A 2 x 2 integer array with no coefficient or dimension entries; 2000000000 is near the
    // 32-bit limit.
    hartest::V3Header ints;
    ints.name = "V3IL";
    ints.type = "il";
    ints.sizes = {2, 2};
    ints.values = {1, -2, 3, 2000000000};
    hartest::AddV3(file, ints);
    file.write(path);
}

// Uses EXPECT rather than ASSERT so it can return the image. On failure the pointer may be null,
// so callers check it with ASSERT_TRUE before use.
har::HarFilePtr ReadAll(const std::string& path) {
    har::HarFilePtr image;
    const auto status = har::ReadHarFile(path, image);
    EXPECT_TRUE(status) << status.message();
    return image;
}

// What a header holds as the library reads it, bookkeeping aside: the fields a round trip keeps.
void ExpectSameHeader(const har::HeaderRec& a, const har::HeaderRec& b, bool keep_names_and_coefficient) {
    SCOPED_TRACE("header " + a.Name);
    // Normalises the type so that a header written as DE matches one read back as RE.
    const auto kind = [](const std::string& type) { return type == "DE" ? std::string("RE") : type; };
    EXPECT_EQ(kind(a.HeadType), kind(b.HeadType));
    if (keep_names_and_coefficient) {
        EXPECT_EQ(a.LongName, b.LongName);
        EXPECT_EQ(a.RE.CoefName, b.RE.CoefName);
    }
    if (a.HeadType == "1C") {
        ASSERT_EQ(a.NumStrings, b.NumStrings);
        if (keep_names_and_coefficient) {
            EXPECT_EQ(a.LenString, b.LenString);
        }
        // String records are indexed from 1 to `NumStrings`.
        for (std::int32_t i = 1; i <= a.NumStrings; ++i)
            EXPECT_EQ(a.StringRec[std::size_t(i)], b.StringRec[std::size_t(i)]);
        return;
    }
    if (a.HeadType == "2I") {
        ASSERT_EQ(a.Dim1, b.Dim1);
        ASSERT_EQ(a.Dim2, b.Dim2);
        // `IntArr.at` takes subscripts that start at 1.
        for (std::int32_t i = 1; i <= a.Dim1; ++i)
            for (std::int32_t j = 1; j <= a.Dim2; ++j)
                EXPECT_EQ(a.IntArr.at(i, j), b.IntArr.at(i, j));
        return;
    }
    const auto da = hartool::DimensionsOf(a);
    const auto db = hartool::DimensionsOf(b);
    ASSERT_EQ(da.size(), db.size());
    for (std::size_t k = 0; k < da.size(); ++k) {
        EXPECT_EQ(da[k].set, db[k].set) << "dimension " << k + 1;
        EXPECT_EQ(da[k].size, db[k].size);
        EXPECT_EQ(da[k].elements, db[k].elements);
        if (keep_names_and_coefficient) {
            EXPECT_EQ(da[k].status, db[k].status);
            EXPECT_EQ(da[k].position, db[k].position);
        }
    }
    // Values are compared with memcmp rather than as floats. Float equality would call -0.0 equal
    // to 0.0, so the sign of zero and every bit of 16777216 or 1e-40 must survive.
    const auto va = a.HeadMat.values();
    const auto vb = b.HeadMat.values();
    ASSERT_EQ(va.size(), vb.size());
    EXPECT_EQ(0, std::memcmp(va.data(), vb.data(), va.size() * sizeof(float))) << "values differ bit for bit";
}

// Matches against `NormHeaderName(name)`, so callers can pass "new" for NEW. It skips null slots
// and returns the first match, or nullptr when no header matches.
const har::HeaderRec* FindHeader(const har::HarFileRec& image, const std::string& name) {
    for (const auto& header : image.Headers)
        if (header && header->Name == har::NormHeaderName(name)) return header.get();
    return nullptr;
}

struct FileCase {
    const char* name;
    bool raw; // hand-made records (RL, DL, V3) rather than the library's writer
    bool fujitsu;
};

// Each test gets a fresh temporary directory with the original file already written for its
// parameter.
class RoundTrip : public ::testing::TestWithParam<FileCase> {
  protected:
    void SetUp() override {
        original_ = dir_.file("original.har");
        if (GetParam().raw)
            WriteRawFile(original_, GetParam().fujitsu);
        else
            WriteSampleFile(original_, GetParam().fujitsu);
    }
    TempDir dir_;
    std::string original_;
};

// Converts to netCDF and back, then checks the same headers in the same order with names,
// coefficients and exact values, plus the framing. From a file the tool itself wrote, from-netcdf
// prints no notes.
TEST_P(RoundTrip, NetcdfKeepsEveryHeader) {
    const std::string nc = dir_.file("copy.nc");
    const std::string back = dir_.file("back.har");
    auto to = RunTool({"to-netcdf", original_, nc});
    ASSERT_EQ(to.code, 0) << to.err;
    auto from = RunTool({"from-netcdf", nc, back});
    ASSERT_EQ(from.code, 0) << from.err;
    EXPECT_EQ(from.out, "");
    const auto a = ReadAll(original_);
    const auto b = ReadAll(back);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->NumHeaders(), b->NumHeaders());
    for (int i = 0; i < a->NumHeaders(); ++i) {
        EXPECT_EQ(a->Headers[std::size_t(i)]->Name, b->Headers[std::size_t(i)]->Name);
        ExpectSameHeader(*a->Headers[std::size_t(i)], *b->Headers[std::size_t(i)], true);
    }
    EXPECT_EQ(a->IsFujitsu, b->IsFujitsu);
    // XXHS is compared too, but without long name and coefficient.
    ASSERT_TRUE(a->XXHS && b->XXHS);
    ExpectSameHeader(*a->XXHS, *b->XXHS, false);
}

// Each header is exported alone and imported into the same csv.har. from-csv adds or replaces a
// header, so the file gathers one header per pass, and `FindHeader` picks out the one just
// written.
TEST_P(RoundTrip, CsvKeepsValuesSetsAndElements) {
    const auto a = ReadAll(original_);
    ASSERT_TRUE(a);
    for (const auto& header : a->Headers) {
        const std::string name = hartool::TrimmedName(header->Name);
        SCOPED_TRACE(name);
        const std::string csv = dir_.file(name + ".csv");
        const std::string back = dir_.file("csv.har");
        auto to = RunTool({"csv", original_, name, "-o", csv});
        ASSERT_EQ(to.code, 0) << to.err;
        // RL, RE and DE headers all go back as RE, which is why `ExpectSameHeader` treats DE and
        // RE alike.
        const std::string type = header->HeadType == "1C" ? "1C" : header->HeadType == "2I" ? "2I" : "RE";
        auto from = RunTool({"from-csv", csv, back, "--header", name, "--type", type});
        ASSERT_EQ(from.code, 0) << from.err;
        const auto b = ReadAll(back);
        ASSERT_TRUE(b);
        const auto* copy = FindHeader(*b, name);
        ASSERT_NE(copy, nullptr);
        ExpectSameHeader(*header, *copy, false);
    }
}

// The four files cover both framings for writer-made and hand-made records; each test name comes
// from `FileCase::name`.
INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Values(FileCase{"written_fujitsu", false, true},
                                           FileCase{"written_lahey", false, false},
                                           FileCase{"raw_v3_fujitsu", true, true},
                                           FileCase{"raw_v3_lahey", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sample, SparseHeaderIsStoredSparse) {
    // The round trips above cover sparse storage only if the writer chose it for SPAR.
    TempDir dir;
    WriteSampleFile(dir.file("s.har"), true);
    // `list` columns: name, type, storage, then the sets with their sizes.
    auto list = RunTool({"list", dir.file("s.har")});
    ASSERT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("SPAR  RE  SPSE  REG(3) x COM(2) x YR(4)"), std::string::npos) << list.out;
}

// A set header and an RL header without sets. `list` shows "-" where there is no coefficient, and
// the JSON gives `null` for a dimension without a set. Only the string header has a string_length
// field.
TEST(List, PrintsOneLinePerHeaderAndJson) {
    TempDir dir;
    hartest::File file(true);
    file.header1C("REG", "Set REG regions", kRegions, 12);
    file.headerRLFull("VALS", {3, 2}, {1, 2, 3, 4, 5, 6});
    file.write(dir.file("l.har"));
    auto list = RunTool({"list", dir.file("l.har")});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "REG   1C  FULL  3 length 12                 -             Set REG regions\n"
                        "VALS  RL  FULL  3 x 2                       -             real array\n");
    auto json = RunTool({"list", dir.file("l.har"), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out, "[\n"
                        "  {\"name\": \"REG\", \"type\": \"1C\", \"storage\": \"FULL\", \"dimensions\": "
                        "[{\"set\": null, \"size\": 3}], "
                        "\"sizes\": \"3 length 12\", \"string_length\": 12, \"coefficient\": \"\", "
                        "\"long_name\": \"Set REG regions\"},\n"
                        "  {\"name\": \"VALS\", \"type\": \"RL\", \"storage\": \"FULL\", \"dimensions\": "
                        "[{\"set\": null, \"size\": 3}, "
                        "{\"set\": null, \"size\": 2}], \"sizes\": \"3 x 2\", \"coefficient\": \"\", "
                        "\"long_name\": \"real array\"}\n"
                        "]\n");
}

// Rows run over the first dimension and columns over the second. Numbers are printed in short
// form, so the stored 16777216 appears without decimals.
TEST(Show, LabelsRowsColumnsAndBlocks) {
    TempDir dir;
    WriteSampleFile(dir.file("s.har"), true);
    auto show = RunTool({"show", dir.file("s.har"), "FULR"});
    ASSERT_EQ(show.code, 0) << show.err;
    EXPECT_EQ(show.out, "FULR  RE  REG(3) x COM(2)  Full reals\n"
                        "REG     Food    Mining\n"
                        "North    0.1   3.4e+38\n"
                        "South     -0  16777216\n"
                        "East   1e-40      -2.5\n");

    // The header name is matched without regard to case. Fixing COM=Food leaves REG by YR; all of
    // it is zero because the two nonzero SPAR cells are under Mining.
    auto block = RunTool({"show", dir.file("s.har"), "spar", "--slice", "COM=Food"});
    ASSERT_EQ(block.code, 0) << block.err;
    EXPECT_EQ(block.out, "SPAR  RE  REG(3) x COM(2) x YR(4)  Mostly zeros\n"
                         "COM = Food\n"
                         "REG    Y1  Y2  Y3  Y4\n"
                         "North   0   0   0   0\n"
                         "South   0   0   0   0\n"
                         "East    0   0   0   0\n");
    // Fixing the first dimension leaves COM rows by YR columns.
    auto blocks = RunTool({"show", dir.file("s.har"), "SPAR", "--slice", "REG=South"});
    ASSERT_EQ(blocks.code, 0) << blocks.err;
    EXPECT_EQ(blocks.out, "SPAR  RE  REG(3) x COM(2) x YR(4)  Mostly zeros\n"
                          "REG = South\n"
                          "COM     Y1  Y2  Y3  Y4\n"
                          "Food     0   0   0   0\n"
                          "Mining   0   0   0   0\n");
}

TEST(Csv, TidyTableWithCrLfAndNonzero) {
    TempDir dir;
    WriteSampleFile(dir.file("s.har"), true);
    // Lines end in CRLF, and the last dimension runs fastest. Only the first 41 characters are
    // checked, which ends just before the value of cell (2,2).
    auto csv = RunTool({"csv", dir.file("s.har"), "USET"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, 41), "ZONE,dim2,USET\r\n1,1,1\r\n1,2,5\r\n2,1,2\r\n2,2,");
    // --nonzero drops zero cells, leaving the two cells set in `WriteSampleFile`.
    auto nonzero = RunTool({"csv", dir.file("s.har"), "SPAR", "--nonzero"});
    ASSERT_EQ(nonzero.code, 0) << nonzero.err;
    EXPECT_EQ(nonzero.out, "REG,COM,YR,SPAR\r\nEast,Mining,Y1,1.25\r\nEast,Mining,Y3,-7\r\n");
    // The 0xE9 byte passes through unchanged, and the field with a comma is quoted with its inner
    // quotes doubled.
    auto strings = RunTool({"csv", dir.file("s.har"), "NAMS"});
    EXPECT_EQ(strings.out, "NAMS\r\nNorth\r\nCaf\xE9 au lait\r\n\"A, \"\"quoted\"\" name\"\r\n");
}

// The CSV uses plain LF endings and names a REG element, West, that the sample sets lack. The new
// header takes the CSV's own two elements, and "1e3" parses to 1000.
TEST(FromCsv, AddsOrReplacesHeaderAndKeepsTheOthers) {
    TempDir dir;
    const std::string har = dir.file("s.har");
    WriteSampleFile(har, false);
    hartest::WriteBytes(dir.file("in.csv"),
                        hartest::Bytes{'R', 'E',  'G', ',', 'V', '\n', 'E', 'a', 's', 't', ',',
                                       '3', '\n', 'W', 'e', 's', 't',  ',', '1', 'e', '3', '\n'});
    auto add = RunTool({"from-csv", dir.file("in.csv"), har, "--header", "new", "--long-name", "Added"});
    ASSERT_EQ(add.code, 0) << add.err;
    // Replacing FULR with the two-row CSV shrinks it to 2 elements while the other headers stay.
    auto replace = RunTool({"from-csv", dir.file("in.csv"), har, "--header", "FULR"});
    ASSERT_EQ(replace.code, 0) << replace.err;
    const auto image = ReadAll(har);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->IsFujitsu) << "the framing of the file is kept";
    // Eight sample headers plus NEW; the replacement does not add one.
    EXPECT_EQ(image->NumHeaders(), 9);
    const auto* added = FindHeader(*image, "NEW");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->LongName, "Added");
    EXPECT_EQ(added->SizeText, "REG");
    EXPECT_EQ(added->HeadMat.values()[1], 1000.0f);
    const auto* replaced = FindHeader(*image, "FULR");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->NumElms, 2);
    EXPECT_NE(FindHeader(*image, "SPAR"), nullptr);
}

// One rejected CSV: its test name, file text, extra options and the expected message without the
// "Error: " prefix.
struct BadCsv {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    std::string message;
};

// gtest prints the parameter by this name instead of dumping the struct.
void PrintTo(const BadCsv& c, std::ostream* os) {
    *os << c.name;
}

class BadCsvInput : public ::testing::TestWithParam<BadCsv> {};

// Every bad CSV must give exit status 1 and exactly one error line, and must not create the output
// file.
TEST_P(BadCsvInput, IsRefusedWithItsRowAndNothingWritten) {
    TempDir dir;
    hartest::Bytes bytes(GetParam().text.begin(), GetParam().text.end());
    hartest::WriteBytes(dir.file("bad.csv"), bytes);
    std::vector<std::string> args = {"from-csv", dir.file("bad.csv"), dir.file("out.har"), "--header", "BAD"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    auto outcome = RunTool(args);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "Error: " + GetParam().message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.har")));
}

// Row numbers count the title row as row 1. The limits shown are 7 dimensions, 12-character set
// and element names, and the 32-bit integer range.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCsvInput,
    ::testing::Values(
        BadCsv{"ragged", "REG,V\r\nNorth,1\r\nSouth,2,3\r\n", {}, "Row 3: 3 fields, but the title row has 2"},
        BadCsv{"not_a_number", "REG,V\nNorth,1\nSouth,many\n", {}, "Row 3: \"many\" is not a number"},
        BadCsv{"duplicate_cell",
               "REG,COM,V\nNorth,Food,1\nSouth,Food,2\nNorth,Food,3\n",
               {},
               "Row 4: the same cell as an earlier row"},
        BadCsv{
            "eight_dimensions", "A,B,C,D,E,F,G,H,V\na,b,c,d,e,f,g,h,1\n", {}, "more than 7 dimensions (8)"},
        BadCsv{"set_name_too_long",
               "REGIONSOFTHEWORLD,V\nNorth,1\n",
               {},
               "Row 1: Set name \"REGIONSOFTHEWORLD\" is longer than 12 characters"},
        BadCsv{"element_too_long",
               "REG,V\nNorth,1\nNorthernTerritory,2\n",
               {},
               "Row 3: Element name \"NorthernTerritory\" is longer than 12 characters"},
        BadCsv{"element_with_blank",
               "REG,V\nNew York,1\n",
               {},
               "Row 2: Element name \"New York\" may hold only letters, digits, \"@\" and \"_\""},
        BadCsv{"positions_column_with_name",
               "dim1,V\n1,1\nx,2\n",
               {},
               "Row 3: column 1 holds positions 1, 2, ..., not \"x\""},
        BadCsv{"quote_not_closed", "REG,V\n\"North,1\n", {}, "Row 2: quoted field not closed"},
        BadCsv{"fraction_in_integers",
               "dim1,V\n1,1.5\n",
               {"--type", "2I"},
               "Row 2: \"1.5\" is not a whole number in the 32-bit range"},
        BadCsv{"integer_out_of_range",
               "dim1,V\n1,2147483648\n",
               {"--type", "2I"},
               "Row 2: \"2147483648\" is not a whole number in the 32-bit range"},
        BadCsv{"three_integer_dimensions",
               "A,B,C,V\na,b,c,1\n",
               {"--type", "2I"},
               "An integer header has at most 2 dimensions; the CSV has 3"},
        BadCsv{"strings_in_two_columns",
               "A,B\na,b\n",
               {"--type", "1C"},
               "A string header takes one column; the CSV has 2"},
        BadCsv{"empty_file", "", {}, "The CSV file has no title row"}),
    [](const auto& info) { return std::string(info.param.name); });

// --help goes to standard output with status 0. Each malformed command line gives status 1 and
// prints the usage text on the error stream.
TEST(Usage, HelpWrongArgumentsAndMissingFiles) {
    auto help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, hartool::UsageText());
    auto none = RunTool({});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "Error: No command given\n" + std::string(hartool::UsageText()));
    for (const auto& args : std::vector<std::vector<std::string>>{{"frobnicate"},
                                                                  {"list"},
                                                                  {"show", "a.har"},
                                                                  {"csv", "a.har", "X", "-o"},
                                                                  {"list", "a.har", "--bogus"},
                                                                  {"from-csv", "a.csv", "b.har"},
                                                                  {"show", "a.har", "X", "--slice", "REG"}}) {
        auto wrong = RunTool(args);
        EXPECT_EQ(wrong.code, 1) << args[0];
        EXPECT_NE(wrong.err.find("Usage: hartool"), std::string::npos) << args[0];
    }
    TempDir dir;
    auto missing = RunTool({"list", dir.file("none.har")});
    EXPECT_EQ(missing.code, 1);
    // rfind at position 0 tests that the message starts with "Error: ".
    EXPECT_EQ(missing.err.rfind("Error: ", 0), 0u);
    WriteSampleFile(dir.file("s.har"), true);
    auto no_header = RunTool({"show", dir.file("s.har"), "ZZZZ"});
    EXPECT_EQ(no_header.code, 1);
    EXPECT_EQ(no_header.err, "Error: Header ZZZZ not found in " + dir.file("s.har") + "\n");
    auto no_element = RunTool({"show", dir.file("s.har"), "FULR", "--slice", "REG=Mars"});
    EXPECT_EQ(no_element.err, "Error: No element Mars in REG\n");
}

// Conversions of a truncated file into outputs that already exist must fail and leave those
// outputs byte for byte as they were.
TEST(Outputs, FailedConversionLeavesTheOldFile) {
    TempDir dir;
    WriteSampleFile(dir.file("s.har"), true);
    auto bytes = hartest::ReadBytes(dir.file("s.har"));
    bytes.resize(bytes.size() - 10); // the last header is cut short
    hartest::WriteBytes(dir.file("cut.har"), bytes);
    hartest::WriteBytes(dir.file("old.nc"), {'o', 'l', 'd'});
    hartest::WriteBytes(dir.file("old.csv"), {'o', 'l', 'd'});
    EXPECT_EQ(RunTool({"to-netcdf", dir.file("cut.har"), dir.file("old.nc")}).code, 1);
    EXPECT_EQ(hartest::ReadBytes(dir.file("old.nc")), (hartest::Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(RunTool({"csv", dir.file("cut.har"), "SCAL", "-o", dir.file("old.csv")}).code, 1);
    EXPECT_EQ(hartest::ReadBytes(dir.file("old.csv")), (hartest::Bytes{'o', 'l', 'd'}));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The four entries are s.har, cut.har, old.nc and old.csv.
    EXPECT_EQ(entries, 4u) << "no temporary file is left behind";
}

// Reverses the axes of a HAR-ordered array through CopySlab in slabs of `rows` and back, checking each
// value against its position computed independently.
void CheckAxisReversal(const std::vector<std::int64_t>& sizes, std::int64_t rows) {
    // `total` is the cell count; each HAR value is set to its own offset, so a value tells where
    // it came from.
    std::int64_t total = 1;
    for (const auto size : sizes)
        total *= size;
    std::vector<float> har(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < har.size(); ++i)
        har[i] = float(i);
    // In netCDF order the first dimension varies slowest. A run of first-dimension indices is
    // therefore one contiguous block of `per_row` values each, which is why each slab is copied to
    // `first * per_row`.
    const std::int64_t per_row = total / sizes[0];
    std::vector<float> netcdf(har.size());
    for (std::int64_t first = 0; first < sizes[0]; first += rows) {
        // The last slab can be shorter. For example, sizes[0] = 3 with rows = 2 gives slabs [0,2)
        // and [2,3).
        const std::int64_t last = std::min(sizes[0], first + rows);
        std::vector<float> slab(std::size_t((last - first) * per_row));
        hartool::CopySlab<hartool::Direction::HarToNetcdf, float>(har, slab, sizes, first, last);
        std::copy(slab.begin(), slab.end(), netcdf.begin() + first * per_row);
    }
    // Position p in netCDF order (last dimension fastest) is the HAR offset of the same subscripts.
    for (std::int64_t p = 0; p < total; ++p) {
        // Example with sizes {3,4,2,5}: p = 1 gives subscripts (0,0,0,1). The HAR strides are 1,
        // 3, 12 and 24, so the offset is 24, and netcdf[1] must hold 24.
        std::int64_t rest = p, offset = 0, stride = 1;
        std::vector<std::int64_t> subscript(sizes.size());
        for (std::size_t k = sizes.size(); k-- > 0;) {
            subscript[k] = rest % sizes[k];
            rest /= sizes[k];
        }
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            offset += subscript[k] * stride;
            stride *= sizes[k];
        }
        ASSERT_EQ(netcdf[std::size_t(p)], float(offset)) << "position " << p;
    }
    // Going back slab by slab must rebuild the HAR array exactly, proving the two directions are
    // inverses.
    std::vector<float> back(har.size());
    for (std::int64_t first = 0; first < sizes[0]; first += rows) {
        const std::int64_t last = std::min(sizes[0], first + rows);
        std::vector<float> slab(netcdf.begin() + first * per_row, netcdf.begin() + last * per_row);
        hartool::CopySlab<hartool::Direction::NetcdfToHar, float>(back, slab, sizes, first, last);
    }
    EXPECT_EQ(back, har);
}

TEST(AxisOrder, SlabsReverseTheAxesBothWays) {
    CheckAxisReversal({3, 4, 2, 5}, 2);    // slabs of two rows, the last of one
    CheckAxisReversal({2, 700, 3, 37}, 1); // middle dimensions over several blocks, last over several tiles
    CheckAxisReversal({600, 3}, 600);      // dimension 1 over several blocks
    // One dimension in slabs of 2, 2 and 1.
    CheckAxisReversal({5}, 2);
}

// The string header is marked with a har_encoding attribute. Its text is stored as UTF-8, so the
// 0xE9 byte comes back as the two bytes C3 A9.
TEST(ToNetcdf, NamesNotUtf8AreMarkedAndReadAsWindows1252) {
    TempDir dir;
    WriteSampleFile(dir.file("s.har"), true);
    ASSERT_EQ(RunTool({"to-netcdf", dir.file("s.har"), dir.file("s.nc")}).code, 0);
    int ncid = -1, varid = -1;
    ASSERT_EQ(nc_open(dir.file("s.nc").c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(ncid, "NAMS", &varid), NC_NOERR);
    // `nc_get_att_text` writes no terminator, so the zeroed buffers end the strings for
    // EXPECT_STREQ.
    char encoding[32] = {};
    EXPECT_EQ(nc_get_att_text(ncid, varid, "har_encoding", encoding), NC_NOERR);
    EXPECT_STREQ(encoding, "windows-1252");
    char* strings[3] = {};
    // The library allocates the strings, and `nc_free_string` releases them.
    ASSERT_EQ(nc_get_var_string(ncid, varid, strings), NC_NOERR);
    EXPECT_STREQ(strings[1], "Caf\xC3\xA9 au lait");
    nc_free_string(3, strings);
    // Four characters plus the terminator.
    char har_name[5] = {};
    ASSERT_EQ(nc_inq_varid(ncid, "SCAL", &varid), NC_NOERR);
    EXPECT_EQ(nc_get_att_text(ncid, varid, "har_name", har_name), NC_NOERR);
    EXPECT_STREQ(har_name, "SCAL");
    int ndims = -1;
    ASSERT_EQ(nc_inq_varid(ncid, "TWIC", &varid), NC_NOERR);
    int dimids[2] = {};
    EXPECT_EQ(nc_inq_var(ncid, varid, nullptr, nullptr, &ndims, dimids, nullptr), NC_NOERR);
    ASSERT_EQ(ndims, 2);
    char first[NC_MAX_NAME + 1] = {}, second[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(ncid, dimids[0], first);
    nc_inq_dimname(ncid, dimids[1], second);
    EXPECT_STREQ(first, "COM");
    EXPECT_STREQ(second, "COM_2") << "a set used twice gets a second dimension";
    nc_close(ncid);
}

// ---- Ordinary netCDF files -------------------------------------------------------------------------

void Check(int code) {
    ASSERT_EQ(code, NC_NOERR) << nc_strerror(code);
}

// Creates a NetCDF-4 file, replacing any file at the path. The destructor closes it, so the file
// is complete only once the writer goes out of scope.
struct NcWriter {
    int id = -1;
    explicit NcWriter(const std::string& path) {
        Check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id));
    }
    ~NcWriter() { nc_close(id); }
    int Dim(const char* name, std::size_t size) {
        int dimid = -1;
        Check(nc_def_dim(id, name, size, &dimid));
        return dimid;
    }
    int Var(const char* name, nc_type type, std::vector<int> dims) {
        int varid = -1;
        Check(nc_def_var(id, name, type, int(dims.size()), dims.data(), &varid));
        return varid;
    }
};

TEST(FromNetcdf, OrdinaryFileBecomesHeaders) {
    TempDir dir;
    {
        NcWriter nc(dir.file("plain.nc"));
        const int year = nc.Dim("year", 3);
        const int region = nc.Dim("region", 2);
        const int cell = nc.Dim("cell", 2);
        // Integer and string variables named after dimensions give the element names: 2010 to
        // 2012, and "north-east" shown as north_east.
        const int year_var = nc.Var("year", NC_INT, {year});
        const int region_var = nc.Var("region", NC_STRING, {region});
        const int gdp = nc.Var("gdp_total", NC_DOUBLE, {year, region});
        const int counts = nc.Var("counts", NC_SHORT, {cell, cell});
        const double fill = -999;
        Check(nc_put_att_double(nc.id, gdp, "_FillValue", NC_DOUBLE, 1, &fill));
        const char* long_name = "Gross product";
        Check(nc_put_att_text(nc.id, gdp, "long_name", std::strlen(long_name), long_name));
        const int years[] = {2010, 2011, 2012};
        Check(nc_put_var_int(nc.id, year_var, years));
        const char* regions[] = {"north-east", "south"};
        Check(nc_put_var_string(nc.id, region_var, regions));
        // netCDF order with year slowest: 2010 → 1.5, 2.5; 2011 → -999, 4.5; 2012 → 5.5, -999. The
        // two -999 fill values become 0, and the tool notes them on standard output.
        const double values[] = {1.5, 2.5, -999, 4.5, 5.5, -999};
        Check(nc_put_var_double(nc.id, gdp, values));
        const short cells[] = {1, 2, 3, 4};
        Check(nc_put_var_short(nc.id, counts, cells));
    }
    auto from = RunTool({"from-netcdf", dir.file("plain.nc"), dir.file("plain.har")});
    ASSERT_EQ(from.code, 0) << from.err;
    EXPECT_EQ(from.out, "Header GDPT (variable gdp_total): 2 fill values written as 0\n");
    auto show = RunTool({"show", dir.file("plain.har"), "GDPT"});
    EXPECT_EQ(show.out, "GDPT  RE  year(3) x region(2)  Gross product\n"
                        "year  north_east  south\n"
                        "2010         1.5    2.5\n"
                        "2011           0    4.5\n"
                        "2012         5.5      0\n");
    auto list = RunTool({"list", dir.file("plain.har")});
    // The short 2 x 2 variable becomes an integer header.
    EXPECT_NE(list.out.find("COUN  2I  FULL  2 x 2"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("gdp_total"), std::string::npos) << "coefficient from the variable name";
}

// `make` builds the bad file at the given path, and a "%s" in `message` stands for that path.
struct BadNetcdf {
    const char* name;
    void (*make)(const std::string& path);
    std::string message; // "%s" stands for the file's path
};

void PrintTo(const BadNetcdf& c, std::ostream* os) {
    *os << c.name;
}

class BadNetcdfInput : public ::testing::TestWithParam<BadNetcdf> {};

TEST_P(BadNetcdfInput, IsRefusedAndNothingWritten) {
    TempDir dir;
    const std::string path = dir.file("bad.nc");
    GetParam().make(path);
    auto outcome = RunTool({"from-netcdf", path, dir.file("out.har")});
    EXPECT_EQ(outcome.code, 1);
    std::string message = GetParam().message;
    // Replaces only the first "%s".
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
    EXPECT_EQ(outcome.err, "Error: " + message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.har")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadNetcdfInput,
    ::testing::Values(
        BadNetcdf{"not_netcdf",
                  [](const std::string& path) {
                      hartest::WriteBytes(path, {'n', 'o', 't', ' ', 'n', 'c'});
                  },
                  "NetCDF: Unknown file format [nc_open:%s]"},
        BadNetcdf{"missing", [](const std::string&) {}, "No such file or directory [nc_open:%s]"},
        BadNetcdf{"names_clash",
                  [](const std::string& path) {
                      // Both variable names shorten to the same header name, TEMP.
                      NcWriter nc(path);
                      const int x = nc.Dim("x", 2);
                      nc.Var("temp_day", NC_FLOAT, {x});
                      nc.Var("temp_night", NC_FLOAT, {x});
                  },
                  "Variables temp_day and temp_night both become header TEMP; give one of them a har_name "
                  "attribute"},
        BadNetcdf{"no_letters",
                  [](const std::string& path) {
                      NcWriter nc(path);
                      nc.Var("___", NC_FLOAT, {});
                  },
                  "The name ___ has no letters or digits for a header name [from-netcdf:___]"},
        BadNetcdf{
            "integer_out_of_range",
            [](const std::string& path) {
                NcWriter nc(path);
                const int x = nc.Dim("x", 1);
                const int v = nc.Var("big", NC_INT64, {x});
                // 5000000000 exceeds the 32-bit maximum of 2147483647.
                const long long value = 5000000000LL;
                Check(nc_put_var_longlong(nc.id, v, &value));
            },
            "Value 5000000000 of big is outside the 32-bit range of an integer header [from-netcdf:big]"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
