/*
 * Tests the Fortran record layer built on RecordFile. It checks the exact Old Lahey and New
 * Fujitsu framings the layer writes, and how IsWhichLaheyFile and OpenLaheyFile recognise or
 * refuse a file. It also checks the exact failure text for damaged, cut or oversized records, with
 * routine tags running from inner to outer. Files are built in a TempDir from the helpers in
 * record_test_util.hpp. Records of tens of megabytes use AppendHoleThen, which extends a file by a
 * run of zero bytes and then appends the given bytes, so the test holds no large buffer. Pipes are
 * used where a regular file's size would stop a record before it is read.
 */
#include "harlib/byte_order.hpp"
#include "harlib/fortran_records.hpp"
#include "record_test_util.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace rectest;
using har::RecordFile;

// Copies a span into a vector so that it compares equal to Bytes.
std::vector<std::byte> ToVector(std::span<const std::byte> s) {
    return {s.begin(), s.end()};
}

// ---- Old Lahey markers --------------------------------------------------------------------------

struct MarkerCase {
    // Test name, record length, and the exact marker bytes expected before and after the data.
    const char* name;
    std::int64_t length;
    Bytes leading;
    Bytes trailing;
};

class LaheyMarkers : public ::testing::TestWithParam<MarkerCase> {};

// The library writes exactly these markers around the data, and reads the record back.
TEST_P(LaheyMarkers, WrittenAndReadByteForByte) {
    // The written file must be a single leading byte, the leading marker, the data and the
    // trailing marker, in that order.
    const MarkerCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("markers.har");
    const Bytes data = Pattern(std::size_t(c.length));

    RecordFile out;
    ASSERT_TRUE(har::CreateLaheyFile(out, path, false));
    ASSERT_TRUE(har::WriteLaheyRec(out, data, false));
    ASSERT_TRUE(har::CloseLaheyFile(out));
    EXPECT_EQ(ReadFile(path), Cat({Hex({0xFD}), c.leading, data, c.trailing}));

    RecordFile in;
    // Opened with OpenRead rather than OpenLaheyFile, so the single leading byte must be consumed
    // by hand before records can be read.
    ASSERT_TRUE(in.OpenRead(path));
    std::array<std::byte, 1> marker{};
    ASSERT_TRUE(har::FileRead(in, marker));
    auto record = har::ReadLaheyRec(in, false);
    ASSERT_TRUE(record) << record.message();
    EXPECT_EQ(ToVector(*record), data);
    // GetLaheyRecA reports the end of the file as a successful result with eof set, not as a
    // failure.
    auto end = har::GetLaheyRecA(in, false);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->eof);
}

// The lengths sit where the expected markers change width, for example from 63 to 64, where the
// leading marker grows from one byte to two.
INSTANTIATE_TEST_SUITE_P(Lengths, LaheyMarkers,
                         ::testing::Values(MarkerCase{"empty", 0, Hex({0x00}), Hex({0x04})},
                                           MarkerCase{"four", 4, Hex({0x10}), Hex({0x14})},
                                           MarkerCase{"sixty_three", 63, Hex({0xFC}), Hex({0x01, 0x01})},
                                           MarkerCase{"sixty_four", 64, Hex({0x01, 0x01}), Hex({0x01, 0x09})},
                                           MarkerCase{"hundred", 100, Hex({0x91, 0x01}), Hex({0x01, 0x99})},
                                           MarkerCase{"sixteen_k", 16384, Hex({0x02, 0x00, 0x01}),
                                                      Hex({0x01, 0x00, 0x0E})},
                                           MarkerCase{"four_m", 4194304, Hex({0x03, 0x00, 0x00, 0x01}),
                                                      Hex({0x01, 0x00, 0x00, 0x13})}),
                         [](const auto& info) { return std::string(info.param.name); });

