#pragma once
// Helpers for writing a file under a temporary name beside its target and renaming it into place only
// once everything is on disk, so that a failed write never leaves a truncated file or loses the old one.
#include <string>

namespace har {

// A name in the target's folder that no other writer in this process or another uses.
std::string TemporaryNameFor(const std::string& target);

// Flushes a closed file's data to the disk; false when that fails (a full disk often shows only here).
bool SyncToDisk(const std::string& name);

} // namespace har
