#pragma once
// The commands of hartool, each on parsed arguments. They report failures as a Status whose message
// the program prints; they print nothing else on failure.
#include "harlib/status.hpp"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace hartool {

struct ListOptions {
    std::string file;
    bool json = false;
};
// One line per header in file order (or a JSON array), data records skipped.
har::Status ListHeaders(const ListOptions& options, std::ostream& out);

struct ShowOptions {
    std::string file;
    std::string header;
    std::vector<std::pair<std::string, std::string>> slices; // SET=ELEMENT, in the order given
};
// The header as a labelled table (strings one per line).
har::Status ShowHeader(const ShowOptions& options, std::ostream& out);

struct CsvOptions {
    std::string file;
    std::string header;
    std::string output; // empty: standard output
    bool nonzero = false;
};
// The header as a tidy CSV table.
har::Status ExportCsv(const CsvOptions& options, std::ostream& out);

struct FromCsvOptions {
    std::string input;
    std::string output;
    std::string header;
    std::string long_name;
    std::string type = "RE"; // "RE", "2I" or "1C"
};
// A tidy CSV table as a header of a new or existing HAR file.
har::Status ImportCsv(const FromCsvOptions& options);

// Every header of a HAR file as a variable of a netCDF-4 file.
har::Status ExportNetcdf(const std::string& input, const std::string& output);

// Every variable of a netCDF file that a HAR file can hold as a header; notes (fill values replaced)
// go to `messages`.
har::Status ImportNetcdf(const std::string& input, const std::string& output, std::ostream& messages);

} // namespace hartool
