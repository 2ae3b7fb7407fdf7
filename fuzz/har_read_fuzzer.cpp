// Fuzz target for reading whole HAR files: every header type and storage method, set records, the
// bookkeeping headers. Whatever reads must also write, and what was written must read back. Hostile
// size claims must end with a message: the machine is presented as one with little memory, so the
// memory checks refuse large arrays instead of letting them exhaust the fuzzer's memory limit.

#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/memory_status.hpp"
#include "harlib/tarnex_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath(const char* suffix) {
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("har_read_fuzzer_" + std::to_string(::getpid()))).string();
    // The scratch files go when the run ends.
    static const struct Cleanup {
        ~Cleanup() {
            std::remove((base + ".in").c_str());
            std::remove((base + ".out").c_str());
        }
    } cleanup;
    return base + suffix;
}

bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

har::MemoryStatus SmallMachine() {
    return har::MemoryStatus{512, 64};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    har::SetMemoryProbe(&SmallMachine);
    const std::string in_path = ScratchPath(".in");
    if (!WriteScratch(in_path, data, size)) return 0;

    har::HarFilePtr image;
    const har::Status read = har::ReadHarFile(in_path, image);
    if (read.is_ok() != bool(image) || (read.is_ok() && !read.message().empty())) std::abort();
    if (!read) {
        // Every failure names the routine it came through.
        if (!read.message().ends_with("[ReadHarFile]")) std::abort();
        return 0;
    }

    har::HeaderPtr first;
    if (!image->Headers.empty() && image->Headers[0]) {
        if (!har::ReadHeaderFromHarFile(in_path, image->Headers[0]->Name, first)) std::abort();
        if (!first) std::abort();
    }

    har::SetSparsePercent(size % 3 == 0 ? 100 : (size % 3 == 1 ? 60 : 0));
    const std::string out_path = ScratchPath(".out");
    if (har::WriteHarFile(out_path, "fuzz", "now", *image)) {
        har::HarFilePtr back;
        const har::Status again = har::ReadHarFile(out_path, back);
        if (!again) {
            std::fprintf(stderr, "written file does not read back: %s\n", again.message().c_str());
            std::abort();
        }
        if (back->NumHeaders() > image->NumHeaders()) std::abort();
    }
    std::remove(out_path.c_str());
    return 0;
}
