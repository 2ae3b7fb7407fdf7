/*
 * Keeps each region's label point in step with a text file beside the map. WriteCentres renders
 * the first polygon's showcentroid of every region as one CR LF line. ReadCentreText parses such
 * text back into the same field, one line per region in region order. ReadCentres ties them
 * together: it rewrites the file from the current points whenever its line-feed count does not
 * match the region count, then reads it.
 */
#include "centres.hpp"

#include "file_names.hpp"
#include "number_format.hpp"
#include "text_encoding.hpp"

#include <algorithm>

namespace polytint {

std::string CentreFileName(const std::string& map_file_name) {
    return ResolveFileNameCase(ChangeFileExt(map_file_name, ".CTR"));
}

Status WriteCentres(const std::string& map_file_name, const tmap& map) {
    std::string text;
    for (const auto& region : map.regions) {
        if (region.numpoly() <= 0) {
            text += "0.0000  0.0000\r\n";
            continue;
        }
        const auto& c = region.polys[0].showcentroid;
        text += FormatFixed(c.x, 4) + "  " + FormatFixed(c.y, 4) + "\r\n";
    }
    return WriteWholeFile(CentreFileName(map_file_name), text);
}

std::int64_t CountLineFeeds(const std::string& file_name) {
    std::string bytes;
    if (!ReadWholeFile(file_name, bytes)) return -1;
    std::string storage;
    // storage is kept alive beside the view because DecodeTextFile may place the decoded text
    // there.
    const std::string_view text = DecodeTextFile(bytes, storage);
    return std::count(text.begin(), text.end(), '\n');
}

Status ReadCentreText(std::string_view text, const std::string& file_name, tmap& map) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    auto read_number = [&](double& value) {
        // Every byte up to 32 is skipped, line breaks included, so a number may be taken from a
        // later line.
        while (pos < n && static_cast<unsigned char>(text[pos]) <= 32)
            ++pos;
        value = 0;
        if (pos >= n) return true; // past the end a number reads as 0
        const std::size_t start = pos;
        // A token stops at the first blank or after 64 bytes; anything left of the line is dropped
        // by skip_line.
        while (pos < n && pos - start < 64 && static_cast<unsigned char>(text[pos]) > 32)
            ++pos;
        return ParseRealLiteral(text.substr(start, pos - start), '.', value);
    };
    auto skip_line = [&] {
        while (pos < n && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
        if (pos < n && text[pos] == '\r') ++pos;
        if (pos < n && text[pos] == '\n') ++pos;
    };
    // Regions are addressed from 1 here, matching the line numbers in the error message.
    for (std::int32_t i = 1; i <= map.numregion(); ++i) {
        auto& region = map.region(i);
        // The line of a region without polygons is skipped unread, keeping later lines aligned.
        if (region.numpoly() <= 0) {
            skip_line();
            continue;
        }
        double x = 0, y = 0;
        if (!read_number(x) || !read_number(y))
            return Status::Failure(ErrorKind::Fatal,
                                   "Error reading line " + std::to_string(i) + " of file " + file_name);
        region.polys[0].showcentroid = {x, y};
        skip_line();
    }
    return Status::Ok();
}

Status ReadCentres(const std::string& map_file_name, tmap& map) {
    const std::string name = CentreFileName(map_file_name);
    // An unreadable file counts -1 and so always mismatches: a missing CTR file is created from
    // the current points. For example, 3 regions against a 2-line file gets a fresh 3-line file.
    if (CountLineFeeds(name) != map.numregion()) {
        if (Status rewritten = WriteCentres(map_file_name, map); !rewritten) return rewritten;
    }
    std::string text;
    if (!ReadWholeFile(name, text)) return Status::InputError("Cannot open file " + name);
    return ReadCentreText(text, name, map);
}

} // namespace polytint
