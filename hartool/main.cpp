/*
 * Entry point: drops the program name and passes hartool's usage text and option list to the
 * shared standard-option handling. Otherwise it hands the arguments to Run and flushes standard
 * output before returning Run's code.
 */
#include "cli/standard_options.hpp"
#include "hartool_run.hpp"

#include <array>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr std::array kHartoolOptions{
    tarnex::KnownOption{"--json"},
    tarnex::KnownOption{"--slice", true},
    tarnex::KnownOption{"--nonzero"},
    tarnex::KnownOption{"--header", true},
    tarnex::KnownOption{"--long-name", true},
    tarnex::KnownOption{"--type", true},
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const tarnex::ProgramDescription hartool_description{
        .name = "hartool", .help = hartool::UsageText(), .options = kHartoolOptions};
    // When the standard handling yields a code, the program ends with it and Run is never called.
    if (const auto code = tarnex::HandleStandardOptions(hartool_description, args, std::cout, std::cerr))
        return *code;
    const int code = hartool::Run(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
