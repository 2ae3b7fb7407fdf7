// Every file Polytint writes (EMF, OPT, CTR, MIF/MID) against what others may do to the folder: a full
// disk, a FIFO or device in place of the file, links planted at temporary names, parallel runs.
#include "centres.hpp"
#include "emf_writer.hpp"
#include "mif_files.hpp"
#include "options.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace polytint {
namespace {

using test::IsOk;

namespace fs = std::filesystem;

// Same two-region map as the centre tests, plus a 40 by 30 picture holding one rectangle, so each
// writer has real data to write.
class FileWriting : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.Write("m.MID", "A\r\nB\r\n");
        folder.Write("m.MIF", "Region 1\r\n5\r\n0 0\r\n0 2\r\n2 2\r\n2 0\r\n0 0\r\nRegion 1\r\n"
                              "5\r\n146 -35\r\n146 -34\r\n147 -34\r\n147 -35\r\n146 -35\r\n");
        ASSERT_TRUE(IsOk(LoadMapFiles(folder.file("m.MIF"), map)));
        picture.width = 40;
        picture.height = 30;
        picture.ops = {RectangleOp{0, 0, 40, 30}};
    }

    // One writer under test: the name it writes and a call that writes it.
    struct Writer {
        const char* file; // the name written
        std::function<Status()> write;
    };
    // The lambdas capture `this`, so they read the fixture's current picture and map. The m.MIF
    // writer saves the MIF and MID together.
    std::vector<Writer> Writers() {
        const std::string map_name = folder.file("m.MIF");
        return {
            {"m.EMF", [=, this] { return WriteEmfFile(picture, folder.file("m.EMF")); }},
            {"m.OPT", [=] { return WriteOptFile(map_name, EmfOptions{}); }},
            {"m.CTR", [=, this] { return WriteCentres(map_name, map); }},
            {"m.MIF", [=, this] { return SaveMapFiles(map_name, map); }},
        };
    }
    // Sorted, so listings compare equal whatever order the directory yields.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder;
    tmap map;
    Picture picture;
};

TEST_F(FileWriting, AFullDiskKeepsTheOldFile) {
    // Each writer gets planted old contents and an 8-byte limit. Its file and the directory
    // listing must come out unchanged, so a failed write leaves no other file behind.
    for (const auto& writer : Writers()) {
        const std::string old = "old " + std::string(writer.file) + " contents";
        folder.Write(writer.file, old);
        const auto before = Names();
        Status written = Status::Ok();
        {
            const tarnex::test::ScopedFileSizeLimit full_disk(8);
            written = writer.write();
        }
        EXPECT_EQ(written.kind(), ErrorKind::Write) << writer.file;
        EXPECT_EQ(written.message(), "Cannot write file " + folder.file(writer.file) + ": File too large");
        EXPECT_EQ(folder.Read(writer.file), old) << writer.file;
        EXPECT_EQ(Names(), before) << writer.file;
    }
}

// The MID fits on the full disk and the MIF does not: the old pair stays a pair.
TEST_F(FileWriting, AMapPairIsReplacedTogether) {
    folder.Write("copy.MID", "old names\r\n");
    folder.Write("copy.MIF", "old map\r\n");
    Status saved = Status::Ok();
    {
        // 32 bytes lets the six-byte MID for names A and B through but not the MIF, and both old
        // files must survive.
        const tarnex::test::ScopedFileSizeLimit full_disk(32);
        saved = SaveMapFiles(folder.file("copy.MIF"), map);
    }
    EXPECT_EQ(saved.message(), "Cannot write file " + folder.file("copy.MIF") + ": File too large");
    EXPECT_EQ(folder.Read("copy.MID"), "old names\r\n");
    EXPECT_EQ(folder.Read("copy.MIF"), "old map\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"copy.MID", "copy.MIF", "m.MID", "m.MIF"}));
}

TEST_F(FileWriting, TargetsThatAreNotRegularFilesAreLeftAlone) {
    for (const auto& writer : Writers()) {
        const std::string file = writer.file;
        // The target is replaced by a FIFO, then by a link to /dev/null; each write must fail and
        // leave that node where it was.
        fs::remove(folder.file(file));
        ASSERT_EQ(::mkfifo(folder.file(file).c_str(), 0644), 0);
        const Status to_fifo = writer.write();
        EXPECT_EQ(to_fifo.kind(), ErrorKind::Write) << file;
        EXPECT_EQ(to_fifo.message(), "Cannot write file " + folder.file(file) + ": not a regular file");
        EXPECT_TRUE(fs::is_fifo(folder.file(file))) << file;
        fs::remove(folder.file(file));
        fs::create_symlink("/dev/null", folder.file(file));
        EXPECT_FALSE(writer.write()) << file;
        EXPECT_TRUE(fs::is_symlink(folder.file(file))) << file;
        fs::remove(folder.file(file));
        if (file == "m.MIF") folder.Write("m.MIF", "");
    }
}

// Links planted at the names the writers once used for their temporary files, and at the file itself:
// the files they point to never change.
TEST_F(FileWriting, PlantedLinksAreNotWrittenThrough) {
    // A link to "victim" is planted at file + ".tmp~", and at the target except for m.MIF, which
    // stays the map's real file. The write must succeed without touching "victim", leave the
    // target a regular file, and keep the planted link.
    folder.Write("victim", "precious");
    for (const auto& writer : Writers()) {
        const std::string file = writer.file;
        fs::create_symlink(folder.file("victim"), folder.file(file + ".tmp~"));
        if (file != "m.MIF") {
            fs::remove(folder.file(file));
            fs::create_symlink(folder.file("victim"), folder.file(file));
        }
        EXPECT_TRUE(IsOk(writer.write())) << file;
        EXPECT_EQ(folder.Read("victim"), "precious") << file;
        EXPECT_FALSE(fs::is_symlink(folder.file(file))) << file;
        EXPECT_TRUE(fs::is_symlink(folder.file(file + ".tmp~"))) << file;
    }
}

// Two runs on one map at the same time both succeed, and the file is one complete copy.
TEST_F(FileWriting, ParallelWritersOfOneFileBothSucceed) {
    std::string expected;
    {
        // The contents one write produces alone, for comparison after the parallel runs.
        ASSERT_TRUE(IsOk(WriteOptFile(folder.file("m.MIF"), EmfOptions{})));
        expected = folder.Read("m.OPT");
    }
    // Atomic because both threads increment it.
    std::atomic<int> failures{0};
    auto run = [&] {
        for (int i = 0; i < 50; ++i) {
            if (!WriteOptFile(folder.file("m.MIF"), EmfOptions{})) ++failures;
        }
    };
    // Two threads each write m.OPT 50 times. None may fail, the file must equal a single write,
    // and the listing must show no leftover files.
    std::thread first(run), second(run);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(folder.Read("m.OPT"), expected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m.MID", "m.MIF", "m.OPT"}));
}

} // namespace
} // namespace polytint
