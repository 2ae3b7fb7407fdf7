/*
 * Builds the inputs shared by the Combar run tests and wraps running the program and reading its
 * results. StandardOld writes set, real and integer headers, with VAL1 over REG x COM, and
 * StandardSup supplies AGG and a map of REG's ten regions onto its three. SmallOld and SmallSup
 * give a two-to-one case with weights read from WGT1. Combar runs the program in a TempDir on
 * OLD.HAR, NEW.HAR and SUP.HAR, and ReadNew loads the output. HasLine, FatalText and
 * WithoutSeconds check the console report against exact text.
 */
#pragma once
// The OLD and SUP files most Combar run tests start from, and helpers to run the program and check its
// report and output.

#include "combar_process.hpp"
#include "test_support/har_builder.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace combartest {

// Gives prefix1 up to prefix<count>, so Numbered("R", 10) yields R1 to R10, and a count below 1
// yields none.
inline std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

inline const std::vector<std::string> kReg = Numbered("R", 10);
inline const std::vector<std::string> kAgg = {"A1", "A2", "A3"};
inline const std::vector<std::string> kCom = {"AGR", "MAN"};
// Gives the 1-based target of each REG element: R1 to R4 go to A1, R5 to R8 to A2, and R9 and R10
// to A3.
inline const std::vector<std::int32_t> kRegMap = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3};

inline Dim Reg() {
    return {"REG", 10, kReg};
}
inline Dim Com() {
    return {"COM", 2, kCom};
}

// VAL1 over REG x COM: value of (i, j) is i + 100 j.
inline std::vector<double> Val1() {
    // Values are in column order with REG fastest, so 0-based entry 11 is (2, 2), which is 202.
    std::vector<double> v;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 10; ++i)
            v.push_back(i + 100.0 * j);
    return v;
}

inline HarBuilder StandardOld(const RealOptions& val1_options = {}) {
    HarBuilder old;
    old.Strings("XXAB", "reserved", {"x"})
        .Strings("REGS", "Set REG regions of the model", kReg)
        .Real("VAL1", {Reg(), Com()}, Val1(), val1_options)
        .Real("EUV", {{"EU", 3, {"R2", "R3", "R6"}}}, {1, 2, 4})
        .Ints("INTS", "some integers", 2, 2, {1, 2, 3, 4})
        .Real("SCAL", {Com()}, {5, 6});
    return old;
}

inline HarBuilder StandardSup() {
    HarBuilder sup;
    sup.Strings("AGG", "Set AGG aggregated regions", kAgg)
        .Ints("MAP1", "Mapping REGMAP from REG(10) to AGG(3)", 1, 10, kRegMap);
    return sup;
}

// Runs combar on OLD.HAR and SUP.HAR in `dir` writing NEW.HAR, with an optional options item.
inline ProcessResult Combar(const TempDir& dir, const std::string& options = "") {
    // Arguments go in the order OLD, NEW, SUP, and the options item is added only when one is
    // given.
    std::vector<std::string> args{"OLD.HAR", "NEW.HAR", "SUP.HAR"};
    if (!options.empty()) args.push_back(options);
    return RunCombarProcess(dir.path(), args);
}

inline har::HarFilePtr ReadNew(const TempDir& dir) {
    har::HarFilePtr image;
    // A failed read is reported as a test failure, but the pointer is still returned, so callers
    // check it themselves.
    auto st = har::ReadHarFile((dir / "NEW.HAR").string(), image);
    EXPECT_TRUE(st) << st.message();
    return image;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines exactly. getline drops the newline, so the expected lines carry none.
inline bool HasLine(const ProcessResult& result, const std::string& line) {
    for (const auto& l : Lines(result.out))
        if (l == line) return true;
    return false;
}

inline const char* const kUsage = "Combar: aggregates a HAR file using mappings in a second HAR file.\n"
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

// The message gets a blank line before and after it and is followed by the full usage text, the
// way a failed run's report ends.
inline std::string FatalText(const std::string& message) {
    return "\nFATAL ERROR: " + message + "\n\n" + kUsage;
}

// The report without its last line (the seconds taken), which must read "N.N seconds".
inline std::string WithoutSeconds(const std::string& out) {
    auto lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return out;
    const auto& last = lines.back();
    // For "1.5 seconds" (11 characters), position size - 10 is 1, the point, so exactly one digit
    // must follow it and at least one must come before it.
    EXPECT_TRUE(last.ends_with(" seconds") && last.size() >= 11 && last[last.size() - 10] == '.') << last;
    lines.pop_back();
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// Narrows each value to float so it compares with the 32-bit values read back.
inline std::vector<float> Floats(std::initializer_list<double> values) {
    std::vector<float> result;
    for (double v : values)
        result.push_back(static_cast<float>(v));
    return result;
}

// VAL1 summed along REG by the standard mapping.
inline std::vector<float> Val1Sums() {
    // Values run A1, A2, A3 for AGR and then for MAN. A1 for AGR is 101 + 102 + 103 + 104 = 410,
    // and A3 for MAN is 209 + 210 = 419.
    return Floats({410, 426, 219, 810, 826, 419});
}
// A two-element set SML mapped onto the one-element set ONE, weights from WGT1.
inline HarBuilder SmallOld() {
    HarBuilder old;
    old.Real("WV", {{"SML", 2, {"S1", "S2"}}}, {10, 20});
    return old;
}
// wagg becomes the lines of WAGG, the weighting instructions. WGT1 holds the weights over
// weight_dim, which tests may set to a set other than WV's.
inline HarBuilder SmallSup(const std::vector<std::string>& wagg, const Dim& weight_dim,
                           const std::vector<double>& weights) {
    HarBuilder sup;
    sup.Strings("ONE", "Set ONE", {"T1"})
        .Ints("SMAP", "Mapping SM from SML(2) to ONE(1)", 2, 1, {1, 1})
        .Strings("WAGG", "weights", wagg)
        .Real("WGT1", {weight_dim}, weights);
    return sup;
}

} // namespace combartest
