#pragma once
// The map renderer: colours the regions on the three-anchor scale and draws regions, label points,
// labels, the colour key and the title into a Picture; and the geometry between map and picture
// coordinates in both directions.
#include "map_model.hpp"
#include "options.hpp"
#include "picture.hpp"

#include <string>

namespace polytint {

// Scale and size of the last picture, kept for click handling (DeviceToMap).
struct RenderState {
    double ScaleX = 1;
    double ScaleY = 1;
    std::int32_t ImgW = 0;
    std::int32_t ImgH = 0;
    bool BelowScale = false;
    bool AboveScale = false;
};

struct DevicePointF {
    double x = 0;
    double y = 0;
};

// Nearest integer, halves to even, saturated to the 32-bit range (NaN gives 0).
std::int32_t RoundToInt32(double value);

DevicePointF MapToDevice(const tmappoint& point, const tmap& map, const LiveOptions& options,
                         const RenderState& state);
DevicePoint MapToDeviceRounded(const tmappoint& point, const tmap& map, const LiveOptions& options,
                               const RenderState& state);
// The map point drawn at device position (px, py), by ten secant steps per axis.
tmappoint DeviceToMap(double px, double py, const tmap& map, const LiveOptions& options,
                      const RenderState& state);

// Colour of `value` on the scale low..mid..high between the colour (or grey) anchors.
TColor ScaleColor(double value, double low, double mid, double high, const LiveOptions& options);

// x with exactly `decimals` decimals, rounded half away from zero on its 18 significant digits, then
// the process decimal separator.
std::string FormatScore(double x, std::int32_t decimals);

// ScaleX, ScaleY, ImgW, ImgH from the map's extent and the options.
void ComputeMapScale(const tmap& map, const LiveOptions& options, RenderState& state);

// Colours the regions (RegColor), computes extent and scale into `state`, and draws the picture.
Picture MakeMapMetafile(tmap& map, const LiveOptions& options, RenderState& state, TextMeasurer& measurer);

} // namespace polytint
