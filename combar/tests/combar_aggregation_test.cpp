// Combar run as a process on small OLD and SUP files built here; the output file is read back with
// harlib and checked value by value, the console report line by line.
// This file: weights, set headers, unaffected headers, and reading record by record.

#include "combar_fixture.hpp"

#include <cmath>

namespace combartest {
namespace {

// WV is 10 and 20 over SML, both mapped onto T1, so a weighted result is (10 w1 + 20 w2) / (w1 +
// w2). Weights 1, 3 give 70 / 4 = 17.5, and weights 3, 1 give 50 / 4 = 12.5. Weights 0, 0 give 15,
// the plain mean, and an instruction that is not understood leaves the plain sum 30.
TEST(CombarRun, WeightedAggregation) {
    struct Case {
        std::string instruction;
        std::vector<double> weights;
        float expected;
    };
    // The instruction becomes the only line of WAGG. The first three spellings differ in case and
    // in the fill around the names, and each is read as WV weighted by WGT1.
    const Case cases[] = {
        {"WV WGT1", {1, 3}, 17.5f}, {"XXWV@@WGT1", {1, 3}, 17.5f}, {"wv@@@@wgt1", {3, 1}, 12.5f},
        {"WV WGT1", {0, 0}, 15.0f}, {"?WV WGT1", {1, 3}, 30.0f}, // passed over: summed, not weighted
    };
    const Dim sml{"SML", 2, {"S1", "S2"}};
    for (const auto& c : cases) {
        TempDir dir("weights");
        SmallOld().Write(dir / "OLD.HAR");
        SmallSup({c.instruction}, sml, c.weights).Write(dir / "SUP.HAR");
        const auto result = Combar(dir);
        ASSERT_EQ(result.exit_code, 0) << c.instruction << "\n" << result.out;
        const auto image = ReadNew(dir);
        ASSERT_TRUE(image);
        const auto* wv = FindHeader(*image, "WV");
        ASSERT_NE(wv, nullptr);
        EXPECT_EQ(Values(*wv), std::vector<float>{c.expected}) << c.instruction;
        // A leading question mark marks the one case not read as an instruction. Its report has
        // the "could not interpret" line and no weight line.
        const bool weighted = c.instruction.front() != '?';
        EXPECT_EQ(HasLine(result, "   weight \"WV  \" using \"WGT1\""), weighted) << result.out;
        EXPECT_EQ(HasLine(result, "  but could not interpret any weighting instructions."), !weighted);
    }
}

TEST(CombarRun, WeightHeaderProblems) {
    {
        TempDir dir("weights_size");
        SmallOld().Write(dir / "OLD.HAR");
        // WGT1 over REG has 10 values against WV's 2. The second report line gives both sizes
        // before the fatal text and usage, and the run exits with code 1.
        SmallSup({"WV WGT1"}, Reg(), std::vector<double>(10, 1)).Write(dir / "SUP.HAR");
        const auto result = Combar(dir);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(result.out.ends_with("Aggregating RE data WV   using weights WGT1\n"
                                         "Aggregating RE data WV  , size 2 using weights WGT1, size 10\n" +
                                         FatalText("Weight WGT1 has different size to input header WV  ")))
            << result.out;
        // Nothing of the output is left behind, not even a temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
    {
        TempDir dir("weights_missing");
        SmallOld().Write(dir / "OLD.HAR");
        // WAGG names WGTX while SUP holds only WGT1, so the report line is printed twice before
        // the error.
        SmallSup({"WV WGTX"}, {"SML", 2, {"S1", "S2"}}, {1, 1}).Write(dir / "SUP.HAR");
        const auto result = Combar(dir);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(result.out.ends_with("Aggregating RE data WV   using weights WGTX\n"
                                         "Aggregating RE data WV   using weights WGTX\n" +
                                         FatalText("Cannot locate header WGTX in SUP file")))
            << result.out;
    }
}

TEST(CombarRun, RepeatedHeaderNameStopsTheRunWithoutOutput) {
    TempDir dir("repeated");
    // StandardOld already holds SCAL, and the extra real named scal in lower case counts as the
    // same name. Writing therefore stops, and only OLD.HAR and SUP.HAR remain in the folder.
    HarBuilder old = StandardOld();
    old.Real("scal", {Com()}, {7, 8});
    old.Write(dir / "OLD.HAR");
    StandardSup().Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(
        result.out.ends_with("Copied RE data SCAL\n" +
                             FatalText("Header \"SCAL\" appears twice, at positions 5 and 6 [WriteHarFile]")))
        << result.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(CombarRun, SetHeaderReplacementAndUnaffectedHeaders) {
    struct Case {
        std::string options;
        bool keep_names;
        bool keep_unaffected;
    };
    // Option letters count in either case. P keeps the old set names (REG and the old long name),
    // and U drops the headers that no mapping touches.
    const Case cases[] = {{"", false, true}, {"-P", true, true}, {"-u", false, false}, {"-UP", true, false}};
    for (const auto& c : cases) {
        TempDir dir("replace");
        HarBuilder old = StandardOld();
        // OREG holds REG's elements with R9 and R10 swapped, so its elements do not match REG's
        // list and only its long name ties it to REG.
        old.Strings("XREG", "Region list", kReg) // replaced by its elements
            .Strings("OREG", "Set REG",
                     {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R10", "R9"}) // by key
            .Strings("LST3", "Set LST", {"Q1", "Q2", "Q3"});                        // not a mapped set
        old.Write(dir / "OLD.HAR");
        StandardSup().Write(dir / "SUP.HAR");
        const auto result = Combar(dir, c.options);
        ASSERT_EQ(result.exit_code, 0) << c.options << "\n" << result.out;
        EXPECT_TRUE(HasLine(result, "Replaced 1C set element data at XREG")) << result.out;
        EXPECT_TRUE(HasLine(result, "Replaced 1C set element data at OREG")) << result.out;
        // Unaffected headers are reported either way; U only switches the word from copying to
        // discarding.
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copying data at INTS type 2I"
                                                      : "Discarding data at INTS type 2I"));
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copying data at LST3 type 1C"
                                                      : "Discarding data at LST3 type 1C"));
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copied RE data SCAL" : "Discarded RE data SCAL"));
        const auto image = ReadNew(dir);
        ASSERT_TRUE(image);
        const auto* xreg = FindHeader(*image, "XREG");
        ASSERT_NE(xreg, nullptr);
        // Under every option the set header becomes AGG's elements; only its long name follows P.
        EXPECT_EQ(Strings(xreg->StringRec), kAgg);
        EXPECT_EQ(xreg->LongName, c.keep_names ? "Region list" : "Set AGG");
        const auto* val1 = FindHeader(*image, "VAL1");
        ASSERT_NE(val1, nullptr);
        EXPECT_EQ(val1->SetNames[7], c.keep_names ? "REG" : "AGG");
        EXPECT_EQ(Strings(val1->SetElements[7]), kAgg);
        // INTS, LST3 and SCAL survive only without U. OREG is replaced, so it is kept in every
        // run.
        EXPECT_EQ(FindHeader(*image, "INTS") != nullptr, c.keep_unaffected);
        EXPECT_EQ(FindHeader(*image, "LST3") != nullptr, c.keep_unaffected);
        EXPECT_EQ(FindHeader(*image, "SCAL") != nullptr, c.keep_unaffected);
        EXPECT_NE(FindHeader(*image, "OREG"), nullptr);
    }
}

// Each layout of VAL1 is run through every reader: the default, -M, -S and -MU. Every result must
// equal Val1Sums exactly, except -S, which sums in single precision and is allowed a relative
// error of 1e-4.
TEST(CombarRun, MemoryConservingReadersMatchInMemoryResults) {
    struct Input {
        const char* name;
        RealOptions options;
    };
    std::vector<Input> inputs;
    inputs.push_back({"full, one block", {}});
    RealOptions blocks;
    blocks.blocks = 2;
    inputs.push_back({"full, two blocks", blocks});
    RealOptions sparse;
    sparse.sparse = true;
    // With 7 entries per record, VAL1's 20 nonzero values take three records (7, 7 and 6).
    sparse.per_sparse_record = 7;
    inputs.push_back({"sparse, three records", sparse});
    RealOptions wide;
    wide.eight_bytes = true;
    inputs.push_back({"full, 8-byte reals", wide});
    RealOptions wide_sparse = sparse;
    wide_sparse.eight_bytes = true;
    inputs.push_back({"sparse, 8-byte reals", wide_sparse});

    for (const auto& input : inputs) {
        for (const std::string options : {"", "-M", "-S", "-MU"}) {
            TempDir dir("readers");
            StandardOld(input.options).Write(dir / "OLD.HAR");
            StandardSup().Write(dir / "SUP.HAR");
            const auto result = Combar(dir, options);
            ASSERT_EQ(result.exit_code, 0) << input.name << " " << options << "\n" << result.out;
            const auto image = ReadNew(dir);
            ASSERT_TRUE(image);
            const auto* val1 = FindHeader(*image, "VAL1");
            ASSERT_NE(val1, nullptr);
            const auto values = Values(*val1);
            const auto expected = Val1Sums();
            ASSERT_EQ(values.size(), expected.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (options == "-S")
                    EXPECT_NEAR(values[i], expected[i], 1e-4 * std::fabs(expected[i])) << input.name;
                else
                    EXPECT_EQ(values[i], expected[i]) << input.name << " " << options;
            }
            EXPECT_EQ(val1->SetNames[7], "AGG");
            EXPECT_EQ(Strings(val1->SetElements[6]), kCom);
            // EUV is over R2, R3 and R6. kRegMap sends R2 and R3 to A1 and R6 to A2, so the values
            // become 1 + 2 = 3 and 4.
            EXPECT_EQ(Values(*FindHeader(*image, "EUV")), Floats({3, 4})) << input.name << " " << options;
            // With U the unmapped SCAL is skipped unread and the headers after it still come through.
            EXPECT_EQ(FindHeader(*image, "SCAL") != nullptr, options != "-MU");
        }
    }
}

TEST(CombarRun, SinglePrecisionDriftsWhereDoubleDoesNot) {
    // 1,000,000 values of 0.1 summed into one cell: double precision rounds once, single at every step.
    const int n = 1'000'000;
    TempDir dir("precision");
    HarBuilder old;
    // BIG has no element names, and BMAP sends all million subscripts to T1.
    old.Real("BIGV", {{"BIG", n, {}}}, std::vector<double>(std::size_t(n), 0.1));
    old.Write(dir / "OLD.HAR");
    HarBuilder sup;
    sup.Strings("ONE", "Set ONE", {"T1"})
        .Ints("BMAP", "Mapping BM from BIG(1000000) to ONE(1)", 1, n,
              std::vector<std::int32_t>(std::size_t(n), 1));
    sup.Write(dir / "SUP.HAR");
    // Each value is stored as 0.1f, so the exact sum is n times that, rounded once to float. The
    // default and -M must match it bit for bit, while -S rounds after every addition and ends more
    // than 100 away from 100000.
    const float exact = static_cast<float>(n * static_cast<double>(0.1f));
    for (const std::string options : {"", "-M", "-S"}) {
        // The usage text says NEW.HAR must not exist yet, so it is removed before each run.
        std::filesystem::remove(dir / "NEW.HAR");
        const auto result = Combar(dir, options);
        ASSERT_EQ(result.exit_code, 0) << result.out;
        const auto image = ReadNew(dir);
        ASSERT_TRUE(image);
        const auto value = Values(*FindHeader(*image, "BIGV")).at(0);
        if (options == "-S")
            EXPECT_GT(std::fabs(value - 100000.0f), 100.0f) << value;
        else
            EXPECT_EQ(value, exact);
    }
}

// A data record of integers after the 4 leading blanks, then 32-bit reals.
Record DataRecord(std::initializer_list<std::int32_t> ints, std::initializer_list<float> values = {}) {
    Record r;
    r.blanks();
    for (auto v : ints)
        r.i32(v);
    for (auto v : values)
        r.f32(v);
    return r;
}

// Each hand-written WV goes through the default, -M and -S readers. Either all of them give the
// same sums, or all refuse with the same text, exit code 1 and no NEW.HAR.
TEST(CombarRun, EveryReaderGivesTheSameValuesOrTheSameRefusal) {
    // WV over SML(2) x COM(2), its data records written by hand; SML is mapped onto ONE(1).
    struct Case {
        const char* name;
        bool sparse;
        std::vector<Dim> dims;
        std::vector<Record> records;
        std::string refusal; // empty: every reader gives `sums`
        std::vector<float> sums;
    };
    const std::vector<Dim> small = {{"SML", 2, {"S1", "S2"}}, {"COM", 2, {"C1", "C2"}}};
    // The first case gives S1's two cells (1 and 3) and then S2's (2 and 4), so T1 gets 1 + 2 = 3
    // for C1 and 3 + 4 = 7 for C2. The second case repeats column C2 after a full block. The last
    // case announces 2 × 300,000,000 four-byte reals, which is 2,400,000,000 bytes, in a small
    // file.
    const std::vector<Case> cases = {
        {"blocks side by side, their rows interleaved",
         false,
         small,
         {DataRecord({5, 7, 2, 2, 1, 1, 1, 1, 1}), DataRecord({4, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          DataRecord({3}, {1, 3}), DataRecord({2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          DataRecord({1}, {2, 4})},
         "",
         {3, 7}},
        {"a block given twice",
         false,
         small,
         {DataRecord({5, 7, 2, 2, 1, 1, 1, 1, 1}), DataRecord({4, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          DataRecord({3}, {1, 2, 3, 4}), DataRecord({2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          DataRecord({1}, {5, 6})},
         "Block at KREC=1 gives values an earlier block gave",
         {}},
        {"a sparse offset given twice",
         true,
         small,
         {DataRecord({2, 4, 4}), DataRecord({1, 2, 2, 3, 3}, {5, 6})},
         "Sparse offset 3 after offset 3: offsets must rise",
         {}},
        {"a sparse record with a spare unit",
         true,
         small,
         {DataRecord({1, 4, 4}), DataRecord({1, 1, 1, 3}, {5, 6})},
         "Nhere(1) <>(Extra(3) div 2) at KREC=1",
         {}},
        {"values announced beyond the end of the file",
         false,
         {{"SML", 2, {"S1", "S2"}}, {"COM", 300'000'000, {}}},
         {DataRecord({3, 7, 2, 300'000'000, 1, 1, 1, 1, 1})},
         "Data of 2400000000 bytes announced but only ",
         {}},
    };
    for (const auto& c : cases) {
        for (const std::string options : {"", "-M", "-S"}) {
            TempDir dir("same");
            RealOptions raw;
            raw.no_data = true;
            raw.sparse = c.sparse;
            HarBuilder old;
            old.Real("WV", c.dims, {}, raw);
            for (const auto& record : c.records)
                old.Raw(record);
            old.Write(dir / "OLD.HAR");
            HarBuilder sup;
            sup.Strings("ONE", "Set ONE", {"T1"})
                .Ints("SMAP", "Mapping SM from SML(2) to ONE(1)", 2, 1, {1, 1});
            sup.Write(dir / "SUP.HAR");
            const auto result = Combar(dir, options);
            if (c.refusal.empty()) {
                ASSERT_EQ(result.exit_code, 0) << c.name << " " << options << "\n" << result.out;
                const auto image = ReadNew(dir);
                ASSERT_TRUE(image);
                EXPECT_EQ(Values(*FindHeader(*image, "WV")), c.sums) << c.name << " " << options;
            } else {
                EXPECT_EQ(result.exit_code, 1) << c.name << " " << options;
                // The refusal is matched as a substring, since the message goes on past the
                // matched text and the report holds other lines.
                EXPECT_NE(result.out.find(c.refusal), std::string::npos) << c.name << " " << options << "\n"
                                                                         << result.out;
                EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR")) << c.name << " " << options;
            }
        }
    }
}

// Under -M two inputs are refused: a map onto a larger set, and a sparse RE array of 8-byte reals.
// Each refusal is the last line before the fatal text, and no NEW.HAR is left.
TEST(CombarRun, MemoryConservingReaderRefusals) {
    struct Case {
        const char* name;
        HarBuilder old;
        HarBuilder sup;
        std::string message;
    };
    std::vector<Case> cases;
    {
        HarBuilder old;
        old.Real("WV", {{"SML", 2, {"S1", "S2"}}}, {10, 20});
        HarBuilder sup;
        // S1 goes to B1 and S2 goes to B3, so B2 receives nothing.
        sup.Strings("BIG", "Set BIG", {"B1", "B2", "B3"})
            .Ints("SMAP", "Mapping SB from SML(2) to BIG(3)", 2, 1, {1, 3});
        cases.push_back(
            {"larger target", old, sup, "ToSetSize > FromSetSize [ReadInMappedHeader] [ReadRemapREHeader]"});
    }
    {
        RealOptions wrong;
        wrong.sparse = true;
        wrong.eight_bytes = true;
        wrong.type = "RE";
        HarBuilder old;
        old.Real("WV", {{"SML", 2, {"S1", "S2"}}}, {10, 20}, wrong);
        HarBuilder sup;
        sup.Strings("ONE", "Set ONE", {"T1"}).Ints("SMAP", "Mapping SM from SML(2) to ONE(1)", 2, 1, {1, 1});
        cases.push_back(
            {"sparse 8-byte RE", old, sup,
             "Expected 4 byte integer and reals: found 4  8 [ReadAggRLDataAccSparse] [ReadInMappedHeader] "
             "[ReadRemapREHeader]"});
    }
    // Case holds its builders by value, so cases[0] can be written again after this loop.
    for (auto& c : cases) {
        TempDir dir("refusals");
        c.old.Write(dir / "OLD.HAR");
        c.sup.Write(dir / "SUP.HAR");
        const auto result = Combar(dir, "-M");
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_TRUE(result.out.ends_with("Error aggregating RE data WV  \n" + FatalText(c.message)))
            << c.name << "\n"
            << result.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR"));
    }
    // The in-memory path accepts the mapping onto a larger set.
    TempDir dir("larger");
    cases[0].old.Write(dir / "OLD.HAR");
    cases[0].sup.Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const auto image = ReadNew(dir);
    ASSERT_TRUE(image);
    // The default reader puts 10 in B1 and 20 in B3, and leaves B2 at 0.
    EXPECT_EQ(Values(*FindHeader(*image, "WV")), Floats({10, 0, 20}));
}

} // namespace
} // namespace combartest
