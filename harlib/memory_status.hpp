#pragma once
// What the machine can still give, for the estimates made before large arrays are allocated.

#include <cstdint>

namespace har {

struct MemoryStatus {
    // Smaller of the available virtual memory and the total physical memory, in MB, less 50 MB.
    std::int64_t available_mb = 0;
    // The process's working set (resident memory) in MB.
    std::int64_t used_mb = 0;
};

// Figures of this process on this machine (/proc/meminfo, /proc/self/status, the address-space
// limit), or those of the probe installed by SetMemoryProbe.
MemoryStatus GetMemoryStatus();
inline std::int64_t AvailableMemoryKB() {
    return GetMemoryStatus().available_mb * 1024;
}

// Replaces the machine's figures, so that tests can check the reports made when memory runs short.
// nullptr restores the machine's figures.
using MemoryProbe = MemoryStatus (*)();
void SetMemoryProbe(MemoryProbe probe) noexcept;

// The machine's figures, ignoring any probe.
MemoryStatus ReadSystemMemoryStatus();

} // namespace har
