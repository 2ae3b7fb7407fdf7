#pragma once
#include <ostream>
#include <span>
#include <string_view>

namespace exitlev {

// Runs the tool on its arguments (program name excluded), writing its report to `out`.
// Returns the exit code: the digit given, or 1 after a usage error.
int Run(std::span<const std::string_view> args, std::ostream& out);

} // namespace exitlev
