#pragma once
// Scores: one number per region, matched by position. Reading a score file, the score order and
// statistics the renderer uses, and random scores.
#include "map_model.hpp"
#include "status.hpp"

#include <random>
#include <string>

namespace polytint {

// Reads one number per region from the file (blank lines skipped, text after the first token of a line
// ignored, missing numbers give 0) into RawScore. Does not touch HasScores or the order. On failure the
// regions read so far keep their new scores; the input errors are
// "Cannot open file NAME[TxtOpen]", "Blank File Name[TxtOpen]" or
// "Could not read data near line J of scores file NAME".
Status ReadScoresFile(const std::string& file_name, tmap& map);

// Same, reading from text already in memory; `file_name` only appears in the message.
Status ReadScoresText(std::string_view text, const std::string& file_name, tmap& map);

// Sets ScoreOrder, Rank, ScoreMin, ScoreMedian, ScoreMax. Equal scores keep region order.
// Does nothing on a map without regions.
void OrderRegionsByScore(tmap& map);

// Each region gets r1 + 256 r2 + 65536 r3 with r1, r2, r3 uniform on 0..254 drawn in that order;
// then HasScores and the order.
void SetRandomScores(tmap& map, std::mt19937& generator);

// The process's generator, seeded from the clock on first use.
std::mt19937& ProcessRandomGenerator();

} // namespace polytint
