/*
 * Tests for FileReplacement and ReplaceFileContents, which write into a hidden temporary beside a
 * target and put it in the target's place on Commit. Each test works in its own Folder and judges
 * by outcomes: the target's contents, the complete list of names left in the folder, the file
 * mode, and the step and system reason carried by ReplaceError. Helpers from test_support set the
 * umask and a file size limit or run the code in a separate process that is signalled. Covered
 * cases include full disks, planted symbolic links, targets that are not regular files,
 * KeepExisting races, parallel writers, discarding, finishing before commit, large writes and
 * signals.
 */
#include "common/file_replacement.hpp"
#include "test_support/child_process.hpp"
#include "test_support/scoped_state.hpp"
#include "test_support/temp_folder.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tarnex::FileReplacement;
using tarnex::ReplaceError;
using tarnex::ReplaceMode;
using Step = ReplaceError::Step;

// Each test's own folder, removed at the end.
class Folder : public tarnex::test::TempFolder {
  public:
    Folder() : TempFolder("replace") {}
};

TEST(FileReplacement, ReplacesTheFileAndLeavesNothingElse) {
    Folder folder;
    folder.Write("out.txt", "old");
    ASSERT_FALSE(tarnex::ReplaceFileContents(folder / "out.txt", "new contents").failed());
    EXPECT_EQ(folder.Read("out.txt"), "new contents");
    // Comparing the whole name list catches any temporary left beside the target.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

TEST(FileReplacement, NewFilesTakeTheirModeFromTheUmask) {
    // Expected modes are 0666 & ~mask: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        Folder folder;
        const tarnex::test::ScopedUmask umask(mask);
        ASSERT_FALSE(tarnex::ReplaceFileContents(folder / "out.txt", "x").failed());
        struct stat info {};
        ASSERT_EQ(::stat((folder / "out.txt").c_str(), &info), 0);
        // Only permission bits are compared; the file type bits of st_mode are masked off.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

TEST(FileReplacement, TemporaryIsHiddenBesideTheTargetWithAnUnguessableName) {
    Folder folder;
    FileReplacement first, second;
    ASSERT_FALSE(first.Open(folder / "out.txt").failed());
    ASSERT_FALSE(second.Open(folder / "out.txt").failed());
    EXPECT_EQ(first.temporary().parent_path(), (folder / "out.txt").parent_path());
    // rfind from position 0 matches only at the start, so the name must begin with ".out.txt.".
    EXPECT_EQ(first.temporary().filename().string().rfind(".out.txt.", 0), 0u);
    EXPECT_NE(first.temporary(), second.temporary());
    // The process id must not appear in the name, so it cannot be worked out from the pid.
    EXPECT_EQ(first.temporary().string().find(std::to_string(::getpid())), std::string::npos);
}

// Write failures as on a full disk: the old file stays and nothing is left beside it.
TEST(FileReplacement, FullDiskKeepsTheOldFile) {
    Folder folder;
    folder.Write("out.txt", "good old contents");
    // 64 KiB against a 4096-byte size limit makes a write fail partway through.
    const std::string big(64 * 1024, 'x');
    ReplaceError error;
    {
        // The limit is set only in this block, around the one replacement call.
        const tarnex::test::ScopedFileSizeLimit limit(4096);
        error = tarnex::ReplaceFileContents(folder / "out.txt", big);
    }
    EXPECT_EQ(error.step, Step::Write);
    // The expected text is the system's message for a file over the size limit.
    EXPECT_EQ(error.Reason(), "File too large");
    EXPECT_EQ(folder.Read("out.txt"), "good old contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

TEST(FileReplacement, ErrorsNameTheSystemsReason) {
    Folder folder;
    // The folder "no" does not exist, so creating the temporary fails and the step is Create.
    const ReplaceError missing = tarnex::ReplaceFileContents(folder / "no" / "out.txt", "x");
    EXPECT_EQ(missing.step, Step::Create);
    EXPECT_EQ(missing.Reason(), "No such file or directory");
    // A ReplaceError built directly from a step and an errno value checks the wording without
    // causing the failure.
    EXPECT_EQ((ReplaceError{Step::Write, ENOSPC}).Reason(), "No space left on device");
    EXPECT_EQ((ReplaceError{Step::Create, EACCES}).Reason(), "Permission denied");
}

// A symbolic link planted at the old, predictable temporary names or at the target itself: the file it
// points to never changes, and only the target's own name is replaced.
TEST(FileReplacement, PlantedLinksAreNeverWrittenThrough) {
    Folder folder;
    folder.Write("victim", "precious");
    // The first name is built from this process's id; each planted name is a link to victim.
    const std::vector<std::string> planted = {".out.txt." + std::to_string(::getpid()) + ".0.tmp",
                                              "out.txt.tmp~", ".out.txt.tmp"};
    for (const auto& name : planted)
        fs::create_symlink(folder / "victim", folder / name);
    // The target itself is a link too; it must become a regular file while victim keeps its
    // contents.
    fs::create_symlink(folder / "victim", folder / "out.txt");
    ASSERT_FALSE(tarnex::ReplaceFileContents(folder / "out.txt", "new").failed());
    EXPECT_EQ(folder.Read("victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(folder / "out.txt"));
    EXPECT_EQ(folder.Read("out.txt"), "new");
    // Each planted link is still a link afterwards: it was neither written through nor removed.
    for (const auto& name : planted)
        EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
}

TEST(FileReplacement, TargetsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
    Folder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_directory(folder / "folder");
    // Unlike the link to a regular file above, a link to a device is judged by what it points to
    // and refused.
    fs::create_symlink("/dev/null", folder / "device");
    for (const char* name : {"fifo", "folder", "device"}) {
        // symlink_status looks at the name itself, so this proves the link, FIFO and folder are
        // unchanged.
        const auto before = fs::symlink_status(folder / name).type();
        const ReplaceError error = tarnex::ReplaceFileContents(folder / name, "x");
        EXPECT_EQ(error.step, Step::NotRegular) << name;
        // A folder gives the system's message for a directory; a FIFO and a device give the
        // replacement's own text.
        EXPECT_EQ(error.Reason(), std::string(name) == "folder" ? "Is a directory" : "not a regular file");
        EXPECT_EQ(fs::symlink_status(folder / name).type(), before) << name;
    }
    // Nothing else is created, not even a temporary.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"device", "fifo", "folder"}));
}

TEST(FileReplacement, KeepExistingRefusesATargetThatAppearsMeanwhile) {
    Folder folder;
    FileReplacement file;
    ASSERT_FALSE(file.Open(folder / "NEW.HAR", ReplaceMode::KeepExisting).failed());
    ASSERT_FALSE(file.Write(std::string_view("ours")).failed());
    // The target appears after Open and Write but before Commit, so KeepExisting must check again
    // when committing.
    folder.Write("NEW.HAR", "someone else's");
    const ReplaceError error = file.Commit();
    EXPECT_EQ(error.step, Step::Exists);
    EXPECT_EQ(error.Reason(), "File exists");
    EXPECT_EQ(folder.Read("NEW.HAR"), "someone else's");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"NEW.HAR"});

    EXPECT_EQ(tarnex::ReplaceFileContents(folder / "NEW.HAR", "x", ReplaceMode::KeepExisting).step,
              Step::Exists);
    // A dangling link counts as existing under KeepExisting and is left in place.
    fs::create_symlink(folder / "nowhere", folder / "LINK.HAR");
    EXPECT_EQ(tarnex::ReplaceFileContents(folder / "LINK.HAR", "x", ReplaceMode::KeepExisting).step,
              Step::Exists);
    EXPECT_TRUE(fs::is_symlink(folder / "LINK.HAR"));
    // A name with nothing at it is created normally.
    ASSERT_FALSE(tarnex::ReplaceFileContents(folder / "OTHER.HAR", "x", ReplaceMode::KeepExisting).failed());
    EXPECT_EQ(folder.Read("OTHER.HAR"), "x");
}

// Two replacements of one target are open at once with interleaved writes; the one committed last
// decides the contents.
TEST(FileReplacement, ParallelWritersBothSucceedWithOneCompleteFile) {
    Folder folder;
    const std::string one(100000, '1'), two(100000, '2');
    FileReplacement first, second;
    ASSERT_FALSE(first.Open(folder / "map.OPT").failed());
    ASSERT_FALSE(second.Open(folder / "map.OPT").failed());
    ASSERT_FALSE(first.Write(std::string_view(one).substr(0, 50000)).failed());
    ASSERT_FALSE(second.Write(two).failed());
    ASSERT_FALSE(first.Write(std::string_view(one).substr(50000)).failed());
    EXPECT_FALSE(second.Commit().failed());
    EXPECT_FALSE(first.Commit().failed());
    // first committed last, so its 100000 '1' bytes, written in two halves around second's write,
    // are the result.
    EXPECT_EQ(folder.Read("map.OPT"), one);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.OPT"});
}

TEST(FileReplacement, DiscardAndDestructionRemoveTheTemporary) {
    Folder folder;
    folder.Write("out.txt", "old");
    {
        FileReplacement file;
        ASSERT_FALSE(file.Open(folder / "out.txt").failed());
        ASSERT_FALSE(file.Write(std::string_view("half")).failed());
        // The temporary exists while writing; leaving the block destroys file, which must remove
        // it.
        EXPECT_TRUE(fs::exists(file.temporary()));
    }
    FileReplacement file;
    ASSERT_FALSE(file.Open(folder / "out.txt").failed());
    file.Discard();
    // After Discard a Commit fails at the Write step and does not touch the target.
    EXPECT_EQ(file.Commit().step, Step::Write);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(folder.Read("out.txt"), "old");
}

// A finished file is on disk beside its target, which it replaces only when committed; abandoned
// after finishing, it is removed.
TEST(FileReplacement, FinishedFilesWaitForTheCommit) {
    Folder folder;
    folder.Write("out.txt", "old");
    {
        FileReplacement file;
        ASSERT_FALSE(file.Open(folder / "out.txt").failed());
        ASSERT_FALSE(file.Write(std::string_view("new")).failed());
        ASSERT_FALSE(file.Finish().failed());
        ASSERT_FALSE(file.Finish().failed()); // finishing twice changes nothing
        EXPECT_EQ(folder.Read("out.txt"), "old");
        // Once finished, further writes fail with the Write step.
        EXPECT_EQ(file.Write(std::string_view("more")).step, Step::Write);
    }
    // The finished temporary was removed when file left the block without Commit.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
    FileReplacement file;
    ASSERT_FALSE(file.Open(folder / "out.txt").failed());
    ASSERT_FALSE(file.Write(std::string_view("new")).failed());
    ASSERT_FALSE(file.Finish().failed());
    ASSERT_FALSE(file.Commit().failed());
    EXPECT_EQ(folder.Read("out.txt"), "new");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

// A write larger than the write-back chunk goes through the background write-back and still commits.
TEST(FileReplacement, LargeFilesAreWrittenWhole) {
    Folder folder;
    const std::string block(1 << 20, 'z');
    FileReplacement file;
    ASSERT_FALSE(file.Open(folder / "big").failed());
    // Integer division rounds down, so the total still exceeds the chunk by more than two blocks.
    const std::uint64_t blocks = tarnex::kWriteBackChunk / block.size() + 3;
    for (std::uint64_t i = 0; i < blocks; ++i)
        ASSERT_FALSE(file.Write(block).failed());
    ASSERT_FALSE(file.Commit().failed());
    // The size proves every block reached the committed file.
    EXPECT_EQ(fs::file_size(folder / "big"), blocks * block.size());
}

// The process ended by a signal in the middle of a write: the temporary is gone, the old file stays and
// the process ends with that signal's status.
TEST(FileReplacement, SignalsRemoveTheTemporary) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        Folder folder;
        folder.Write("out.txt", "old");
        const int ended_by = tarnex::test::RunUntilSignalled(
            [&](const std::function<void()>& ready) {
                FileReplacement file;
                if (file.Open(folder / "out.txt").failed()) return;
                if (file.Write(std::string(100000, 'x')).failed()) return;
                ready();
            },
            signal_number);
        // The process ended with the same signal, so the handler passed it on rather than
        // swallowing it.
        EXPECT_EQ(ended_by, signal_number);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
        EXPECT_EQ(folder.Read("out.txt"), "old");
    }
}

} // namespace
