/*
 * Converts between Windows-1252 bytes and UTF-8. Going forward, each byte becomes a code point,
 * taken from a 32-entry table for 0x80..0x9F and equal to the byte value otherwise, and is then
 * encoded. Going back, each decoded character is looked up to find its byte, and the whole
 * conversion fails on the first miss. AsUtf8 picks between returning its input unchanged and the
 * forward conversion.
 */
#include "common/windows1252.hpp"

#include "common/utf8.hpp"

#include <array>
#include <cstdint>

namespace tarnex {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their own code. Every other byte is the
// code point of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The identity ranges are answered directly. Anything else is found by a linear search, for
// example U+2122 at index 25 gives byte 0x99.
std::optional<char> Windows1252Byte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return char(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == code) return char(0x80 + i);
    return std::nullopt;
}

} // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a guess at the size: a byte can become up to three UTF-8 bytes, and the string grows
    // past the reserve when needed.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t(b));
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string out;
    // Every character is at least one byte and gives exactly one byte, so the output is never
    // longer than the input.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code = DecodeUtf8At(text, pos);
        // Returning at once means callers never see a half-converted text.
        if (!code) return std::nullopt;
        const auto byte = Windows1252Byte(*code);
        if (!byte) return std::nullopt;
        out += *byte;
    }
    return out;
}

// This overload keeps its flag local, so the caller cannot see whether conversion happened.
std::string AsUtf8(std::string_view bytes) {
    bool converted = false;
    return AsUtf8(bytes, converted);
}

std::string AsUtf8(std::string_view bytes, bool& converted) {
    // Valid input returns before `converted` is touched, which is why the flag is never cleared.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    converted = true;
    return Windows1252ToUtf8(bytes);
}

} // namespace tarnex
