// Combar run as a process on small OLD and SUP files built here; the output file is read back with
// harlib and checked value by value, the console report line by line.

#include "combar_process.hpp"
#include "har_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace combartest {
namespace {

std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

const std::vector<std::string> kReg = Numbered("R", 10);
const std::vector<std::string> kAgg = {"A1", "A2", "A3"};
const std::vector<std::string> kCom = {"AGR", "MAN"};
const std::vector<std::int32_t> kRegMap = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3};

Dim Reg() { return {"REG", 10, kReg}; }
Dim Com() { return {"COM", 2, kCom}; }

// VAL1 over REG x COM: value of (i, j) is i + 100 j.
std::vector<double> Val1() {
    std::vector<double> v;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 10; ++i) v.push_back(i + 100.0 * j);
    return v;
}

HarBuilder StandardOld(const RealOptions& val1_options = {}) {
    HarBuilder old;
    old.Strings("XXAB", "reserved", {"x"})
        .Strings("REGS", "Set REG regions of the model", kReg)
        .Real("VAL1", {Reg(), Com()}, Val1(), val1_options)
        .Real("EUV", {{"EU", 3, {"R2", "R3", "R6"}}}, {1, 2, 4})
        .Ints("INTS", "some integers", 2, 2, {1, 2, 3, 4})
        .Real("SCAL", {Com()}, {5, 6});
    return old;
}

HarBuilder StandardSup() {
    HarBuilder sup;
    sup.Strings("AGG", "Set AGG aggregated regions", kAgg)
        .Ints("MAP1", "Mapping REGMAP from REG(10) to AGG(3)", 1, 10, kRegMap);
    return sup;
}

// Runs combar on OLD.HAR and SUP.HAR in `dir` writing NEW.HAR, with an optional options item.
ProcessResult Combar(const TempDir& dir, const std::string& options = "") {
    std::vector<std::string> args{"OLD.HAR", "NEW.HAR", "SUP.HAR"};
    if (!options.empty()) args.push_back(options);
    return RunCombarProcess(dir.path(), args);
}

har::HarFilePtr ReadNew(const TempDir& dir) {
    har::HarFilePtr image;
    auto st = har::ReadHarFile((dir / "NEW.HAR").string(), image);
    EXPECT_TRUE(st) << st.message();
    return image;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HasLine(const ProcessResult& result, const std::string& line) {
    for (const auto& l : Lines(result.out))
        if (l == line) return true;
    return false;
}

const char* const kUsage =
    "Combar: aggregates a HAR file using mappings in a second HAR file.\n"
    "  example:\n"
    "Combar OLD.HAR NEW.HAR SUP.HAR -PM\n"
    "  above:\n"
    "OLD.HAR is the OLD input file to be aggregated.\n"
    "NEW.HAR is the NEW output file (must NOT exist yet).\n"
    "SUP.HAR is an existing, SUPplementary HAR file containing mappings.\n"
    "If the final, options, item is present, it must begin\n"
    "  with a hyphen and contain some or all the following letters:\n"
    "     U   discard headers Unaffected by aggregation\n"
    "     P   use Previous set names for new headers\n"
    "     M   conserve Memory\n"
    "     S   ultra-low memory (Single precision)\n"
    "Output will be in Fujitsu \"flavour\".\n"
    "See Arrayscope online help for more details.\n";

std::string FatalText(const std::string& message) { return "\nFATAL ERROR: " + message + "\n\n" + kUsage; }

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

    const auto single = RunCombarProcess(dir.path(), {"OLD.HAR", "NEW.HAR", "SUP.HAR", "-SU"});
    EXPECT_TRUE(HasLine(single, "   Headers unaffected by aggregation will be discarded [U option]."));
    EXPECT_TRUE(HasLine(single, "   New set names will be used on aggregated headers [no P option]."));
    EXPECT_TRUE(HasLine(single, "   Extreme memory-conserving method (single precision) will be used [S option]."));

    struct Case {
        std::vector<std::string> files; // created before the run
        std::string message;
    };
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
        const auto before = std::filesystem::exists(d / "NEW.HAR") ? std::filesystem::file_size(d / "NEW.HAR") : 0;
        const auto result = Combar(d);
        EXPECT_EQ(result.exit_code, 1) << c.message;
        EXPECT_TRUE(result.out.ends_with(FatalText(c.message))) << result.out;
        // An existing output file is left as it was.
        if (before != 0) {
            EXPECT_EQ(std::filesystem::file_size(d / "NEW.HAR"), before);
        }
    }
}

