/*
 * Entry point: gathers the arguments after the program name as string views and lets the standard
 * options answer `--help` or `--version`. Otherwise it hands the arguments to `zonelist::Run`. An
 * exception escaping either call is printed as an "ERROR:" line on standard error and gives exit
 * code 1.
 */
#include "cli/standard_options.hpp"
#include "zonelist.hpp"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr tarnex::ProgramDescription kZonelist{
    .name = "zonelist",
    .help = "Usage: zonelist FILE.HAR FILE.TXT\n"
            "Writes the regional aggregation held in FILE.HAR (headers AREG and REGM) as the text file\n"
            "FILE.TXT for Regrouper. An existing FILE.TXT is replaced only once the new one is complete.\n"
            "Exit code 0 on success, 1 after an error.\n"
            "\n"
            "  --help     show this text and exit\n"
            "  --version  show the version and exit\n"};

} // namespace

int main(int argc, char** argv) {
    int code = 1;
    try {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        // A value means a standard option was handled; it is returned as the exit code without
        // running Zonelist.
        if (const auto answered = tarnex::HandleStandardOptions(kZonelist, args, std::cout, std::cerr))
            return *answered;
        code = zonelist::Run(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "ERROR: " << e.what() << "\n";
        code = 1;
    }
    std::cout.flush();
    return code;
}
