// hartool from-csv: a tidy CSV table as a header of a HAR file.
#include "commands.hpp"
#include "csv_table.hpp"
#include "harlib/header_name.hpp"
#include "header_builder.hpp"
#include "number_text.hpp"
#include "output_replacement.hpp"

#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_set>

namespace hartool {
namespace {

// Messages about CSV content begin with the line number on which the record starts, as ParseCsv
// counted it.
har::Status RowError(std::int64_t row, const std::string& message) {
    return har::Status::error("Row " + std::to_string(row) + ": " + message);
}

// The title is "dim" in any letter case, followed by one or more digits, such as "Dim3". "dim"
// alone or "dimX" does not qualify.
bool IsPositionTitle(std::string_view title) {
    if (title.size() < 4) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(title[i])) != "dim"[i]) return false;
    for (std::size_t i = 3; i < title.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(title[i]))) return false;
    return true;
}

// One set of the table: the columns titled by its name share its elements (or its size).
struct TableSet {
    std::string name;                          // empty for a dimN column
    // Set for dimN columns, and for named columns whose every data cell parses as a position.
    // Their cells then give positions from 1.
    bool positions = false;                    // values are positions 1..n, no element names
    std::vector<std::string> elements;         // in order of first appearance
    std::map<std::string, std::int64_t> index; // element name -> position from 0
    // For positions, the largest position seen in any row; for names, the count of distinct
    // elements.
    std::int64_t size = 0;
};

struct Table {
    std::vector<TableSet> sets;          // one per distinct title
    // Index into sets for each dimension column, so columns with the same title share one set.
    std::vector<std::size_t> column_set; // set of each dimension column
};

// Works in two passes: the titles decide the sets, then every data cell adds to its set. For
// example, titles REG,REG,COM,VALUE give sets REG and COM, with column_set {0, 0, 1}.
har::Result<Table> ReadDimensions(const std::vector<CsvRecord>& records, std::size_t dimensions) {
    Table table;
    const auto& titles = records[0].fields;
    for (std::size_t c = 0; c < dimensions; ++c) {
        const std::string title(Trimmed(titles[c]));
        const bool position_title = IsPositionTitle(title);
        if (!position_title)
            if (auto st = CheckSetOrElementName(title, "Set name"); !st)
                return RowError(records[0].row, std::move(st).message());
        std::size_t s = 0;
        // A dimN title never matches an earlier set, so each such column gets a set of its own. A
        // named title reuses the set of an earlier column with the same name.
        while (s < table.sets.size() && (position_title || table.sets[s].name != title))
            ++s;
        if (s == table.sets.size()) {
            TableSet set;
            set.name = position_title ? "" : title;
            // A column of positions only (digits) names no elements: element names begin with a letter.
            set.positions = true;
            // Only the first column with a given name decides whether its set holds positions;
            // later columns of that name follow that choice. For a dimN column the loop does not
            // run, so positions stays true.
            for (std::size_t r = 1; r < records.size() && set.positions && !position_title; ++r)
                set.positions = ParsePosition(records[r].fields[c]).has_value();
            table.sets.push_back(std::move(set));
        }
        table.column_set.push_back(s);
    }
    // Elements and sizes, row by row so that a bad cell is reported with its row.
    for (std::size_t r = 1; r < records.size(); ++r)
        for (std::size_t c = 0; c < dimensions; ++c) {
            auto& set = table.sets[table.column_set[c]];
            const std::string cell(Trimmed(records[r].fields[c]));
            if (set.positions) {
                const auto position = ParsePosition(cell);
                // Positions beyond the 32-bit range are refused, so set sizes fit the 32-bit
                // counts a header is made with.
                if (!position || *position > std::numeric_limits<std::int32_t>::max())
                    return RowError(records[r].row, "column " + std::to_string(c + 1) +
                                                        " holds positions 1, 2, ..., not \"" + cell + "\"");
                set.size = std::max(set.size, *position);
            } else if (!set.index.count(cell)) {
                if (auto st = CheckSetOrElementName(cell, "Element name"); !st)
                    return RowError(records[r].row, std::move(st).message());
                set.index.emplace(cell, std::int64_t(set.elements.size()));
                set.elements.push_back(cell);
                set.size = std::int64_t(set.elements.size());
            }
        }
    return table;
}

// Returns the 0-based position of a cell. It relies on ReadDimensions having accepted every cell,
// so the parse and the index lookup both succeed.
std::int64_t PositionOf(const TableSet& set, const std::string& field) {
    const std::string cell(Trimmed(field));
    return set.positions ? *ParsePosition(cell) - 1 : set.index.at(cell);
}

har::Result<har::HeaderPtr> StringHeader(const FromCsvOptions& options,
                                         const std::vector<CsvRecord>& records) {
    // The title row is not one of the strings; each later row gives one string, kept untrimmed.
    // The length is that of the longest string, at least 1, and anything above 100000 fails.
    if (records[0].fields.size() != 1)
        return har::Status::error("A string header takes one column; the CSV has " +
                                  std::to_string(records[0].fields.size()));
    std::vector<std::string> strings;
    std::size_t length = 1;
    for (std::size_t r = 1; r < records.size(); ++r) {
        strings.push_back(records[r].fields[0]);
        length = std::max(length, strings.back().size());
    }
    if (length > 100000) return har::Status::error("Strings longer than 100000 characters");
    return MakeStringHeader(options.header, options.long_name, strings, std::int32_t(length));
}

