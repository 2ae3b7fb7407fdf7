/*
 * Tests RecentMaps, the list of recently opened map files, against a settings file in a fresh
 * temporary folder, and also IniFile, which holds that file's sections and keys. Each test first
 * calls SetUp with a maximum and the settings path, which reads the list, then calls Add or
 * Finish, and Finish writes the list back and returns a Status. MakeFile creates real files
 * because loading skips entries whose files are missing. Shown reduces the list to bare file
 * names, newest first, so expectations do not depend on the temporary path.
 */
#include "ini_file.hpp"
#include "recent_maps.hpp"
#include "test_support/temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace polytint {
namespace {
namespace fs = std::filesystem;

class RecentMapsTest : public ::testing::Test {
  protected:
    // SetUp runs after the members are built, so root_ already holds the temp folder's path. No
    // settings file is created here, so a test that never calls WriteIni starts without one.
    void SetUp() override { ini_ = (root_ / "Polytintf.Ini").string(); }

    std::string MakeFile(const std::string& name) {
        const auto path = (root_ / name).string();
        // The content does not matter. The file only has to exist, because RecentMaps drops names
        // whose files are missing.
        std::ofstream(path) << "x";
        return path;
    }
    // Binary mode writes the "\r\n" line ends byte for byte as given, so ReadIni can compare them
    // exactly.
    void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string ReadIni() const {
        std::ifstream in(ini_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Entries can hold empty slots, which are skipped. Only the file name of each filled entry is
    // kept, in list order.
    static std::vector<std::string> Shown(const RecentMaps& list) {
        std::vector<std::string> shown;
        for (const auto& e : list.Entries())
            if (!e.empty()) shown.push_back(fs::path(e).filename().string());
        return shown;
    }

    // folder_ is declared before root_, so it is built first and root_ can take its path.
    tarnex::test::TempFolder folder_{"polytint-mru"};
    fs::path root_ = folder_.path();
    std::string ini_;
};

TEST_F(RecentMapsTest, NewestFirstAndReopenMovesToTop) {
    RecentMaps list;
    list.SetUp(12, ini_);
    EXPECT_EQ(list.MaxMRU(), 12);
    for (const char* name : {"A.MIF", "B.MIF", "C.MIF"})
        list.Add(MakeFile(name));
    // Each Add puts its name at the top, so the last file added is shown first.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"C.MIF", "B.MIF", "A.MIF"}));
    list.Add((root_ / "a.mif").string()); // same file name in other letter case: one entry
    // The older "A.MIF" entry is replaced rather than kept beside the new one. The list stays at
    // three entries, and the new spelling is the one shown.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"a.mif", "C.MIF", "B.MIF"}));
}

TEST_F(RecentMapsTest, FullListDropsOldestAndMaximumIsCapped) {
    RecentMaps list;
    list.SetUp(3, ini_);
    for (const char* name : {"1", "2", "3", "4"})
        list.Add(MakeFile(name));
    // With a maximum of 3, the fourth Add pushes out "1", the oldest entry.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"4", "3", "2"}));
    RecentMaps big;
    big.SetUp(100, ini_);
    // A maximum of 100 is clamped down to 60.
    EXPECT_EQ(big.MaxMRU(), 60);
}

TEST_F(RecentMapsTest, LoadingSkipsMissingEmptyAndRepeatedNames) {
    const auto a = MakeFile("A.MIF");
    const auto b = MakeFile("B.MIF");
    const auto c = MakeFile("C.MIF");
    // Settings text: an MRU1 under another section, which must be ignored. Section and key names
    // differ in letter case ("[mrufiles]", "mru2"). MRU3 names a missing file, MRU4 is empty, MRU5
    // repeats B in other case and MRU6 repeats C.
    WriteIni("[Other]\r\nMRU1=" + c + "\r\n[mrufiles]\r\nMRU1=" + a + "\r\nmru2=" + b +
             "\r\nMRU3=" + (root_ / "gone.MIF").string() + "\r\nMRU4=\r\nMRU5=" + (root_ / "b.mif").string() +
             "\r\nMRU6=" + c + "\r\n");
    RecentMaps list;
    list.SetUp(12, ini_);
    // Loading follows the key numbers within the section. The missing, empty and repeated names
    // are skipped, so C shows once, from MRU6.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"A.MIF", "B.MIF", "C.MIF"}));
}

TEST_F(RecentMapsTest, FinishWritesExistingAndKeepsLaterKeys) {
    std::string text = "[MRUFiles]\r\n";
    std::vector<std::string> names;
    // Names are built as 'M' + number + ".MIF"; for example, i = 4 gives "M4.MIF", stored at
    // names[3] and listed as MRU4.
    for (int i = 1; i <= 12; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'M');
        name.append(".MIF");
        names.push_back(MakeFile(name));
        text += "MRU" + std::to_string(i) + "=" + names.back() + "\r\n";
    }
    WriteIni(text);
    RecentMaps list;
    list.SetUp(12, ini_);
    // Only M4 and M9 survive until closing.
    for (int i = 1; i <= 12; ++i)
        if (i != 4 && i != 9) fs::remove(names[static_cast<std::size_t>(i - 1)]);
    // At closing only M4 and M9 exist. They become MRU1 and MRU2, and MRU3 to MRU12 are left as
    // they were in the file.
    ASSERT_TRUE(list.Finish());
    IniFile ini;
    ini.Load(ini_);
    EXPECT_EQ(ini.Value("MRUFiles", "MRU1"), names[3]);
    EXPECT_EQ(ini.Value("MRUFiles", "MRU2"), names[8]);
    EXPECT_EQ(ini.Value("MRUFiles", "MRU3"), names[2]); // untouched
    EXPECT_EQ(ini.Value("MRUFiles", "MRU12"), names[11]);
    // The written file keeps "\r\n" line ends around the rewritten key.
    EXPECT_NE(ReadIni().find("\r\nMRU2=" + names[8] + "\r\n"), std::string::npos);

    // Next start: MRU3.. name missing files except a restored one, which follows the first two;
    // a repeat of MRU1 is excluded.
    std::ofstream(names[6]) << "back";
    IniFile edit;
    edit.Load(ini_);
    // MRU5 is made to repeat M4, which MRU1 already names.
    edit.SetValue("MRUFiles", "MRU5", names[3]);
    ASSERT_TRUE(edit.Save(ini_));
    RecentMaps next;
    next.SetUp(12, ini_);
    // Trace: MRU1 is M4 and MRU2 is M9. Of MRU3 to MRU12 only M7 exists again. MRU5 repeats M4 and
    // is dropped, so M7 comes third.
    EXPECT_EQ(Shown(next), (std::vector<std::string>{"M4.MIF", "M9.MIF", "M7.MIF"}));
}

TEST_F(RecentMapsTest, MissingOrUnwritableSettingsFile) {
    RecentMaps list;
    // The settings file lies in a folder that does not exist, so the list starts empty.
    list.SetUp(12, (root_ / "none" / "Polytintf.Ini").string());
    EXPECT_TRUE(Shown(list).empty());
    list.Add(MakeFile("A.MIF"));
    // Finish cannot create the file. The Status is false, with kind Write.
    const Status finished = list.Finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.kind(), ErrorKind::Write);
    // rfind(prefix, 0) == 0 tests that the message begins with the prefix. The system's reason
    // after the colon is not compared, and the full message is printed if the check fails.
    EXPECT_EQ(finished.message().rfind(
                  "Cannot create file " + (root_ / "none" / "Polytintf.Ini").string() + ": ", 0),
              0u)
        << finished.message();
}

// IniFile is tested on its own, with nothing loaded: SetValue creates the missing section.
TEST(IniFileTest, SetValueAddsSectionAndKeepsOtherLines) {
    IniFile ini;
    ini.SetValue("MRUFiles", "MRU1", "/a");
    // The same section and key in other letter case replace the earlier value and the key's
    // spelling. The section header keeps its first spelling.
    ini.SetValue("mrufiles", "mru1", "/b");
    ini.SetValue("MRUFiles", "MRU2", "/c");
    EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[MRUFiles]", "mru1=/b", "MRU2=/c"}));
    EXPECT_EQ(ini.Value("MRUFILES", "Mru2"), "/c");
    // A key that is not there reads as an empty string.
    EXPECT_EQ(ini.Value("MRUFiles", "MRU3"), "");
}

} // namespace
} // namespace polytint
