// The shared answer to --help, --version and unknown options, on argument lists.
#include "cli/standard_options.hpp"
#include "cli/version.hpp"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Judging by the cases below, true marks an option that takes a value: "--bmp" accepts both "--bmp
// f" and "--bmp=g", while "--quiet=yes" is refused.
constexpr std::array kOptions{tarnex::KnownOption{"--bmp", true}, tarnex::KnownOption{"--quiet", false}};
constexpr tarnex::ProgramDescription kProgram{.name = "tool", .help = "Usage: tool X\n", .options = kOptions};

// A code of nullopt means the arguments are left to the program and nothing is printed.
struct Case {
    const char* name;
    std::vector<std::string_view> args;
    std::optional<int> code;
    std::string out;
    std::string err;
};

TEST(StandardOptions, AnswersOnlyHelpVersionAndUnknownOptions) {
    const std::string version = "tool (TARNEX tools) " + std::string(tarnex::VersionText()) + "\n";
    // Notable cases: "--bmp" takes the next argument as its value even when it is "--help"; the
    // first standard or unknown option decides the answer; words with a single hyphen are never
    // treated as options.
    const Case cases[] = {
        {"no arguments", {}, std::nullopt, "", ""},
        {"the program's own arguments", {"a.har", "-PM", "-", "x"}, std::nullopt, "", ""},
        {"known options, with and without value",
         {"m", "--bmp", "f", "--quiet", "--bmp=g"},
         std::nullopt,
         "",
         ""},
        {"help", {"--help"}, 0, "Usage: tool X\n", ""},
        {"help after arguments", {"a", "b", "--help"}, 0, "Usage: tool X\n", ""},
        {"version", {"--version"}, 0, version, ""},
        {"the first standard option wins", {"--version", "--help"}, 0, version, ""},
        {"a value that looks like an option", {"--bmp", "--help"}, std::nullopt, "", ""},
        {"unknown option", {"m", "--png", "x"}, 1, "", "tool: unknown option --png\n\nUsage: tool X\n"},
        {"unknown before help", {"--png", "--help"}, 1, "", "tool: unknown option --png\n\nUsage: tool X\n"},
        {"a lone double hyphen", {"--"}, 1, "", "tool: unknown option --\n\nUsage: tool X\n"},
        {"value form of an option without value",
         {"--quiet=yes"},
         1,
         "",
         "tool: unknown option --quiet=yes\n\nUsage: tool X\n"},
        {"single-hyphen words are the program's", {"-help", "-version"}, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh streams for each case keep one case's output from leaking into the next
        // comparison.
        std::ostringstream out, err;
        // The returned code and both texts must match exactly, so a stray newline or a wrong
        // stream fails the case.
        EXPECT_EQ(tarnex::HandleStandardOptions(kProgram, c.args, out, err), c.code);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

} // namespace
