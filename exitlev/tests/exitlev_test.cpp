/*
 * A parameterized test runs exitlev::Run on fixed argument lists and compares both the returned
 * exit code and the complete text written to the stream.
 */
#include "exitlev.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Must match the tool's usage text byte for byte, because outputs are compared whole.
const std::string kUsage = "Error: single digit parameter required\n"
                           "\n"
                           "EXITLEV: sets or clears the DOS ErrorLevel, for use in batch files\n"
                           "USAGE:   EXITLEV n\n"
                           "   where n is a digit 0-9   (0 means no error)\n"
                           "\n";

struct Case {
    const char* name;
    std::vector<std::string_view> args;
    int code;
    std::string output;
};

// Lets gtest show the case's name in failure messages instead of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ExitlevCases : public ::testing::TestWithParam<Case> {};

TEST_P(ExitlevCases, PrintsAndSetsCode) {
    const Case& c = GetParam();
    std::ostringstream out;
    // The vector converts to the span Run takes, so each case's arguments are passed as written.
    EXPECT_EQ(exitlev::Run(c.args, out), c.code);
    EXPECT_EQ(out.str(), c.output);
}

// A refused argument prints the usage text and then reports 1, the code it returns.
const std::string kRefused = kUsage + "DOS ErrorLevel has been set to 1\n";

// The lambda names each instantiation after its `name`. These names must be unique and made only
// of letters, digits and underscores, which is why they use underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExitlevCases,
    ::testing::Values(Case{"zero", {"0"}, 0, "DOS ErrorLevel has been set to 0\n"},
                      Case{"nine", {"9"}, 9, "DOS ErrorLevel has been set to 9\n"},
                      Case{"five", {"5"}, 5, "DOS ErrorLevel has been set to 5\n"},
                      Case{"none", {}, 1, kRefused}, Case{"ten", {"10"}, 1, kRefused},
                      Case{"leading_zero", {"05"}, 1, kRefused}, Case{"letter", {"a"}, 1, kRefused},
                      Case{"blank_digit", {" 5"}, 1, kRefused}, Case{"minus", {"-"}, 1, kRefused},
                      Case{"empty", {""}, 1, kRefused}, Case{"two_args", {"1", "2"}, 1, kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
