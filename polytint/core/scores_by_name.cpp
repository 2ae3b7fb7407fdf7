/*
 * Reads scores keyed by name, either from the element names of a HAR header or from a CSV column
 * read through GDAL, and matches the keys to regions. Both readers return KeyedScores, parallel
 * lists of keys and values. MatchScoresByName compares those keys with region names or region keys
 * in a trimmed, ASCII lower-case form, and falls back to names cut to the 12 characters of a HAR
 * element. A key that matches two regions, or a region matched twice, is an error; keys and
 * regions left unmatched are counted for Notes.
 */
#include "scores_by_name.hpp"

#include "harlib/har_read.hpp"
#include "number_format.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <mutex>
#include <ogrsf_frmts.h>
#include <unordered_map>
#include <utility>

namespace polytint {
namespace {

// HAR element names hold at most this many characters.
constexpr std::size_t kElementNameLength = 12;

std::string Trimmed(std::string_view text) {
    return std::string(TrimControl(text));
}

// The form keys and names are compared in: no surrounding blanks, ASCII letters in lower case.
std::string Comparable(std::string_view text) {
    std::string result = Trimmed(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The region's name as its label shows it, without the double quotes of a MID file (inner doubled
// quotes become one).
std::string LabelName(const std::string& regname) {
    const std::string name = Trimmed(regname);
    // A name shorter than 2 or not wrapped in quotes comes back just trimmed.
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') return name;
    std::string inner;
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        inner += name[i];
        // A doubled inner quote collapses to one: "Say ""hi""" gives Say "hi". The i + 2 bound
        // keeps the closing quote from pairing with the quote before it.
        if (name[i] == '"' && i + 2 < name.size() && name[i + 1] == '"') ++i;
    }
    return inner;
}

// ---- HAR ------------------------------------------------------------------------------------------

// The dimension (1..7) scores are read along: the only one of size above 1, else dimension 1; 0 when
// more than one dimension is larger than 1.
int ScoreDimension(const har::HeaderRec& header) {
    int found = 0;
    for (int k = 1; k <= 7; ++k) {
        // Sizes 1, 5, 1 give 2; sizes 3, 4 give 0; all sizes 1 give 1.
        if (header.DimSize(k) <= 1) continue;
        if (found != 0) return 0;
        found = k;
    }
    return found == 0 ? 1 : found;
}

// Why the header cannot give scores by name; empty when it can.
std::string UnsuitableBecause(const har::HeaderRec& header, const std::string& file_name) {
    const std::string name = Trimmed(header.Name);
    const std::string start = "Header " + name + " of file " + file_name;
    if (header.HeadType != "RE") return start + " is not a real array (type " + header.HeadType + ")";
    const int k = ScoreDimension(header);
    if (k == 0) return start + " has more than one dimension (" + header.SizeText + ")";
    // Dimension k keeps its names in SetElements[8 - k], indexed from 1, so a dimension of size n
    // needs n + 1 entries.
    const har::PStrVec& elements = header.SetElements[static_cast<std::size_t>(8 - k)];
    if (elements.is_nil() || elements.size() < static_cast<std::size_t>(header.DimSize(k)) + 1)
        return start + " has no element names";
    return {};
}

// ---- CSV (read by GDAL's CSV driver: quoting, separators and line ends are its business) ---------

// The CSV file as a GDAL dataset with one layer; none when it cannot be read as one.
GDALDatasetUniquePtr OpenCsv(const std::string& file_name) {
    static std::once_flag once;
    // Registers GDAL's drivers once per process, even when several threads call at once.
    std::call_once(once, [] { GDALAllRegister(); });
    // GDAL's error messages are silenced only around the open; a failure shows up as a null
    // dataset.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const char* const drivers[] = {"CSV", nullptr};
    // Every cell a string: numbers are read here, with a decimal point whatever the locale.
    const char* const options[] = {"HEADERS=YES", "AUTODETECT_TYPE=NO", "EMPTY_STRING_AS_NULL=NO", nullptr};
    // The CSV: prefix and the driver list make GDAL read the file as CSV whatever its extension.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(
        ("CSV:" + file_name).c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    CPLPopErrorHandler();
    // A dataset without layers counts as unreadable.
    if (!dataset || dataset->GetLayerCount() < 1) return nullptr;
    return dataset;
}

int ColumnIndex(const OGRFeatureDefn& definition, const std::string& name) {
    // Tries an exact name match first, then GDAL's own field lookup.
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        if (name == definition.GetFieldDefn(i)->GetNameRef()) return i;
    return definition.GetFieldIndex(name.c_str());
}

// Regions by the comparable form of a name: the first region with it and, when there is one, the
// second (a name two regions share cannot match either).
class RegionIndex {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    using Found = std::pair<std::size_t, std::size_t>;
    void reserve(std::size_t n) { regions_.reserve(n); }
    void Add(std::string name, std::size_t region) {
        // A third region with the same name leaves the pair as it is; two entries are enough to
        // mark the name as shared.
        const auto [it, added] = regions_.try_emplace(std::move(name), region, kNone);
        if (!added && it->second.second == kNone) it->second.second = region;
    }
    const Found* Find(const std::string& name) const {
        const auto it = regions_.find(name);
        return it == regions_.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<std::string, Found> regions_;
};

std::string CountOf(std::size_t n, const char* one, const char* many) {
    // 1 gives "1 key", 2 gives "2 keys".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

Status CannotOpenCsv(const std::string& file_name) {
    return Status::InputError("Cannot open file " + file_name);
}

} // namespace

Result<KeyedScores> ReadHarScores(const std::string& file_name, const std::string& header_name) {
    har::HeaderPtr header;
    // A blank header name reads nothing, so the header stays null and the No header error follows.
    if (!Trimmed(header_name).empty()) {
        if (auto status = har::ReadHeaderFromHarFile(file_name, header_name, header); !status)
            return Status::InputError(std::move(status).message());
    }
    if (!header) return Status::InputError("No header " + Trimmed(header_name) + " in file " + file_name);
    if (std::string unsuitable = UnsuitableBecause(*header, file_name); !unsuitable.empty())
        return Status::InputError(std::move(unsuitable));
    const int k = ScoreDimension(*header);
    const har::PStrVec& elements = header->SetElements[static_cast<std::size_t>(8 - k)];
    const auto count = static_cast<std::size_t>(header->DimSize(k));
    KeyedScores scores;
    scores.source = "header " + Trimmed(header->Name) + " of file " + file_name;
    scores.keys.assign(count, {});
    scores.values.assign(count, 0);
    // Every index is 0 except the one along dimension k.
    std::array<std::int64_t, 7> position{};
    for (std::size_t i = 0; i < count; ++i) {
        // Element names are indexed from 1.
        scores.keys[i] = Trimmed(elements[i + 1]);
        position[static_cast<std::size_t>(k - 1)] = static_cast<std::int64_t>(i);
        scores.values[i] = header->HeadMat.at(position);
    }
    return scores;
}

// Lists only the headers that ReadHarScores would accept, by the same UnsuitableBecause test, and
// skips null entries.
Result<std::vector<HarScoreHeader>> ListHarScoreHeaders(const std::string& file_name) {
    har::HarFilePtr file;
    if (auto status = har::ReadHarFile(file_name, file); !status)
        return Status::InputError(std::move(status).message());
    std::vector<HarScoreHeader> headers;
    for (const auto& header : file->Headers) {
        if (!header || !UnsuitableBecause(*header, file_name).empty()) continue;
        headers.push_back({Trimmed(header->Name), header->LongName, header->SizeText});
    }
    return headers;
}

Result<KeyedScores> ReadCsvScores(const std::string& file_name, const std::string& column,
                                  const std::string& key_column) {
    const GDALDatasetUniquePtr dataset = OpenCsv(file_name);
    if (!dataset) return CannotOpenCsv(file_name);
    OGRLayer& layer = *dataset->GetLayer(0);
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    const int value_index = ColumnIndex(definition, column);
    // Without a key column, the first column holds the keys.
    const int key_index = key_column.empty() ? 0 : ColumnIndex(definition, key_column);
    // The key column is checked first, so its error comes before the value column's.
    for (const auto& [index, name] : {std::pair{key_index, key_column}, std::pair{value_index, column}}) {
        if (index < 0 || index >= definition.GetFieldCount())
            return Status::InputError("No column " + name + " in file " + file_name);
    }
    KeyedScores scores;
    scores.source = "column " + column + " of file " + file_name;
    std::int64_t line = 1;
    for (const auto& row : layer) {
        ++line;
        const std::string_view cell = TrimControl(row->GetFieldAsString(value_index));
        double value = 0;
        // An empty cell gives 0; any other cell must parse as a number with a decimal point.
        if (!cell.empty() && !ParseRealLiteral(cell, '.', value))
            return Status::InputError("Could not read the number in line " + std::to_string(line) +
                                      " of column " + column + " of file " + file_name);
        scores.keys.push_back(Trimmed(row->GetFieldAsString(key_index)));
        scores.values.push_back(value);
    }
    return scores;
}

Result<std::vector<std::string>> ReadCsvColumnNames(const std::string& file_name) {
    const GDALDatasetUniquePtr dataset = OpenCsv(file_name);
    if (!dataset) return CannotOpenCsv(file_name);
    const OGRFeatureDefn& definition = *dataset->GetLayer(0)->GetLayerDefn();
    std::vector<std::string> names;
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        names.emplace_back(definition.GetFieldDefn(i)->GetNameRef());
    return names;
}

std::vector<std::string> ScoreMatch::Notes(const std::string& source) const {
    std::vector<std::string> notes;
    // Builds up to two notes: unmatched regions first, then unmatched keys.
    if (unmatched_regions > 0)
        notes.push_back(CountOf(static_cast<std::size_t>(unmatched_regions), "region has", "regions have") +
                        " no score in " + source + " and get 0");
    if (!unmatched_keys.empty()) {
        std::string note = CountOf(unmatched_keys.size(), "key", "keys") + " of " + source +
                           (unmatched_keys.size() == 1 ? " matches" : " match") + " no region: ";
        // At most ten keys are listed, followed by an ellipsis: 12 unmatched keys show the first
        // 10 and then ", ...".
        for (std::size_t i = 0; i < unmatched_keys.size() && i < 10; ++i)
            note += (i > 0 ? ", " : "") + DisplayUtf8(unmatched_keys[i]);
        if (unmatched_keys.size() > 10) note += ", ...";
        notes.push_back(std::move(note));
    }
    return notes;
}

Result<ScoreMatch> MatchScoresByName(const KeyedScores& scores, const tmap& map, bool by_key_field) {
    const std::size_t n = map.regions.size();
    std::vector<std::string> names(n);
    RegionIndex by_name, by_cut_name;
    by_name.reserve(n);
    for (std::size_t r = 0; r < n; ++r) {
        const tregion& region = map.regions[r];
        // The trimmed names are kept for error messages, while the index holds their comparable
        // form.
        names[r] = Trimmed(by_key_field ? region.regkey : LabelName(region.regname));
        by_name.Add(Comparable(names[r]), r);
        // A HAR element name cut from this one: its first 12 characters, without the blanks the cut
        // may leave at the end.
        if (names[r].size() > kElementNameLength)
            by_cut_name.Add(Comparable(std::string_view(names[r]).substr(0, kElementNameLength)), r);
    }
    ScoreMatch match;
    // Regions that no key reaches keep 0.
    match.region_scores.assign(n, 0);
    // Points into scores.keys, which stays unchanged during the loop, so a double-match error can
    // name the first key.
    std::vector<const std::string*> matched_by(n, nullptr);
    for (std::size_t i = 0; i < scores.keys.size(); ++i) {
        const std::string& key = scores.keys[i];
        const std::string wanted = Comparable(key);
        // An empty key never matches a full name. Full names are tried before cut ones, so a key
        // equal to one region's whole name matches that region even when it is also another name's
        // cut.
        const RegionIndex::Found* found = wanted.empty() ? nullptr : by_name.Find(wanted);
        if (found == nullptr) {
            // A cut name that several names begin with matches none of them.
            found = by_cut_name.Find(wanted);
            if (found != nullptr && found->second != RegionIndex::kNone) found = nullptr;
        }
        if (found == nullptr) {
            // Unmatched keys are kept in input order for Notes.
            match.unmatched_keys.push_back(key);
            continue;
        }
        // A full name shared by two regions is an error, whereas a shared cut name only leaves the
        // key unmatched.
        if (found->second != RegionIndex::kNone)
            return Status::InputError("Key " + DisplayUtf8(key) + " matches regions " +
                                      DisplayUtf8(names[found->first]) + " and " +
                                      DisplayUtf8(names[found->second]));
        const std::size_t r = found->first;
        // Two keys reaching one region is an error, even when their values are equal.
        if (matched_by[r] != nullptr)
            return Status::InputError("Region " + DisplayUtf8(names[r]) + " is matched by keys " +
                                      DisplayUtf8(*matched_by[r]) + " and " + DisplayUtf8(key));
        matched_by[r] = &key;
        match.region_scores[r] = scores.values[i];
    }
    // Counts the regions that no key matched.
    match.unmatched_regions =
        static_cast<std::int32_t>(std::count(matched_by.begin(), matched_by.end(), nullptr));
    return match;
}

} // namespace polytint
