// Scores by region name: matching rules, HAR headers written through harlib, CSV columns.
#include "gdal_test_maps.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_rec.hpp"
#include "harlib/re_details.hpp"
#include "map_document.hpp"
#include "scores_by_name.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>
#include <ogr_core.h>

namespace polytint {
namespace {

using test::IsOk;

// Regions get names as given and keys only for the first keys.size() entries. They have no
// polygons or scores.
tmap MapOfNames(const std::vector<std::string>& names, const std::vector<std::string>& keys = {}) {
    tmap map;
    for (std::size_t i = 0; i < names.size(); ++i) {
        tregion region;
        region.regname = names[i];
        if (i < keys.size()) region.regkey = keys[i];
        map.regions.push_back(region);
    }
    return map;
}

KeyedScores Keyed(const std::vector<std::string>& keys) {
    // Key i gets the score i + 1. An expected per-region score therefore shows which key matched
    // the region, and 0 means no key did.
    KeyedScores scores{"test", keys, {}};
    for (std::size_t i = 0; i < keys.size(); ++i)
        scores.values.push_back(static_cast<double>(i + 1));
    return scores;
}

TEST(ScoresByName, KeysMatchTheNamesLabelsShow) {
    const tmap map =
        MapOfNames({"\"North\"", "  South ", "\"Eastern Highlands Region\"", "\"Western Isles A\"",
                    "\"Western Isles B\"", "\"Say \"\"Hi\"\"\"", "\"United Arab Emirates\""});
    // Keys ignore case and surrounding blanks, and the quotes and doubled inner quotes of MID
    // names are removed. A key of exactly 12 characters also matches a longer name that begins
    // with it, but only when one name does. For example, "Eastern High" matches region 3, while
    // "Western Isle" begins two names and so matches none. unmatched_regions counts the 7 regions
    // minus those matched: 2 in the first case leave 5.
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::vector<double> scores; // per region
        std::vector<std::string> unmatched_keys;
        std::int32_t unmatched_regions;
    } cases[] = {
        {"exact, any case, blanks ignored", {" NORTH", "south"}, {1, 2, 0, 0, 0, 0, 0}, {}, 5},
        {"a cut 12-character name matches the one longer name",
         {"Eastern High"},
         {0, 0, 1, 0, 0, 0, 0},
         {},
         6},
        {"a cut name that two names begin with matches none",
         {"Western Isle"},
         {0, 0, 0, 0, 0, 0, 0},
         {"Western Isle"},
         7},
        {"shorter keys are not cut names", {"Eastern"}, {0, 0, 0, 0, 0, 0, 0}, {"Eastern"}, 7},
        {"a cut that ends in a blank", {"United Arab "}, {0, 0, 0, 0, 0, 0, 1}, {}, 6},
        {"doubled quotes inside MID quotes", {"say \"hi\""}, {0, 0, 0, 0, 0, 1, 0}, {}, 6},
        {"keys without a region", {"Atlantis", "North", ""}, {2, 0, 0, 0, 0, 0, 0}, {"Atlantis", ""}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<ScoreMatch> match = MatchScoresByName(Keyed(c.keys), map, false);
        ASSERT_TRUE(IsOk(match));
        EXPECT_EQ(match->region_scores, c.scores);
        EXPECT_EQ(match->unmatched_keys, c.unmatched_keys);
        EXPECT_EQ(match->unmatched_regions, c.unmatched_regions);
    }
}

TEST(ScoresByName, AmbiguousMatchesAreErrors) {
    // Ambiguity is reported as an error, not as a partial match. The message names regions without
    // their quotes or blanks, for example "north " becomes north. In the last case both keys match
    // the exact name "Eastern High", which also begins "Eastern Highlands".
    const struct {
        const char* name;
        std::vector<std::string> regions;
        std::vector<std::string> keys;
        const char* expected;
    } cases[] = {
        {"key matching two regions",
         {"\"North\"", "\"north \""},
         {"North"},
         "Key North matches regions North and north"},
        {"region matched twice",
         {"\"North\"", "\"South\""},
         {"north", "NORTH"},
         "Region North is matched by keys north and NORTH"},
        {"region matched by its name and its cut name",
         {"\"Eastern Highlands\"", "\"Eastern High\""},
         {"Eastern High", "EASTERN HIGH"},
         "Region Eastern High is matched by keys Eastern High and EASTERN HIGH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<ScoreMatch> match = MatchScoresByName(Keyed(c.keys), MapOfNames(c.regions), false);
        EXPECT_FALSE(match);
        EXPECT_EQ(match.message(), c.expected);
    }
}

TEST(ScoresByName, NotesCountUnmatchedRegionsAndListTheFirstTenKeys) {
    ScoreMatch match;
    match.unmatched_regions = 1;
    // Twelve unmatched keys are listed up to the tenth and then "..."; one region uses the
    // singular form. An empty match gives no notes.
    for (int i = 1; i <= 12; ++i)
        match.unmatched_keys.push_back("k" + std::to_string(i));
    EXPECT_EQ(match.Notes("column gdp of file f.csv"),
              (std::vector<std::string>{"1 region has no score in column gdp of file f.csv and get 0",
                                        "12 keys of column gdp of file f.csv match no region: k1, k2, k3, "
                                        "k4, k5, k6, k7, k8, k9, k10, ..."}));
    EXPECT_TRUE(ScoreMatch{}.Notes("x").empty());
}

// ---- HAR files written through harlib ---------------------------------------------------------------

har::HeaderPtr RealHeader(const std::string& name, const std::vector<std::int32_t>& sizes,
                          const std::vector<std::string>& elements) {
    auto header = std::make_unique<har::HeaderRec>();
    header->Name = name;
    header->LongName = "scores " + name;
    header->HeadType = "RE";
    // Dims[0] holds the number of dimensions. The sizes fill Dims from index 7 downward, so the
    // first size goes to Dims[7], and the unused entries stay 1.
    header->Dims.fill(1);
    std::int64_t count = 1;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        header->Dims[7 - k] = sizes[k];
        count *= sizes[k];
    }
    header->Dims[0] = static_cast<std::int32_t>(sizes.size());
    EXPECT_TRUE(har::AllocMat7(header->HeadMat, har::HeaderMat7Dims(*header)));
    for (std::int64_t i = 0; i < count; ++i)
        header->HeadMat.values()[static_cast<std::size_t>(i)] = 1.5f * static_cast<float>(i + 1);
    header->RE.acdim = header->Dims[0];
    header->RE.acdmkn = true;
    header->RE.RDelst.fill('u');
    if (!elements.empty()) {
        har::PStrVec names;
        EXPECT_TRUE(har::AllocPStrVec(names, static_cast<std::int64_t>(elements.size())));
        for (std::size_t i = 0; i < elements.size(); ++i)
            names[i + 1] = elements[i];
        EXPECT_TRUE(
            har::StoreSetDetails2(*header, 1, "REG", static_cast<std::int64_t>(elements.size()), &names));
    }
    return header;
}

class HarScoresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        har::HarFilePtr image;
        ASSERT_TRUE(har::NewHarFile(image, "test", "now"));
        const std::vector<std::string> regions = {"north", "SOUTH", "Eastern High", "Atlantis"};
        // GDPP is one dimension of 4 with names, and COLM is 4 × 1. TWOD is two-dimensional, and
        // NOEL has no element names. DUPK's two names differ only in case.
        har::HeaderPtr headers[] = {RealHeader("GDPP", {4}, regions), RealHeader("COLM", {4, 1}, regions),
                                    RealHeader("TWOD", {2, 3}, {}), RealHeader("NOEL", {4}, {}),
                                    RealHeader("DUPK", {2}, {"North", "NORTH"})};
        har::PStrVec strings;
        ASSERT_TRUE(har::AllocPStrVec(strings, 2));
        strings[1] = "a";
        strings[2] = "b";
        har::HeaderPtr text;
        // NAMS is a character header of two strings, used to test that a non-real header is
        // refused.
        ASSERT_TRUE(har::Create1C(text, "NAMS", "names", 12, 2, strings));
        for (auto& header : headers)
            ASSERT_TRUE(har::AddHeaderNil(image.get(), header));
        ASSERT_TRUE(har::AddHeaderNil(image.get(), text));
        ASSERT_TRUE(har::WriteHarFile(har_file, "test", "now", *image));
    }

