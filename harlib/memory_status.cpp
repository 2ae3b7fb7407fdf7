/*
 * Works out how much memory a large array may still claim, using /proc/meminfo, /proc/self/status
 * and the address-space limit, unless a probe has been installed. The probe sits in an atomic
 * function pointer, so SetMemoryProbe and GetMemoryStatus can run on different threads.
 */
#include "harlib/memory_status.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace har {
namespace {

std::atomic<MemoryProbe> memory_probe{nullptr};

// Reads "Key:   value kB" lines; a key that is missing reads as -1.
std::int64_t ReadProcKB(const char* path, std::string_view key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and be followed directly by ':', so "MemTotal:  16384 kB"
        // gives 16384. A missing file, key or number gives -1.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
            std::istringstream fields(line.substr(key.size() + 1));
            std::int64_t value = -1;
            if (fields >> value) return value;
            return -1;
        }
    }
    return -1;
}

} // namespace

MemoryStatus ReadSystemMemoryStatus() {
    // Marks a figure that could not be read.
    constexpr std::int64_t unknown = std::numeric_limits<std::int64_t>::max();
    const std::int64_t total_kb = ReadProcKB("/proc/meminfo", "MemTotal");
    const std::int64_t available_kb = ReadProcKB("/proc/meminfo", "MemAvailable");
    const std::int64_t swap_free_kb = ReadProcKB("/proc/meminfo", "SwapFree");
    const std::int64_t rss_kb = ReadProcKB("/proc/self/status", "VmRSS");
    const std::int64_t vm_size_kb = ReadProcKB("/proc/self/status", "VmSize");

    // What can still be had: memory not yet claimed plus free swap, and within the address-space
    // limit when one is set.
    std::int64_t virtual_kb =
        available_kb >= 0 ? available_kb + std::max<std::int64_t>(swap_free_kb, 0) : unknown;
    rlimit limit{};
    // room is the limit less the present virtual size, never below 0: a 4194304 KB limit with
    // 1048576 KB in use leaves 3145728 KB.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && vm_size_kb >= 0) {
        const std::int64_t room_kb = std::int64_t(limit.rlim_cur / 1024) - vm_size_kb;
        virtual_kb = std::min(virtual_kb, std::max<std::int64_t>(room_kb, 0));
    }
    const std::int64_t physical_kb = total_kb >= 0 ? total_kb : unknown;
    const std::int64_t smaller_kb = std::min(virtual_kb, physical_kb);

    MemoryStatus status;
    // With neither figure known the result is 0 - 50 = -50 MB, while 8192000 KB gives 8000 - 50 =
    // 7950 MB.
    status.available_mb = (smaller_kb == unknown ? 0 : smaller_kb / 1024) - 50;
    status.used_mb = rss_kb >= 0 ? rss_kb / 1024 : 0;
    return status;
}

MemoryStatus GetMemoryStatus() {
    if (const MemoryProbe probe = memory_probe.load()) return probe();
    return ReadSystemMemoryStatus();
}

void SetMemoryProbe(MemoryProbe probe) noexcept {
    memory_probe.store(probe);
}

} // namespace har
