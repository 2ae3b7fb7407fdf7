/*
 * Tests for the settings reader: FindTarnexBool over a table of small INI texts, TarnexConfigPath
 * following the environment variables in order of precedence, reading a file named by
 * TARNEX_CONFIG, which files LoadSettingsFile refuses and with what message, and that a refused
 * file is reported once on standard error however often it is consulted.
 */
#include "common/tarnex_settings.hpp"
#include "test_support/scoped_state.hpp"
#include "test_support/temp_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using tarnex::FindTarnexBool;

// Each test's own folder, removed at the end.
class Folder : public tarnex::test::TempFolder {
  public:
    Folder() : TempFolder("settings") {}
};

// One row: a label printed on failure, the INI text, the key looked up and the expected result.
struct ParseCase {
    const char* name;
    const char* text;
    const char* key;
    std::optional<bool> expected;
};

TEST(TarnexSettings, ParsesTheTarnexSection) {
    // In these rows "usesparse" in the text matches the key "UseSparse", \x1a is trimmed like a
    // blank, and in "last valid value wins" 0 then TRUE then maybe, which is passed over, leave
    // true.
    const ParseCase cases[] = {
        {"plain", "[TARNEX]\nUseSparse=false\n", "UseSparse", false},
        {"blanks inside the brackets", "[ TARNEX ]\nUseSparse=false\n", "UseSparse", false},
        {"section in any case", "[tarnex]\r\nUseSparse=no\r\n", "UseSparse", false},
        {"blanks and tabs around", "  [TARNEX]\t\n\t usesparse \t=\t YES \r\n", "UseSparse", true},
        {"control characters around", "[TARNEX]\x1a\nForceDecimalPoint=1\x1a\n", "ForceDecimalPoint", true},
        {"other section", "[Other]\nUseSparse=false\n", "UseSparse", std::nullopt},
        {"section ends", "[TARNEX]\n[Other]\nUseSparse=false\n", "UseSparse", std::nullopt},
        {"comments", "[TARNEX]\n;UseSparse=false\n#UseSparse=false\n", "UseSparse", std::nullopt},
        {"last valid value wins", "[TARNEX]\nUseSparse=0\nUseSparse=TRUE\nUseSparse=maybe\n", "UseSparse",
         true},
        {"not a Boolean", "[TARNEX]\nUseSparse=maybe\n", "UseSparse", std::nullopt},
        {"missing key", "[TARNEX]\nOther=1\n", "UseSparse", std::nullopt},
        {"unclosed bracket", "[TARNEX\nUseSparse=false\n", "UseSparse", std::nullopt},
        {"no final line end", "[TARNEX]\nUseSparse=false", "UseSparse", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTarnexBool(c.text, c.key), c.expected) << c.name;
}

TEST(TarnexSettings, ConfigPathFollowsTheEnvironment) {
    using tarnex::test::ScopedEnv;
    {
        const ScopedEnv config("TARNEX_CONFIG", "/some/where.ini");
        EXPECT_EQ(tarnex::TarnexConfigPath(), fs::path("/some/where.ini"));
    }
    // An empty TARNEX_CONFIG counts as unset, so the following cases reach the XDG and HOME rules.
    const ScopedEnv config("TARNEX_CONFIG", "");
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(tarnex::TarnexConfigPath(), fs::path("/xdg/TARNEX/TARNEX.ini"));
    }
    const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    {
        const ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(tarnex::TarnexConfigPath(), fs::path("/home/someone/.config/TARNEX/TARNEX.ini"));
    }
    const ScopedEnv home("HOME", std::nullopt);
    // With HOME unset too no folder is known, and the path is empty.
    EXPECT_EQ(tarnex::TarnexConfigPath(), fs::path());
}

TEST(TarnexSettings, ReadsTheFileNamedByTarnexConfig) {
    Folder folder;
    // The path that Write gives back becomes the value of TARNEX_CONFIG.
    const tarnex::test::ScopedEnv config(
        "TARNEX_CONFIG", folder.Write("TARNEX.ini", "[ TARNEX ]\r\nForceDecimalPoint = true\r\n"));
    EXPECT_EQ(tarnex::ReadTarnexSetting("ForceDecimalPoint"), true);
    // A key missing from the section gives nothing even though the file was read.
    EXPECT_EQ(tarnex::ReadTarnexSetting("UseSparse"), std::nullopt);
}

// Files that must not be read (they never end, block, or are too large) behave as if absent, with the
// reason; a missing file is simply absent.
TEST(TarnexSettings, OnlyRegularFilesOfSaneSizeAreRead) {
    Folder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_directory(folder / "folder");
    // The valid setting sits at the start, but the ';' padding pushes the file past the limit, so
    // it is refused whole rather than read up to the limit.
    const std::string big = "[TARNEX]\nUseSparse=false\n" + std::string(tarnex::kMaxSettingsBytes, ';');
    folder.Write("big.ini", big);
    // Exactly kMaxSettingsBytes line ends, which shows the limit is inclusive.
    folder.Write("limit.ini", std::string(tarnex::kMaxSettingsBytes, '\n'));
    // /dev/zero never ends if read; absent.ini has no message because a missing file is not a
    // problem; 1048576 is kMaxSettingsBytes.
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {"/dev/zero", "Settings file /dev/zero ignored: not a regular file"},
        {folder / "fifo", "Settings file " + (folder / "fifo").string() + " ignored: not a regular file"},
        {folder / "folder", "Settings file " + (folder / "folder").string() + " ignored: not a regular file"},
        {folder / "big.ini",
         "Settings file " + (folder / "big.ini").string() + " ignored: larger than 1048576 bytes"},
        {folder / "absent.ini", ""},
        {folder / "limit.ini", ""},
    };
    for (const auto& c : cases) {
        const tarnex::SettingsFile settings = tarnex::LoadSettingsFile(c.file);
        EXPECT_EQ(settings.problem, c.problem) << c.file;
        // limit.ini is the one case with text; its length is checked after the loop.
        if (c.file.filename() != "limit.ini") {
            EXPECT_EQ(settings.text, "") << c.file;
        }
    }
    EXPECT_EQ(tarnex::LoadSettingsFile(folder / "limit.ini").text.size(), tarnex::kMaxSettingsBytes);
}

TEST(TarnexSettings, AnIgnoredFileIsReportedOnceOnStandardError) {
    Folder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    // Two lookups of different keys on the same FIFO must leave a single line on standard error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tarnex::ReadTarnexBool(folder / "fifo", "UseSparse"), std::nullopt);
    EXPECT_EQ(tarnex::ReadTarnexBool(folder / "fifo", "ForceDecimalPoint"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings file " + (folder / "fifo").string() + " ignored: not a regular file\n");
}

} // namespace
