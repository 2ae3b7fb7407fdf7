// Truncated, binary and hostile files for every reader: each gives its message (or is skipped as the
// format says), never a crash, a hang or an allocation sized by a number in the file.
#include "centres.hpp"
#include "mif_files.hpp"
#include "options.hpp"
#include "scores.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace polytint {
namespace {

using test::TempFolder;

std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 512; ++i)
        bytes += static_cast<char>((i * 37 + 11) % 256);
    return bytes;
}

TEST(BadInput, MapFiles) {
    struct Case {
        const char* name;
        std::string mid, mif;
        std::string message; // after the file name
    };
    const std::string square = "Region 1\r\n5\r\n0 0\r\n0 1\r\n1 1\r\n1 0\r\n0 0\r\n";
    const Case cases[] = {
        {"binary MIF", "A\r\n", "Region 1\r\n" + Binary(),
         " near line 2\r\nwhile expecting to read NumPoint line"},
        {"MIF cut inside a number", "A\r\n", "Region 1\r\n5\r\n0 0\r\n0 1\r\n1 1\r\n1 ",
         " near line 6\r\nwhile expecting to read coordinates line"},
        {"MIF cut after the object line", "A\r\n", "Region 3\r\n",
         " near line 2\r\nwhile expecting to read NumPoint line"},
        {"NUL bytes in a coordinate", "A\r\n", std::string("Region 1\r\n4\r\n0 0\r\n0 1\0\r\n", 24),
         " near line 4\r\nwhile expecting to read coordinates line"},
        {"binary MID, blank line inside", "A\r\n\r\n" + Binary(), square, "Blank line in file"},
        {"MID of one name, MIF of many objects", "A\r\n", square + square + square, ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Write("m.MID", c.mid);
        folder.Write("m.MIF", c.mif);
        tmap map;
        const Status loaded = LoadMapFiles(folder.file("m.MIF"), map);
        EXPECT_EQ(bool(loaded), c.message.empty()) << c.name;
        if (c.message.rfind("Blank", 0) == 0) {
            EXPECT_EQ(loaded.message().rfind("Blank line in file " + folder.file("m.MID"), 0), 0u)
                << c.name << loaded.message();
        } else if (!loaded) {
            EXPECT_EQ(loaded.message(), "Error reading file " + folder.file("m.MIF") + c.message) << c.name;
        }
        if (!loaded) {
            EXPECT_EQ(loaded.kind(), ErrorKind::Input) << c.name;
        }
    }
}

TEST(BadInput, CentreScoreAndOptionFiles) {
    TempFolder folder;
    tmap map;
    map.regions.resize(2);
    for (auto& region : map.regions) {
        region.polys.emplace_back();
        region.polys[0].points = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    }
    PrepareMap(map);

    // A binary CTR file with the right number of line feeds: its first "number" is unreadable.
    std::string ctr = Binary();
    std::erase(ctr, '\n');
    folder.Write("m.CTR", "\x01\x02\xFF" + ctr + "\n\n");
    const Status unreadable = ReadCentres(folder.file("m.MIF"), map);
    EXPECT_EQ(unreadable.kind(), ErrorKind::Fatal);
    // A truncated one is replaced by computed centres.
    folder.Write("m.CTR", "1.0000  1.00");
    EXPECT_TRUE(ReadCentres(folder.file("m.MIF"), map));
    EXPECT_EQ(folder.Read("m.CTR"), "0.5000  0.5000\r\n0.5000  0.5000\r\n");

    const Status binary_scores = ReadScoresText(Binary(), "s.txt", map);
    EXPECT_EQ(binary_scores.kind(), ErrorKind::Input);
    EXPECT_EQ(binary_scores.message(), "Could not read data near line 1 of scores file s.txt");
    EXPECT_TRUE(ReadScoresText(std::string(100000, ' ') + "\r\n\t\r\n", "s.txt", map)); // blanks: zeros
    EXPECT_EQ(map.region(1).RawScore, 0);
    EXPECT_FALSE(ReadScoresText("1e99999\r\n", "s.txt", map));                 // out of range
    EXPECT_TRUE(ReadScoresText(std::string(200, '9') + "\r\n", "s.txt", map)); // 64 digits read
    EXPECT_EQ(map.region(1).RawScore, 1e64 - 1);

    EmfOptions options;
    std::ostringstream console;
    ReadOptText(Binary() + "\r\nFontSize 99999999999\r\nTitle " + std::string(5000, 'x') + "\r\n", options,
                &console);
    EXPECT_EQ(options.live.FontSize, 6);                   // out of 32 bits: line ignored
    EXPECT_EQ(options.live.Title, std::string(5000, 'x')); // long texts are fine
    EXPECT_NE(console.str().find("Ignored undecipherable option: \"FontSize 99999999999\""),
              std::string::npos);
}

} // namespace
} // namespace polytint
