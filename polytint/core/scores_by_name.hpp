#pragma once
// Scores keyed by region name, as model results hold them: a real HAR header over a set of regions, or
// a CSV column beside a key column. Keys are matched to regions; regions without a key get 0.
#include "map_model.hpp"
#include "status.hpp"

#include <string>
#include <vector>

namespace polytint {

struct KeyedScores {
    std::string source;            // "header PROD of file F" or "column C of file F", for messages
    std::vector<std::string> keys; // in the order of the source
    std::vector<double> values;    // one per key
};

// The real header `header` of the HAR file: one dimension, or one of size above 1 with the others 1;
// its element names are the keys. Input errors: the HAR reader's own, "No header H in file F",
// "Header H of file F is not a real array (type T)", "Header H of file F has more than one dimension
// (SIZES)", "Header H of file F has no element names".
Result<KeyedScores> ReadHarScores(const std::string& file_name, const std::string& header);

// A HAR header scores can come from, for a list to choose from.
struct HarScoreHeader {
    std::string name;
    std::string long_name;
    std::string sizes; // "REG" or "REG(10)"
};
// The headers of the file ReadHarScores accepts, in file order.
Result<std::vector<HarScoreHeader>> ListHarScoreHeaders(const std::string& file_name);

// The column `column` of the CSV file (first row: the column names; "," or ";" between cells, cells
// may be quoted), keyed by the column `key_column` (empty: the first). Empty cells are 0.
// Messages: "Cannot open file F", "No column C in file F", "Could not read the number in line N of
// column C of file F".
Result<KeyedScores> ReadCsvScores(const std::string& file_name, const std::string& column,
                                  const std::string& key_column);
// The column names of the CSV file's first row.
Result<std::vector<std::string>> ReadCsvColumnNames(const std::string& file_name);

// How keys met regions.
struct ScoreMatch {
    std::vector<double> region_scores; // one per region, 0 where unmatched
    std::int32_t unmatched_regions = 0;
    std::vector<std::string> unmatched_keys; // keys that match no region, in source order
    // The notes to show: regions without a score, keys without a region (the first ten and the count).
    std::vector<std::string> Notes(const std::string& source) const;
};

// Matches keys to regions: a key equals the region's name as its label shows it (without the MID
// quotes) or, when `by_key_field`, its regkey; case and surrounding blanks ignored. A key that is
// the first 12 characters of a longer name (the most a HAR element name holds; blanks at the cut
// dropped) also matches that region, when no other region's name begins the same. Errors: "Key K matches
// regions A and B" and "Region R is matched by keys K1 and K2".
Result<ScoreMatch> MatchScoresByName(const KeyedScores& scores, const tmap& map, bool by_key_field);

} // namespace polytint
