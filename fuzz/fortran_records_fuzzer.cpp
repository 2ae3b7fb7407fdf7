// Fuzz target for the record layer: flavour detection, opening, header search and record reading
// in both framings (also straight into the caller's memory), and a write-then-read round trip. Each input is
// written to a scratch file, since the layer reads files.

#include "harlib/fortran_records.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& ScratchPath(const char* suffix) {
    // A memory-backed folder where there is one: on a disk file system, replacing a file by
    // truncation flushes it on close, which would make every input cost a disk write.
    static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                    ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    static std::string base = (folder / ("records_fuzzer_" + std::to_string(::getpid()))).string();
    static std::string in = base + ".in";
    static std::string out = base + ".out";
    // Removes the scratch files when the run ends.
    static const struct Cleanup {
        ~Cleanup() {
            std::remove(in.c_str());
            std::remove(out.c_str());
        }
    } cleanup;
    return suffix[0] == 'i' ? in : out;
}

bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Reads records the way the HAR reader does, with layouts taken from the input itself, until the
// end of the file or the first failure.
void ReadAll(har::RecordFile& file, bool fujitsu, const std::uint8_t* data, std::size_t size) {
    for (int step = 0; step < 200; ++step) {
        const std::uint8_t pick = size > 0 ? data[std::size_t(step) % size] : 0;
        switch (pick % 4) {
        case 0: {
            auto head = har::GetHead(file, fujitsu);
            if (!head || !head->found) return;
            break;
        }
        case 1: {
            auto ints = har::GetRecBufInts(file, pick % 17, fujitsu);
            if (!ints) return;
            break;
        }
        case 2: {
            auto rec = har::GetRecBuf(file, (pick >> 2) % 13, 1 + (pick >> 4) % 8, fujitsu);
            if (!rec) return;
            if (rec->count * std::int64_t(1 + (pick >> 4) % 8) != std::int64_t(rec->elements.size()))
                std::abort();
            break;
        }
        default: {
            auto rec = har::ReadLaheyRec(file, fujitsu);
            if (!rec) return;
            break;
        }
        }
    }
}

// Reads the same records with GetRecBuf and with GetRecBufInto, which is given a room for the elements
// or not as the input says: both must give the same message and the same bytes.
void CompareRoomReads(const std::string& path, bool fujitsu, const std::uint8_t* data, std::size_t size) {
    har::RecordFile buffered, direct;
    if (!buffered.OpenRead(path) || !direct.OpenRead(path)) return;
    for (int step = 0; step < 50; ++step) {
        const std::uint8_t pick = size > 0 ? data[(std::size_t(step) * 7) % size] : 0;
        const std::int64_t int_bytes = (pick >> 1) % 13;
        const std::int64_t sizelms = 1 + (pick >> 5) % 8;
        auto read = har::GetRecBuf(buffered, int_bytes, sizelms, fujitsu);
        std::vector<std::byte> ints(static_cast<std::size_t>(int_bytes)), room;
        auto into = har::GetRecBufInto(direct, ints, sizelms, fujitsu,
                                       [&](std::span<const std::byte>, std::int64_t bytes) {
                                           if (pick & 1) return std::span<std::byte>{};
                                           room.assign(std::size_t(bytes), std::byte{0});
                                           return std::span<std::byte>(room);
                                       });
        if (into.message() != read.message()) std::abort();
        if (!read) return;
        const har::RecBuf& got = into->record;
        if (got.count != read->count ||
            !std::equal(got.ints.begin(), got.ints.end(), read->ints.begin(), read->ints.end()) ||
            !std::equal(got.elements.begin(), got.elements.end(), read->elements.begin(),
                        read->elements.end()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& in_path = ScratchPath("in");
    if (!WriteScratch(in_path, data, size)) return 0;

    (void)har::IsWhichLaheyFile(in_path);
    {
        har::RecordFile file;
        auto flavour = har::OpenLaheyFile(file, in_path);
        if (flavour) ReadAll(file, *flavour, data, size);
    }
    // Either framing forced on whatever the bytes are.
    for (const bool fujitsu : {false, true}) {
        har::RecordFile file;
        if (!file.OpenRead(in_path)) break;
        file.set_skip_by_reading(size % 2 == 1);
        ReadAll(file, fujitsu, data, size);
    }

    for (const bool fujitsu : {false, true})
        CompareRoomReads(in_path, fujitsu, data, size);

    // Whatever is written as a record reads back unchanged.
    const std::string& out_path = ScratchPath("out");
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    for (const bool fujitsu : {false, true}) {
        har::RecordFile out;
        if (!har::CreateLaheyFile(out, out_path, fujitsu)) break;
        if (!har::WriteLaheyRec(
                out, std::span<const std::byte>(reinterpret_cast<const std::byte*>("NAME"), 4), fujitsu) ||
            !har::WriteRecBuf(out, bytes.first(size / 2), fujitsu, std::int64_t(size - size / 2), 1,
                              bytes.subspan(size / 2)) ||
            !har::CloseLaheyFile(out))
            std::abort();
        har::RecordFile in;
        auto flavour = har::OpenLaheyFile(in, out_path);
        if (!flavour || *flavour != fujitsu) std::abort();
        auto head = har::GetHead(in, fujitsu);
        if (!head || head->name != "NAME") std::abort();
        auto rec = har::GetRecBuf(in, std::int64_t(size / 2), 1, fujitsu);
        if (!rec || rec->ints.size() != size / 2 || rec->elements.size() != size - size / 2) std::abort();
        for (std::size_t i = 0; i < size; ++i) {
            const std::byte b = i < size / 2 ? rec->ints[i] : rec->elements[i - size / 2];
            if (b != bytes[i]) std::abort();
        }
    }
    return 0;
}
