/*
 * Converts between Windows-1252 bytes and UTF-8 text, and checks whether bytes are valid UTF-8.
 * DecodeAt reads one UTF-8 character and moves a position past it, and both IsValidUtf8 and
 * Utf8ToWindows1252 walk the text with it. AppendUtf8 writes the code points that
 * Windows1252ToUtf8 produces. Both directions use kHighControls, where the index plus 0x80 is the
 * byte and the entry is the code point.
 */
#include "text_encoding.hpp"

#include <array>
#include <cstdint>

namespace hartool {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the undefined ones keep their own code.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one, two or three bytes. Every code passed here is a byte value or a table entry, and all
// of these are below 0x10000, so four bytes are never needed. For example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Decodes one UTF-8 character at `pos`; nothing when the bytes there are not valid UTF-8.
std::optional<char32_t> DecodeAt(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // `extra` is the number of continuation bytes. `minimum` is the smallest code point that
    // genuinely needs this many bytes.
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Rejects a character whose last continuation byte would lie at or past the end of the text.
    if (pos + std::size_t(extra) >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const std::uint8_t next = byte(pos + std::size_t(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 yields 0, which is below the minimum 0x80), code points beyond
    // U+10FFFF and surrogate halves. `pos` moves only when the character is accepted.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    pos += std::size_t(extra) + 1;
    return code;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size())
        if (!DecodeAt(text, pos)) return false;
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a hint: ASCII takes one byte, 0xA0..0xFF take two, and some table entries take three.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        // Only 0x80..0x9F go through the table. ASCII and 0xA0..0xFF keep their own value as the
        // code point.
        if (b >= 0x80 && b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code = DecodeAt(text, pos);
        if (!code) return std::nullopt;
        // These code points are the bytes themselves, the inverse of the direct case in
        // Windows1252ToUtf8.
        if (*code < 0x80 || (*code >= 0xA0 && *code <= 0xFF)) {
            out += char(*code);
            continue;
        }
        bool found = false;
        // Linear search over the 32 entries; the matching index plus 0x80 is the byte. A code
        // point found nowhere, such as U+0080 (whose slot holds 0x20AC), makes the whole
        // conversion fail.
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            if (kHighControls[i] == *code) {
                out += char(0x80 + i);
                found = true;
                break;
            }
        if (!found) return std::nullopt;
    }
    return out;
}

// `converted` is only ever set to true, never cleared. The caller therefore initialises it, and
// one flag can gather the result of several calls.
std::string AsUtf8(std::string_view bytes, bool& converted) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    converted = true;
    return Windows1252ToUtf8(bytes);
}

} // namespace hartool
