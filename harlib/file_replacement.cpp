/*
 * Builds hidden temporary names beside a target from the process id and a per-process counter, and
 * flushes a closed file to disk by reopening it by name and calling fsync.
 */
#include "harlib/file_replacement.hpp"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace har {

std::string TemporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const std::string base = path.filename().string();
    // The pid separates processes and the atomic counter separates calls within one process; for
    // example, the first call for "/d/run1.har" in pid 42 gives "/d/.run1.har.42.0.tmp".
    const std::string unique = std::to_string(::getpid()) + "." + std::to_string(counter++);
    return (path.parent_path() / ("." + base + "." + unique + ".tmp")).string();
}

bool SyncToDisk(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The descriptor is closed whether or not fsync succeeded, and only the fsync result is
    // returned.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace har
