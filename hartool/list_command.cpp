// hartool list: the headers of a file in order, from their details alone.
#include "commands.hpp"
#include "common/windows1252.hpp"
#include "har_scan.hpp"
#include "header_layout.hpp"

#include <iomanip>
#include <sstream>

namespace hartool {
namespace {

std::string JsonString(std::string_view bytes) {
    const std::string text = tarnex::AsUtf8(bytes);
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string SizesColumn(const har::HeaderRec& header, const std::vector<Dimension>& dims) {
    // String headers add their string length, as in "40 length 12".
    if (header.HeadType == "1C") return SizesText(dims) + " length " + std::to_string(header.LenString);
    return SizesText(dims);
}

std::string Coefficient(const har::HeaderRec& header) {
    // Only headers with set information have a coefficient; the others give empty text, which the
    // line form shows as "-".
    return header.HasSetInfo ? TrimmedName(header.RE.CoefName) : std::string();
}

void WriteLine(std::ostream& out, const har::HeaderRec& header, const std::vector<Dimension>& dims) {
    const std::string coefficient = Coefficient(header);
    // setw pads to a minimum width but never cuts, so a longer field pushes the columns after it;
    // std::left stays set on the stream for every column.
    out << std::left << std::setw(4) << header.Name << "  " << std::setw(2) << header.FileType << "  "
        << std::setw(4) << header.StoreMethod << "  " << std::setw(26) << SizesColumn(header, dims) << "  "
        << std::setw(12) << (coefficient.empty() ? "-" : coefficient) << "  " << header.LongName << '\n';
}

void WriteJson(std::ostream& out, const har::HeaderRec& header, const std::vector<Dimension>& dims,
               bool first) {
    // `first` picks the separator so that entries are joined by commas with none trailing; an
    // empty set name becomes JSON null.
    out << (first ? "\n" : ",\n") << "  {\"name\": " << JsonString(TrimmedName(header.Name))
        << ", \"type\": " << JsonString(header.FileType)
        << ", \"storage\": " << JsonString(header.StoreMethod) << ", \"dimensions\": [";
    for (std::size_t k = 0; k < dims.size(); ++k) {
        out << (k ? ", " : "") << "{\"set\": ";
        out << (dims[k].set.empty() ? "null" : JsonString(dims[k].set));
        out << ", \"size\": " << dims[k].size << '}';
    }
    out << "], \"sizes\": " << JsonString(SizesColumn(header, dims));
    if (header.HeadType == "1C") out << ", \"string_length\": " << header.LenString;
    out << ", \"coefficient\": " << JsonString(Coefficient(header))
        << ", \"long_name\": " << JsonString(header.LongName) << '}';
}

} // namespace

har::Status ListHeaders(const ListOptions& options, std::ostream& out) {
    HarScanner scanner;
    if (auto st = scanner.Open(options.file); !st) return st;
    // Collected first so that a damaged file prints nothing half-way.
    std::ostringstream text;
    if (options.json) text << '[';
    bool first = true;
    har::HeaderRec header;
    for (;;) {
        // Next yields an error, false at the end of the file, or true with the next header's
        // details filled in.
        auto found = scanner.Next(header);
        if (!found) return std::move(found).status();
        if (!*found) break;
        const auto dims = DimensionsOf(header);
        if (options.json)
            WriteJson(text, header, dims, first);
        else
            WriteLine(text, header, dims);
        first = false;
    }
    // An empty file gives "[]"; otherwise the closing bracket goes on its own line.
    if (options.json) text << (first ? "]\n" : "\n]\n");
    out << text.str();
    return har::Status::ok();
}

} // namespace hartool