// ChkRecLen reads one trailing marker and compares it with the given check value. The accepted
// cases reuse trailers that the writer produced in the marker cases above.
TEST(LaheyMarkers, TrailingMarkerChecks) {
    struct Case {
        const char* name;
        std::int64_t check;
        Bytes trailer;
        const char* message; // empty = accepted
    };
    const Case cases[] = {
        {"one_byte_ok", 5, Hex({0x14}), ""},
        {"sixty_three_ok", 64, Hex({0x01, 0x01}), ""},
        {"sixty_three_one_byte_trailer", 64, Hex({0xFC, 0x00}), "Bad NExtraCheck value [ChkRecLen]"},
        {"wrong_value", 5, Hex({0x18}), "Bad RecLenCheck value [ChkRecLen]"},
        {"wrong_high_byte", 102, Hex({0x02, 0x99}), "Bad RecLenCheck value [ChkRecLen]"},
        {"truncated", 102, Hex({0x01}), "Unexpected end-of-file [FileRead] [ChkRecLen]"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file in the shared TempDir.
        const std::string path = WriteFile(dir.file(c.name), c.trailer);
        RecordFile in;
        ASSERT_TRUE(in.OpenRead(path));
        const har::Status st = har::ChkRecLen(in, c.check);
        // Both the success flag and the message are checked; an accepted trailer must carry an
        // empty message.
        EXPECT_EQ(st.is_ok(), std::string(c.message).empty());
        EXPECT_EQ(st.message(), c.message);
    }
}

// ---- Flavour detection --------------------------------------------------------------------------

struct FlavourCase {
    const char* name;
    Bytes bytes;
    int flavour;         // 0 Old Lahey, 1 New Fujitsu, -1 refused
    std::string message; // with NAME standing for the file name
};

// Replaces only the first NAME, which is all any expected message holds.
std::string WithName(std::string text, const std::string& name) {
    if (auto at = text.find("NAME"); at != std::string::npos) text.replace(at, 4, name);
    return text;
}

class FlavourDetection : public ::testing::TestWithParam<FlavourCase> {};

// For a refused file, both the detection and the open are checked. The open's message is the
// detection's message followed by its own tag.
TEST_P(FlavourDetection, RecognisesOrRefuses) {
    const FlavourCase& c = GetParam();
    TempDir dir;
    const std::string path = WriteFile(dir.file("f.har"), c.bytes);
    auto flavour = har::IsWhichLaheyFile(path);
    if (c.flavour < 0) {
        ASSERT_FALSE(flavour);
        EXPECT_EQ(flavour.message(), WithName(c.message, path) + " [IsWhichLaheyFile]");
        // The RecordFile lives only inside the lambda, so it is destroyed before the TempDir.
        auto opened = [&] {
            RecordFile file;
            return har::OpenLaheyFile(file, path);
        }();
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.message(), WithName(c.message, path) + " [IsWhichLaheyFile] [OpenLaheyFile]");
    } else {
        ASSERT_TRUE(flavour) << flavour.message();
        EXPECT_EQ(*flavour, c.flavour == 1);
        // IsLaheyFile accepts both framings.
        EXPECT_TRUE(har::IsLaheyFile(path));
    }
}

// A four-byte header name; the detection requires the first record to be of length 4.
const Bytes kName = Text("ABCD");

