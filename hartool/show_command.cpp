// hartool show: one header as a labelled table.
#include "commands.hpp"
#include "har_scan.hpp"
#include "header_layout.hpp"
#include "header_values.hpp"
#include "number_text.hpp"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>

namespace hartool {
namespace {

// Compares byte by byte through toupper, once the lengths match, so "reg" matches "REG".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Position of an element in a dimension: by name (exact, then ignoring case), or a position 1..n.
std::optional<std::int64_t> FindElement(const Dimension& dim, std::string_view element) {
    // Labels include the fallback numbers of unnamed positions, and an exact name wins over a
    // position: an element named "2" at position 5 is found before position 2 is tried.
    for (int pass = 0; pass < 2; ++pass)
        for (std::int64_t i = 0; i < dim.size; ++i) {
            const std::string label = ElementLabel(dim, i);
            if (pass == 0 ? label == element : SameIgnoringCase(label, element)) return i;
        }
    // Position text must be digits within 1..size, and the result is 0-based.
    if (const auto position = ParsePosition(element); position && *position <= dim.size) return *position - 1;
    return std::nullopt;
}

// The fixed position of each dimension, -1 where free.
har::Result<std::vector<std::int64_t>> ResolveSlices(const ShowOptions& options,
                                                     const std::vector<Dimension>& dims) {
    std::vector<std::int64_t> fixed(dims.size(), -1);
    for (const auto& [set, element] : options.slices) {
        std::size_t k = 0;
        // Takes the first dimension not yet fixed whose title matches ignoring case, so naming a
        // set twice fixes two dimensions of that set in order; an unnamed dimension matches its
        // title, such as "dim2".
        while (k < dims.size() && (fixed[k] >= 0 || !SameIgnoringCase(DimensionTitle(dims, k), set)))
            ++k;
        if (k == dims.size())
            return har::Status::error("Header " + TrimmedName(options.header) + " has no dimension " + set +
                                      " to fix");
        const auto position = FindElement(dims[k], element);
        if (!position) return har::Status::error("No element " + element + " in " + DimensionTitle(dims, k));
        fixed[k] = *position;
    }
    return fixed;
}

void WriteTable(std::ostream& out, const std::vector<std::vector<std::string>>& cells) {
    std::vector<std::size_t> widths;
    for (const auto& row : cells)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length, and each column's width is that of its longest cell.
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c == 0) {
                // The first column is left-aligned and the rest right-aligned after two spaces;
                // trailing blanks are then cut from each line.
                line += row[c] + std::string(widths[c] - row[c].size(), ' ');
            } else {
                line += "  " + std::string(widths[c] - row[c].size(), ' ') + row[c];
            }
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

void ShowArray(std::ostream& out, const har::HeaderRec& header, const std::vector<Dimension>& dims,
               const std::vector<std::int64_t>& fixed) {
    // Free dimensions split by role: the first gives rows, the second columns, and each
    // combination of any further ones gets a table of its own under a heading of their labels.
    std::vector<std::size_t> free;
    for (std::size_t k = 0; k < dims.size(); ++k)
        if (fixed[k] < 0) free.push_back(k);
    const std::string name = TrimmedName(header.Name);
    for (std::size_t k = 0; k < dims.size(); ++k)
        if (fixed[k] >= 0) out << DimensionTitle(dims, k) << " = " << ElementLabel(dims[k], fixed[k]) << '\n';

    std::vector<std::int64_t> block_sizes;
    for (std::size_t f = 2; f < free.size(); ++f)
        block_sizes.push_back(dims[free[f]].size);
    // Every free entry of -1 is overwritten before an offset is taken: block positions here, row
    // and column positions below.
    std::vector<std::int64_t> positions = fixed;
    // With no block dimensions the Odometer visits once, giving a single table without a heading;
    // a block size of 0 prints no table at all. The last block dimension changes fastest.
    for (Odometer block(block_sizes); block.valid(); block.advance()) {
        if (!block_sizes.empty()) {
            std::string heading;
            for (std::size_t b = 0; b < block_sizes.size(); ++b) {
                const std::size_t k = free[b + 2];
                positions[k] = block.positions()[b];
                heading +=
                    (b ? ", " : "") + DimensionTitle(dims, k) + " = " + ElementLabel(dims[k], positions[k]);
            }
            out << '\n' << heading << '\n';
        }
        std::vector<std::vector<std::string>> cells;
        // With every dimension fixed, the table is a single row of the header name and its one
        // value.
        if (free.empty()) {
            cells.push_back({name, ValueText(header, ValueOffset(dims, positions))});
        } else {
            const std::size_t row_dim = free[0];
            std::vector<std::string> titles{DimensionTitle(dims, row_dim)};
            std::int64_t columns = 1;
            if (free.size() >= 2) {
                columns = dims[free[1]].size;
                for (std::int64_t c = 0; c < columns; ++c)
                    titles.push_back(ElementLabel(dims[free[1]], c));
            } else {
                // With only one free dimension, the value column is titled by the header name.
                titles.push_back(name);
            }
            cells.push_back(std::move(titles));
            for (std::int64_t r = 0; r < dims[row_dim].size; ++r) {
                positions[row_dim] = r;
                std::vector<std::string> row{ElementLabel(dims[row_dim], r)};
                for (std::int64_t c = 0; c < columns; ++c) {
                    if (free.size() >= 2) positions[free[1]] = c;
                    row.push_back(ValueText(header, ValueOffset(dims, positions)));
                }
                cells.push_back(std::move(row));
            }
        }
        WriteTable(out, cells);
    }
}

} // namespace

har::Status ShowHeader(const ShowOptions& options, std::ostream& out) {
    HarScanner scanner;
    if (auto st = scanner.Open(options.file); !st) return st;
    har::HeaderRec header;
    if (auto st = scanner.Find(options.header, header); !st) return st;
    // Text is collected and written only at the end, so a refused slice or any failure prints
    // nothing.
    std::ostringstream text;
    text << TrimmedName(header.Name) << "  " << header.FileType << "  " << SizesText(DimensionsOf(header))
         << "  " << header.LongName << '\n';
    if (header.HeadType == "1C") {
        if (!options.slices.empty()) return har::Status::error("--slice applies to arrays, not to strings");
        // Strings are held at indices 1 to NumStrings.
        for (std::int32_t i = 1; i <= header.NumStrings; ++i)
            text << header.StringRec[std::size_t(i)] << '\n';
    } else {
        const auto dims = DimensionsOf(header);
        // Slices are resolved against the same dimension list that ShowArray walks.
        auto fixed = ResolveSlices(options, dims);
        if (!fixed) return std::move(fixed).status();
        ShowArray(text, header, dims, *fixed);
    }
    out << text.str();
    return har::Status::ok();
}

} // namespace hartool
