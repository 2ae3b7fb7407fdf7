#include "cli/standard_options.hpp"
#include "exitlev.hpp"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr tarnex::ProgramDescription kExitlev{
    .name = "exitlev",
    .help = "Usage: exitlev n\n"
            "Sets the exit code for batch files: prints \"DOS ErrorLevel has been set to n\" and ends with\n"
            "exit code n, a single digit 0-9 (0 means no error). Any other argument prints the usage text\n"
            "and ends with exit code 1.\n"
            "\n"
            "  --help     show this text and exit\n"
            "  --version  show the version and exit\n"};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Only a lone --help or --version is new; every other use, unknown --options included, keeps the
    // tool's own answer (usage text, exit code 1).
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version"))
        return *tarnex::HandleStandardOptions(kExitlev, args, std::cout, std::cerr);
    const int code = exitlev::Run(args, std::cout);
    std::cout.flush();
    return code;
}
