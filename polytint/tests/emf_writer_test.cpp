/*
 * Checks the written EMF byte by byte and through an outside converter. The helpers read
 * little-endian words from the file and walk the records by their size fields. SamplePicture draws
 * three labelled, scored squares with a key and a title, and fills a RenderState whose ImgW and
 * ImgH the tests compare with the header. Further tests require identical bytes for one picture
 * under different file names, and an old file kept intact when a write fails.
 */
#include "emf_writer.hpp"
#include "renderer.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::IsOk;

std::uint32_t U32(const std::string& b, std::size_t at) {
    // Each byte goes through unsigned char before widening so bytes of 0x80 and above do not
    // sign-extend into the higher bits.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::int32_t I32(const std::string& b, std::size_t at) {
    return static_cast<std::int32_t>(U32(b, at));
}

struct Record {
    std::uint32_t type;
    std::size_t offset;
};

// The value of attribute `name` of the element starting at `at`.
std::string Attribute(const std::string& svg, std::size_t at, const std::string& name) {
    // Finds the first occurrence at or after `at`; an absent attribute gives an empty string.
    const std::string key = " " + name + "=\"";
    const auto start = svg.find(key, at);
    if (start == std::string::npos) return {};
    const auto value = start + key.size();
    return svg.substr(value, svg.find('"', value) - value);
}

std::vector<Record> Records(const std::string& bytes) {
    std::vector<Record> records;
    // Each record starts with its type and then its byte size, so the next record is at `at +
    // size`. The loop needs 8 bytes left to read both words.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(bytes, at + 4);
        records.push_back({U32(bytes, at), at});
        // A size below 8 or not a multiple of 4 stops the walk after listing that record, so a
        // zero size cannot loop forever.
        if (size < 8 || size % 4 != 0) break;
        at += size;
    }
    return records;
}

// Three labelled squares with scores, a key and a title.
Picture SamplePicture(RenderState& state) {
    tmap map;
    // Squares of side 1 at x = 0, 2 and 4, with scores 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        tregion region;
        region.regname = i == 1 ? "Z\xFCrich" : "R" + std::to_string(i + 1); // Windows-1252 name
        region.polys.emplace_back();
        region.polys[0].points = {
            {2.0 * i, 0}, {2.0 * i, 1}, {2.0 * i + 1, 1}, {2.0 * i + 1, 0}, {2.0 * i, 0}};
        region.RawScore = i + 1;
        map.regions.push_back(region);
    }
    map.HasScores = true;
    PrepareMap(map);
    EmfOptions options;
    // Names on and numbers off make each label the region's name.
    EXPECT_TRUE(options.SetOptionFromText(options.FindOption("ShowNames"), "True"));
    EXPECT_TRUE(options.SetOptionFromText(options.FindOption("NumberRegions"), "False"));
    EXPECT_TRUE(options.SetOptionFromText(options.FindOption("RegLineWidth"), "3"));
    EXPECT_TRUE(options.SetOptionFromText(options.FindOption("Title"), "Growth"));
    // ApproximateTextMeasurer lets this test lay out text without Qt fonts.
    ApproximateTextMeasurer measurer;
    return MakeMapMetafile(map, options.live, state, measurer);
}

TEST(EmfWriter, HeaderAndRecordsAreConsistent) {
    test::TempFolder folder;
    RenderState state;
    const Picture picture = SamplePicture(state);
    ASSERT_TRUE(IsOk(WriteEmfFile(picture, folder.file("map.EMF"))));
    const std::string bytes = folder.Read("map.EMF");
    ASSERT_GE(bytes.size(), 88u);
    EXPECT_EQ(U32(bytes, 0), 1u);           // EMR_HEADER
    EXPECT_EQ(U32(bytes, 40), 0x464D4520u); // " EMF"
    EXPECT_EQ(I32(bytes, 8), 0);            // bounds, device units, inclusive
    // Bounds are inclusive, so a picture ImgW pixels wide ends at ImgW - 1.
    EXPECT_EQ(I32(bytes, 16), state.ImgW - 1);
    EXPECT_EQ(I32(bytes, 20), state.ImgH - 1);
    // Frame in 0.01 mm at 96 dpi, truncated: 960 pixels give 960 * 2540 / 96 = 25400.
    EXPECT_EQ(I32(bytes, 32), state.ImgW * 2540 / 96); // frame, 0.01 mm at 96 dpi
    EXPECT_EQ(I32(bytes, 36), state.ImgH * 2540 / 96);
    EXPECT_EQ(U32(bytes, 48), bytes.size()); // nBytes
    const auto records = Records(bytes);
    EXPECT_EQ(U32(bytes, 52), records.size()); // nRecords
    EXPECT_EQ(records.back().type, 14u);       // EMR_EOF
    // Device 1920 x 1440 pixels is 508 x 381 mm: exactly 96 dpi.
    EXPECT_EQ(I32(bytes, 72) * 254, I32(bytes, 80) * 960);
    int polygons = 0, texts = 0, geometric_pens = 0;
    for (const auto& r : records) {
        if (r.type == 86 || r.type == 3) ++polygons;                                  // POLYGON16, POLYGON
        if (r.type == 84) ++texts;                                                    // EXTTEXTOUTW
        // A pen counts when bit 0x10000 is set in the word at offset 28 of its record.
        if (r.type == 95 && (U32(bytes, r.offset + 28) & 0x10000u)) ++geometric_pens; // EXTCREATEPEN
    }
    EXPECT_EQ(polygons, 3);
    // Three region names, five key labels and one title, the same nine texts the converter test
    // reads back.
    EXPECT_EQ(texts, 3 + 5 + 1);
    EXPECT_GE(geometric_pens, 1);
}

