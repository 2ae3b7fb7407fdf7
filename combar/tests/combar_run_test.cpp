// Combar run as a process on small OLD and SUP files built here; the output file is read back with
// harlib and checked value by value, the console report line by line.
// This file: the command line, the report, and how sets and mappings are found and chosen.

#include "combar_fixture.hpp"
#include "test_support/child_process.hpp"

#include <algorithm>

namespace combartest {
namespace {

// Each bad command line must end the run with exit code 1 and output that is exactly the fatal
// text, with no banner before it. "-umx" shows that lower-case option letters are accepted and the
// leftover letter is reported upper-cased. "-PP" shows that a repeated letter is rejected as
// unrecognized. An empty fourth argument fails the hyphen check.
TEST(CombarRun, CommandLineErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "Too few parameters - 3 are needed"},
        {{"a.har", "b.har"}, "Too few parameters - 3 are needed"},
        {{"a", "b", "c", "-u", "e"}, "Too many parameters - only 3 or 4 are allowed"},
        {{"a", "b", "c", "PM"}, "First letter of options must be a hyphen"},
        {{"a", "b", "c", ""}, "First letter of options must be a hyphen"},
        {{"a", "b", "c", "-"}, "No characters in options item."},
        {{"a", "b", "c", "-PP"}, "Unrecognized characters \"P\" in options item."},
        {{"a", "b", "c", "-umx"}, "Unrecognized characters \"X\" in options item."},
    };
    // One folder serves every case because none of these runs creates or needs a file.
    TempDir dir("args");
    for (const auto& c : cases) {
        const auto result = RunCombarProcess(dir.path(), c.args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, FatalText(c.message));
    }
}

