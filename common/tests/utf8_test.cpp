/*
 * Tests for the UTF-8 helpers: IsValidUtf8 against a table of valid and malformed byte sequences,
 * DecodeUtf8At returning one code point and moving the position past it or leaving it on failure,
 * and AppendUtf8 encoding the boundary code points of each sequence length, each decoded back.
 */
#include "common/utf8.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace {

using tarnex::AppendUtf8;
using tarnex::DecodeUtf8At;
using tarnex::IsValidUtf8;

struct ValidityCase {
    const char* name;
    std::string text;
    bool valid;
};

TEST(Utf8, TellsValidFromInvalidText) {
    // Overlong forms, surrogates and values above U+10FFFF are rejected although their bytes have
    // a well-formed shape; the NUL row uses an explicit length so the string keeps the NUL.
    const ValidityCase cases[] = {
        {"empty", "", true},
        {"ASCII", "Region 1", true},
        {"two bytes", "C\xC3\xB4te", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL inside", std::string("A\0B", 3), true},
        {"cut short", "\xC3", false},
        {"cut short before more text", "\xE2\x82 and on", false},
        {"stray continuation byte", "A\x80", false},
        {"byte never used", "\xFF", false},
        {"overlong NUL", "\xC0\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"Windows-1252 text", "C\xF4te", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.name;
}

TEST(Utf8, DecodesOneCharacterAndMovesPastIt) {
    // One character of each length, so pos should step by 1, 2, 3 and 4 bytes: to 1, 3, 6 and
    // finally 10.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8At(text, pos), U'A');
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(DecodeUtf8At(text, pos), U'\u00E9');
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(DecodeUtf8At(text, pos), U'\u20AC');
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(DecodeUtf8At(text, pos), U'\U0001F600');
    EXPECT_EQ(pos, text.size());
}

TEST(Utf8, InvalidCharacterLeavesThePositionAlone) {
    const std::string text = "A\xC3";
    // Position 1 holds a lead byte with no continuation after it.
    std::size_t pos = 1;
    EXPECT_EQ(DecodeUtf8At(text, pos), std::nullopt);
    EXPECT_EQ(pos, 1u);
}

TEST(Utf8, EncodesEachLengthAndDecodesBack) {
    // Each code point is the first or last of its sequence length, e.g. 0x7F is the last one-byte
    // value and 0x80 the first two-byte one.
    const std::pair<char32_t, std::string> cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [code, utf8] : cases) {
        std::string out;
        AppendUtf8(out, code);
        EXPECT_EQ(out, utf8) << std::hex << std::uint32_t(code);
        std::size_t pos = 0;
        // Decoding from 0 must return the same code point, so encoder and decoder agree at each
        // boundary.
        EXPECT_EQ(DecodeUtf8At(out, pos), code) << std::hex << std::uint32_t(code);
    }
}

} // namespace
