#pragma once
// The loaded map with everything that belongs to it: options, label points, scores and the last
// picture. Loading, scoring and drawing live here so the window and the unattended run share them.
//
// The window owns one MapDocument. Its LoadMap is LoadMapIntoDocument followed by its own redraw and
// menu updates; what a failure means to the window and to the unattended run is its ErrorKind.
#include "gdal_map_reader.hpp"
#include "map_model.hpp"
#include "options.hpp"
#include "picture.hpp"
#include "renderer.hpp"
#include "scores_by_name.hpp"
#include "status.hpp"

#include <ostream>
#include <string>

namespace polytint {

struct MapDocument {
    tmap AMap;
    EmfOptions options;
    RenderState render;
    Picture MF;
    bool MapLoaded = false;
    std::string MapFileName;
    MapFieldChoice fields;     // for maps read through GDAL: name and key fields
    std::string LoadNotice;    // what the last load skipped (features without polygons); empty if nothing
    bool KeyedByField = false; // the map came through GDAL with a key field: scores match on regkey
};

// The load steps of one map:
// 1. both NAME.MID and NAME.MIF must exist, else "Cannot locate file\r\nNAME" (nothing changes);
//    NAME.MIF must hold a Region object, else "Not a map file (no Region object)\r\nNAME" (nothing
//    changes, nothing is written); a file GDAL reads (IsGdalMapFileName) is read through GDAL instead,
//    with `fields`;
// 2-4. options reset to defaults, NAME.OPT read if present (its "Ignored ..." lines go to `console`
//      when given), NAME.OPT written;
// 5. the pair read and prepared into a new map (its message on failure; the document keeps its map);
// 6. NAME.CTR read, or written from the computed centres;
// 7. the new map replaces the document's map; MapLoaded, MapFileName set.
// A failure means the map was not loaded and the document's map is unchanged: an input error for the
// files of the map, a write error for its OPT or CTR file, a fatal error for an unreadable CTR file. A
// map that was not loaded leaves the document's options as they were (its own OPT file may have been
// written already).
Status LoadMapIntoDocument(MapDocument& document, const std::string& map_file_name, std::ostream* console);

// Reads scores from the file; on success HasScores and the order. On failure the regions read so far
// keep their new scores, HasScores and the order stay. Needs a loaded map.
Status LoadScoresIntoDocument(MapDocument& document, const std::string& file_name);

// Gives each region the score of its key (MatchScoresByName; regkey when KeyedByField), 0 where none,
// then HasScores and the order, and returns the notes on what did not match. On failure nothing
// changes. Needs a loaded map.
Result<std::vector<std::string>> LoadScoresByNameIntoDocument(MapDocument& document,
                                                              const KeyedScores& scores);

// Draws the current map into document.MF (no-op while no map is loaded).
void RedrawDocument(MapDocument& document, TextMeasurer& measurer);

} // namespace polytint