    test::TempFolder folder;
    // Members are initialised in declaration order, so folder exists before har_file is built from
    // it. Both are ready before SetUp writes the file.
    const std::string har_file = folder.file("results.har");
    const tmap map =
        MapOfNames({"\"North\"", "\"South\"", "\"Eastern Highlands Region\"", "\"Western Isles\""});
};

TEST_F(HarScoresTest, AHeaderOverOneSetGivesScoresToTheRegionsItNames) {
    // Header lookup ignores case, so "colm" finds COLM. The trailing size-1 dimension still counts
    // as one set.
    for (const char* name : {"GDPP", "colm"}) {
        SCOPED_TRACE(name);
        const Result<KeyedScores> scores = ReadHarScores(har_file, name);
        ASSERT_TRUE(IsOk(scores));
        EXPECT_EQ(scores->keys, (std::vector<std::string>{"north", "SOUTH", "Eastern High", "Atlantis"}));
        const Result<ScoreMatch> match = MatchScoresByName(*scores, map, false);
        ASSERT_TRUE(IsOk(match));
        // north matches North and gets 1.5, and SOUTH matches South and gets 3.0. The cut name
        // Eastern High matches Eastern Highlands Region and gets 4.5. Western Isles gets 0, and
        // Atlantis is left over.
        EXPECT_EQ(match->region_scores, (std::vector<double>{1.5, 3.0, 4.5, 0}));
        EXPECT_EQ(match->Notes(scores->source),
                  (std::vector<std::string>{"1 region has no score in " + scores->source + " and get 0",
                                            "1 key of " + scores->source + " matches no region: Atlantis"}));
    }
}

