#pragma once
// The map open in the window, with the operations its menu commands perform. Loading, scores and
// drawing are the document's own (shared with the unattended run); the window's commands add saving
// under a new name, label moves and the Special menu's edits. Nothing here shows a window: failures
// come back as Status, whose kind tells the window how to report them. Operations change the map
// only; the window asks for a new picture (Redraw) when it redraws.
#include "map_document.hpp"
#include "status.hpp"

#include <string>
#include <utility>
#include <vector>

namespace polytint {

class MapSession : public MapDocument {
  public:
    // Pictures are measured with `measurer`, which must outlive the session.
    explicit MapSession(TextMeasurer& measurer) : measurer_(measurer) {}

    // Puts a map in place of the current one; on failure (LoadMapIntoDocument's) the previous map stays.
    Status LoadMap(const std::string& map_file_name);

    // Makes a new picture of the map; nothing while no map is loaded.
    void Redraw();
    // How many pictures were made; re-fitting the window makes none.
    [[nodiscard]] int RenderCount() const { return render_count_; }

    // Scores from a file (LoadScoresIntoDocument).
    Status LoadScores(const std::string& file_name);
    // Scores from clipboard text: the messages to show, in order; none means success.
    [[nodiscard]] std::vector<std::string> PasteScores(const std::string& clipboard_text);
    void RandomScores();
    void ClearScores();
    [[nodiscard]] std::string NamesAndScores() const;

    // "Map save as" in three steps: the scores in force (none without scores), the MIF/MID pair and
    // OPT file written under the chosen name with ".MIF" forced (gives that name, or the write error),
    // and after the reload the scores given back with their order.
    [[nodiscard]] std::vector<double> ScoresToKeep() const;
    Result<std::string> WriteMapAs(const std::string& chosen_name);
    void RestoreScores(const std::vector<double>& kept);

    // Writes the CTR file for the map; gives its name, or the write error.
    Result<std::string> SaveCentres();
    // Writes the OPT file for the map.
    Status WriteOptions();

    // Map edits of the Special menu; each prepares the map again.
    void DeletePolygon(int region, int polygon);
    void DeleteWholeRegion(int region);
    void CropTopLeft(const tmappoint& click);
    void CropBottomRight(const tmappoint& click);
    // Moves the label point of a polygon; out-of-range numbers change nothing.
    void MoveLabel(int region, int polygon, const tmappoint& to);

    // The region and polygon under a map point; region -1 when none.
    [[nodiscard]] std::pair<int, int> RegionAt(const tmappoint& point) const;
    // The map point drawn at a position of the current picture.
    [[nodiscard]] tmappoint PictureToMap(double x, double y) const;

  private:
    TextMeasurer& measurer_;
    int render_count_ = 0;
};

} // namespace polytint
