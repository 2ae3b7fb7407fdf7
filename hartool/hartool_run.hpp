#pragma once
// hartool: looks inside HAR files and takes their data to CSV and netCDF and back.
#include <ostream>
#include <span>
#include <string_view>

namespace hartool {

// Runs one command on its arguments (program name excluded). Results go to `out`, messages to `err`.
// Returns the exit code: 0 on success and for --help, 1 on wrong arguments or any failure.
int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The usage text printed by --help and after wrong arguments.
std::string_view UsageText();

} // namespace hartool
