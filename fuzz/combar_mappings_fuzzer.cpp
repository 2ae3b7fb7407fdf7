// Combar on hostile files: one byte choosing the options, the SUP file, the marker "|OLD|", the OLD
// file. The run reads the sets and mappings of SUP and aggregates OLD while reading it, always with
// the memory-conserving readers (-M or -S), so hostile set sizes, mappings and data records reach the
// mapping reader and both aggregated readers. The machine is presented as one with little memory.
#include "combar_run.hpp"
#include "harlib/memory_status.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct ScratchFiles {
    std::string old_file, new_file, sup_file;
    ScratchFiles() {
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        const std::string base = (folder / ("combar_mappings_fuzzer_" + std::to_string(::getpid()))).string();
        old_file = base + "_OLD.HAR";
        new_file = base + "_NEW.HAR";
        sup_file = base + "_SUP.HAR";
    }
    ~ScratchFiles() {
        for (const auto* name : {&old_file, &new_file, &sup_file})
            std::remove(name->c_str());
    }
};

bool WriteScratch(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Swallows the run's report.
class NullBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

har::MemoryStatus SmallMachine() {
    return har::MemoryStatus{512, 64};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    har::SetMemoryProbe(&SmallMachine);
    static const ScratchFiles files;
    constexpr std::string_view kOptions[] = {"-M", "-S", "-UPM", "-PS"};
    const std::string_view options = kOptions[data[0] % 4];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto marker = rest.find("|OLD|");
    if (marker == std::string_view::npos) return 0;
    if (!WriteScratch(files.sup_file, rest.substr(0, marker)) ||
        !WriteScratch(files.old_file, rest.substr(marker + 5)))
        return 0;
    std::remove(files.new_file.c_str());

    NullBuffer sink;
    std::ostream out(&sink);
    const std::string_view args[] = {files.old_file, files.new_file, files.sup_file, options};
    (void)combar::Run(args, out);
    return 0;
}
