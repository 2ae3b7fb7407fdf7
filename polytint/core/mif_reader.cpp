/*
 * Parses the MIF/MID text pair into a tmap. LineReader splits the text into lines and counts every
 * request, and that count is the line number in error messages. ReadMidText must run first because
 * it creates one region per name; ReadMifText then reads geometry for exactly those regions and
 * never reads objects beyond that count. LoadMapFiles checks that both files exist, reads MID then
 * MIF, and prepares the map.
 */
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
    // A line ends at the first LF, or at a CR before it, and a CR directly followed by LF counts
    // as one end, so "a\r\nb" and "a\rb" both give "a" then "b". The counter grows even for calls
    // past the end.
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
        // The count is whatever follows the six letters, so "Region3" and "REGION $A" are object
        // lines and "REGIONS 3" is not.
        if (ParseInt32OrHex(TrimControl(text.substr(6)), count)) {
            polygon_count = count;
            return true;
        }
    } else if (text.size() == 4 && starts_with_word("NONE")) {
        polygon_count = 0;
        return true;
    }
    // Every call writes polygon_count, so a caller's count also changes on lines that are not
    // object lines.
    polygon_count = -1;
    return false;
}

Status ReadMidText(std::string_view text, const std::string& mid_file_name, tmap& map) {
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
        if (blank_seen)
            return Status::InputError("Blank line in file " + mid_file_name + " near line " +
                                      std::to_string(names.size()));
    }
    // assign replaces any regions already in the map; regname and namelines hold the same trimmed
    // text.
    map.regions.assign(names.size(), tregion{});
    for (std::size_t i = 0; i < names.size(); ++i)
        map.regions[i].regname = names[i];
    map.namelines = std::move(names);
    return Status::Ok();
}

Status ReadMidFile(const std::string& mid_file_name, tmap& map) {
    std::string text;
    if (!ReadWholeFile(mid_file_name, text))
        return Status::InputError("Cannot locate file: " + mid_file_name);
    return ReadMidText(text, mid_file_name, map);
}

Status ReadMifText(std::string_view bytes, const std::string& mif_file_name, tmap& map) {
    std::string storage;
    const std::string_view text = DecodeTextFile(bytes, storage);
    LineReader reader(text);
    std::string what = "first REGION line";
    auto fail = [&] {
        return Status::InputError("Error reading file " + mif_file_name + " near line " +
                                  std::to_string(reader.counter()) + "\r\nwhile expecting to read " + what);
    };
    const char separator = ProcessDecimalSeparator();

    map.headlines.clear();
    // remembered holds the count from the last line IsObjectLine checked, which is -1 at first and
    // after a non-object line. Each region reads that many polygons, and a count below 1 gives it
    // none.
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
                // x is the text before the first blank and y is everything after it, trimmed of
                // blanks only. Both use the process separator, so with ',' the line "1,5 2,5"
                // reads as (1.5, 2.5).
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
        // Lines up to the next object line are the region's trailer and are kept verbatim. Blank
        // ones are dropped, and a tenth non-blank one fails with the counter on that line.
        while (!reader.AtEnd()) {
            const std::string_view line = reader.Next();
            if (IsObjectLine(line, remembered)) break;
            if (TrimControl(line).empty()) continue;
            region.footlines.emplace_back(line);
            if (region.footlines.size() >= 10) return fail();
        }
    }
    return Status::Ok();
}

namespace {

// What the MIF reader says of a file it cannot read at all.
Status UnreadableMifFile(const std::string& mif_file_name) {
    return Status::InputError("Error reading file " + mif_file_name +
                              " near line 0\r\nwhile expecting to read ");
}

} // namespace

Status ReadMifFile(const std::string& mif_file_name, tmap& map) {
    std::string bytes;
    if (!ReadWholeFile(mif_file_name, bytes)) return UnreadableMifFile(mif_file_name);
    return ReadMifText(bytes, mif_file_name, map);
}

bool HasRegionObject(std::string_view bytes) {
    std::string storage;
    LineReader reader(DecodeTextFile(bytes, storage));
    while (!reader.AtEnd()) {
        std::int32_t count = -1;
        // REGION 0 and NONE do not count; the file needs an object with at least one polygon.
        if (IsObjectLine(reader.Next(), count) && count > 0) return true;
    }
    return false;
}

Status CheckIsMapFile(const std::string& mif_file_name) {
    std::string bytes;
    if (!ReadWholeFile(mif_file_name, bytes)) return UnreadableMifFile(mif_file_name);
    if (!HasRegionObject(bytes))
        return Status::InputError("Not a map file (no Region object)\r\n" + mif_file_name);
    return Status::Ok();
}

Status LoadMapFiles(const std::string& map_file_name, tmap& map) {
    const std::string mid = ResolveFileNameCase(ChangeFileExt(map_file_name, ".MID"));
    const std::string mif = ResolveFileNameCase(ChangeFileExt(map_file_name, ".MIF"));
    // Both names are checked before any read, so a missing MIF is reported without reading the
    // MID.
    for (const std::string& name : {mid, mif})
        if (!FileExists(name)) return Status::InputError("Cannot locate file: " + name);
    if (Status read = ReadMidFile(mid, map); !read) return read;
    if (Status read = ReadMifFile(mif, map); !read) return read;
    // This is reached only when both reads succeed; after a failure the map stays partly filled
    // and unprepared.
    PrepareMap(map);
    return Status::Ok();
}

} // namespace polytint
