/*
 * Checks how the program picks its KEEP and TEMP working folders, how it reports that search, and
 * how it normalises folder paths. Each test gets a fresh scratch folder under /tmp and a
 * FolderPlaces whose getenv reads only the test's own map. Its root, tmp and var_tmp folders all
 * point at a plain file, so those fallbacks always fail and only the candidates a test names can
 * win. Most tests compare the whole log or error text, with lines joined by CR LF, so any change
 * to wording or search order shows up here.
 */
#include "test_support/scoped_state.hpp"
#include "working_folders.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace polytint {
namespace {
namespace fs = std::filesystem;

// A scratch folder per test, and a place list whose environment and fixed folders the test chooses.
class WorkingFoldersTest : public ::testing::Test {
  protected:
    // The process id plus a per-run counter gives each test its own root, such as
    // "/tmp/ptf4711-3". This keeps paths well under the 50-character limit that TempNameChecks
    // depends on.
    void SetUp() override {
        // Short on purpose: the TEMP search refuses paths over 50 characters.
        static int counter = 0;
        root_ = fs::path("/tmp") / ("ptf" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Clears anything left under the same name by an earlier run with the same pid.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // A plain file stands for a folder nobody can write into: nothing can be created below it,
        // whoever runs the test (root included).
        blocked_ = (root_ / "blocked").string();
        std::ofstream(blocked_) << "x";
        // A name missing from env_ gives nullopt, which counts as an undefined variable. A blank
        // value is still returned and is left for the code under test to judge.
        places_.getenv = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env_.find(name);
            if (it == env_.end()) return std::nullopt;
            return it->second;
        };
        // The documents folder does not exist yet but can be created, so the keep search can
        // succeed there when no variable is set.
        places_.documents = Dir("docs");
        places_.root = blocked_;
        places_.tmp = blocked_;
        places_.var_tmp = blocked_;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Dir("") gives the root with a trailing slash, which TempNameChecks uses as its base.
    std::string Dir(const std::string& name) const { return (root_ / name).string(); }
    // This path lies below a plain file, so it can neither exist nor be created.
    std::string Missing() const { return (root_ / "blocked" / "below").string(); }

    fs::path root_;
    std::string blocked_;
    std::map<std::string, std::string> env_;
    FolderPlaces places_;
};

TEST_F(WorkingFoldersTest, KeepSearchTakesQzkeepEvenWithSpacesAndNonAscii) {
    const std::string keep = Dir("my keep \xC3\xA9t\xC3\xA9");
    env_["QZKEEP"] = keep;
    env_["TMPDIR"] = Dir("tmp");
    // QZTEMP is unset here, so the temp folder comes from TMPDIR. Each winner gets the
    // "QZTEMP/Polytint" or "QZKEEP/Polytint" subfolder appended.
    const auto folders = GetTempAndKeepDirs("Polytint", "TempTest.$$$", places_);
    ASSERT_TRUE(folders) << folders.message();
    EXPECT_EQ(folders->keep_dir, keep + "/QZKEEP/Polytint");
    EXPECT_EQ(folders->temp_dir, Dir("tmp") + "/QZTEMP/Polytint");
    EXPECT_TRUE(fs::is_directory(folders->keep_dir));
    // The test file written to prove the folder is writable is not left behind.
    EXPECT_FALSE(fs::exists(folders->keep_dir + "/TempTest.$$$"));
}

TEST_F(WorkingFoldersTest, TempSearchLogsEveryCandidateUpToTheWinner) {
    env_["QZKEEP"] = Dir("keep");
    env_["QZTEMP"] = "   ";             // blank: not defined
    env_["TMPDIR"] = Dir("with space"); // refused for the space
    env_["TEMP"] = Dir("temp") + "/";   // trailing slash dropped
    const auto folders = GetTempAndKeepDirs("Polytint", "TempTest.$$$", places_);
    ASSERT_TRUE(folders) << folders.message();
    const std::string sub = Dir("temp") + "/QZTEMP/Polytint";
    EXPECT_EQ(folders->temp_dir, sub);
    // Failed candidates print one line plus an optional "Problem:" line. Only the winner gets the
    // indented three-space steps, and the log has no final CR LF.
    EXPECT_EQ(folders->log, "QZTEMP Folder is not defined\r\n"
                            "TMPDIR Folder is set to " +
                                Dir("with space") +
                                " (does not exist)\r\n"
                                "Problem: directory name contained one or more spaces\r\n"
                                "TEMP Folder is set to " +
                                Dir("temp") +
                                " (does not exist)\r\n"
                                "   Subdirectory " +
                                sub +
                                " does not exist\r\n"
                                "   Created subdirectory " +
                                sub +
                                "\r\n"
                                "   Successfully created file TempTest.$$$ in subdirectory " +
                                sub);
}

TEST_F(WorkingFoldersTest, TempNameChecks) {
    struct Case {
        std::string path;
        std::string problem; // empty: accepted
    };
    // For example, a 20-character base gives pad 30, so the first case is exactly 50 characters
    // long and the second is 51.
    const std::string base = Dir("");         // ends with a slash
    const std::size_t pad = 50 - base.size(); // makes a 50-character path
    // This keeps the unsigned subtraction for pad from wrapping and leaves room for the short
    // names below.
    ASSERT_LT(base.size(), 45u);
    const std::vector<Case> cases = {
        {base + std::string(pad, 'a'), ""},
        {base + std::string(pad + 1, 'b'), "Problem: directory name is too long"},
        {base + "x\xC3\xA9", "Problem: directory name contained one or more non-ASCII characters"},
        {base + "a b", "Problem: directory name contained one or more spaces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        env_["TMPDIR"] = c.path;
        // Only the TMPDIR candidate is searched, with 50 as the length limit.
        const FolderKind kinds[] = {FolderKind::TmpDir};
        const auto search =
            FindWritableFolder(kinds, "", "QZTEMP/Polytint", "TempTest.$$$", true, true, 50, places_);
        // As the full log above shows, log[0] is the "TMPDIR Folder is set to" line and log[1] is
        // the line stating the problem.
        ASSERT_GE(search.log.size(), 2u);
        if (c.problem.empty()) {
            EXPECT_TRUE(search.found);
        } else {
            EXPECT_FALSE(search.found);
            EXPECT_EQ(search.log[1], c.problem);
        }
    }
}

// With QZKEEP unset and documents, HOME and root all unusable, every keep candidate fails. The
// message then ends with the hint about QZKEEP. The "/" entry repeats home_sub because both root
// and HOME point at blocked_.
TEST_F(WorkingFoldersTest, NoWritableKeepFolderGivesFatalMessageWithHint) {
    places_.documents = Missing();
    env_["HOME"] = blocked_;
    const auto folders = GetTempAndKeepDirs("Polytint", "TempTest.$$$", places_);
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.status().kind(), ErrorKind::Fatal);
    const std::string docs_sub = Missing() + "/QZKEEP/Polytint";
    const std::string home_sub = blocked_ + "/QZKEEP/Polytint";
    EXPECT_EQ(folders.message(),
              "FATAL ERROR: Cannot locate writeable KEEP directory for INI file\r\n"
              "\r\n"
              "Error log was:\r\n"
              "QZKEEP Folder is not defined\r\n"
              "User Folder is set to " +
                  Missing() +
                  " (does not exist)\r\n"
                  "   Subdirectory " +
                  docs_sub +
                  " does not exist\r\n"
                  "   Could not create subdirectory " +
                  docs_sub +
                  "\r\n"
                  "HOME Folder is set to " +
                  blocked_ +
                  " (does not exist)\r\n"
                  "   Subdirectory " +
                  home_sub +
                  " does not exist\r\n"
                  "   Could not create subdirectory " +
                  home_sub +
                  "\r\n"
                  "/ is set to " +
                  blocked_ +
                  " (does not exist)\r\n"
                  "   Subdirectory " +
                  home_sub +
                  " does not exist\r\n"
                  "   Could not create subdirectory " +
                  home_sub +
                  "\r\n"
                  "\r\n"
                  "You might be able to overcome the problem by setting a QZKEEP environment variable.");
}

// Once QZKEEP is set the hint is dropped. The trailing 7 makes the message end with the
// online-help line. QZTEMP points below the plain file and the tmp fallbacks are blocked, so the
// temp search is the one that fails.
TEST_F(WorkingFoldersTest, HintLeftOutWhenVariableSetAndHelpLineAdded) {
    env_["QZKEEP"] = Dir("keep");
    env_["QZTEMP"] = Missing();
    const auto folders = GetTempAndKeepDirs("Polytint", "TempTest.$$$", places_, 0, 7);
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.status().kind(), ErrorKind::Fatal);
    EXPECT_EQ(
        folders.message().rfind("FATAL ERROR: Cannot locate writeable TEMP directory for work files\r\n", 0),
        0u);
    EXPECT_EQ(folders.message().find("You might be able"), std::string::npos);
    EXPECT_TRUE(folders.message().ends_with("\r\n\r\nPlease study the online help for more information."));
}

TEST_F(WorkingFoldersTest, PathNormalisation) {
    const std::string cwd = fs::current_path().string();
    struct Case {
        std::string value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  /data/keep/  ", "/data/keep"}, {"/", "/"}, {"relative/dir", cwd + "/relative/dir"}, {"   ", ""},
        {std::string(2048, 'a'), ""}, // too long for an environment value
    };
    for (const auto& c : cases) {
        env_["QZDIR"] = c.value;
        EXPECT_EQ(FolderOfKind(FolderKind::QzDir, "", places_), c.expected) << c.value;
    }
    // Joining onto the root does not double the slash.
    EXPECT_EQ(JoinPath("/", "a"), "/a");
    EXPECT_EQ(JoinPath("/x", "a"), "/x/a");
}

// Without user-dirs.dirs the documents folder is HOME/Documents. With the file present, its
// XDG_DOCUMENTS_DIR line is used and $HOME is expanded.
TEST_F(WorkingFoldersTest, DocumentsFolderFromXdgUserDirs) {
    // The real environment is borrowed for this test and given back, also when an assertion fails.
    const tarnex::test::ScopedEnv home("HOME", "/home/someone");
    const tarnex::test::ScopedEnv config("XDG_CONFIG_HOME", Dir("config"));
    // nullopt removes the variable, so the documents folder can only come from the file or the
    // default.
    const tarnex::test::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
    fs::create_directories(Dir("config"));
    const std::string without_file = FolderPlaces::FromSystem().documents;
    std::ofstream(Dir("config") + "/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    const std::string with_file = FolderPlaces::FromSystem().documents;
    EXPECT_EQ(without_file, "/home/someone/Documents");
    EXPECT_EQ(with_file, "/home/someone/Papers");
}

// Only the folder part of the path is checked, so a bare file name passes, and so does a file that
// does not exist in an existing folder.
TEST_F(WorkingFoldersTest, FileDialogRefusesUnreachableFolder) {
    EXPECT_TRUE(CheckFolderAccessible(Dir("map.MIF")));
    EXPECT_TRUE(CheckFolderAccessible("map.MIF"));
    EXPECT_EQ(CheckFolderAccessible(Missing() + "/map.MIF").message(),
              "Problem: folder \r\n\"" + Missing() +
                  "\" cannot be accessed.\r\nMaybe due to Asian characters in folder name.");
}

} // namespace
} // namespace polytint