TEST(CombarRun, OptionsAreReportedAndFilesChecked) {
    TempDir dir("files");
    StandardSup().Write(dir / "SUP.HAR");
    // The OLD file is missing here, yet the expected output shows the file banner and all three
    // option lines printed before the fatal message, so the options are reported before the files
    // are checked.
    const auto missing = RunCombarProcess(dir.path(), {"OLD.HAR", "NEW.HAR", "SUP.HAR", "-mp"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out, "Program Combar:\n"
                           "  Using OLD input file:                 OLD.HAR\n"
                           "    and SUP supplementary mapping file: SUP.HAR\n"
                           "to make NEW aggregated file:            NEW.HAR\n"
                           "\n"
                           "Options:\n"
                           "   Headers unaffected by aggregation will be copied [no U option].\n"
                           "   Original set names will be used on aggregated headers [P option].\n"
                           "   Memory-conserving method will be used [M option].\n" +
                               FatalText("Cannot locate OLD file: OLD.HAR"));

    // A SUP file whose framing is right but whose headers cannot be read.
    {
        // The SUP file's framing stays readable and only one record's type is damaged, so the
        // failure must come from header reading rather than from the check that the file is a
        // Header Array file.
        TempDir bad("badsup");
        StandardOld().Write(bad / "OLD.HAR");
        HarBuilder sup = StandardSup();
        sup.Strings("ZZZZ", "odd", {"a"});
        auto bytes = sup.Data();
        // The search finds the bytes of the ZZZZ record that begin with its "1C" type, so
        // overwriting the first of them turns the type into "ZC".
        const std::string marker = "1CFULLodd";
        const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        // Stops the test if the builder's byte layout no longer contains the marker, so the write
        // through `at` never happens at `end()`.
        ASSERT_NE(at, bytes.end());
        at[0] = 'Z'; // data type "ZC"
        std::ofstream(bad / "SUP.HAR", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto result = Combar(bad);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.out.find(
                      "\nError reading SUP file: SUP.HAR\n\nFATAL ERROR: Bad details at header \"ZZZZ\""),
                  std::string::npos)
            << result.out;
    }

    // This folder still has no OLD.HAR, so the run fails, but the option lines are printed first
    // and can be checked. "-SU" selects discarding of unaffected headers, new set names and single
    // precision.
    const auto single = RunCombarProcess(dir.path(), {"OLD.HAR", "NEW.HAR", "SUP.HAR", "-SU"});
    EXPECT_TRUE(HasLine(single, "   Headers unaffected by aggregation will be discarded [U option]."));
    EXPECT_TRUE(HasLine(single, "   New set names will be used on aggregated headers [no P option]."));
    EXPECT_TRUE(
        HasLine(single, "   Extreme memory-conserving method (single precision) will be used [S option]."));

    struct Case {
        std::vector<std::string> files; // created before the run
        std::string message;
    };
    // Each case runs in a fresh folder holding only the listed files. The ".TXT" entries stand for
    // a text file written under the ".HAR" name, so the file exists but fails the Header Array
    // check.
    const Case cases[] = {
        {{"SUP.HAR"}, "Cannot locate OLD file: OLD.HAR"},
        {{"OLD.HAR"}, "Cannot locate SUP file: SUP.HAR"},
        {{"OLD.HAR", "SUP.HAR", "NEW.HAR"}, "Output file: NEW.HAR already exists"},
        {{"OLD.TXT", "SUP.HAR"}, "OLD Input file \"OLD.HAR\" is not a Header Array file."},
        {{"OLD.HAR", "SUP.TXT"}, "SUP Input file \"SUP.HAR\" is not a Header Array file."},
    };
    for (const auto& c : cases) {
        TempDir d("files_case");
        for (const auto& f : c.files) {
            if (f == "OLD.HAR") StandardOld().Write(d / f);
            if (f == "SUP.HAR") StandardSup().Write(d / f);
            if (f == "NEW.HAR") StandardSup().Write(d / f);
            if (f.ends_with(".TXT")) {
                std::ofstream(d / (f.substr(0, 3) + ".HAR")) << "not a header array file\n";
            }
        }
        // The size of an existing NEW.HAR is recorded before the run, with 0 when absent, so a
        // changed file can be detected afterwards.
        const auto before =
            std::filesystem::exists(d / "NEW.HAR") ? std::filesystem::file_size(d / "NEW.HAR") : 0;
        const auto result = Combar(d);
        EXPECT_EQ(result.exit_code, 1) << c.message;
        EXPECT_TRUE(result.out.ends_with(FatalText(c.message))) << result.out;
        // An existing output file is left as it was.
        if (before != 0) {
            EXPECT_EQ(std::filesystem::file_size(d / "NEW.HAR"), before);
        }
    }
}

// An input the user may not read: the message names the system's reason. Needs a test run as root,
// which gives up root for the run.
TEST(CombarRun, UnreadableInputsNameTheReason) {
    // The folder is opened to all users so that the user nobody can enter it and run there. One
    // input is cut to owner_read, so only its owner can read it.
    for (const std::string which : {"OLD", "SUP"}) {
        TempDir dir("unreadable");
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
        StandardOld().Write(dir / "OLD.HAR");
        StandardSup().Write(dir / "SUP.HAR");
        std::filesystem::permissions(dir / (which + ".HAR"), std::filesystem::perms::owner_read);
        const auto run = tarnex::test::RunAsNobody([&] {
            return RunCombarProcess(dir.path(), {"OLD.HAR", "NEW.HAR", "SUP.HAR"}).out;
        });
        // RunAsNobody gives no result when the process cannot switch users, and the test is then
        // skipped rather than failed.
        if (!run) GTEST_SKIP() << "needs root and the user nobody";
        // The expected fatal text appends the system's reason, "Permission denied", to the usual
        // not-a-Header-Array message.
        EXPECT_TRUE(run->output.ends_with(FatalText(which + " Input file \"" + which +
                                                    ".HAR\" is not a Header Array file: Permission denied")))
            << run->output;
        EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR"));
    }
}

TEST(CombarRun, StandardRunReportAndOutput) {
    TempDir dir("standard");
    StandardOld().Write(dir / "OLD.HAR");
    HarBuilder sup = StandardSup();
    // The WAGG strings hold the weighting instructions. The expected report lists only one weight
    // from them: VAL1 using WGT1. WGT1 is 1.0 over all 20 REG x COM cells, so the weighted means
    // equal plain means.
    sup.Strings("WAGG", "weighting instructions", {"XXVAL1@@WGT1", "?ABC DEF", "AB"})
        .Real("WGT1", {Reg(), Com()}, std::vector<double>(20, 1.0));
    sup.Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    // WithoutSeconds removes the timing so the whole report can be compared exactly. EU has no
    // mapping of its own, so the expected report shows an implied subset AGGEU(2) of AGG and a
    // mapping MAPEU created for it.
    EXPECT_EQ(WithoutSeconds(result.out),
              "Program Combar:\n"
              "  Using OLD input file:                 OLD.HAR\n"
              "    and SUP supplementary mapping file: SUP.HAR\n"
              "to make NEW aggregated file:            NEW.HAR\n"
              "\n"
              "Options:\n"
              "   Headers unaffected by aggregation will be copied [no U option].\n"
              "   New set names will be used on aggregated headers [no P option].\n"
              "   Memory-conserving method will NOT be used [no S or M option].\n"
              "Read SUP file: SUP.HAR     flavour: New Fujitsu\n"
              "Opened OLD file: OLD.HAR     flavour: New Fujitsu\n"
              "\n"
              "Scanning RE matrices on OLD file for sets.....\n"
              "The following sets were found in RE matrices on the OLD file (size in brackets):\n"
              "   REG(10)\n"
              "   COM(2)\n"
              "   EU(3)\n"
              "\n"
              "The following additional sets were found in the SUP file (size in brackets):\n"
              "   AGG(3)\n"
              "\n"
              "The following subset relations were detected:\n"
              "   EU(3) subset of REG(10)\n"
              "\n"
              "The following mappings were recognized in the SUP file:\n"
              "   Mapping REGMAP from REG(10) to AGG(3)\n"
              "\n"
              "Set REG(10) will be mapped by Mapping REGMAP from REG(10) to AGG(3)\n"
              "\n"
              "No explicit mapping from set COM(2)\n"
              "   Above set will not be remapped.\n"
              "\n"
              "No explicit mapping from set EU(3)\n"
              "   However EU(3) is subset of REG(10)\n"
              "       which IS mapped by REGMAP to set AGG\n"
              "   Created new set AGGEU(2) subset of AGG(3)\n"
              "   Created new Mapping MAPEU from EU(3) to AGGEU(2)\n"
              "\n"
              "\n"
              "Found \"WAGG\" header on SUP file\n"
              "   weight \"VAL1\" using \"WGT1\"\n"
              "\n"
              "Beginning aggregation .....\n"
              "Ignored reserved header XXAB\n"
              "Replaced 1C set element data at REGS\n"
              "Aggregating RE data VAL1 using weights WGT1\n"
              "Aggregated RE data EUV \n"
              "Copying data at INTS type 2I\n"
              "Copied RE data SCAL\n"
              "Finished OK; created aggregated file: NEW.HAR     flavour: New Fujitsu\n");

    const auto image = ReadNew(dir);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->IsFujitsu);
    // Five headers are expected because XXAB is reported as an ignored reserved header and is not
    // written.
    ASSERT_EQ(image->NumHeaders(), 5); // XXAB is not carried over
    const auto* regs = FindHeader(*image, "REGS");
    ASSERT_NE(regs, nullptr);
    EXPECT_EQ(regs->HeadType, "1C");
    EXPECT_EQ(regs->LongName, "Set AGG");
    // The set header REGS is replaced in place by the target set AGG, keeping its header name.
    EXPECT_EQ(Strings(regs->StringRec), kAgg);

    const auto* val1 = FindHeader(*image, "VAL1");
    ASSERT_NE(val1, nullptr);
    // VAL1 shrinks from REG(10) x COM(2) to AGG(3) x COM(2). Only the mapped dimension changes set
    // and elements; COM keeps its own.
    EXPECT_EQ(val1->DimSize(1), 3);
    EXPECT_EQ(val1->DimSize(2), 2);
    EXPECT_EQ(val1->SetNames[7], "AGG");
    EXPECT_EQ(val1->SetNames[6], "COM");
    EXPECT_EQ(Strings(val1->SetElements[7]), kAgg);
    EXPECT_EQ(Strings(val1->SetElements[6]), kCom);
    EXPECT_EQ(Values(*val1), Floats({102.5, 106.5, 109.5, 202.5, 206.5, 209.5})); // plain means, weights 1

    const auto* euv = FindHeader(*image, "EUV");
    ASSERT_NE(euv, nullptr);
    // EUV now lies over the implied set AGGEU, whose two elements A1 and A2 are the AGG elements
    // that EU's regions reach.
    EXPECT_EQ(euv->SetNames[7], "AGGEU");
    EXPECT_EQ(Strings(euv->SetElements[7]), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(Values(*euv), Floats({3, 4}));

    const auto* ints = FindHeader(*image, "INTS");
    ASSERT_NE(ints, nullptr);
    // The integer header INTS and the unmapped real header SCAL are copied with their values
    // unchanged.
    EXPECT_EQ(ints->IntArr.at(2, 2), 4);
    const auto* scal = FindHeader(*image, "SCAL");
    ASSERT_NE(scal, nullptr);
    EXPECT_EQ(Values(*scal), Floats({5, 6}));
}

TEST(CombarRun, NothingToDoLeavesNoOutput) {
    TempDir dir("nothing");
    HarBuilder old;
    // This OLD file has no RE matrices, so no sets are found. The run stops with "Nothing to do"
    // before any output file is made.
    old.Strings("REGS", "Set REG regions", kReg).Ints("INTS", "integers", 1, 2, {1, 2});
    old.Write(dir / "OLD.HAR");
    StandardSup().Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.out.ends_with("Scanning RE matrices on OLD file for sets.....\n"
                                     "No sets were recognized in RE matrices on the OLD file.\n" +
                                     FatalText("Nothing to do")))
        << result.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR"));
}

