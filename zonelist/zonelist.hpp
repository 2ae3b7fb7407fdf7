#pragma once
#include <ostream>
#include <span>
#include <string_view>

namespace zonelist {

// Runs Zonelist on its arguments (program name excluded): reads the headers AREG (names of the
// aggregated regions) and REGM (aggregated region of every old region) of a HAR file and writes them
// as a text file for Regrouper. Messages and the usage text go to `out`; a failure to create or
// write the text file goes to `err` as "ERROR: ...". Returns the exit code: 0 on success, else 1.
// The text file replaces an existing one only when it is complete: a failed run leaves no new file
// and an existing one as it was.
int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace zonelist
