#pragma once
// CSV as RFC 4180 has it: fields separated by commas, quoted with double quotes where they hold a
// comma, quote, line break or edge blanks; records end with CR LF. Reading accepts LF alone too.
#include "harlib/status.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hartool {

// A field as written: quoted when needed, inner quotes doubled.
std::string CsvField(std::string_view text);

// Writes one record (fields joined by commas, then CR LF).
void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

struct CsvRecord {
    std::int64_t row = 0; // 1-based number of the line the record starts on
    std::vector<std::string> fields;
};

// Splits CSV text into records. Empty lines are passed over. A quote left open fails with
// "Row N: quoted field not closed"; text after a closing quote with "Row N: text after a closing quote".
har::Result<std::vector<CsvRecord>> ParseCsv(std::string_view text);

} // namespace hartool
