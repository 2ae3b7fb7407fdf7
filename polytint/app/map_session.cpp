/*
 * Carries out the window's map commands, mostly as short calls into the document functions that
 * work on the inherited map (AMap), options and map file name. Deletions run PrepareMap again
 * after the edit; crops and label moves change the map in place. Saving under a new name needs
 * three calls in order: ScoresToKeep before writing, WriteMapAs, and then RestoreScores after the
 * window reloads the written map.
 */
#include "map_session.hpp"

#include "centres.hpp"
#include "file_names.hpp"
#include "hit_test.hpp"
#include "mif_files.hpp"
#include "pasted_text.hpp"
#include "scores.hpp"

#include <algorithm>

namespace polytint {

Status MapSession::LoadMap(const std::string& map_file_name) {
    return LoadMapIntoDocument(*this, map_file_name, nullptr);
}

void MapSession::Redraw() {
    // With no map loaded nothing is drawn, and the count stays the same.
    if (!MapLoaded) return;
    RedrawDocument(*this, measurer_);
    // The count goes up only after a picture has really been made.
    ++render_count_;
}

Status MapSession::LoadScores(const std::string& file_name) {
    return LoadScoresIntoDocument(*this, file_name);
}

std::vector<std::string> MapSession::PasteScores(const std::string& clipboard_text) {
    return polytint::PasteScores(AMap, clipboard_text);
}

void MapSession::RandomScores() {
    SetRandomScores(AMap, ProcessRandomGenerator());
}

void MapSession::ClearScores() {
    // Only the flag is cleared. Each region's RawScore is left as it was.
    AMap.HasScores = false;
}

std::string MapSession::NamesAndScores() const {
    return CopyNamesText(AMap);
}

std::vector<double> MapSession::ScoresToKeep() const {
    std::vector<double> kept;
    // One score per region, in region order, so RestoreScores can match the scores to regions by
    // index.
    if (AMap.HasScores)
        for (const auto& region : AMap.regions)
            kept.push_back(region.RawScore);
    return kept;
}

Result<std::string> MapSession::WriteMapAs(const std::string& chosen_name) {
    const std::string name = ChangeFileExt(chosen_name, ".MIF");
    // The map files are written first. If that fails, no OPT file is written and the error is
    // returned.
    if (Status saved = SaveMapFiles(name, AMap); !saved) return saved;
    if (Status saved = WriteOptFile(name, options); !saved) return saved;
    return name;
}

void MapSession::RestoreScores(const std::vector<double>& kept) {
    // When nothing was kept, or the map has no regions, the scores stay unset.
    if (kept.empty() || AMap.regions.empty()) return;
    // If the region count has changed, only the shorter length is restored. Five kept scores fill
    // four regions; on six regions, the sixth keeps its own RawScore.
    const std::size_t n = std::min(kept.size(), AMap.regions.size());
    for (std::size_t i = 0; i < n; ++i)
        AMap.regions[i].RawScore = kept[i];
    AMap.HasScores = true;
    // Once the raw scores are back in region order, the regions are ordered by score again.
    OrderRegionsByScore(AMap);
}

Result<std::string> MapSession::SaveCentres() {
    if (Status saved = WriteCentres(MapFileName, AMap); !saved) return saved;
    // The name is taken from the current map file name, which is the same name WriteCentres was
    // given.
    return CentreFileName(MapFileName);
}

Status MapSession::WriteOptions() {
    return WriteOptFile(MapFileName, options);
}

void MapSession::DeletePolygon(int region, int polygon) {
    DeleteRegionPolygon(AMap, region, polygon);
    PrepareMap(AMap);
}

void MapSession::DeleteWholeRegion(int region) {
    DeleteRegion(AMap, region);
    PrepareMap(AMap);
}

void MapSession::CropTopLeft(const tmappoint& click) {
    // The click gives the new minimum x and the y bound paired with MapMinY. MapMaxX and MapMinY
    // keep the map's own values.
    CropMap(AMap, click.x, AMap.MapMaxX, AMap.MapMinY, click.y);
}

void MapSession::CropBottomRight(const tmappoint& click) {
    // This is the opposite corner: MapMinX and MapMaxY stay, and the click gives the maximum x and
    // the y bound paired with MapMaxY.
    CropMap(AMap, AMap.MapMinX, click.x, click.y, AMap.MapMaxY);
}

void MapSession::MoveLabel(int region, int polygon, const tmappoint& to) {
    // Region and polygon numbers start at 1. Zero, negative numbers or numbers past the end return
    // before anything changes.
    if (region < 1 || region > AMap.numregion()) return;
    auto& polys = AMap.region(region).polys;
    if (polygon < 1 || polygon > static_cast<int>(polys.size())) return;
    // Only the polygon's showcentroid point is set; its outline is left unchanged.
    polys[static_cast<std::size_t>(polygon - 1)].showcentroid = to;
}

std::pair<int, int> MapSession::RegionAt(const tmappoint& point) const {
    std::int32_t polygon = 0;
    // FindRegionAt gives the region number as its result and fills the polygon number through its
    // out parameter.
    const std::int32_t region = FindRegionAt(point.x, point.y, AMap, polygon);
    return {region, polygon};
}

tmappoint MapSession::PictureToMap(double x, double y) const {
    // Converts a picture position back to map coordinates, using the live options and the
    // document's render state.
    return DeviceToMap(x, y, AMap, options.live, render);
}

} // namespace polytint
