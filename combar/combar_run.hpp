#pragma once
// The Combar program: aggregates a HAR file (OLD) into a new one (NEW) with the sets, mappings and
// weights of a supplementary HAR file (SUP), reporting every phase on the console.

#include <ostream>
#include <span>
#include <string_view>

namespace combar {

// Runs Combar with the command-line arguments (without the program name); everything is printed to
// `out`. Returns the exit code: 0 on success, 1 after a fatal error or a bad command line.
int Run(std::span<const std::string_view> args, std::ostream& out);

} // namespace combar
