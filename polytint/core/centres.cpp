#include "centres.hpp"

#include "file_names.hpp"
#include "number_format.hpp"
#include "text_encoding.hpp"

#include <algorithm>

namespace polytint {

std::string CentreFileName(const std::string& map_file_name) {
    return ResolveFileNameCase(ChangeFileExt(map_file_name, ".CTR"));
}

bool WriteCentres(const std::string& map_file_name, const tmap& map, std::string& message) {
    std::string text;
    for (const auto& region : map.regions) {
        if (region.numpoly() <= 0) {
            text += "0.0000  0.0000\r\n";
            continue;
        }
        const auto& c = region.polys[0].showcentroid;
        text += FormatFixed(c.x, 4) + "  " + FormatFixed(c.y, 4) + "\r\n";
    }
    return WriteWholeFile(CentreFileName(map_file_name), text, message);
}

std::int64_t CountLineFeeds(const std::string& file_name) {
    std::string bytes;
    if (!ReadWholeFile(file_name, bytes)) return -1;
    std::string storage;
    const std::string_view text = DecodeTextFile(bytes, storage);
    return std::count(text.begin(), text.end(), '\n');
}

void ReadCentreText(std::string_view text, const std::string& file_name, tmap& map) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    auto read_number = [&](double& value) {
        while (pos < n && static_cast<unsigned char>(text[pos]) <= 32)
            ++pos;
        value = 0;
        if (pos >= n) return true; // past the end a number reads as 0
        const std::size_t start = pos;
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
    for (std::int32_t i = 1; i <= map.numregion(); ++i) {
        auto& region = map.region(i);
        if (region.numpoly() <= 0) {
            skip_line();
            continue;
        }
        double x = 0, y = 0;
        if (!read_number(x) || !read_number(y))
            FatalError("Error reading line " + std::to_string(i) + " of file " + file_name);
        region.polys[0].showcentroid = {x, y};
        skip_line();
    }
}

bool ReadCentres(const std::string& map_file_name, tmap& map, std::string& message) {
    const std::string name = CentreFileName(map_file_name);
    if (CountLineFeeds(name) != map.numregion()) {
        if (!WriteCentres(map_file_name, map, message)) return false;
    }
    std::string text;
    if (!ReadWholeFile(name, text)) {
        message = "Cannot open file " + name;
        return false;
    }
    ReadCentreText(text, name, map);
    message.clear();
    return true;
}

} // namespace polytint
