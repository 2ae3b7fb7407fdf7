#pragma once
// The one way hartool replaces an output file: the content goes to a temporary file beside the target
// and is renamed over it only when complete, so a failed run never leaves a truncated output or loses
// the file that was there.
#include "harlib/header_rec.hpp"
#include "harlib/status.hpp"

#include <functional>
#include <string>

namespace hartool {

// Calls `write` with the name of a fresh, empty temporary file beside `target` (created new and
// exclusive, unguessable name), then flushes
// it to disk and renames it over `target`. A target that exists but is not a regular file is refused.
// On any failure the temporary file is removed and the target left as it was.
har::Status ReplaceFile(const std::string& target,
                        const std::function<har::Status(const std::string&)>& write);

// Writes a HAR image to `target` the same safe way (the HAR writer's own replacement).
har::Status WriteHarOutput(const std::string& target, har::HarFileRec& image);

} // namespace hartool
