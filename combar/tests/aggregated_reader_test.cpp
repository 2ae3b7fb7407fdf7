// The record-by-record reader on malformed data records: every fault is reported with the reader's
// routine names, and nothing is stored outside the target.

#include "aggregated_reader.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/header_records.hpp"
#include "test_support/har_builder.hpp"
#include "test_support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace combar {
namespace {

using combartest::HarBuilder;
using combartest::RealOptions;
using combartest::Record;

// One malformed file per case: the records written after WV's header, whether WV is written
// sparse, and the exact status message expected, routine names included.
struct Case {
    const char* name;
    bool sparse;
    std::vector<Record> records;
    std::string message;
};

// Builds a record as the reader sees it, with the leading blanks first and then 32-bit integers.
// WithFloats appends the reals after these integers.
Record Ints(std::initializer_list<std::int32_t> values) {
    Record r;
    r.blanks();
    for (auto v : values)
        r.i32(v);
    return r;
}

Record WithFloats(Record r, std::initializer_list<float> values) {
    for (auto v : values)
        r.f32(v);
    return r;
}

TEST(AggregatedReader, MalformedDataRecords) {
    // WV over SML(2) x COM(2), SML mapped onto ONE(1).
    const std::string full = " [ReadAggRLDataAcc] [ReadInMappedHeader]";
    const std::string sparse = " [ReadAggRLDataAccSparse] [ReadInMappedHeader]";
    // In the full cases the first record holds the seven sizes (2, 2, then ones) and the next
    // holds the 1-based lo and hi of each dimension. The first integer of each full record counts
    // down the records left: in "no last block" the values record still says 2, so the reader
    // wants one more record than the file holds. In the sparse cases the first record holds the
    // nonzero count and the integer and real byte sizes. The records after it hold the count
    // again, the entries here, their offsets and then their values.
    const Case cases[] = {
        {"value count one short",
         false,
         {Ints({3, 7, 2, 2, 1, 1, 1, 1, 1}), Ints({2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          WithFloats(Ints({1}), {1, 2, 3})},
         "RL record wrong length" + full},
        {"range beyond the size",
         false,
         {Ints({3, 7, 2, 2, 1, 1, 1, 1, 1}), Ints({2, 1, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          WithFloats(Ints({1}), {1, 2, 3, 4, 5, 6})},
         "Block range 1..3 of dimension 1 outside its size 2" + full},
        {"range starting at 0",
         false,
         {Ints({3, 7, 2, 2, 1, 1, 1, 1, 1}), Ints({2, 1, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          WithFloats(Ints({1}), {1, 2, 3, 4})},
         "Block range 0..1 of dimension 2 outside its size 2" + full},
        {"no last block",
         false,
         {Ints({3, 7, 2, 2, 1, 1, 1, 1, 1}), Ints({2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
          WithFloats(Ints({2}), {1, 2})},
         " [GetRecBuf]" + full},
        {"8-byte reals in a 4-byte array",
         true,
         {Ints({1, 4, 8})},
         "Expected 4 byte integer and reals: found 4  8" + sparse},
        {"8-byte integers",
         true,
         {Ints({1, 8, 4})},
         "Expected 4 byte integer and reals: found 8  4" + sparse},
        {"Nhere disagrees",
         true,
         {Ints({1, 4, 4}), WithFloats(Ints({1, 1, 2, 1}), {5})},
         "Nhere(2) <>(Extra(2) div 2) at KREC=1" + sparse},
        {"TOTAL disagrees",
         true,
         {Ints({1, 4, 4}), WithFloats(Ints({1, 2, 1, 1}), {5})},
         "TOTAL <> NNZ" + sparse},
        {"offset 0",
         true,
         {Ints({1, 4, 4}), WithFloats(Ints({1, 1, 1, 0}), {5})},
         "Sparse offset 0 outside the array's 4 values" + sparse},
        {"offset beyond the array",
         true,
         {Ints({1, 4, 4}), WithFloats(Ints({1, 1, 1, 5}), {5})},
         "Sparse offset 5 outside the array's 4 values" + sparse},
        {"negative offset",
         true,
         {Ints({1, 4, 4}), WithFloats(Ints({1, 1, 1, -3}), {5})},
         "unexpected offset<0" + sparse},
        {"fewer values than NNZ",
         true,
         {Ints({2, 4, 4}), WithFloats(Ints({1, 2, 1, 3}), {5})},
         "NRead(1) <> NNZ(2)" + sparse},
    };

    // SML is mapped onto the one-element ONE, so the reader has to sum along dimension 1. COM is
    // not in the store and stays unmapped, which leaves the single mapped dimension checked below.
    SetStore sets;
    const ElementList sml{"S1", "S2"};
    const ElementList one{"T1"};
    ASSERT_TRUE(AddToSetStore(sets, "SML", &sml, "H", 2));
    ASSERT_TRUE(AddToSetStore(sets, "ONE", &one, "H", 1));
    MapStore maps;
    auto mapping = CreateMap("SM", 1, 2, sets, std::vector<std::int32_t>{1, 1});
    ASSERT_TRUE(mapping);
    mapping->used = true;
    ASSERT_TRUE(AddToMapStore(maps, sets, std::move(*mapping)));

    // One file path is written over by every case, so each pass closes the file before the next
    // case rewrites it.
    const tarnex::test::TempFolder folder("combar-reader");
    const auto path = folder / "old.har";
    for (const auto& c : cases) {
        RealOptions options;
        // With no_data only WV's header is written, so the raw records that follow make up its
        // whole data.
        options.no_data = true;
        options.sparse = c.sparse;
        HarBuilder old;
        old.Real("WV", {{"SML", 2, sml}, {"COM", 2, {"C1", "C2"}}}, {}, options);
        for (const auto& record : c.records)
            old.Raw(record);
        old.Write(path);

        har::RecordFile file;
        auto fujitsu = har::OpenLaheyFile(file, path.string());
        // An open or header failure stops the whole test here rather than marking a single case.
        ASSERT_TRUE(fujitsu) << fujitsu.message();
        har::HeaderRec header;
        auto found = har::GetHeaderRecord(file, header, *fujitsu);
        ASSERT_TRUE(found && *found) << c.name << ": " << found.message();
        auto dims = SetUpMapsAndDims(&header, maps, sets);
        ASSERT_TRUE(dims);
        ASSERT_EQ(dims->count, 1);
        har::HeaderPtr result;
        const auto st = ReadInMappedHeader(file, *fujitsu, &header, AggregatedReadOptions{}, *dims,
                                           header.Name, sets, maps, result);
        // Every case must fail with exactly the expected text, with the routine names appended
        // innermost first, and must leave no header in result.
        EXPECT_FALSE(st) << c.name;
        EXPECT_EQ(st.message(), c.message) << c.name;
        EXPECT_FALSE(result) << c.name;
        (void)file.Close();
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace combar
