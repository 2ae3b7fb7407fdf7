// The NEW file written header by header: it appears only when complete and never over a file that
// another process created meanwhile, and a run ended by a signal leaves nothing behind.

#include "harlib/har_bookkeeping.hpp"
#include "harlib/streamed_output.hpp"
#include "test_support/child_process.hpp"
#include "test_support/temp_folder.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each test's own folder, removed at the end.
class Folder : public tarnex::test::TempFolder {
  public:
    Folder() : TempFolder("streamed") {}
};

// A 1C header holding one 4-character string; PStrVec is indexed from 1.
har::HeaderPtr Strings(const std::string& name) {
    har::PStrVec lines;
    EXPECT_TRUE(har::AllocPStrVec(lines, 1));
    lines[1] = "text";
    har::HeaderPtr header;
    EXPECT_TRUE(har::Create1C(header, name, "strings", 4, 1, lines));
    return header;
}

TEST(StreamedHarOutput, NewFileThatAppearsMeanwhileIsLeftAlone) {
    Folder folder;
    har::StreamedHarOutput output;
    ASSERT_TRUE(
        output.Open(folder / "NEW.HAR", "Combar", "now", true, {}, tarnex::ReplaceMode::KeepExisting));
    har::HeaderPtr header = Strings("ABCD");
    ASSERT_TRUE(output.Add(header));
    // Another process takes the target name after Open and Add, so Finish meets an existing file.
    std::ofstream(folder.file("NEW.HAR")) << "another process's file";
    EXPECT_EQ(output.Finish().message(), "Output file: " + folder.file("NEW.HAR") + " already exists");
    std::ifstream in(folder.file("NEW.HAR"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another process's file");
    // The other file is unchanged and is the only entry, so the temporary was removed.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"NEW.HAR"});
}

TEST(StreamedHarOutput, ExistingOrUnusableTargetsAreRefusedAtOpen) {
    Folder folder;
    std::ofstream(folder.file("NEW.HAR")) << "x";
    har::StreamedHarOutput output;
    // KeepExisting refuses a target that already exists at Open.
    EXPECT_EQ(output.Open(folder / "NEW.HAR", "Combar", "now", true, {}, tarnex::ReplaceMode::KeepExisting)
                  .message(),
              "Output file: " + folder.file("NEW.HAR") + " already exists");
    // A missing folder fails at creation, and the message carries the system's reason.
    EXPECT_EQ(output.Open(folder / "no/NEW.HAR", "Combar", "now", true, {}, tarnex::ReplaceMode::KeepExisting)
                  .message(),
              "Can't create file: " + folder.file("no/NEW.HAR") +
                  " (No such file or directory) [CreateLaheyFile] [WriteHarFile]");
}

TEST(StreamedHarOutput, SignalsLeaveNoTemporaryFile) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        Folder folder;
        // The child opens the output, adds a header, calls ready() and is then ended by the
        // signal; the signal that ended it comes back.
        const int ended_by = tarnex::test::RunUntilSignalled(
            [&](const std::function<void()>& ready) {
                har::StreamedHarOutput output;
                if (!output.Open(folder / "NEW.HAR", "Combar", "now", true, {},
                                 tarnex::ReplaceMode::KeepExisting))
                    return;
                har::HeaderPtr header = Strings("ABCD");
                if (!output.Add(header)) return;
                ready();
            },
            signal_number);
        EXPECT_EQ(ended_by, signal_number);
        // An empty folder shows the temporary was removed when the signal arrived.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{});
    }
}

} // namespace