// The report without its last line (the seconds taken), which must read "N.N seconds".
std::string WithoutSeconds(const std::string& out) {
    auto lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return out;
    const auto& last = lines.back();
    EXPECT_TRUE(last.ends_with(" seconds") && last.size() >= 11 && last[last.size() - 10] == '.') << last;
    lines.pop_back();
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::vector<float> Floats(std::initializer_list<double> values) {
    std::vector<float> result;
    for (double v : values) result.push_back(static_cast<float>(v));
    return result;
}

TEST(CombarRun, StandardRunReportAndOutput) {
    TempDir dir("standard");
    StandardOld().Write(dir / "OLD.HAR");
    HarBuilder sup = StandardSup();
    sup.Strings("WAGG", "weighting instructions", {"XXVAL1@@WGT1", "?ABC DEF", "AB"})
        .Real("WGT1", {Reg(), Com()}, std::vector<double>(20, 1.0));
    sup.Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(WithoutSeconds(result.out), "Program Combar:\n"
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
    ASSERT_EQ(image->NumHeaders(), 5); // XXAB is not carried over
    const auto* regs = FindHeader(*image, "REGS");
    ASSERT_NE(regs, nullptr);
    EXPECT_EQ(regs->HeadType, "1C");
    EXPECT_EQ(regs->LongName, "Set AGG");
    EXPECT_EQ(Strings(regs->StringRec), kAgg);

    const auto* val1 = FindHeader(*image, "VAL1");
    ASSERT_NE(val1, nullptr);
    EXPECT_EQ(val1->DimSize(1), 3);
    EXPECT_EQ(val1->DimSize(2), 2);
    EXPECT_EQ(val1->SetNames[7], "AGG");
    EXPECT_EQ(val1->SetNames[6], "COM");
    EXPECT_EQ(Strings(val1->SetElements[7]), kAgg);
    EXPECT_EQ(Strings(val1->SetElements[6]), kCom);
    EXPECT_EQ(Values(*val1), Floats({102.5, 106.5, 109.5, 202.5, 206.5, 209.5})); // plain means, weights 1

    const auto* euv = FindHeader(*image, "EUV");
    ASSERT_NE(euv, nullptr);
    EXPECT_EQ(euv->SetNames[7], "AGGEU");
    EXPECT_EQ(Strings(euv->SetElements[7]), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(Values(*euv), Floats({3, 4}));

    const auto* ints = FindHeader(*image, "INTS");
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->IntArr.at(2, 2), 4);
    const auto* scal = FindHeader(*image, "SCAL");
    ASSERT_NE(scal, nullptr);
    EXPECT_EQ(Values(*scal), Floats({5, 6}));
}

TEST(CombarRun, NothingToDoLeavesNoOutput) {
    TempDir dir("nothing");
    HarBuilder old;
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

// VAL1 summed along REG by the standard mapping.
std::vector<float> Val1Sums() { return Floats({410, 426, 219, 810, 826, 419}); }

TEST(CombarRun, MappingForms) {
    struct Case {
        const char* name;
        HarBuilder sup;
    };
    std::vector<Case> cases;
    {
        HarBuilder row;
        row.Strings("AGG", "Set AGG", kAgg).Ints("MAP1", "Mapping REGMAP from REG(10) to AGG(3)", 1, 10, kRegMap);
        cases.push_back({"2I row", row});
        HarBuilder column;
        column.Strings("AGG", "Set AGG", kAgg).Ints("MAP1", "mapping REGMAP FROM reg 10 TO agg 3", 10, 1, kRegMap);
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
    sup.Ints("MAP2", "Mapping OTHER from REG(10) to AGG(3)", 1, 10, {3, 3, 3, 3, 3, 3, 3, 3, 2, 1});
    sup.Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("\n!!!!!  WARNING !!!!!\nSet REG(10) already mapped from. Ignoring Mapping OTHER "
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
            << c.name << "\n" << result.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "NEW.HAR"));
    }
}

TEST(CombarRun, ImpliedMappingReusesSetWithSameElements) {
    TempDir dir("implied");
    HarBuilder old;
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
    const auto conserving = Combar(dir, "-M");
    EXPECT_EQ(conserving.exit_code, 1);
    EXPECT_TRUE(conserving.out.ends_with(
        "Error aggregating RE data VAL1\n" +
        FatalText("Unexpected Nil Pointer [DupePStrVec] [ReadInMappedHeader] [ReadRemapREHeader]")))
        << conserving.out;
}

// A two-element set SML mapped onto the one-element set ONE, weights from WGT1.
HarBuilder SmallOld() {
    HarBuilder old;
    old.Real("WV", {{"SML", 2, {"S1", "S2"}}}, {10, 20});
    return old;
}
HarBuilder SmallSup(const std::vector<std::string>& wagg, const Dim& weight_dim, const std::vector<double>& weights) {
    HarBuilder sup;
    sup.Strings("ONE", "Set ONE", {"T1"})
        .Ints("SMAP", "Mapping SM from SML(2) to ONE(1)", 2, 1, {1, 1})
        .Strings("WAGG", "weights", wagg)
        .Real("WGT1", {weight_dim}, weights);
    return sup;
}

TEST(CombarRun, WeightedAggregation) {
    struct Case {
        std::string instruction;
        std::vector<double> weights;
        float expected;
    };
    const Case cases[] = {
        {"WV WGT1", {1, 3}, 17.5f},
        {"XXWV@@WGT1", {1, 3}, 17.5f},
        {"wv@@@@wgt1", {3, 1}, 12.5f},
        {"WV WGT1", {0, 0}, 15.0f},
        {"?WV WGT1", {1, 3}, 30.0f}, // passed over: summed, not weighted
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
        const bool weighted = c.instruction.front() != '?';
        EXPECT_EQ(HasLine(result, "   weight \"WV  \" using \"WGT1\""), weighted) << result.out;
        EXPECT_EQ(HasLine(result, "  but could not interpret any weighting instructions."), !weighted);
    }
}

TEST(CombarRun, WeightHeaderProblems) {
    {
        TempDir dir("weights_size");
        SmallOld().Write(dir / "OLD.HAR");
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
    HarBuilder old = StandardOld();
    old.Real("scal", {Com()}, {7, 8});
    old.Write(dir / "OLD.HAR");
    StandardSup().Write(dir / "SUP.HAR");
    const auto result = Combar(dir);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.out.ends_with("Copied RE data SCAL\n" +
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
    const Case cases[] = {{"", false, true}, {"-P", true, true}, {"-u", false, false}, {"-UP", true, false}};
    for (const auto& c : cases) {
        TempDir dir("replace");
        HarBuilder old = StandardOld();
        old.Strings("XREG", "Region list", kReg)                      // replaced by its elements
            .Strings("OREG", "Set REG", {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R10", "R9"}) // by key
            .Strings("LST3", "Set LST", {"Q1", "Q2", "Q3"});           // not a mapped set
        old.Write(dir / "OLD.HAR");
        StandardSup().Write(dir / "SUP.HAR");
        const auto result = Combar(dir, c.options);
        ASSERT_EQ(result.exit_code, 0) << c.options << "\n" << result.out;
        EXPECT_TRUE(HasLine(result, "Replaced 1C set element data at XREG")) << result.out;
        EXPECT_TRUE(HasLine(result, "Replaced 1C set element data at OREG")) << result.out;
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copying data at INTS type 2I" : "Discarding data at INTS type 2I"));
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copying data at LST3 type 1C" : "Discarding data at LST3 type 1C"));
        EXPECT_TRUE(HasLine(result, c.keep_unaffected ? "Copied RE data SCAL" : "Discarded RE data SCAL"));
        const auto image = ReadNew(dir);
        ASSERT_TRUE(image);
        const auto* xreg = FindHeader(*image, "XREG");
        ASSERT_NE(xreg, nullptr);
        EXPECT_EQ(Strings(xreg->StringRec), kAgg);
        EXPECT_EQ(xreg->LongName, c.keep_names ? "Region list" : "Set AGG");
        const auto* val1 = FindHeader(*image, "VAL1");
        ASSERT_NE(val1, nullptr);
        EXPECT_EQ(val1->SetNames[7], c.keep_names ? "REG" : "AGG");
        EXPECT_EQ(Strings(val1->SetElements[7]), kAgg);
        EXPECT_EQ(FindHeader(*image, "INTS") != nullptr, c.keep_unaffected);
        EXPECT_EQ(FindHeader(*image, "LST3") != nullptr, c.keep_unaffected);
        EXPECT_EQ(FindHeader(*image, "SCAL") != nullptr, c.keep_unaffected);
        EXPECT_NE(FindHeader(*image, "OREG"), nullptr);
    }
}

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
    old.Real("BIGV", {{"BIG", n, {}}}, std::vector<double>(std::size_t(n), 0.1));
    old.Write(dir / "OLD.HAR");
    HarBuilder sup;
    sup.Strings("ONE", "Set ONE", {"T1"}).Ints("BMAP", "Mapping BM from BIG(1000000) to ONE(1)", 1, n,
                                                std::vector<std::int32_t>(std::size_t(n), 1));
    sup.Write(dir / "SUP.HAR");
    const float exact = static_cast<float>(n * static_cast<double>(0.1f));
    for (const std::string options : {"", "-M", "-S"}) {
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
        sup.Strings("BIG", "Set BIG", {"B1", "B2", "B3"}).Ints("SMAP", "Mapping SB from SML(2) to BIG(3)", 2, 1, {1, 3});
        cases.push_back({"larger target", old, sup, "ToSetSize > FromSetSize [ReadInMappedHeader] [ReadRemapREHeader]"});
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
        cases.push_back({"sparse 8-byte RE", old, sup,
                         "Expected 4 byte integer and reals: found 4  8 [ReadAggRLDataAccSparse] [ReadInMappedHeader] "
                         "[ReadRemapREHeader]"});
    }
    for (auto& c : cases) {
        TempDir dir("refusals");
        c.old.Write(dir / "OLD.HAR");
        c.sup.Write(dir / "SUP.HAR");
        const auto result = Combar(dir, "-M");
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_TRUE(result.out.ends_with("Error aggregating RE data WV  \n" + FatalText(c.message)))
            << c.name << "\n" << result.out;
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
    EXPECT_EQ(Values(*FindHeader(*image, "WV")), Floats({10, 0, 20}));
}

} // namespace
} // namespace combartest