TEST(CombarRun, MappingForms) {
    struct Case {
        const char* name;
        HarBuilder sup;
    };
    std::vector<Case> cases;
    {
        // The mapping is stored in three forms: a 1x10 integer row, a 10x1 integer column, and a
        // 1C list of target element names whose mixed case still matches AGG's elements. The
        // second description uses lower-case keywords and bare sizes. Every form must produce the
        // same report line and the same VAL1 values.
        HarBuilder row;
        row.Strings("AGG", "Set AGG", kAgg)
            .Ints("MAP1", "Mapping REGMAP from REG(10) to AGG(3)", 1, 10, kRegMap);
        cases.push_back({"2I row", row});
        HarBuilder column;
        column.Strings("AGG", "Set AGG", kAgg)
            .Ints("MAP1", "mapping REGMAP FROM reg 10 TO agg 3", 10, 1, kRegMap);
        cases.push_back({"2I column", column});
        HarBuilder names;
        names.Strings("AGG", "Set AGG", kAgg)
            .Strings("MAP1", "Mapping REGMAP from REG:10 to AGG:3",
                     {"a1", "A1", "A1", "a1", "A2", "A2", "a2", "A2", "A3", "a3"});
        cases.push_back({"1C names", names});
    }
    for (auto& c : cases) {
        TempDir dir("forms");
        StandardOld().Write(dir / "OLD.HAR");
        c.sup.Write(dir / "SUP.HAR");
        const auto result = Combar(dir);
        ASSERT_EQ(result.exit_code, 0) << c.name << "\n" << result.out;
        EXPECT_TRUE(HasLine(result, "   Mapping REGMAP from REG(10) to AGG(3)")) << c.name;
        const auto image = ReadNew(dir);
        ASSERT_TRUE(image);
        const auto* val1 = FindHeader(*image, "VAL1");
        ASSERT_NE(val1, nullptr);
        EXPECT_EQ(Values(*val1), Val1Sums()) << c.name;
    }
}

