#pragma once
// Polytint's command line: up to three file names (map, scores, picture) and the options that add
// pictures, choose the fields of a GDAL map and take scores by region name.
#include "gdal_map_reader.hpp"
#include "status.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace polytint {

// Where scores by name come from: a HAR header or a CSV column.
struct ScoresByNameSource {
    enum class Kind { None, Har, Csv };
    Kind kind = Kind::None;
    std::string file;
    std::string item;       // the HAR header or the CSV column
    std::string key_column; // CSV only; empty: the first column
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

struct CommandLine {
    // MAP [SCORES [PICTURE]]; with scores by name MAP [PICTURE]. Further names are ignored.
    std::vector<std::string> positional;
    std::vector<std::string> bmp_files, png_files, svg_files, pdf_files;
    std::optional<PictureSize> png_size; // --size WxH
    MapFieldChoice fields;               // --name-field, --key-field
    ScoresByNameSource scores;           // --scores-har FILE HEADER, --scores-csv FILE COLUMN [--key K]

    [[nodiscard]] const std::string* Map() const { return Positional(0); }
    [[nodiscard]] const std::string* ScoreFile() const {
        return scores.kind == ScoresByNameSource::Kind::None ? Positional(1) : nullptr;
    }
    [[nodiscard]] const std::string* PictureFile() const {
        return Positional(scores.kind == ScoresByNameSource::Kind::None ? 2 : 1);
    }

  private:
    [[nodiscard]] const std::string* Positional(std::size_t i) const {
        return i < positional.size() ? &positional[i] : nullptr;
    }
};

inline constexpr const char* kCommandLineUsage = "Usage: polytint MAP [SCORES [PICTURE]] [--bmp FILE]\n"
                                                 "       [--png FILE] [--svg FILE] [--pdf FILE] [--size "
                                                 "WIDTHxHEIGHT] [--name-field FIELD] [--key-field FIELD]\n"
                                                 "       polytint MAP [PICTURE] --scores-har FILE.har HEADER "
                                                 "| --scores-csv FILE.csv COLUMN [--key KEYCOLUMN]";

// Splits the arguments (program name and Qt's own options removed). An option without its value (the
// message is the usage text), a
// --size that is not WIDTHxHEIGHT of positive numbers, both --scores-har and --scores-csv, or --key
// without --scores-csv: an input error saying which.
Result<CommandLine> ParseCommandLine(std::span<const std::string> args);

} // namespace polytint
