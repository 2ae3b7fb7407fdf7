// hartool csv: one header as a tidy CSV table.
#include "commands.hpp"
#include "csv_table.hpp"
#include "har_scan.hpp"
#include "header_layout.hpp"
#include "header_values.hpp"
#include "output_replacement.hpp"

#include <fstream>

namespace hartool {
namespace {

// A string header writes its trimmed name as the title row, then one row per string from position
// 1 to NumStrings. Any other header writes one title per dimension plus the header name, then one
// row per cell. With nonzero set, cells whose value IsZeroValue accepts are left out.
void WriteTidy(std::ostream& out, const har::HeaderRec& header, bool nonzero) {
    const std::string name = TrimmedName(header.Name);
    if (header.HeadType == "1C") {
        WriteCsvRecord(out, {name});
        for (std::int32_t i = 1; i <= header.NumStrings; ++i)
            WriteCsvRecord(out, {header.StringRec[std::size_t(i)]});
        return;
    }
    const auto dims = DimensionsOf(header);
    std::vector<std::string> fields;
    std::vector<std::int64_t> sizes;
    for (std::size_t k = 0; k < dims.size(); ++k) {
        fields.push_back(DimensionTitle(dims, k));
        sizes.push_back(dims[k].size);
    }
    fields.push_back(name);
    WriteCsvRecord(out, fields);
    for (Odometer cell(sizes); cell.valid(); cell.advance()) {
        const std::int64_t offset = ValueOffset(dims, cell.positions());
        if (nonzero && IsZeroValue(header, offset)) continue;
        // fields keeps the title row's length: for each cell, the dimension entries are
        // overwritten with element labels and the last entry with the value.
        for (std::size_t k = 0; k < dims.size(); ++k)
            fields[k] = ElementLabel(dims[k], cell.positions()[k]);
        fields.back() = ValueText(header, offset);
        WriteCsvRecord(out, fields);
    }
}

} // namespace

har::Status ExportCsv(const CsvOptions& options, std::ostream& out) {
    HarScanner scanner;
    if (auto st = scanner.Open(options.file); !st) return st;
    har::HeaderRec header;
    if (auto st = scanner.Find(options.header, header); !st) return st;
    if (options.output.empty()) {
        WriteTidy(out, header, options.nonzero);
        // Flushing first lets a failed write show in the stream state before the state is tested.
        out.flush();
        return out ? har::Status::ok() : har::Status::error("cannot write to standard output");
    }
    return ReplaceFile(options.output, [&](const std::string& temporary) {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return har::Status::error("Can't create file: " + options.output);
        WriteTidy(file, header, options.nonzero);
        // Closing before the check pushes buffered output to the disk, so a failed write is caught
        // here rather than lost.
        file.close();
        if (!file) return har::Status::error("cannot write to disk (probably no space)");
        return har::Status::ok();
    });
}

} // namespace hartool