TEST(CombarRun, TwoMappingsFromOneSetFirstWins) {
    TempDir dir("twomaps");
    StandardOld().Write(dir / "OLD.HAR");
    HarBuilder sup = StandardSup();
    // MAP2 also maps from REG, with different entries. The run warns and keeps the mapping that
    // was read first. Because VAL1 still equals the values produced by the standard mapping, MAP2
    // was never used.
    sup.Ints("MAP2", "Mapping OTHER from REG(10) to AGG(3)", 1, 10, {3, 3, 3, 3, 3, 3, 3, 3, 2, 1});
    sup.Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(
        result.out.find("\n!!!!!  WARNING !!!!!\nSet REG(10) already mapped from. Ignoring Mapping OTHER "
                        "from REG(10) to AGG(3)\n"),
        std::string::npos)
        << result.out;
    const auto image = ReadNew(dir);
    ASSERT_TRUE(image);
    EXPECT_EQ(Values(*FindHeader(*image, "VAL1")), Val1Sums());
}

TEST(CombarRun, UnusableMappingsArePassedOver) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> values;
        const char* description;
    };
    // Each case spoils the only mapping in the SUP file: an entry of 0, an entry of 4 when AGG has
    // 3 elements, a target set that is not known, and a mapping name starting with a digit. With
    // nothing usable left, the run must end fatally without writing NEW.HAR.
    const Case cases[] = {
        {"zero entry", {1, 1, 1, 0, 2, 2, 2, 2, 3, 3}, "Mapping REGMAP from REG(10) to AGG(3)"},
        {"entry too large", {1, 1, 1, 4, 2, 2, 2, 2, 3, 3}, "Mapping REGMAP from REG(10) to AGG(3)"},
        {"unknown set", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, "Mapping REGMAP from REG(10) to XYZ(3)"},
        {"bad name", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, "Mapping 1M from REG(10) to AGG(3)"},
    };
    for (const auto& c : cases) {
        TempDir dir("unusable");
        StandardOld().Write(dir / "OLD.HAR");
        HarBuilder sup;
        sup.Strings("AGG", "Set AGG", kAgg).Ints("MAP1", c.description, 1, 10, c.values);
        sup.Write(dir / "SUP.HAR");
        const auto result = Combar(dir);
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_TRUE(result.out.ends_with("\n" + FatalText("No mappings recognized in SUP file: SUP.HAR")))
            << c.name << "\n"
            << result.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR"));
    }
}

