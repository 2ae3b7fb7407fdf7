#pragma once
// Gapfinder: writes the ordinary or percentage differences between the matching real arrays of two HAR
// files into a third.
#include <ostream>
#include <span>
#include <string_view>

namespace gapfinder {

// Runs the tool on its arguments (program name excluded): FIRST SECOND OUTPUT P|D. Writes its report and
// messages to `out`. Returns the exit code: 0 on success, 1 after an error.
int Run(std::span<const std::string_view> args, std::ostream& out);

} // namespace gapfinder