// The same picture gives the same bytes whatever the file is called: nothing from memory outside the
// records (stack or heap contents, the file name) may end up in the file.
TEST(EmfWriter, SamePictureSameBytes) {
    test::TempFolder folder;
    RenderState state;
    const Picture picture = SamplePicture(state);
    ASSERT_TRUE(IsOk(WriteEmfFile(picture, folder.file("a.EMF"))));
    // Two names of very different lengths, so any trace of the name in the bytes would show as a
    // difference.
    ASSERT_TRUE(IsOk(WriteEmfFile(picture, folder.file("a_much_longer_name_for_the_second_picture.EMF"))));
    const std::string first = folder.Read("a.EMF");
    EXPECT_EQ(first, folder.Read("a_much_longer_name_for_the_second_picture.EMF"));
    // The font record is the plain 92-byte logical font after the handle: 104 bytes in all.
    for (const auto& r : Records(first)) {
        if (r.type == 82) {
            EXPECT_EQ(U32(first, r.offset + 4), 104u); // EXTCREATEFONTINDIRECTW size
        }
    }
}

TEST(EmfWriter, AnIndependentReaderSeesThePicture) {
    test::TempFolder folder;
    RenderState state;
    const Picture picture = SamplePicture(state);
    ASSERT_TRUE(IsOk(WriteEmfFile(picture, folder.file("map.EMF"))));
    // EMF2SVG_PROGRAM is a build-time macro; the paths are quoted for the shell and its error
    // output is discarded.
    const std::string command = std::string(EMF2SVG_PROGRAM) + " -i '" + folder.file("map.EMF") + "' -o '" +
                                folder.file("map.svg") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string svg = folder.Read("map.svg");
    // The reader sizes the picture from the inclusive bounds.
    EXPECT_EQ(Attribute(svg, svg.find("<svg"), "width"), std::to_string(state.ImgW - 1) + ".0000");
    EXPECT_EQ(Attribute(svg, svg.find("<svg"), "height"), std::to_string(state.ImgH - 1) + ".0000");
    std::vector<std::string> texts;
    const std::string open = "<![CDATA[";
    // The texts are collected in document order from their CDATA sections.
    for (auto at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const auto start = svg.find(open, at) + open.size();
        texts.push_back(svg.substr(start, svg.find("]]>", start) - start));
    }
    // The Windows-1252 name comes back from the converter as UTF-8, which shows the name was
    // written as UTF-16.
    EXPECT_EQ(texts, (std::vector<std::string>{"R1", "Z\xC3\xBCrich", "R3", "1.00 (minimum)", "1.00",
                                               "2.00 (median)", "3.00", "3.00 (maximum)", "Growth"}));
    std::size_t paths = 0;
    for (auto at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
        ++paths;
    // One path per square: the three polygons.
    EXPECT_EQ(paths, 3u);
    EXPECT_NE(svg.find("font-family=\"Arial\""), std::string::npos);
    EXPECT_NE(svg.find("font-weight=\"700\""), std::string::npos); // the bold title
}

// The old picture is there first; the write then fails (a full disk, a missing folder) and must leave it.
TEST(EmfWriter, AFailedWriteKeepsTheOldFile) {
    test::TempFolder folder;
    folder.Write("map.EMF", "the good old picture");
    RenderState state;
    const Picture picture = SamplePicture(state);
    Status written = Status::Ok();
    {
        // While this object is alive, a write past 512 bytes fails with "File too large", which
        // the next expectations check.
        const tarnex::test::ScopedFileSizeLimit full_disk(512);
        written = WriteEmfFile(picture, folder.file("map.EMF"));
    }
    EXPECT_EQ(written.kind(), ErrorKind::Write);
    EXPECT_EQ(written.message(), "Cannot write file " + folder.file("map.EMF") + ": File too large");
    EXPECT_EQ(folder.Read("map.EMF"), "the good old picture");
    // Only the old file remains, so nothing written during the failed attempt is left in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A missing folder gives the system's error text after the file name.
    EXPECT_EQ(WriteEmfFile(picture, folder.file("missing/map.EMF")).message(),
              "Cannot write file " + folder.file("missing/map.EMF") + ": No such file or directory");

    // Once the limit is gone the same call succeeds and replaces the old contents with an EMF
    // header.
    ASSERT_TRUE(IsOk(WriteEmfFile(picture, folder.file("map.EMF"))));
    EXPECT_EQ(folder.Read("map.EMF").substr(40, 4), " EMF");
}

} // namespace
} // namespace polytint
