/*
 * Converts between the raw bytes Polytint keeps and the UTF-8 and UTF-16 forms used for display,
 * and strips the quoting from MID region names. DisplayUtf16 chains DisplayUtf8 and Utf8ToUtf16.
 * Both converters replace anything malformed with U+FFFD, so neither can fail. DecodeTextFile and
 * ShownName return a view either of their input or of the caller's storage string, so that string
 * must outlive the view.
 */
#include "text_encoding.hpp"

#include "common/utf8.hpp"
#include "common/windows1252.hpp"

namespace polytint {
namespace {

// Code points from 0x10000 up become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose top
// ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

std::string DisplayUtf8(std::string_view bytes) {
    return tarnex::AsUtf8(bytes);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // A UTF-8 character never yields more UTF-16 units than it has bytes, so this reserve is
    // enough.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (const auto code = tarnex::DecodeUtf8At(utf8, pos)) {
            AppendUtf16(out, *code);
        } else {
            // Skipping exactly one byte gives each stray byte its own U+FFFD and resumes decoding
            // at the next byte.
            out += u'\uFFFD';
            ++pos;
        }
    }
    return out;
}

std::u16string DisplayUtf16(std::string_view bytes) {
    return Utf8ToUtf16(DisplayUtf8(bytes));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A high surrogate followed by a low one is combined and both units consumed: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        tarnex::AppendUtf8(out, c);
    }
    return out;
}

std::string_view DecodeTextFile(std::string_view bytes, std::string& storage) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The UTF-8 mark is dropped by viewing past it, without copying; storage stays untouched.
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return bytes.substr(3);
    bool little = false, big = false;
    std::size_t start = 0;
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true, start = 2;
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        big = true, start = 2;
    } else if (bytes.size() >= 4) {
        // Without a mark: two ASCII characters in a row stored as UTF-16 show as zero bytes in the
        // high halves, which 8-bit text never has.
        little = byte(0) != 0 && byte(1) == 0 && byte(2) != 0 && byte(3) == 0;
        big = byte(0) == 0 && byte(1) != 0 && byte(2) == 0 && byte(3) != 0;
    }
    // Plain 8-bit text comes back as the same view and storage is not written.
    if (!little && !big) return bytes;
    std::u16string units;
    units.reserve((bytes.size() - start) / 2);
    // An odd final byte has no partner and is ignored.
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2)
        units += little ? static_cast<char16_t>(byte(i) | (byte(i + 1) << 8))
                        : static_cast<char16_t>((byte(i) << 8) | byte(i + 1));
    // From here the result views storage, so it is valid only while storage is unchanged.
    storage = Utf16ToUtf8(units);
    return storage;
}

std::string_view ShownName(std::string_view regname, std::string& storage) {
    // Shorter than two characters, or not both opened and closed by a quote: returned as it is.
    if (regname.size() < 2 || regname.front() != '"' || regname.back() != '"') return regname;
    const std::string_view inside = regname.substr(1, regname.size() - 2);
    storage.clear();
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '"') {
            // Inside a quoted field a quote comes doubled; a single one ends the field early, so the
            // line holds more than one field.
            if (i + 1 >= inside.size() || inside[i + 1] != '"') return regname;
            ++i;
        }
        storage += inside[i];
    }
    return storage;
}

} // namespace polytint