har::Result<har::HeaderPtr> ArrayHeader(const FromCsvOptions& options,
                                        const std::vector<CsvRecord>& records) {
    // The last column holds the values and every column before it is a dimension. A one-column
    // table therefore makes a header with no dimensions, where each row names offset 0.
    const std::size_t dimensions = records[0].fields.size() - 1;
    const bool integers = options.type == "2I";
    if (dimensions > 7)
        return har::Status::error("more than 7 dimensions (" + std::to_string(dimensions) + ")");
    if (integers && dimensions > 2)
        return har::Status::error("An integer header has at most 2 dimensions; the CSV has " +
                                  std::to_string(dimensions));
    auto table = ReadDimensions(records, dimensions);
    if (!table) return std::move(table).status();

    std::vector<Dimension> dims;
    for (std::size_t c = 0; c < dimensions; ++c) {
        const auto& set = table->sets[table->column_set[c]];
        Dimension dim;
        dim.set = set.name;
        dim.size = set.size;
        dim.elements = set.elements;
        dims.push_back(std::move(dim));
    }
    har::HeaderPtr header;
    // An integer header takes only the sizes of at most two dimensions, with 1 for any that is
    // missing. Set names and elements from the table are not passed to it.
    if (integers) {
        auto made =
            MakeIntHeader(options.header, options.long_name, std::int32_t(dims.size() > 0 ? dims[0].size : 1),
                          std::int32_t(dims.size() > 1 ? dims[1].size : 1));
        if (!made) return std::move(made).status();
        header = std::move(*made);
    } else {
        auto made = MakeRealHeader(options.header, options.long_name, "", dims);
        if (!made) return std::move(made).status();
        header = std::move(*made);
    }

    // Offsets of cells already filled, so two rows naming the same cell fail instead of one
    // overwriting the other.
    std::unordered_set<std::int64_t> seen;
    const auto values = header->HeadMat.values();
    for (std::size_t r = 1; r < records.size(); ++r) {
        std::int64_t offset = 0;
        std::vector<std::int64_t> positions(dimensions);
        // Columns are walked from last to first so that the first dimension varies fastest. With
        // sizes {3, 4} and positions {2, 1}: offset = 0 × 4 + 1 = 1, then 1 × 3 + 2 = 5, which is
        // 2 + 3 × 1.
        for (std::size_t c = dimensions; c-- > 0;) {
            positions[c] = PositionOf(table->sets[table->column_set[c]], records[r].fields[c]);
            offset = offset * dims[c].size + positions[c];
        }
        if (!seen.insert(offset).second) return RowError(records[r].row, "the same cell as an earlier row");
        const std::string& cell = records[r].fields[dimensions];
        if (integers) {
            const auto value = ParseWholeNumber(cell);
            if (!value)
                return RowError(records[r].row, "\"" + cell + "\" is not a whole number in the 32-bit range");
            // For an integer header the cell is placed through SetInt by its first two positions,
            // not by the offset.
            SetInt(*header, dimensions > 0 ? positions[0] : 0, dimensions > 1 ? positions[1] : 0, *value);
        } else {
            const auto value = ParseFloat(cell);
            if (!value) return RowError(records[r].row, "\"" + cell + "\" is not a number");
            values[std::size_t(offset)] = *value;
        }
    }
    return header;
}

} // namespace

// Checks the name and the type and reads the whole CSV. It then requires every record to have as
// many fields as the title row, builds the header, puts it into the output file's image (existing
// or new) and writes that image.
har::Status ImportCsv(const FromCsvOptions& options) {
    std::string name = options.header;
    // name goes through CheckHeaderName, and it, not options.header, is the name the header is
    // built with.
    if (auto st = har::CheckHeaderName(name); !st) return st;
    if (options.type != "RE" && options.type != "2I" && options.type != "1C")
        return har::Status::error("Unknown --type " + options.type + " (RE, 2I or 1C)");

    std::ifstream in(options.input, std::ios::binary);
    if (!in) return har::Status::error("File " + options.input + " does not exist. ");
    // Binary mode keeps the bytes as they are, CR LF included, for ParseCsv to handle.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return har::Status::error("Error reading file " + options.input);
    auto records = ParseCsv(text);
    if (!records) return std::move(records).status();
    if (records->empty()) return har::Status::error("The CSV file has no title row");
    const std::size_t columns = records->front().fields.size();
    for (const auto& record : *records)
        if (record.fields.size() != columns)
            return RowError(record.row, std::to_string(record.fields.size()) +
                                            " fields, but the title row has " + std::to_string(columns));

    FromCsvOptions named = options;
    named.header = name;
    auto header = options.type == "1C" ? StringHeader(named, *records) : ArrayHeader(named, *records);
    if (!header) return std::move(header).status();
    auto image = ExistingOrNewImage(options.output);
    if (!image) return std::move(image).status();
    if (auto st = PutHeader(**image, std::move(*header)); !st) return st;
    return WriteHarOutput(options.output, **image);
}

} // namespace hartool
