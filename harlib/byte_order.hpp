/*
 * Converts numbers to and from little-endian byte sequences by shifting single bytes, so the
 * result does not depend on the host's byte order or on the alignment of the bytes. Signed values
 * pass through the unsigned form of the same width, and floating-point values go through
 * std::bit_cast of that unsigned form. The Append functions grow a vector and then store into its
 * new tail. AsBytes and AsText reinterpret a view in place without copying it.
 */
#pragma once
// Little-endian reads and writes of the numbers stored in HAR records. Records are byte strings
// with no alignment, so values are assembled from bytes rather than cast from pointers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace har {

// Byte 0 is the least significant, so the bytes 01 02 03 04 load as 0x04030201.
inline std::uint32_t LoadU32LE(const std::byte* p) noexcept {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint64_t LoadU64LE(const std::byte* p) noexcept {
    // The low 32-bit word comes first, then the high word shifted up by 32.
    return std::uint64_t(LoadU32LE(p)) | std::uint64_t(LoadU32LE(p + 4)) << 32;
}
inline std::int32_t LoadI32LE(const std::byte* p) noexcept {
    // Converting the unsigned value to a signed one wraps modulo 2^32, which C++20 defines, so the
    // bytes FF FF FF FF load as -1.
    return std::int32_t(LoadU32LE(p));
}
inline std::int64_t LoadI64LE(const std::byte* p) noexcept {
    return std::int64_t(LoadU64LE(p));
}
inline float LoadF32LE(const std::byte* p) noexcept {
    // The four bytes are taken as the IEEE bit pattern of the float, unchanged; no numeric
    // conversion takes place.
    return std::bit_cast<float>(LoadU32LE(p));
}
inline double LoadF64LE(const std::byte* p) noexcept {
    return std::bit_cast<double>(LoadU64LE(p));
}

inline void StoreU32LE(std::byte* p, std::uint32_t v) noexcept {
    // Each store masks one byte at a time, least significant first, so it exactly mirrors
    // LoadU32LE.
    p[0] = std::byte(v & 0xFF);
    p[1] = std::byte((v >> 8) & 0xFF);
    p[2] = std::byte((v >> 16) & 0xFF);
    p[3] = std::byte((v >> 24) & 0xFF);
}
inline void StoreU64LE(std::byte* p, std::uint64_t v) noexcept {
    StoreU32LE(p, std::uint32_t(v));
    StoreU32LE(p + 4, std::uint32_t(v >> 32));
}
inline void StoreI32LE(std::byte* p, std::int32_t v) noexcept {
    StoreU32LE(p, std::uint32_t(v));
}
inline void StoreI64LE(std::byte* p, std::int64_t v) noexcept {
    StoreU64LE(p, std::uint64_t(v));
}
inline void StoreF32LE(std::byte* p, float v) noexcept {
    StoreU32LE(p, std::bit_cast<std::uint32_t>(v));
}
inline void StoreF64LE(std::byte* p, double v) noexcept {
    StoreU64LE(p, std::bit_cast<std::uint64_t>(v));
}

// Appenders for building record contents.
inline void AppendI32LE(std::vector<std::byte>& out, std::int32_t v) {
    // The vector is resized first and its data pointer is read afterwards, because the resize may
    // reallocate and move the storage.
    out.resize(out.size() + 4);
    StoreI32LE(out.data() + out.size() - 4, v);
}
inline void AppendI64LE(std::vector<std::byte>& out, std::int64_t v) {
    out.resize(out.size() + 8);
    StoreI64LE(out.data() + out.size() - 8, v);
}
inline void AppendF32LE(std::vector<std::byte>& out, float v) {
    out.resize(out.size() + 4);
    StoreF32LE(out.data() + out.size() - 4, v);
}
inline void AppendF64LE(std::vector<std::byte>& out, double v) {
    out.resize(out.size() + 8);
    StoreF64LE(out.data() + out.size() - 8, v);
}
inline void AppendText(std::vector<std::byte>& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    out.insert(out.end(), bytes, bytes + text.size());
}

// The returned span shares the string's storage, so it is valid only while that text lives and
// stays unchanged.
inline std::span<const std::byte> AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const std::byte> bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace har