TEST_F(HarScoresTest, OnlySuitableHeadersAreListedAndTheOthersRefused) {
    const Result<std::vector<HarScoreHeader>> listed = ListHarScoreHeaders(har_file);
    ASSERT_TRUE(IsOk(listed));
    std::vector<std::string> names;
    for (const auto& header : *listed)
        names.push_back(header.name);
    // DUPK is listed even though its names collide. That collision only fails later, at matching.
    EXPECT_EQ(names, (std::vector<std::string>{"GDPP", "COLM", "DUPK"}));

    const struct {
        const char* header;
        std::string expected;
    } cases[] = {
        {"NAMS", "Header NAMS of file " + har_file + " is not a real array (type 1C)"},
        {"TWOD", "Header TWOD of file " + har_file + " has more than one dimension ("},
        {"NOEL", "Header NOEL of file " + har_file + " has no element names"},
        {"ABSN", "No header ABSN in file " + har_file},
        {"", "No header  in file " + har_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const Result<KeyedScores> scores = ReadHarScores(har_file, c.header);
        EXPECT_FALSE(scores);
        // Messages are compared by prefix, because the TWOD message goes on to show its
        // dimensions.
        EXPECT_EQ(scores.message().substr(0, c.expected.size()), c.expected);
    }
    const Result<KeyedScores> absent = ReadHarScores(folder.file("absent.har"), "GDPP");
    EXPECT_FALSE(absent);
    // A missing file is reported with the Input error kind.
    EXPECT_EQ(absent.status().kind(), ErrorKind::Input);
    EXPECT_FALSE(absent.message().empty());
}

TEST_F(HarScoresTest, TwoKeysForOneRegionAreAnError) {
    MapDocument document;
    document.AMap = map;
    document.MapLoaded = true;
    const Result<KeyedScores> scores = ReadHarScores(har_file, "DUPK");
    ASSERT_TRUE(IsOk(scores));
    // The failed load must leave the document's scores unset.
    EXPECT_EQ(LoadScoresByNameIntoDocument(document, *scores).message(),
              "Region North is matched by keys North and NORTH");
    EXPECT_FALSE(document.AMap.HasScores);
}

// ---- CSV files ------------------------------------------------------------------------------------

TEST(CsvScores, AColumnIsKeyedByTheFirstColumnOrTheOneNamed) {
    test::TempFolder folder;
    // Lines end in both CRLF and LF. A quoted key may contain a comma. Empty cells read as 0, and
    // 2.5e1 reads as 25.
    const std::string file = folder.Write("gdp.csv", "country,iso,gdp,pop\r\n"
                                                     "North,N,1.5,10\r\n"
                                                     "\"Korea, Rep.\",K,2.5e1,\r\n"
                                                     "South,S,,3\n");
    const Result<KeyedScores> gdp = ReadCsvScores(file, "gdp", "");
    ASSERT_TRUE(IsOk(gdp));
    EXPECT_EQ(gdp->keys, (std::vector<std::string>{"North", "Korea, Rep.", "South"}));
    EXPECT_EQ(gdp->values, (std::vector<double>{1.5, 25, 0}));
    EXPECT_EQ(gdp->source, "column gdp of file " + file);
    // Naming "iso" as the key column takes keys from it instead of from the first column.
    const Result<KeyedScores> pop = ReadCsvScores(file, "pop", "iso");
    ASSERT_TRUE(IsOk(pop));
    EXPECT_EQ(pop->keys, (std::vector<std::string>{"N", "K", "S"}));
    EXPECT_EQ(pop->values, (std::vector<double>{10, 0, 3}));

    const Result<std::vector<std::string>> columns = ReadCsvColumnNames(file);
    ASSERT_TRUE(IsOk(columns));
    EXPECT_EQ(*columns, (std::vector<std::string>{"country", "iso", "gdp", "pop"}));
}

TEST(CsvScores, BadFilesAndColumnsAreRefused) {
    test::TempFolder folder;
    const std::string file = folder.Write("gdp.csv", "country,gdp\r\nNorth,1\r\nSouth,lots\r\n");
    const struct {
        const char* name;
        std::string file, column, key;
        std::string expected;
    } cases[] = {
        {"missing column", file, "pop", "", "No column pop in file " + file},
        {"missing key column", file, "gdp", "iso", "No column iso in file " + file},
        {"not a number", file, "gdp", "",
         "Could not read the number in line 3 of column gdp of file " + file},
        {"missing file", folder.file("absent.csv"), "gdp", "",
         "Cannot open file " + folder.file("absent.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<KeyedScores> scores = ReadCsvScores(c.file, c.column, c.key);
        EXPECT_FALSE(scores);
        EXPECT_EQ(scores.message(), c.expected);
    }
}

TEST(CsvScores, AGdalMapMatchesOnItsKeyFieldWhileLabelsKeepTheName) {
    test::TempFolder folder;
    ASSERT_TRUE(test::WriteGdalMap(
        "GeoJSON", folder.file("m.geojson"), wkbPolygon,
        {{"North", "POLYGON ((0 0,0 1,1 1,1 0,0 0))"}, {"South", "POLYGON ((0 -1,0 0,1 0,1 -1,0 -1))"}}));
    const std::string file = folder.Write("by-code.csv", "code,gdp\r\n20,7\r\n10,3\r\n");
    MapDocument document;
    // With code as the key field, scores match on each region's code, not its name. Region 1 gets
    // 3 and region 2 gets 7, which shows their codes are 10 and 20.
    document.fields.key_field = "code";
    ASSERT_TRUE(IsOk(LoadMapIntoDocument(document, folder.file("m.geojson"), nullptr)));
    const Result<KeyedScores> scores = ReadCsvScores(file, "gdp", "");
    ASSERT_TRUE(IsOk(scores));
    // Every key matched a region, so there are no notes.
    const Result<std::vector<std::string>> notes = LoadScoresByNameIntoDocument(document, *scores);
    ASSERT_TRUE(IsOk(notes));
    EXPECT_TRUE(notes->empty());
    EXPECT_EQ(document.AMap.region(1).RawScore, 3);
    EXPECT_EQ(document.AMap.region(2).RawScore, 7);
    EXPECT_EQ(document.AMap.region(1).regname, "\"North\"");
    EXPECT_TRUE(document.AMap.HasScores);
}

} // namespace
} // namespace polytint
