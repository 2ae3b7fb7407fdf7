/*
 * Tests the number and text helpers that the rest of the program relies on: reading real and
 * integer literals, fixed-point output, the settings file that can force a decimal point, and text
 * decoding between UTF-8, UTF-16 and single-byte text. The decimal separator is process-wide
 * state, so each test that changes it sets it back to '.' for the tests that follow. `ScopedEnv`
 * sets `TARNEX_CONFIG` and `LC_ALL` for one block, and `InitProcessNumberFormat` reads both. That
 * call must therefore come after the variables are in place.
 */
#include "common/tarnex_settings.hpp"
#include "number_format.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"
#include "text_encoding.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace polytint {
namespace {

// The cases show the rules. Digits are needed after the separator ("5." fails) but not before it
// ("+.5" passes). Blanks at either end, hex, inf, nan and an exponent with no digits are rejected,
// and so is "1e400", which overflows a double. Only the given separator counts, so "1.5" fails
// when it is ','.
TEST(NumberText, RealLiterals) {
    struct Case {
        const char* text;
        char separator;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1", '.', true, 1},       {"-1.25", '.', true, -1.25}, {"+.5", '.', true, 0.5},
        {"2E-2", '.', true, 0.02}, {"-0", '.', true, -0.0},     {"1,5", ',', true, 1.5},
        {"1.5", ',', false, 0},    {"5.", '.', false, 0},       {".", '.', false, 0},
        {"1e", '.', false, 0},     {"1e+", '.', false, 0},      {" 1", '.', false, 0},
        {"1 ", '.', false, 0},     {"0x10", '.', false, 0},     {"inf", '.', false, 0},
        {"nan", '.', false, 0},    {"1e400", '.', false, 0},    {"--1", '.', false, 0},
        {"", '.', false, 0},
    };
    for (const auto& c : cases) {
        // The 99 is never compared, because the value is checked only when parsing succeeds.
        double value = 99;
        EXPECT_EQ(ParseRealLiteral(c.text, c.separator, value), c.ok) << c.text;
        if (c.ok) {
            // -0.0 == 0.0 holds for doubles, so the sign of the "-0" result is not checked here.
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// ParseInt32OrHex takes signed decimal within the int32 range, or hex after "$" or "0x" with an
// optional sign. Hex of up to 32 bits keeps its bit pattern, while decimal 2147483648 is out of
// range. A prefix with no digits, or a bad hex digit as in "0x1G", fails.
TEST(NumberText, Integers) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"12", true, 12},
        {"-7", true, -7},
        {"+3", true, 3},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1}, // the 32-bit pattern
        {"$100000000", false, 0},
        {"$", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x1G", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(ParseInt32OrHex(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::int32_t value = 0;
    EXPECT_FALSE(ParseInt32("$10", value)); // option values are decimal only
}

TEST(NumberText, FixedPointAlwaysUsesAPoint) {
    SetProcessDecimalSeparator(',');
    EXPECT_EQ(FormatFixed(146.5, 3), "146.500");
    EXPECT_EQ(FormatFixed(-34.25, 4), "-34.2500");
    SetProcessDecimalSeparator('.');
    // These two cases fix how halfway values come out: 0.0005 gives "0.001", but 2.5 with no
    // decimals gives "2".
    EXPECT_EQ(FormatFixed(0.0005, 3), "0.001");
    EXPECT_EQ(FormatFixed(2.5, 0), "2");
}

// Only the [TARNEX] section counts, so the same key under [Other] is ignored. Keys match
// regardless of case, and blanks around keys and values are dropped. "YES" is true and "0" is
// false, while a value like "maybe" gives nullopt, the same as a key that is absent.
TEST(SettingsFile, ReadsBooleansFromItsSection) {
    test::TempFolder folder;
    const std::string path =
        folder.Write("TARNEX.ini", "; comment\r\n[Other]\r\nForceDecimalPoint=true\r\n"
                                   "[TARNEX]\r\n  forcedecimalpoint = YES \r\nUseSparse=0\r\n"
                                   "Odd=maybe\r\n");
    {
        const tarnex::test::ScopedEnv config("TARNEX_CONFIG", path);
        EXPECT_EQ(tarnex::ReadTarnexSetting("ForceDecimalPoint"), true);
        EXPECT_EQ(tarnex::ReadTarnexSetting("UseSparse"), false);
        EXPECT_EQ(tarnex::ReadTarnexSetting("Odd"), std::nullopt);
        EXPECT_EQ(tarnex::ReadTarnexSetting("Missing"), std::nullopt);

        const tarnex::test::ScopedEnv locale("LC_ALL", "C");
        // The separator is preset to ',' so the check shows that InitProcessNumberFormat replaces
        // it. With ForceDecimalPoint set under the C locale, the result is '.'.
        SetProcessDecimalSeparator(',');
        InitProcessNumberFormat();
        EXPECT_EQ(ProcessDecimalSeparator(), '.');
    }
    // A path that does not exist gives nullopt, not an error.
    const tarnex::test::ScopedEnv config("TARNEX_CONFIG", folder.file("absent.ini"));
    EXPECT_EQ(tarnex::ReadTarnexSetting("ForceDecimalPoint"), std::nullopt);
}

// A settings file that never ends or blocks is not read: the locale's separator stays.
TEST(SettingsFile, FilesThatNeverEndAreNotRead) {
    test::TempFolder folder;
    // A FIFO with no writer would block a reader, and /dev/zero never ends. Both are rejected
    // before reading, and the reason is reported on stderr.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0644), 0);
    const tarnex::test::ScopedEnv locale("LC_ALL", "C");
    for (const std::string& file : {std::string("/dev/zero"), folder.file("fifo")}) {
        const tarnex::test::ScopedEnv config("TARNEX_CONFIG", file);
        SetProcessDecimalSeparator(',');
        testing::internal::CaptureStderr();
        InitProcessNumberFormat();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Settings file " + file + " ignored: not a regular file\n");
        EXPECT_EQ(ProcessDecimalSeparator(), '.'); // the "C" locale's own separator
    }
}

TEST(TextEncoding, OneQuotedFieldShowsItsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"Canada\"", "Canada"},
        {"\"C\xC3\xB4te d'Ivoire\"", "C\xC3\xB4te d'Ivoire"},
        {"\"\"\"A\"\" B\"", "\"A\" B"}, // doubled quotes inside become one
        {"\"\"", ""},
        {"Canada", "Canada"},           // no quotes: as it is
        {"\"A\",\"B\"", "\"A\",\"B\""}, // two fields: as it is
        {"\"A\" \"B\"", "\"A\" \"B\""}, // a lone quote inside ends the field early
        {"\"", "\""},
        {"\"A", "\"A"},
    };
    for (const auto& [line, shown] : cases) {
        // A fresh storage for each case, so no case can see text left by another.
        std::string storage;
        EXPECT_EQ(ShownName(line, storage), shown) << line;
    }
}