// Refused cases give the innermost message as detection reports it; the test adds the
// [IsWhichLaheyFile] tag itself. Cases named "damage_after_five" must still be recognised.
INSTANTIATE_TEST_SUITE_P(
    Files, FlavourDetection,
    ::testing::Values(
        FlavourCase{"lahey_one_record", Cat({Hex({0xFD, 0x10}), kName, Hex({0x14})}), 0, ""},
        FlavourCase{"fujitsu_one_record", Cat({Le32(4), kName, Le32(4)}), 1, ""},
        FlavourCase{"lahey_six_records",
                    File(false, {kName, Pattern(10), Pattern(100), Pattern(0), Pattern(70000), Pattern(3)}),
                    0, ""},
        FlavourCase{"fujitsu_six_records",
                    File(true, {kName, Pattern(10), Pattern(100), Pattern(0), Pattern(70000), Pattern(3)}), 1,
                    ""},
        // Only five records are looked at: damage after them is found when reading.
        FlavourCase{"lahey_damage_after_five",
                    Cat({File(false, {kName, Pattern(1), Pattern(2), Pattern(3), Pattern(4)}), Hex({0x02})}),
                    0, ""},
        FlavourCase{"fujitsu_damage_after_five",
                    Cat({File(true, {kName, Pattern(1), Pattern(2), Pattern(3), Pattern(4)}), Hex({0x02})}),
                    1, ""},
        FlavourCase{"empty", {}, -1, "Empty file:NAME"},
        FlavourCase{"lone_lahey_marker", Hex({0xFD}), -1,
                    "Unexpected end-of-file [FileRead] [FujiGetRecLen]"},
        FlavourCase{"three_bytes", Hex({0x04, 0x00, 0x00}), -1,
                    "Unexpected end-of-file [FileRead] [FujiGetRecLen]"},
        FlavourCase{"fujitsu_first_record_eight", File(true, {Pattern(8)}), -1, "First record not length 4"},
        FlavourCase{"fujitsu_negative_length", Hex({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), -1,
                    "RecLen<0 [FujiGetRecLen]"},
        FlavourCase{"fujitsu_too_long", Cat({Le32(88000001), kName}), -1, "File record too long"},
        FlavourCase{"fujitsu_data_cut", Cat({Le32(4), Text("AB")}), -1, "Unexpected end-of-file [FileRead]"},
        FlavourCase{"fujitsu_bad_trailer", Cat({Le32(4), kName, Le32(5)}), -1,
                    "Bad RecLenCheck value [FujiChkRecLen]"},
        FlavourCase{"fujitsu_second_record_cut", Cat({File(true, {kName}), Le32(100), Pattern(10)}), -1,
                    "Unexpected end-of-file [FileRead]"},
        // A failed Old Lahey attempt falls back to New Fujitsu, whose reading of FD 10 41 42 as a
        // length is far too long.
        FlavourCase{"lahey_first_record_not_four", File(false, {Pattern(5)}), -1,
                    "First record not length 4"},
        FlavourCase{
            "lahey_bad_trailer_in_third",
            Cat({Hex({0xFD}), LaheyRec(kName), LaheyRec(Pattern(2)), LaheyLead(3), Pattern(3), Hex({0x11})}),
            -1, "File record too long"},
        FlavourCase{"lahey_record_past_end",
                    Cat({Hex({0xFD}), LaheyRec(kName), LaheyLead(1000), Pattern(10)}), -1,
                    "File record too long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlavourDetection, MissingFileAndFolderAreNoSuchFile) {
    TempDir dir;
    // A folder is reported exactly like a missing file, and a failed open leaves the RecordFile
    // closed.
    for (const std::string& path : {dir.file("absent.har"), dir.path().string()}) {
        auto flavour = har::IsWhichLaheyFile(path);
        ASSERT_FALSE(flavour);
        EXPECT_EQ(flavour.message(), "No such file:" + path + " [IsWhichLaheyFile]");
        RecordFile file;
        auto opened = har::OpenLaheyFile(file, path);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.message(), "No such file:" + path + " [IsWhichLaheyFile] [OpenLaheyFile]");
        EXPECT_FALSE(file.is_open());
    }
}

TEST(FlavourDetection, FlavourNames) {
    // These names also appear in the SCOPED_TRACE labels of the loops below.
    EXPECT_EQ(har::FlavourName(false), "Old Lahey");
    EXPECT_EQ(har::FlavourName(true), "New Fujitsu");
}

// ---- Reading records ----------------------------------------------------------------------------

// Opens a file of the given framing that starts with the header name ABCD and four short records
// (enough for the framing to be recognised whatever follows) and then holds `rest` (raw bytes),
// positioned at `rest`.
class OpenedAfterName {
  public:
    // Writes the name and four short records so that detection succeeds, then reads past them. The
    // returned file therefore sits at the first byte of rest. The checks here are non-fatal.
    OpenedAfterName(bool fujitsu, const Bytes& rest) {
        path_ =
            WriteFile(dir_.file("r.har"),
                      Cat({File(fujitsu, {kName, Pattern(1), Pattern(2), Pattern(3), Pattern(5)}), rest}));
        auto flavour = har::OpenLaheyFile(file_, path_);
        EXPECT_TRUE(flavour) << flavour.message();
        if (flavour) {
            EXPECT_EQ(*flavour, fujitsu);
        }
        auto head = har::GetHead(file_, fujitsu);
        EXPECT_TRUE(head && head->found && head->name == "ABCD");
        // Reads the four Pattern records that follow the name.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(har::ReadLaheyRec(file_, fujitsu));
    }
    RecordFile& file() { return file_; }
    const std::string& path() const { return path_; }

  private:
    // Declared before file_, so file_ is destroyed first and the file is closed before the
    // directory goes.
    TempDir dir_;
    std::string path_;
    RecordFile file_;
};

struct BadRecordCase {
    const char* name;
    bool fujitsu;
    Bytes rest;
    std::string message;
};

class BadRecords : public ::testing::TestWithParam<BadRecordCase> {};

// Each damaged record must fail with the exact message, read through ReadLaheyRec with every
// routine's tag.
TEST_P(BadRecords, ReportedNeverTrusted) {
    const BadRecordCase& c = GetParam();
    OpenedAfterName opened(c.fujitsu, c.rest);
    // HarBufCapacity is the capacity of the shared record buffer. Sampling it before the read lets
    // the check below see any growth.
    const std::size_t capacity_before = har::HarBufCapacity();
    auto record = har::ReadLaheyRec(opened.file(), c.fujitsu);
    ASSERT_FALSE(record);
    EXPECT_EQ(record.message(), c.message);
    // A length the file cannot hold never makes the record buffer grow to it.
    EXPECT_LE(har::HarBufCapacity(), std::max<std::size_t>(capacity_before, 65536));
}

// A clean end of file fails with an empty message, so the end-of-file cases expect "". The Fujitsu
// over-length message carries both numbers; the Lahey one does not. The "past_end" lengths are
// within the limit but exceed what the regular file holds.
INSTANTIATE_TEST_SUITE_P(
    Damage, BadRecords,
    ::testing::Values(
        BadRecordCase{"fujitsu_end_of_file", true, {}, ""}, BadRecordCase{"lahey_end_of_file", false, {}, ""},
        BadRecordCase{"fujitsu_marker_cut", true, Hex({0x10, 0x00}),
                      "Unexpected end-of-file [FileRead] [FujiGetRecLen] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_marker_cut", false, Hex({0x02, 0x00}),
                      "Unexpected end-of-file [FileRead] [GetRecLenA] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_negative", true, Le32(-5),
                      "RecLen<0 [FujiGetRecLen] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_too_long", true, Le32(88000001),
                      "File record too long: is 88000001; max is 88000000 [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_huge", true, Le32(0x7FFFFFFF),
                      "File record too long: is 2147483647; max is 88000000 [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_too_long", false, LaheyLead(88000001),
                      "File record too long [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_largest_marker", false, Hex({0xFF, 0xFF, 0xFF, 0xFF}),
                      "File record too long [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_past_end", true, Cat({Le32(80000000), Pattern(100)}),
                      "Unexpected end-of-file [FileRead] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_past_end", false, Cat({LaheyLead(80000000), Pattern(100)}),
                      "Unexpected end-of-file [FileRead] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_trailer_cut", true, Cat({Le32(3), Pattern(3), Hex({3, 0})}),
                      "Unexpected end-of-file [FileRead] [FujiChkRecLen] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"fujitsu_trailer_wrong", true, Cat({Le32(3), Pattern(3), Le32(4)}),
                      "Bad RecLenCheck value [FujiChkRecLen] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_trailer_extra_count", false,
                      Cat({LaheyLead(63), Pattern(63), Hex({0x01, 0x00})}),
                      "Bad NExtraCheck value [ChkRecLen] [GetLaheyRecA] [ReadLaheyRec]"},
        BadRecordCase{"lahey_trailer_wrong", false, Cat({LaheyLead(3), Pattern(3), Hex({0x18})}),
                      "Bad RecLenCheck value [ChkRecLen] [GetLaheyRecA] [ReadLaheyRec]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Records of exactly MaxHarBuf bytes are read; one byte more is refused before reading.
TEST(RecordLimits, LargestRecordIsRead) {
    // Both framings are run with a record of exactly the largest size, each in its own TempDir.
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(har::FlavourName(fujitsu));
        TempDir dir;
        const std::string path =
            WriteFile(dir.file("big.har"),
                      Cat({File(fujitsu, {kName}), fujitsu ? Le32(88000000) : LaheyLead(88000000)}));
        // The zero run provides all 88000000 data bytes, and the trailer follows. This is why the
        // last data byte read back is zero.
        AppendHoleThen(path, 88000000, fujitsu ? Le32(88000000) : LaheyTrail(88000000));
        RecordFile file;
        ASSERT_TRUE(har::OpenLaheyFile(file, path));
        ASSERT_TRUE(har::GetHead(file, fujitsu));
        auto record = har::ReadLaheyRec(file, fujitsu);
        ASSERT_TRUE(record) << record.message();
        EXPECT_EQ(record->size(), 88000000u);
        EXPECT_EQ((*record)[87999999], std::byte{0});
    }
}

// Each record is four blank bytes, 8 bytes of integers, and then the elements. A call is given the
// integer byte count and the element size.
TEST(GetRecBuf, SplitsIntegerAndElementParts) {
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(har::FlavourName(fujitsu));
        Bytes ints = Cat({Le32(7), Le32(-2)});
        const Bytes rest =
            Cat({Rec(fujitsu, Cat({Text("    "), ints, Pattern(12)})),
                 Rec(fujitsu, Cat({Text("    "), ints})), Rec(fujitsu, Cat({Text("    "), ints, Pattern(6)})),
                 Rec(fujitsu, Text("    ")), Rec(fujitsu, Text("    "))});
        OpenedAfterName opened(fujitsu, rest);
        RecordFile& file = opened.file();

        auto full = har::GetRecBuf(file, 8, 4, fujitsu);
        ASSERT_TRUE(full) << full.message();
        EXPECT_EQ(ToVector(full->ints), ints);
        EXPECT_EQ(ToVector(full->elements), Pattern(12));
        // 12 element bytes of size 4 give a count of 3.
        EXPECT_EQ(full->count, 3);

        auto no_elements = har::GetRecBuf(file, 8, 4, fujitsu);
        ASSERT_TRUE(no_elements);
        EXPECT_EQ(no_elements->count, 0);

        auto uneven = har::GetRecBuf(file, 8, 4, fujitsu);
        // 6 element bytes are not a whole number of 4-byte elements.
        EXPECT_EQ(uneven.message(), "Non-Unit Record Length [GetRecBuf]");

        auto short_record = har::GetRecBuf(file, 8, 4, fujitsu);
        // The record holds only the 4 blank bytes, but 4 plus 8 integer bytes, 12 in all, are
        // needed.
        EXPECT_EQ(short_record.message(), "Record too Short 4/12 [GetRecBuf]");

        auto zero_size = har::GetRecBuf(file, 0, 0, fujitsu);
        // An element size of 0 is refused before any record is read.
        EXPECT_EQ(zero_size.message(), "sizelms=0 [GetRecBuf]");

        // sizelms=0 read nothing: the last record is still there.
        auto last = har::GetRecBuf(file, 0, 1, fujitsu);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->count, 0);

        auto past_end = har::GetRecBuf(file, 0, 1, fujitsu);
        // The end of the file has an empty innermost message, so only the tag remains.
        EXPECT_EQ(past_end.message(), " [GetRecBuf]");
    }
}

// GetRecBufInto against GetRecBuf on the same bytes: the same message for every record and the same bytes,
// in the rooms given where the elements fit. The bytes come through a pipe cut at many places, so that
// the end of the data also comes in the middle of a read straight into the rooms (a regular file's size
// refuses such a record before reading it).
TEST(GetRecBufInto, ReadsWhatGetRecBufReads) {
    constexpr std::size_t kElementBytes = 12000; // large enough to bypass the file's buffer
    const Bytes ints = Cat({Le32(7), Le32(-2)});
    const Bytes records[] = {
        Cat({Text("    "), ints, Pattern(kElementBytes)}),     // fits
        Cat({Text("    "), ints, Pattern(kElementBytes - 4)}), // one element fewer
        Cat({Text("    "), ints, Pattern(kElementBytes + 4)}), // one more
        Cat({Text("    "), ints, Pattern(kElementBytes + 1)}), // not whole elements
        Cat({Text("    "), Le32(1)}),                          // too short for the integers
        Cat({Text("    "), ints, Pattern(kElementBytes, 7)}),  // fits again
    };
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(har::FlavourName(fujitsu));
        // Old Lahey files start with one extra byte before the first record. ends collects the
        // offset just past each record.
        Bytes whole = fujitsu ? Bytes{} : Hex({0xFD});
        std::vector<std::size_t> ends;
        for (const Bytes& record : records) {
            whole = Cat({whole, Rec(fujitsu, record)});
            ends.push_back(whole.size());
        }
        std::vector<std::size_t> cuts;
        // Cuts every 397 bytes, plus every offset within 24 bytes of a record's end. Every end
        // exceeds 24, so end - 24 cannot wrap.
        for (std::size_t cut = 1; cut <= whole.size(); cut += 397)
            cuts.push_back(cut);
        for (const std::size_t end : ends)
            for (std::size_t near = end - 24; near <= end + 24 && near <= whole.size(); ++near)
                cuts.push_back(near);
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            // Each run sees only the first cut bytes, as if the writer had stopped there.
            const Bytes input(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            RecordFile direct, buffered;
            // Two pipes with the same bytes: one for GetRecBufInto, one for GetRecBuf.
            ASSERT_TRUE(OpenAsPipe(direct, input));
            ASSERT_TRUE(OpenAsPipe(buffered, input));
            // The Old Lahey leading byte is read off both pipes by hand, since OpenAsPipe does no
            // detection.
            if (!fujitsu) {
                std::byte marker[1];
                ASSERT_TRUE(direct.Read(marker) && buffered.Read(marker));
            }
            // The loop runs one call past the last record, so the end-of-file result is compared
            // too.
            for (std::size_t record = 0; record <= std::size(records); ++record) {
                SCOPED_TRACE(record);
                std::vector<std::byte> int_room(ints.size()), element_room(kElementBytes);
                // The callback sees the integers already read and the element byte count. It
                // offers element_room only for exactly kElementBytes. The empty span it returns
                // otherwise declines, so placed must be false.
                auto into = har::GetRecBufInto(
                    direct, int_room, 4, fujitsu, [&](std::span<const std::byte> seen, std::int64_t bytes) {
                        EXPECT_EQ(ToVector(seen), ints);
                        return bytes == std::int64_t(kElementBytes) ? std::span<std::byte>(element_room)
                                                                    : std::span<std::byte>{};
                    });
                auto read = har::GetRecBuf(buffered, std::int64_t(ints.size()), 4, fujitsu);
                // Messages must match even on failure; only successful reads go on to compare
                // bytes.
                ASSERT_EQ(into.message(), read.message());
                if (!read) continue;
                // placed holds exactly when the elements were the size of the room, and then they
                // lie in element_room itself.
                EXPECT_EQ(into->placed, read->elements.size() == kElementBytes);
                EXPECT_EQ(into->placed, into->record.elements.data() == element_room.data());
                // The integers always land in the caller's int_room.
                EXPECT_EQ(into->record.ints.data(), int_room.data());
                EXPECT_EQ(ToVector(into->record.ints), ToVector(read->ints));
                EXPECT_EQ(ToVector(into->record.elements), ToVector(read->elements));
                EXPECT_EQ(into->record.count, read->count);
            }
        }
    }
}

// GetRecBufInts reads at most 15 integers from the record after its four blank bytes. ints is
// indexed from 1, and rest holds whatever bytes follow the integers.
TEST(GetRecBufInts, FifteenAtMostWithoutReading) {
    Bytes ints;
    for (int i = 1; i <= 15; ++i)
        ints = Cat({ints, Le32(i * 100 - 7)});
    const Bytes rest = Rec(true, Cat({Text("    "), ints, Text("tail")}));
    OpenedAfterName opened(true, rest);

    // 16 is refused before reading, so the record is still there for the next call.
    auto refused = har::GetRecBufInts(opened.file(), 16, true);
    EXPECT_EQ(refused.message(), "NumInt(16)>LenIntsArr(15) [GetRecBufInts]");

    auto read = har::GetRecBufInts(opened.file(), 15, true);
    ASSERT_TRUE(read) << read.message();
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(read->ints[i], i * 100 - 7);
    EXPECT_EQ(ToVector(read->rest), Text("tail"));

    // No record is left, so the end-of-file message is empty and only GetRecBuf's tag appears.
    auto none_left = har::GetRecBufInts(opened.file(), 3, true);
    EXPECT_EQ(none_left.message(), " [GetRecBuf]");
}

// ---- Finding headers ----------------------------------------------------------------------------

TEST(GetHead, SkipsEveryOtherRecordWhateverItsLength) {
    // Runs each framing with Skip both seeking and reading. Records that are not names are passed
    // over, including one longer than MaxHarBuf. A lower-case name comes back upper-cased.
    for (const bool fujitsu : {true, false}) {
        for (const bool by_reading : {false, true}) {
            SCOPED_TRACE(std::string(har::FlavourName(fujitsu)) + (by_reading ? " reading" : " seeking"));
            TempDir dir;
            // A name, small records, a name in lower case, a record longer than MaxHarBuf, a name.
            const std::string path = WriteFile(
                dir.file("h.har"),
                Cat({File(fujitsu, {kName, Pattern(0), Pattern(3), Pattern(5000), Text("xy1z"), Pattern(63)}),
                     fujitsu ? Le32(90000000) : LaheyLead(90000000)}));
            // This 90000000-byte record would be refused by ReadLaheyRec, but GetHead passes over
            // it. The LAST name follows it.
            AppendHoleThen(
                path, 90000000,
                Cat({fujitsu ? Le32(90000000) : LaheyTrail(90000000), Rec(fujitsu, Text("LAST"))}));
            RecordFile file;
            ASSERT_TRUE(har::OpenLaheyFile(file, path));
            file.set_skip_by_reading(by_reading);
            for (const char* expected : {"ABCD", "XY1Z", "LAST"}) {
                auto head = har::GetHead(file, fujitsu);
                ASSERT_TRUE(head) << head.message();
                EXPECT_TRUE(head->found);
                EXPECT_EQ(head->name, expected);
            }
            auto end = har::GetHead(file, fujitsu);
            ASSERT_TRUE(end);
            EXPECT_FALSE(end->found);
            // At the end, found is false and the name is four blanks.
            EXPECT_EQ(end->name, "    ");
        }
    }
}

// Damage met while passing over records is reported with SkipHead's tag inside GetHead's, never as
// the end of the headers.
TEST(GetHead, DamageIsReported) {
    struct Case {
        const char* name;
        bool fujitsu;
        Bytes rest;
        std::string message;
    };
    const Case cases[] = {
        {"fujitsu_trailer_wrong", true, Cat({Le32(10), Pattern(10), Le32(11)}),
         "Bad RecLenCheck value [FujiChkRecLen] [SkipHead] [GetHead]"},
        {"lahey_name_trailer_wrong", false, Cat({LaheyLead(4), Text("EFGH"), Hex({0x18})}),
         "Bad RecLenCheck value [ChkRecLen] [SkipHead] [GetHead]"},
        {"fujitsu_negative", true, Le32(-1), "RecLen<0 [FujiGetRecLen] [SkipHead] [GetHead]"},
        // A record running past the end is damage, not the end of the headers.
        {"fujitsu_past_end", true, Cat({Le32(1000), Pattern(10)}),
         "Unexpected end-of-file [FileRead] [SkipHead] [GetHead]"},
        {"lahey_past_end", false, Cat({LaheyLead(1000), Pattern(10)}),
         "Unexpected end-of-file [FileRead] [SkipHead] [GetHead]"},
        {"lahey_name_cut", false, Cat({LaheyLead(4), Text("EF")}),
         "Unexpected end-of-file [FileRead] [SkipHead] [GetHead]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedAfterName opened(c.fujitsu, c.rest);
        auto head = har::GetHead(opened.file(), c.fujitsu);
        ASSERT_FALSE(head);
        EXPECT_EQ(head.message(), c.message);
    }
}

TEST(OpenLaheyFile, PositionsAtFirstRecord) {
    for (const bool fujitsu : {true, false}) {
        TempDir dir;
        const std::string path = WriteFile(dir.file("o.har"), File(fujitsu, {kName, Pattern(7)}));
        RecordFile file;
        auto flavour = har::OpenLaheyFile(file, path);
        ASSERT_TRUE(flavour);
        EXPECT_EQ(*flavour, fujitsu);
        // A small file leaves skip_by_reading off.
        EXPECT_FALSE(file.skip_by_reading());
        // The first record read after opening is the name, so the Old Lahey leading byte was
        // already consumed.
        auto first = har::ReadLaheyRec(file, fujitsu);
        ASSERT_TRUE(first);
        EXPECT_EQ(ToVector(*first), kName);
    }
}

// Files of 2,097,151 KB or more are skipped through by reading (the size counted in whole KB).
TEST(OpenLaheyFile, SkipByReadingFromTheSizeInWholeKB) {
    struct Case {
        const char* name;
        std::int64_t size;
        bool by_reading;
    };
    const Case cases[] = {
        {"just_under", 2097151LL * 1024 - 1, false},
        {"at_threshold", 2097151LL * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Bytes start = File(true, {kName, Pattern(1), Pattern(2), Pattern(3), Pattern(5)});
        // The data length is chosen so that the whole file is exactly c.size: the start, a 4-byte
        // leading length, the data and a 4-byte trailer. For just_under, 2147482623 bytes is
        // 2097150 whole KB, one below the threshold.
        const std::int64_t data = c.size - std::int64_t(start.size()) - 8;
        const std::string path = WriteFile(dir.file("huge.har"), Cat({start, Le32(data)}));
        AppendHoleThen(path, data, Le32(data));
        ASSERT_EQ(std::int64_t(std::filesystem::file_size(path)), c.size);
        RecordFile file;
        auto flavour = har::OpenLaheyFile(file, path);
        ASSERT_TRUE(flavour) << flavour.message();
        EXPECT_EQ(file.skip_by_reading(), c.by_reading);
    }
}

// ---- Writing ------------------------------------------------------------------------------------

TEST(WriteRecBuf, RoundTripsAndMatchesTheFraming) {
    // WriteRecBuf writes four blank bytes, the integers and then the elements. With no integers
    // and no elements it writes just the four blanks.
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(har::FlavourName(fujitsu));
        TempDir dir;
        const std::string path = dir.file("w.har");
        const Bytes ints = Cat({Le32(3), Le32(1), Le32(99)});
        const Bytes elements = Pattern(8 * 5000, 3);

        RecordFile out;
        ASSERT_TRUE(har::CreateLaheyFile(out, path, fujitsu));
        ASSERT_TRUE(har::WriteLaheyRec(out, kName, fujitsu));
        ASSERT_TRUE(har::WriteRecBuf(out, ints, fujitsu, 5000, 8, elements));
        ASSERT_TRUE(har::WriteRecBuf(out, {}, fujitsu, 0, 4, {}));
        ASSERT_TRUE(har::CloseLaheyFile(out));

        EXPECT_EQ(ReadFile(path), File(fujitsu, {kName, Cat({Text("    "), ints, elements}), Text("    ")}));

        RecordFile in;
        auto flavour = har::OpenLaheyFile(in, path);
        ASSERT_TRUE(flavour);
        EXPECT_EQ(*flavour, fujitsu);
        ASSERT_TRUE(har::GetHead(in, fujitsu));
        // 12 integer bytes and 8-byte elements: 40000 element bytes give a count of 5000.
        auto record = har::GetRecBuf(in, 12, 8, fujitsu);
        ASSERT_TRUE(record) << record.message();
        EXPECT_EQ(ToVector(record->ints), ints);
        EXPECT_EQ(ToVector(record->elements), elements);
        EXPECT_EQ(record->count, 5000);
        auto empty = har::GetRecBuf(in, 0, 4, fujitsu);
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->count, 0);
    }
}

// Records of many sizes, some larger than the read buffer, read back in order: none is cut or
// shifted where it meets the edge of a buffer.
TEST(WriteRecBuf, ManySizesReadBackInOrder) {
    for (const bool fujitsu : {true, false}) {
        SCOPED_TRACE(har::FlavourName(fujitsu));
        TempDir dir;
        const std::string path = dir.file("many.har");
        std::vector<Bytes> records;
        // i * 7919 % 70001 spreads 300 lengths between 0 and 70000, so records start and end at
        // many offsets within the buffer.
        for (int i = 0; i < 300; ++i)
            records.push_back(Pattern(std::size_t(i) * 7919 % 70001, i));
        records.push_back(Pattern(3 << 20, 5)); // larger than the read buffer
        records.push_back(Pattern(28008, 6));

        RecordFile out;
        ASSERT_TRUE(har::CreateLaheyFile(out, path, fujitsu));
        ASSERT_TRUE(har::WriteLaheyRec(out, kName, fujitsu));
        for (const Bytes& r : records)
            ASSERT_TRUE(har::WriteLaheyRec(out, r, fujitsu));
        ASSERT_TRUE(har::CloseLaheyFile(out));

        RecordFile in;
        ASSERT_TRUE(har::OpenLaheyFile(in, path));
        // The first record is the name.
        ASSERT_TRUE(har::ReadLaheyRec(in, fujitsu));
        for (std::size_t i = 0; i < records.size(); ++i) {
            auto record = har::ReadLaheyRec(in, fujitsu);
            ASSERT_TRUE(record) << i << ": " << record.message();
            ASSERT_EQ(ToVector(*record), records[i]) << i;
        }
        // After the last record the end of the file is reported as eof, not as an error.
        auto end = har::GetLaheyRecA(in, fujitsu);
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->eof);
    }
}

