#include "map_document.hpp"

#include "centres.hpp"
#include "file_names.hpp"
#include "mif_files.hpp"
#include "scores.hpp"

namespace polytint {

namespace {

// The steps after the files were found. The options are reset and read before the map itself, so a
// failed map leaves its OPT file written.
Status LoadFoundMap(MapDocument& document, const std::string& map_file_name, bool through_gdal,
                    std::ostream* console) {
    document.options.RegisterDefaultOptions();
    if (FileExists(OptFileName(map_file_name))) {
        if (Status read = ReadOptFile(map_file_name, document.options, console); !read) return read;
    }
    if (Status written = WriteOptFile(map_file_name, document.options); !written) return written;

    tmap map;
    std::string notice;
    Status loaded = through_gdal
                        ? LoadGdalMapFile(ResolveFileNameCase(map_file_name), document.fields, map, notice)
                        : LoadMapFiles(map_file_name, map);
    if (!loaded) return loaded;
    Status centres = FileExists(CentreFileName(map_file_name)) ? ReadCentres(map_file_name, map)
                                                               : WriteCentres(map_file_name, map);
    if (!centres) return centres;
    document.AMap = std::move(map);
    document.MapLoaded = true;
    document.MapFileName = map_file_name;
    document.LoadNotice = std::move(notice);
    document.KeyedByField = through_gdal && !document.fields.key_field.empty();
    return Status::Ok();
}

} // namespace

Status LoadMapIntoDocument(MapDocument& document, const std::string& map_file_name, std::ostream* console) {
    const bool through_gdal = IsGdalMapFileName(map_file_name);
    if (!through_gdal) {
        for (const char* extension : {".MID", ".MIF"}) {
            const std::string name = ResolveFileNameCase(ChangeFileExt(map_file_name, extension));
            if (!FileExists(name)) {
                // A missing Shapefile is reported as itself, not as the MIF pair it is not.
                return Status::InputError("Cannot locate file\r\n" + (IsGdalMapExtension(map_file_name)
                                                                          ? ResolveFileNameCase(map_file_name)
                                                                          : name));
            }
        }
        // A file that holds no map at all gets no OPT or CTR file beside it.
        if (Status is_map = CheckIsMapFile(ResolveFileNameCase(ChangeFileExt(map_file_name, ".MIF")));
            !is_map)
            return is_map;
    }
    // The map that stays when this one fails keeps its own options (a later save of them must not
    // write another map's defaults over its OPT file).
    // Exceptions (running out of memory) are included.
    EmfOptions previous = document.options;
    try {
        Status loaded = LoadFoundMap(document, map_file_name, through_gdal, console);
        if (!loaded) document.options = std::move(previous);
        return loaded;
    } catch (...) {
        document.options = std::move(previous);
        throw;
    }
}

Status LoadScoresIntoDocument(MapDocument& document, const std::string& file_name) {
    if (Status read = ReadScoresFile(file_name, document.AMap); !read) return read;
    document.AMap.HasScores = true;
    OrderRegionsByScore(document.AMap);
    return Status::Ok();
}

Result<std::vector<std::string>> LoadScoresByNameIntoDocument(MapDocument& document,
                                                              const KeyedScores& scores) {
    Result<ScoreMatch> match = MatchScoresByName(scores, document.AMap, document.KeyedByField);
    if (!match) return std::move(match).status();
    for (std::size_t r = 0; r < document.AMap.regions.size(); ++r)
        document.AMap.regions[r].RawScore = match->region_scores[r];
    document.AMap.HasScores = true;
    OrderRegionsByScore(document.AMap);
    return match->Notes(scores.source);
}

void RedrawDocument(MapDocument& document, TextMeasurer& measurer) {
    if (!document.MapLoaded) return;
    document.MF = MakeMapMetafile(document.AMap, document.options.live, document.render, measurer);
}

} // namespace polytint
