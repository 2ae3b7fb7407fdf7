/*
 * Decodes UTF-8 one character at a time, checks a whole text by decoding it from start to end, and
 * encodes one code point. Decoding rejects every malformed form, so validation and conversion
 * share one definition of valid UTF-8.
 */
#include "common/utf8.hpp"

#include <cstdint>

namespace tarnex {

// `pos` must be below text.size(), because the lead byte is read without a check. Both callers
// loop only while that holds.
std::optional<char32_t> DecodeUtf8At(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // For example, C3 A9 keeps 3 from the lead byte and 0x29 from the next byte. The result is
    // 3<<6 | 0x29 = 0xE9, which is at least 0x80, so it is accepted.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        // Continuation bytes (0x80..0xBF) arriving as a lead byte, and leads 0xF8..0xFF, end up
        // here.
        return std::nullopt;
    }
    // The last continuation byte sits at pos+extra and must lie inside the text. "\xC3" alone
    // gives 0+1 >= 1 and fails.
    if (pos + std::size_t(extra) >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const std::uint8_t next = byte(pos + std::size_t(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // A shorter form exists for anything below `minimum`; accepting the longer one would give one
    // character two spellings.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    // `pos` moves only after every check has passed, so a failure leaves it where it was.
    pos += std::size_t(extra) + 1;
    return code;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size())
        if (!DecodeUtf8At(text, pos)) return false;
    return true;
}

// Nothing checks the range here. For example, 0x20AC gives E2, 0x80|0x02 and 0x80|0x2C, which is
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace tarnex
