/*
 * Tests the Windows-1252 and UTF-8 conversions. A table of byte and UTF-8 pairs is checked in both
 * directions, and all 256 byte values are checked for a lossless round trip. Further cases cover
 * texts that have no Windows-1252 form, and AsUtf8's choice between keeping its input and
 * converting it, along with its sticky flag.
 */
#include "common/utf8.hpp"
#include "common/windows1252.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace {

using tarnex::AsUtf8;
using tarnex::Utf8ToWindows1252;
using tarnex::Windows1252ToUtf8;

// One row checked in both directions; `name` is streamed into each failing expectation so the row
// can be identified.
struct ByteCase {
    const char* name;
    std::string bytes;
    std::string utf8;
};

// Both directions: each row's UTF-8 is what its bytes become and what gives them back.
TEST(Windows1252, MapsBytesToCharactersAndBack) {
    // The five undefined bytes have no character of their own. They come out as the C1 control of
    // the same number, two bytes in UTF-8 (0x81 becomes C2 81), and the reverse lookup finds them
    // in the table again.
    const ByteCase cases[] = {
        {"ASCII", "Region 1", "Region 1"},
        {"euro sign, e acute", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
        {"last of the high block", "\x9F", "\xC5\xB8"},
        {"trade mark", "\x99", "\xE2\x84\xA2"},
        {"no-break space", "\xA0", "\xC2\xA0"},
        {"y diaeresis", "\xFF", "\xC3\xBF"},
        {"undefined 0x81", "\x81", "\xC2\x81"},
        {"undefined 0x8D", "\x8D", "\xC2\x8D"},
        {"undefined 0x8F", "\x8F", "\xC2\x8F"},
        {"undefined 0x90", "\x90", "\xC2\x90"},
        {"undefined 0x9D", "\x9D", "\xC2\x9D"},
        {"NUL", std::string(1, '\0'), std::string(1, '\0')},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8) << c.name;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.name;
    }
}

// Bytes 0 to 255 in order, NUL included. Both checks together show that no two bytes share a
// character.
TEST(Windows1252, EveryByteComesBackThroughUtf8) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const std::string utf8 = Windows1252ToUtf8(bytes);
    EXPECT_TRUE(tarnex::IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToWindows1252(utf8), bytes);
}

// Each of these texts must give nullopt rather than a partial string.
TEST(Windows1252, TextWithoutWindows1252BytesGivesNothing) {
    const std::pair<const char*, std::string> cases[] = {
        {"no Windows-1252 byte for it", "\xE4\xB8\xAD"},
        {"C1 control whose byte is the euro sign", "\xC2\x80"},
        {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80"},
        {"after good characters", "Caf\xC3\xA9 \xE4\xB8\xAD"},
        {"not valid UTF-8", "C\xF4te"},
        {"cut short", "\xC3"},
    };
    // The "after good characters" row shows that one bad character late in the text discards the
    // whole result, not just the tail.
    for (const auto& [name, text] : cases)
        EXPECT_EQ(Utf8ToWindows1252(text), std::nullopt) << name;
}

TEST(Windows1252, AsUtf8KeepsValidUtf8AndReadsTheRestAsWindows1252) {
    bool converted = false;
    EXPECT_EQ(AsUtf8("C\xC3\xB4te", converted), "C\xC3\xB4te");
    EXPECT_FALSE(converted);
    // 0xF4 starts a four-byte form but 't' is no continuation byte, so the whole text is read as
    // Windows-1252. 0xF4 becomes C3 B4 and 0x80 becomes the euro sign E2 82 AC.
    EXPECT_EQ(AsUtf8("C\xF4te \x80", converted), "C\xC3\xB4te \xE2\x82\xAC");
    EXPECT_TRUE(converted);
    EXPECT_EQ(AsUtf8("plain", converted), "plain");
    EXPECT_TRUE(converted) << "a later valid text leaves the flag set";
    // Bytes that happen to form valid UTF-8 are taken as UTF-8, not as Windows-1252.
    EXPECT_EQ(AsUtf8("\xC3\xA9"), "\xC3\xA9");
    // A lone 0xC3-range byte such as 0xE9 is too short for UTF-8, so it is read as Windows-1252
    // U+00E9.
    EXPECT_EQ(AsUtf8("\xE9"), "\xC3\xA9");
}

} // namespace
