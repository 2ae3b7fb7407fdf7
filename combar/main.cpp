/*
 * Entry point for combar. The arguments after the program name first go to the shared
 * standard-option handler, which can answer --help or --version and give an exit code. Otherwise
 * they go to combar::Run, and its code becomes the process exit status.
 */
#include "cli/standard_options.hpp"
#include "combar_run.hpp"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr tarnex::ProgramDescription kCombar{
    .name = "combar",
    .help = "Usage: combar OLD.HAR NEW.HAR SUP.HAR [-UPMS]\n"
            "Aggregates the real arrays of OLD.HAR onto coarser sets with the sets, mappings and weights\n"
            "held in SUP.HAR, and writes NEW.HAR (which must not exist yet). Option letters after a hyphen:\n"
            "  U  discard headers unaffected by aggregation\n"
            "  P  keep the previous set names on aggregated dimensions\n"
            "  M  conserve memory: read unweighted arrays record by record\n"
            "  S  as M, always in single precision\n"
            "Exit code 0 on success, 1 after a fatal error.\n"
            "\n"
            "  --help     show this text and exit\n"
            "  --version  show the version and exit\n"};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // A returned code means a standard option was handled, so the run ends here and no aggregation
    // is done.
    if (const auto code = tarnex::HandleStandardOptions(kCombar, args, std::cout, std::cerr)) return *code;
    const int code = combar::Run(args, std::cout);
    std::cout.flush();
    return code;
}
