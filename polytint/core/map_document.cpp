#include "map_document.hpp"

#include "centres.hpp"
#include "file_names.hpp"
#include "mif_files.hpp"
#include "scores.hpp"

namespace polytint {

namespace {

// The steps after the files were found. The options are reset and read before the map itself, so a
// failed map leaves its OPT file written.
bool LoadFoundMap(MapDocument& document, const std::string& map_file_name, bool through_gdal,
                  std::ostream* console, std::string& message) {
    document.options.RegisterDefaultOptions();
    if (FileExists(OptFileName(map_file_name))) {
        if (!ReadOptFile(map_file_name, document.options, console, message)) return false;
    }
    if (!WriteOptFile(map_file_name, document.options, message)) return false;

    tmap map;
    std::string notice;
    if (through_gdal
            ? !LoadGdalMapFile(ResolveFileNameCase(map_file_name), document.fields, map, message, notice)
            : !LoadMapFiles(map_file_name, map, message))
        return false;
    if (FileExists(CentreFileName(map_file_name))) {
        if (!ReadCentres(map_file_name, map, message)) return false;
    } else if (!WriteCentres(map_file_name, map, message)) {
        return false;
    }
    document.AMap = std::move(map);
    document.MapLoaded = true;
    document.MapFileName = map_file_name;
    document.LoadNotice = std::move(notice);
    document.KeyedByField = through_gdal && !document.fields.key_field.empty();
    message.clear();
    return true;
}

} // namespace

bool LoadMapIntoDocument(MapDocument& document, const std::string& map_file_name, std::ostream* console,
                         std::string& message) {
    const bool through_gdal = IsGdalMapFileName(map_file_name);
    if (!through_gdal) {
        for (const char* extension : {".MID", ".MIF"}) {
            const std::string name = ResolveFileNameCase(ChangeFileExt(map_file_name, extension));
            if (!FileExists(name)) {
                // A missing Shapefile is reported as itself, not as the MIF pair it is not.
                message = "Cannot locate file\r\n" +
                          (IsGdalMapExtension(map_file_name) ? ResolveFileNameCase(map_file_name) : name);
                return false;
            }
        }
        // A file that holds no map at all gets no OPT or CTR file beside it.
        if (!CheckIsMapFile(ResolveFileNameCase(ChangeFileExt(map_file_name, ".MIF")), message)) return false;
    }
    // The map that stays when this one fails keeps its own options (a later save of them must not
    // write another map's defaults over its OPT file).
    EmfOptions previous = document.options;
    bool loaded = false;
    try {
        loaded = LoadFoundMap(document, map_file_name, through_gdal, console, message);
    } catch (...) {
        document.options = std::move(previous);
        throw;
    }
    if (!loaded) document.options = std::move(previous);
    return loaded;
}

bool LoadScoresIntoDocument(MapDocument& document, const std::string& file_name, std::string& message) {
    if (!ReadScoresFile(file_name, document.AMap, message)) return false;
    document.AMap.HasScores = true;
    OrderRegionsByScore(document.AMap);
    return true;
}

bool LoadScoresByNameIntoDocument(MapDocument& document, const KeyedScores& scores,
                                  std::vector<std::string>& notes, std::string& message) {
    ScoreMatch match;
    if (!MatchScoresByName(scores, document.AMap, document.KeyedByField, match, message)) return false;
    for (std::size_t r = 0; r < document.AMap.regions.size(); ++r)
        document.AMap.regions[r].RawScore = match.region_scores[r];
    document.AMap.HasScores = true;
    OrderRegionsByScore(document.AMap);
    notes = match.Notes(scores.source);
    return true;
}

void RedrawDocument(MapDocument& document, TextMeasurer& measurer) {
    if (!document.MapLoaded) return;
    document.MF = MakeMapMetafile(document.AMap, document.options.live, document.render, measurer);
}

} // namespace polytint
