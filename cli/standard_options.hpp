#pragma once
// The options every program understands the same way: "--help" prints the program's help text and
// "--version" its version, both on standard output with exit code 0 and nothing else done; any other
// argument starting with "--" that the program does not know prints the help text on standard error
// with exit code 1. Everything else stays the program's own business.
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace tarnex {

// An option of the program's own ("--bmp FILE"). An option with a value also matches "--name=value".
struct KnownOption {
    std::string_view name;
    bool takes_value = false;
};

struct ProgramDescription {
    std::string_view name; // as typed: "gapfinder"
    std::string_view help; // the full --help text, ending with a line break
    std::span<const KnownOption> options = {};
};

// Looks through `args` (program name excluded) in order; the value after an option that takes one is
// skipped. Returns the exit code when the first of "--help", "--version" or an unknown "--option" has
// been answered; nothing when the program should go on with its own argument handling.
std::optional<int> HandleStandardOptions(const ProgramDescription& program,
                                         std::span<const std::string_view> args, std::ostream& out,
                                         std::ostream& err);

} // namespace tarnex
