/*
 * Writes CSV fields and records, and splits CSV text back into records. CsvField quotes a field
 * only when it must, and WriteCsvRecord joins fields with commas and ends the record with CR LF.
 * ParseCsv walks the text once, numbering each record by the line it starts on. It also counts
 * line breaks inside quoted fields, so that later records keep their true line numbers.
 */
#include "csv_table.hpp"

namespace hartool {

// For example, say "hi" becomes "say ""hi""": the field is wrapped in quotes and each inner quote
// is doubled. A leading or trailing blank also forces quotes, so that a reader keeps it.
std::string CsvField(std::string_view text) {
    const bool needs_quotes = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                              (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needs_quotes) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << ',';
        out << CsvField(fields[i]);
    }
    out << "\r\n";
}

har::Result<std::vector<CsvRecord>> ParseCsv(std::string_view text) {
    std::vector<CsvRecord> records;
    std::int64_t line = 1;
    std::size_t pos = 0;
    // A UTF-8 byte order mark, as spreadsheets write it, is not part of the first title.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < text.size()) {
        CsvRecord record;
        record.row = line;
        // A blank line yields no record but still advances the line count; CR LF counts as one
        // break.
        if (text[pos] == '\n' || text[pos] == '\r') { // empty line
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            ++line;
            continue;
        }
        std::string field;
        bool record_done = false;
        while (!record_done) {
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                for (;;) {
                    if (pos >= text.size())
                        return har::Status::error("Row " + std::to_string(record.row) +
                                                  ": quoted field not closed");
                    const char c = text[pos++];
                    if (c == '"') {
                        if (pos < text.size() && text[pos] == '"') {
                            field += '"';
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') ++line;
                    field += c;
                }
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                    return har::Status::error("Row " + std::to_string(line) + ": text after a closing quote");
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                    field += text[pos++];
            }
            record.fields.push_back(std::move(field));
            field.clear();
            // After a comma another field always follows, even at the end of the text, so "a,"
            // gives two fields, the second empty.
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            // CR, LF or CR LF ends the record.
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
            ++line;
            record_done = true;
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace hartool