TEST(WriteRecBuf, RefusesCountsThatDisagreeWithTheBytes) {
    TempDir dir;
    RecordFile out;
    ASSERT_TRUE(har::CreateLaheyFile(out, dir.file("c.har"), true));
    const Bytes elements = Pattern(8);
    // The count times the element size must equal the element bytes: 3 * 4 = 12 is not 8, and a
    // negative count is refused too.
    EXPECT_EQ(har::WriteRecBuf(out, {}, true, 3, 4, elements).message(), "Count<>LenElms [WriteRecBuf]");
    EXPECT_EQ(har::WriteRecBuf(out, {}, true, -1, 4, elements).message(), "Count<>LenElms [WriteRecBuf]");
    ASSERT_TRUE(har::CloseLaheyFile(out));
    // Nothing is written by a refused call, so the file stays empty.
    EXPECT_EQ(ReadFile(dir.file("c.har")), Bytes{});
}

TEST(CreateLaheyFile, FailuresAreReported) {
    TempDir dir;
    RecordFile out;
    const std::string nowhere = dir.file("no/such/folder/x.har");
    // Creating in a missing folder fails at once, with the system's reason in parentheses.
    EXPECT_EQ(har::CreateLaheyFile(out, nowhere, false).message(),
              "Can't create file: " + nowhere + " (No such file or directory) [CreateLaheyFile]");

    // A full disk: small writes fail when the buffer reaches the disk, large ones at once.
    ASSERT_TRUE(har::CreateLaheyFile(out, "/dev/full", false));
    ASSERT_TRUE(har::WriteLaheyRec(out, kName, false));
    // The small write only filled the buffer, so the full device is first reported by
    // CloseLaheyFile.
    EXPECT_EQ(har::CloseLaheyFile(out).message(),
              "cannot write to disk (probably no space): No space left on device [CloseLaheyFile]");

    ASSERT_TRUE(har::CreateLaheyFile(out, "/dev/full", true));
    const Bytes big = Pattern(3 << 20);
    // A 3 MiB record is too large for the buffer, so the failure comes at once from WriteRecBuf.
    EXPECT_EQ(har::WriteRecBuf(out, {}, true, std::int64_t(big.size()), 1, big).message(),
              "cannot write to disk (probably no space): No space left on device [WriteRecBuf]");
    // A write after the failure reports the same reason, even for a small record.
    EXPECT_EQ(har::WriteLaheyRec(out, kName, true).message(),
              "cannot write to disk (probably no space): No space left on device [WriteLaheyRec]");
    EXPECT_FALSE(har::CloseLaheyFile(out));
}

} // namespace
