/*
 * Answers the standard options before a program handles its own arguments. It scans the arguments
 * in order, returning 0 after printing help or version, 1 after reporting an unknown "--"
 * argument, or nothing when every "--" argument is the program's own. FindOption decides what
 * counts as known.
 */
#include "cli/standard_options.hpp"

#include "cli/version.hpp"

namespace tarnex {
namespace {

// A name matches exactly. An option with a value also matches "name=value", so with "--bmp" known,
// "--bmp=x" is found but "--bmpx" is not.
const KnownOption* FindOption(std::span<const KnownOption> options, std::string_view arg) {
    for (const KnownOption& option : options) {
        if (arg == option.name) return &option;
        if (option.takes_value && arg.size() > option.name.size() && arg.starts_with(option.name) &&
            arg[option.name.size()] == '=')
            return &option;
    }
    return nullptr;
}

} // namespace

std::optional<int> HandleStandardOptions(const ProgramDescription& program,
                                         std::span<const std::string_view> args, std::ostream& out,
                                         std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Arguments without a leading "--" are left alone. A bare "--" is reported as unknown
        // unless it is listed.
        if (!arg.starts_with("--")) continue;
        if (arg == "--help") {
            out << program.help;
            out.flush();
            return 0;
        }
        if (arg == "--version") {
            out << program.name << " (TARNEX tools) " << VersionText() << '\n';
            out.flush();
            return 0;
        }
        // A value option given as the last argument moves i past the end, and the loop simply
        // ends.
        if (const KnownOption* option = FindOption(program.options, arg)) {
            if (option->takes_value && arg == option->name) ++i; // its value may start with "--" too
            continue;
        }
        err << program.name << ": unknown option " << arg << "\n\n" << program.help;
        err.flush();
        return 1;
    }
    return std::nullopt;
}

} // namespace tarnex
