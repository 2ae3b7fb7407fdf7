#include "file_names.hpp"
#include "mif_files.hpp"
#include "number_format.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <cstring>

namespace polytint {
namespace {

// Lines end at CR LF, LF or a lone CR; reading past the end yields empty lines.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    std::string_view Next() {
        ++counter_;
        if (AtEnd()) return {};
        const std::size_t start = pos_;
        const char* base = text_.data() + start;
        const std::size_t remaining = text_.size() - start;
        const auto* lf = static_cast<const char*>(std::memchr(base, '\n', remaining));
        const std::size_t length = lf ? static_cast<std::size_t>(lf - base) : remaining;
        if (const auto* cr = static_cast<const char*>(std::memchr(base, '\r', length))) {
            const std::size_t end = start + static_cast<std::size_t>(cr - base);
            pos_ = end + 1;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            return text_.substr(start, end - start);
        }
        pos_ = start + length + (lf ? 1 : 0);
        return text_.substr(start, length);
    }
    std::int64_t counter() const { return counter_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t counter_ = 0;
};

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool IsObjectLine(std::string_view line, std::int32_t& polygon_count) {
    std::string_view text = TrimControl(line);
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    auto starts_with_word = [&](std::string_view word) {
        if (text.size() < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (upper(text[i]) != word[i]) return false;
        return true;
    };
    if (starts_with_word("REGION")) {
        std::int32_t count = 0;
        if (ParseInt32OrHex(TrimControl(text.substr(6)), count)) {
            polygon_count = count;
            return true;
        }
    } else if (text.size() == 4 && starts_with_word("NONE")) {
        polygon_count = 0;
        return true;
    }
    polygon_count = -1;
    return false;
}

bool ReadMidText(std::string_view text, const std::string& mid_file_name, tmap& map, std::string& message) {
    LineReader reader(text);
    bool blank_seen = false;
    std::vector<std::string> names;
    while (!reader.AtEnd()) {
        const std::string_view line = TrimControl(reader.Next());
        if (line.empty()) {
            blank_seen = true;
            continue;
        }
        names.emplace_back(line);
        if (blank_seen) {
            message = "Blank line in file " + mid_file_name + " near line " + std::to_string(names.size());
            return false;
        }
    }
    map.regions.assign(names.size(), tregion{});
    for (std::size_t i = 0; i < names.size(); ++i)
        map.regions[i].regname = names[i];
    map.namelines = std::move(names);
    message.clear();
    return true;
}

bool ReadMidFile(const std::string& mid_file_name, tmap& map, std::string& message) {
    std::string text;
    if (!ReadWholeFile(mid_file_name, text)) {
        message = "Cannot locate file: " + mid_file_name;
        return false;
    }
    return ReadMidText(text, mid_file_name, map, message);
}

bool ReadMifText(std::string_view bytes, const std::string& mif_file_name, tmap& map, std::string& message) {
    std::string storage;
    const std::string_view text = DecodeTextFile(bytes, storage);
    LineReader reader(text);
    std::string what = "first REGION line";
    auto fail = [&] {
        message = "Error reading file " + mif_file_name + " near line " + std::to_string(reader.counter()) +
                  "\r\nwhile expecting to read " + what;
        return false;
    };
    const char separator = ProcessDecimalSeparator();

    map.headlines.clear();
    std::int32_t remembered = -1;
    while (!reader.AtEnd()) {
        const std::string_view line = reader.Next();
        if (IsObjectLine(line, remembered)) break;
        map.headlines.emplace_back(line);
    }

    for (auto& region : map.regions) {
        region.polys.clear();
        for (std::int32_t p = 0; p < remembered; ++p) {
            what = "NumPoint line";
            std::int32_t numpoint = 0;
            // A negative count has no meaning and is refused like an unreadable one.
            if (!ParseInt32OrHex(TrimControl(reader.Next()), numpoint) || numpoint < 0) return fail();
            what = "coordinates line";
            tpoly poly;
            // The count comes from the file: grow with the lines actually read, not by the promise.
            poly.points.reserve(static_cast<std::size_t>(std::min<std::int32_t>(numpoint, 1 << 16)));
            for (std::int32_t k = 0; k < numpoint; ++k) {
                const std::string_view line = reader.Next();
                const auto space = line.find(' ');
                if (space == std::string_view::npos) return fail();
                tmappoint point;
                if (!ParseRealLiteral(TrimControl(line.substr(0, space)), separator, point.x) ||
                    !ParseRealLiteral(TrimSpaces(line.substr(space + 1)), separator, point.y))
                    return fail();
                poly.points.push_back(point);
            }
            region.polys.push_back(std::move(poly));
        }
        what = "Pen/Brush lines";
        region.footlines.clear();
        while (!reader.AtEnd()) {
            const std::string_view line = reader.Next();
            if (IsObjectLine(line, remembered)) break;
            if (TrimControl(line).empty()) continue;
            region.footlines.emplace_back(line);
            if (region.footlines.size() >= 10) return fail();
        }
    }
    message.clear();
    return true;
}

bool ReadMifFile(const std::string& mif_file_name, tmap& map, std::string& message) {
    std::string bytes;
    if (!ReadWholeFile(mif_file_name, bytes)) {
        message = "Error reading file " + mif_file_name + " near line 0\r\nwhile expecting to read ";
        return false;
    }
    return ReadMifText(bytes, mif_file_name, map, message);
}

bool HasRegionObject(std::string_view bytes) {
    std::string storage;
    LineReader reader(DecodeTextFile(bytes, storage));
    while (!reader.AtEnd()) {
        std::int32_t count = -1;
        if (IsObjectLine(reader.Next(), count) && count > 0) return true;
    }
    return false;
}

bool CheckIsMapFile(const std::string& mif_file_name, std::string& message) {
    std::string bytes;
    if (!ReadWholeFile(mif_file_name, bytes)) {
        message = "Error reading file " + mif_file_name + " near line 0\r\nwhile expecting to read ";
        return false;
    }
    if (!HasRegionObject(bytes)) {
        message = "Not a map file (no Region object)\r\n" + mif_file_name;
        return false;
    }
    message.clear();
    return true;
}

bool LoadMapFiles(const std::string& map_file_name, tmap& map, std::string& message) {
    const std::string mid = ResolveFileNameCase(ChangeFileExt(map_file_name, ".MID"));
    const std::string mif = ResolveFileNameCase(ChangeFileExt(map_file_name, ".MIF"));
    if (!FileExists(mid)) {
        message = "Cannot locate file: " + mid;
        return false;
    }
    if (!FileExists(mif)) {
        message = "Cannot locate file: " + mif;
        return false;
    }
    if (!ReadMidFile(mid, map, message)) return false;
    if (!ReadMifFile(mif, map, message)) return false;
    PrepareMap(map);
    return true;
}

} // namespace polytint
