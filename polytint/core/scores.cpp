/*
 * Fills each region's RawScore from text, one token per region in region order, and derives the
 * score order from those scores. OrderRegionsByScore sorts region indices by score and writes
 * ScoreOrder, Rank and the minimum, median and maximum onto the map. SetRandomScores draws scores
 * from the caller's generator and then orders them, so the map is ready to colour.
 */
#include "scores.hpp"

#include "file_names.hpp"
#include "number_format.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace polytint {
namespace {

double SortKey(double v) {
    // NaN compares false both ways, which breaks the ordering the sort needs; mapping it to minus
    // infinity sorts NaN scores first.
    return std::isnan(v) ? -HUGE_VAL : v;
}

} // namespace

Status ReadScoresText(std::string_view text, const std::string& file_name, tmap& map) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    for (std::int32_t j = 1; j <= map.numregion(); ++j) {
        // Bytes up to 32 count as blanks, newlines included, so blank lines are skipped; once the
        // text runs out, the remaining regions get 0.
        while (pos < n && static_cast<unsigned char>(text[pos]) <= 32)
            ++pos;
        double value = 0;
        if (pos < n) {
            const std::size_t start = pos;
            // A token is cut at 64 bytes; only that prefix is parsed, and the rest of the line is
            // skipped.
            while (pos < n && pos - start < 64 && static_cast<unsigned char>(text[pos]) > 32)
                ++pos;
            // J in the message counts regions, not text lines, because blank lines are skipped.
            if (!ParseRealLiteral(text.substr(start, pos - start), '.', value))
                return Status::InputError("Could not read data near line " + std::to_string(j) +
                                          " of scores file " + file_name);
            while (pos < n && text[pos] != '\n' && text[pos] != '\r')
                ++pos;
        }
        map.region(j).RawScore = value;
    }
    return Status::Ok();
}

Status ReadScoresFile(const std::string& file_name, tmap& map) {
    if (file_name.empty()) return Status::InputError("Blank File Name[TxtOpen]");
    // A folder, or a file that fails while being read, is as unreadable as one that cannot be opened.
    std::string text;
    if (!ReadWholeFile(file_name, text))
        return Status::InputError("Cannot open file " + file_name + "[TxtOpen]");
    return ReadScoresText(text, file_name, map);
}

void OrderRegionsByScore(tmap& map) {
    const std::int32_t n = map.numregion();
    if (n < 1) return;
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return SortKey(map.region(a).RawScore) < SortKey(map.region(b).RawScore);
    });
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t r = order[static_cast<std::size_t>(j - 1)];
        // The ScoreOrder of region j is the region with the j-th smallest score, and Rank is its
        // inverse: scores 5, 2, 9 give ScoreOrder 2, 1, 3 and Rank 2, 1, 3.
        map.region(j).ScoreOrder = r;
        map.region(r).Rank = j;
    }
    auto s = [&](std::int32_t j) { return map.region(order[static_cast<std::size_t>(j - 1)]).RawScore; };
    map.ScoreMin = s(1);
    map.ScoreMax = s(n);
    const std::int32_t m = n / 2 + 1;
    // n = 4 gives m = 3 and the mean of the 2nd and 3rd scores; n = 5 gives the 3rd score.
    map.ScoreMedian = (n % 2 == 1) ? s(m) : (s(m) + s(m - 1)) / 2;
}

void SetRandomScores(tmap& map, std::mt19937& generator) {
    std::uniform_int_distribution<int> component(0, 254);
    for (auto& region : map.regions) {
        // Separate statements fix the draw order, so one seed gives the same scores with a given
        // standard library.
        const int r1 = component(generator);
        const int r2 = component(generator);
        const int r3 = component(generator);
        region.RawScore = r1 + 256.0 * r2 + 65536.0 * r3;
    }
    map.HasScores = true;
    OrderRegionsByScore(map);
}

std::mt19937& ProcessRandomGenerator() {
    static std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return generator;
}

} // namespace polytint
