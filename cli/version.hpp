#pragma once
// The suite's version, the same for every program.
#include <string_view>

namespace tarnex {

// The project version, followed by " (git REVISION)" when the build came from a git checkout:
// "1.0 (git 582a285c1d2e)" or "1.0".
std::string_view VersionText();

} // namespace tarnex
