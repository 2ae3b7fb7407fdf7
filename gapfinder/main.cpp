#include "cli/standard_options.hpp"
#include "gapfinder.hpp"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr tarnex::ProgramDescription kGapfinder{
    .name = "gapfinder",
    .help = "Usage: gapfinder FIRST.HAR SECOND.HAR DIFFS.HAR P|D\n"
            "Writes to DIFFS.HAR, for every real array of FIRST.HAR with a matching array (same header,\n"
            "same sizes) in SECOND.HAR, the percentage change (P) or the ordinary change (D) of the first\n"
            "relative to the second. An existing DIFFS.HAR is replaced only once the new one is complete.\n"
            "Exit code 0 on success, 1 after an error.\n"
            "\n"
            "  --help     show this text and exit\n"
            "  --version  show the version and exit\n"};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (const auto code = tarnex::HandleStandardOptions(kGapfinder, args, std::cout, std::cerr)) return *code;
    const int code = gapfinder::Run(args, std::cout);
    std::cout.flush();
    return code;
}