TEST(TextEncoding, DisplayTextAndFileDecoding) {
    EXPECT_EQ(DisplayUtf8("C\xC3\xB4te"), "C\xC3\xB4te");               // valid UTF-8 stays
    EXPECT_EQ(DisplayUtf8("C\xF4te \x80"), "C\xC3\xB4te \xE2\x82\xAC"); // Windows-1252, euro sign
    EXPECT_EQ(DisplayUtf16("\xE2\x82\xAC"), u"\u20AC");
    std::string storage;
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFRegion", storage), "Region");
    EXPECT_EQ(DecodeTextFile(std::string("\xFE\xFF\0A\0\xE9", 6), storage), "A\xC3\xA9");
    EXPECT_EQ(DecodeTextFile(std::string("R\0e\0g\0", 6), storage), "Reg"); // no mark
    EXPECT_EQ(DecodeTextFile("Plain", storage), "Plain");
}

TEST(TextEncoding, Utf16ConversionsReplaceWhatTheyCannotConvert) {
    EXPECT_EQ(Utf8ToUtf16("A\xF0\x9F\x98\x80"), u"A\U0001F600");
    // The UTF-8 to UTF-16 and UTF-16 to UTF-8 conversions replace each byte or lone surrogate they
    // cannot convert with the replacement character and carry on, rather than failing.
    EXPECT_EQ(Utf8ToUtf16("A\xC3 \xE9"), u"A\uFFFD \uFFFD"); // each bad byte once, then on
    EXPECT_EQ(Utf16ToUtf8(u"A\U0001F600"), "A\xF0\x9F\x98\x80");
    const std::u16string lone_surrogates = {u'A', char16_t(0xD800), u' ', char16_t(0xDC00)};
    EXPECT_EQ(Utf16ToUtf8(lone_surrogates), "A\xEF\xBF\xBD \xEF\xBF\xBD");
}

} // namespace
} // namespace polytint