TEST(CombarRun, ImpliedMappingReusesSetWithSameElements) {
    TempDir dir("implied");
    HarBuilder old;
    // EU's elements, "r5" among them, must be matched to REG's elements case-insensitively. The
    // expected report then reuses AGG itself as the target of MAPEU instead of creating a subset,
    // and EUV keeps its three values.
    old.Real("VAL1", {Reg(), Com()}, Val1()).Real("EUV", {{"EU", 3, {"R2", "r5", "R9"}}}, {1, 2, 4});
    old.Write(dir / "OLD.HAR");
    StandardSup().Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("No explicit mapping from set EU(3)\n"
                              "   However EU(3) is subset of REG(10)\n"
                              "       which IS mapped by REGMAP to set AGG\n"
                              "   Created new Mapping MAPEU from EU(3) to AGG(3)\n"),
              std::string::npos)
        << result.out;
    const auto image = ReadNew(dir);
    ASSERT_TRUE(image);
    const auto* euv = FindHeader(*image, "EUV");
    ASSERT_NE(euv, nullptr);
    EXPECT_EQ(euv->SetNames[7], "AGG");
    EXPECT_EQ(Values(*euv), Floats({1, 2, 4}));
}

TEST(CombarRun, TargetSetWithUnknownElements) {
    // AGG is known only as a dimension of an array of OLD, without its elements.
    TempDir dir("unknown_target");
    HarBuilder old;
    // AGG appears only as a dimension of AGGV, with no element names, and the SUP file holds
    // nothing but the mapping. The explicit mapping still aggregates VAL1, which is left with nil
    // elements for AGG. An implied mapping for EU needs AGG's elements, so EU is not remapped and
    // EUV is copied as it stands.
    old.Real("VAL1", {Reg(), Com()}, Val1())
        .Real("EUV", {{"EU", 3, {"R2", "R3", "R6"}}}, {1, 2, 4})
        .Real("AGGV", {{"AGG", 3, {}}}, {7, 8, 9});
    old.Write(dir / "OLD.HAR");
    HarBuilder sup;
    sup.Ints("MAP1", "Mapping REGMAP from REG(10) to AGG(3)", 1, 10, kRegMap);
    sup.Write(dir / "SUP.HAR");

    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("       which IS mapped by REGMAP to set AGG\n"
                              "   The elements of set AGG are unknown.\n"
                              "   Above set will not be remapped.\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(HasLine(result, "Copied RE data EUV "));
    const auto image = ReadNew(dir);
    ASSERT_TRUE(image);
    const auto* val1 = FindHeader(*image, "VAL1");
    ASSERT_NE(val1, nullptr);
    EXPECT_EQ(Values(*val1), Val1Sums());
    EXPECT_EQ(val1->SetNames[7], "AGG");
    EXPECT_TRUE(val1->SetElements[7].is_nil());

    // Reading record by record needs the target's elements.
    std::filesystem::remove(dir / "NEW.HAR");
    // With "-M", the expected outcome is a fatal nil-pointer error while aggregating VAL1, because
    // this mode needs the target set's elements.
    const auto conserving = Combar(dir, "-M");
    EXPECT_EQ(conserving.exit_code, 1);
    EXPECT_TRUE(conserving.out.ends_with(
        "Error aggregating RE data VAL1\n" +
        FatalText("Unexpected Nil Pointer [DupePStrVec] [ReadInMappedHeader] [ReadRemapREHeader]")))
        << conserving.out;
}

} // namespace
} // namespace combartest
