#pragma once
// Test-side builders of record files. The framings are laid out here by hand from the byte rules,
// independently of the library's writer, so that a fault shared by its reader and writer shows.

#include "harlib/record_file.hpp"
#include "test_support/temp_folder.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace rectest {

using Bytes = std::vector<std::byte>;

inline Bytes Hex(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(std::byte(v));
    return out;
}

inline Bytes Text(std::string_view text) {
    Bytes out;
    for (char c : text)
        out.push_back(std::byte(static_cast<unsigned char>(c)));
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes 0, 1, 2, ... (mod 251) so that misplaced bytes show.
inline Bytes Pattern(std::size_t length, int seed = 0) {
    Bytes out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = std::byte((i + std::size_t(seed)) % 251);
    return out;
}

inline Bytes Le32(std::int64_t v) {
    const auto u = std::uint32_t(v);
    return Hex({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// Old Lahey leading marker of L.
inline Bytes LaheyLead(std::int64_t L) {
    int n = 0;
    while (n < 3 && (L / 64) >= (std::int64_t(1) << (8 * n)))
        ++n;
    Bytes out{std::byte(((L % 64) << 2) | n)};
    for (int i = 0; i < n; ++i)
        out.push_back(std::byte(((L / 64) >> (8 * i)) & 0xFF));
    return out;
}

// Old Lahey trailing marker of a record of length L: the leading marker of C = L + n + 1 written
// backwards.
inline Bytes LaheyTrail(std::int64_t L) {
    const std::int64_t C = L + std::int64_t(LaheyLead(L).size());
    Bytes lead = LaheyLead(C);
    return Bytes(lead.rbegin(), lead.rend());
}

inline Bytes LaheyRec(const Bytes& data) {
    return Cat({LaheyLead(std::int64_t(data.size())), data, LaheyTrail(std::int64_t(data.size()))});
}
inline Bytes FujiRec(const Bytes& data) {
    return Cat({Le32(std::int64_t(data.size())), data, Le32(std::int64_t(data.size()))});
}
inline Bytes Rec(bool fujitsu, const Bytes& data) {
    return fujitsu ? FujiRec(data) : LaheyRec(data);
}
// A whole file: the Old Lahey marker byte when not Fujitsu, then the records.
inline Bytes File(bool fujitsu, std::initializer_list<Bytes> records) {
    Bytes out = fujitsu ? Bytes{} : Hex({0xFD});
    for (const Bytes& r : records) {
        const Bytes framed = Rec(fujitsu, r);
        out.insert(out.end(), framed.begin(), framed.end());
    }
    return out;
}

// The shared temporary folder, removed with its contents at the end of the test.
using TempDir = tarnex::test::TempFolder;

inline std::string WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes out(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
        out[i] = std::byte(static_cast<unsigned char>(chars[i]));
    return out;
}

// Appends `zeros` zero bytes without writing them (a sparse hole), then `tail`: big records cost
// no disk and almost no time.
inline void AppendHoleThen(const std::string& path, std::int64_t zeros, const Bytes& tail) {
    const auto size = std::int64_t(std::filesystem::file_size(path));
    std::filesystem::resize_file(path, std::uintmax_t(size + zeros));
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
}

// Opens `bytes` for reading as a pipe holds them: a file of unknown size, whose end a read meets where a
// regular file's size would have refused the record before reading it. At most a pipe's buffer (64 KiB).
inline bool OpenAsPipe(har::RecordFile& file, const Bytes& bytes) {
    EXPECT_LE(bytes.size(), std::size_t(65536));
    int ends[2];
    if (::pipe(ends) != 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(ends[1], bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += std::size_t(put);
    }
    ::close(ends[1]);
    const bool opened = done == bytes.size() && file.OpenRead("/proc/self/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    return opened;
}

} // namespace rectest
