/*
 * Turns a map into a Picture. MakeMapMetafile clamps the options, colours each region, and
 * computes extent and scale into RenderState. DrawMap then records the background, every polygon,
 * the dots and labels, and finally the key and title on one RecordingCanvas. MapToDevice places a
 * point by its fraction of the map extent, with a per-axis distortion. DeviceToMap inverts that
 * numerically with the scale the last render left in RenderState, so it needs a render first.
 * FormatScore rounds on the decimal digit string of the value rather than in binary arithmetic.
 */
#include "renderer.hpp"

#include "pasted_text.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace polytint {
namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlack = 0x000000;
// TColor holds red in the low byte and blue in the third byte, so red is 0x0000FF.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

// The options as drawn. An OPT file may hold any 32-bit value (its values are not tested against the
// options' ranges); beyond these limits, far outside every range the options offer, a value is
// clamped, so fonts and pens stay drawable and picture coordinates computed from them stay small.
constexpr std::int32_t kMaxFontSize = 1000;
constexpr std::int32_t kMaxPenWidth = 1000;

LiveOptions DrawableOptions(const LiveOptions& options) {
    LiveOptions o = options;
    o.FontSize = std::clamp(o.FontSize, 1, kMaxFontSize);
    o.LineWidth = std::clamp(o.LineWidth, -kMaxPenWidth, kMaxPenWidth);
    // Negative widths survive the clamp; in DrawMap a negative RegLineWidth makes the region
    // outline invisible.
    o.RegLineWidth = std::clamp(o.RegLineWidth, -kMaxPenWidth, kMaxPenWidth);
    return o;
}

// Picture coordinates are computed in 64 bits from 32-bit parts and stored saturated.
using Coordinate = std::int64_t;

// A map that is a line or a point has no extent in one direction; every point then sits at u = 0 or
// v = 0 instead of dividing by zero.
double SafeExtent(double extent) {
    return (extent > 0 && std::isfinite(extent)) ? extent : 1.0;
}

TColor Interpolate(TColor from, TColor to, double t) {
    // Each channel lies t of the way from a to b: t = 0.5 from 0 to 255 gives 127.5, which
    // RoundToInt32 rounds to the even value, 128.
    auto mix = [&](int a, int b) { return std::clamp(RoundToInt32(t * b + (1 - t) * a), 0, 255); };
    return RGBColor(mix(RedOf(from), RedOf(to)), mix(GreenOf(from), GreenOf(to)),
                    mix(BlueOf(from), BlueOf(to)));
}

// Low 32 bits of the score rounded to an integer.
TColor ScoreAsColor(double score) {
    const double rounded = std::nearbyint(score);
    if (!std::isfinite(rounded)) return 0;
    // fmod keeps the sign of the score, so a negative remainder is moved up by 2^32: -1 becomes
    // 4294967295, that is 0xFFFFFFFF.
    double low = std::fmod(rounded, 4294967296.0);
    if (low < 0) low += 4294967296.0;
    return static_cast<TColor>(static_cast<std::uint64_t>(low) & 0xFFFFFFFFu);
}

void ColourRegions(tmap& map, const LiveOptions& o, RenderState& state) {
    // Both flags are reset on every render and set only on the fixed scale, where KeyRows reads
    // them to mark its end rows.
    state.BelowScale = false;
    state.AboveScale = false;
    // Without scores RegColor keeps its old value, and DrawMap fills such regions white.
    if (!map.HasScores) return;
    const std::int32_t n = map.numregion();
    for (auto& region : map.regions) {
        // RGB scores use the score itself as the colour and skip the scale.
        if (o.RGBScores) {
            region.RegColor = ScoreAsColor(region.RawScore);
        } else if (o.AutoScale && o.OrdinalShades) {
            // Ranks are spread evenly: 5 regions give low 1, mid 3, high 5; 4 regions give mid (3
            // / 2) + 1 = 2.
            region.RegColor = ScaleColor(region.Rank, 1, (n - 1) / 2 + 1, n, o);
        } else if (o.AutoScale) {
            region.RegColor = ScaleColor(region.RawScore, map.ScoreMin, map.ScoreMedian, map.ScoreMax, o);
        } else {
            // On the fixed scale the mid point lies halfway between the bounds, and a score
            // outside them takes the end colour because ScaleColor clamps t.
            const double r1 = o.ScaleBounds.r1, r2 = o.ScaleBounds.r2;
            region.RegColor = ScaleColor(region.RawScore, r1, (r1 + r2) / 2, r2, o);
            if (r1 > region.RawScore) state.BelowScale = true;
            if (region.RawScore > r2) state.AboveScale = true;
        }
    }
}

std::u16string Ascii16(const std::string& text) {
    // Each byte becomes one UTF-16 unit, which leaves ASCII text unchanged.
    return std::u16string(text.begin(), text.end());
}

struct KeyRow {
    TColor colour = 0;
    std::u16string text;
};

std::array<KeyRow, 5> KeyRows(const tmap& map, const LiveOptions& o, const RenderState& state) {
    std::array<KeyRow, 5> rows;
    const std::int32_t n = map.numregion();
    for (int i = 1; i <= 5; ++i) {
        double value = 0;
        TColor colour = 0;
        std::string suffix;
        if (o.AutoScale) {
            // Picks the rank at each quarter: with 10 regions, (n - 1)(i - 1) / 4 gives 0, 2.25,
            // 4.5, 6.75 and 9, rounded (4.5 to even 4) and plus one, so ranks 1, 3, 5, 8 and 10.
            std::int32_t idx = RoundToInt32((n - 1) * (i - 1) / 4.0) + 1;
            // The clamp keeps idx within 1..n, or at 1 on an empty map; with n = 0 the lookup
            // below is skipped.
            idx = std::clamp(idx, 1, std::max(n, 1));
            // The ScoreOrder of the idx-th region is the region with the idx-th smallest score.
            value = n > 0 ? map.region(map.region(idx).ScoreOrder).RawScore : 0;
            // The middle row shows the median itself, which for an even count lies between two
            // scores.
            if (i == 3) value = map.ScoreMedian;
            colour = ScaleColor(value, map.ScoreMin, map.ScoreMedian, map.ScoreMax, o);
            if (i == 1) suffix = " (minimum)";
            if (i == 3) suffix = " (median)";
            if (i == 5) suffix = " (maximum)";
        } else {
            const double r1 = o.ScaleBounds.r1, r2 = o.ScaleBounds.r2;
            // Even steps across the bounds: 0 and 100 give 0, 25, 50, 75 and 100.
            value = r1 + (r2 - r1) * (i - 1) / 4.0;
            colour = ScaleColor(value, r1, (r1 + r2) / 2, r2, o);
            if (i == 1 && state.BelowScale) suffix = " or less";
            if (i == 5 && state.AboveScale) suffix = " or more";
        }
        rows[static_cast<std::size_t>(i - 1)] = {colour, Ascii16(FormatScore(value, o.ScoreNDec) + suffix)};
    }
    return rows;
}

// The key's top-left corner: where the options put it, moved up and then left just as far as it takes
// to keep the whole key inside the picture (a key at 80 % of a wide, low picture would otherwise run
// off its bottom edge). It never moves past the picture's top or left edge.
void KeepKeyInside(Coordinate& left, Coordinate& top, Coordinate width, Coordinate height,
                   const RenderState& state) {
    // Example: with ImgH 500, top 400 and a key 150 high, the key overflows by 50 and starts at
    // 350.
    const Coordinate overflow_y = top + height - state.ImgH;
    if (overflow_y > 0) top = std::max<Coordinate>(0, top - overflow_y);
    const Coordinate overflow_x = left + width - state.ImgW;
    if (overflow_x > 0) left = std::max<Coordinate>(0, left - overflow_x);
}

void DrawLegend(RecordingCanvas& canvas, const tmap& map, const LiveOptions& o, const RenderState& state) {
    // Positions are percentages of the picture size.
    Coordinate top = RoundToInt32(o.LegendPos.FromTop / 100.0 * state.ImgH);
    Coordinate left = RoundToInt32(o.LegendPos.FromLeft / 100.0 * state.ImgW);
    // With FontSize 8 the swatch is 12 high and 36 wide, and the rows are 18 apart.
    const Coordinate h = RoundToInt32(o.FontSize * 1.5);
    const Coordinate w = RoundToInt32(3.0 * static_cast<double>(h));
    const Coordinate step = RoundToInt32(static_cast<double>(h) * 1.5);
    const std::array<KeyRow, 5> rows = KeyRows(map, o, state);

    // Every row is measured before the key is placed, so its size covers the widest label and the
    // tallest line, in the font DrawMap set.
    Coordinate text_width = 0, row_height = h;
    for (const KeyRow& row : rows) {
        const TextMetrics extent = canvas.TextExtent(row.text);
        text_width = std::max<Coordinate>(text_width, extent.cx);
        row_height = std::max<Coordinate>(row_height, extent.cy);
    }
    // The key is four steps plus one row high, and as wide as the swatch, a gap of FontSize and
    // the widest text.
    KeepKeyInside(left, top, w + o.FontSize + text_width, 4 * step + row_height, state);

    for (const KeyRow& row : rows) {
        canvas.SetBrush({row.colour, true});
        canvas.Rectangle(SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(left + w),
                         SaturateToInt32(top + h));
        // A clear brush gives the label text no opaque background.
        canvas.SetBrush({kWhite, false});
        canvas.TextOut(SaturateToInt32(left + w + o.FontSize), SaturateToInt32(top), row.text);
        top += step;
    }
}

void DrawMap(RecordingCanvas& canvas, tmap& map, const LiveOptions& o, const RenderState& state) {
    ComputeRegionTotals(map);
    // The map font is set before anything is measured. The background rectangle uses the general
    // pen, so it gets an outline LineWidth wide.
    canvas.SetFont({"Arial", o.FontSize, false});
    const PenOp other_pen{o.LineWidth, kBlack, true};
    canvas.SetPen(other_pen);
    canvas.SetBrush({o.BackgroundColor, true});
    canvas.Rectangle(0, 0, state.ImgW, state.ImgH);

    auto device_points = [&](const tpoly& poly) {
        std::vector<DevicePoint> points;
        points.reserve(poly.points.size());
        // Takes every stored point but the last; the surface closes the polygon.
        for (std::size_t k = 0; k + 1 < poly.points.size(); ++k)
            points.push_back(MapToDeviceRounded(poly.points[k], map, o, state));
        return points;
    };

    // All fills are drawn first and all dots and labels second, so no later polygon covers a label
    // drawn for an earlier one.
    for (int pass = 1; pass <= 2; ++pass) {
        for (std::int32_t j = 1; j <= map.numregion(); ++j) {
            // Regions are drawn in the order SizeOrder lists; an entry outside 1..n is skipped
            // rather than read.
            const std::int32_t r = map.region(j).SizeOrder;
            if (r < 1 || r > map.numregion()) continue;
            const tregion& region = map.region(r);
            for (std::int32_t k = 1; k <= region.numpoly(); ++k) {
                const tpoly& poly = region.polys[static_cast<std::size_t>(k - 1)];
                // Written as a negation so that a NaN area, like a zero one, is skipped.
                if (!(std::fabs(poly.PolArea) > 0)) continue;
                if (pass == 1) {
                    canvas.SetBrush({map.HasScores ? region.RegColor : kWhite, true});
                    // A negative RegLineWidth gives the region an invisible outline.
                    canvas.SetPen({o.RegLineWidth, o.RegLineColor, o.RegLineWidth >= 0});
                    canvas.Polygon(device_points(poly));
                    // The general pen is restored after each polygon for the dots, the key and the
                    // next fill; SetPen records only an actual change.
                    canvas.SetPen(other_pen);
                    continue;
                }
                const DevicePoint c = MapToDeviceRounded(poly.showcentroid, map, o, state);
                // Each dot is 6 units across, centred on the point and outlined with the general
                // pen.
                auto dot = [&](DevicePoint at, TColor colour) {
                    canvas.SetBrush({colour, true});
                    canvas.Ellipse(
                        SaturateToInt32(Coordinate{at.x} - 3), SaturateToInt32(Coordinate{at.y} - 3),
                        SaturateToInt32(Coordinate{at.x} + 3), SaturateToInt32(Coordinate{at.y} + 3));
                };
                if (o.DotCentroids) dot(c, kRed);
                // The blue dot on a region's first polygon is drawn after the red one, so it
                // covers it.
                if (o.DotCentroids1 && k == 1) dot(c, kBlue);
                if (o.DotPolyStarts && poly.numpoint() > 1)
                    dot(MapToDeviceRounded(poly.points[0], map, o, state), kRed);
                const bool any_label = o.NumberRegions || o.ShowScores || o.ShowNames;
                // A region's first polygon is always labelled; others only when larger than
                // LabelSubRegionPercent of the region's area, so with 10 and a region area of 500,
                // an area above 50.
                if (any_label &&
                    (k == 1 || std::fabs(poly.PolArea) > o.LabelSubRegionPercent * region.RegArea / 100)) {
                    std::u16string text;
                    std::string storage;
                    // One label per polygon, chosen in order: score, name, number. When none
                    // applies the text is empty and TextOut records nothing.
                    if (map.HasScores && o.ShowScores)
                        text = Ascii16(FormatScore(region.RawScore, o.ScoreNDec));
                    else if (o.ShowNames)
                        text = DisplayUtf16(ShownName(region.regname, storage));
                    else if (o.NumberRegions)
                        text = Ascii16(std::to_string(r));
                    const TextMetrics extent = canvas.TextExtent(text);
                    // NumberRegionPatch gives the label a solid white background.
                    canvas.SetBrush({kWhite, o.NumberRegionPatch});
                    // Centred on the label point; the halves are integer divisions, rounded toward
                    // zero.
                    canvas.TextOut(SaturateToInt32(Coordinate{c.x} - extent.cx / 2),
                                   SaturateToInt32(Coordinate{c.y} - extent.cy / 2), text);
                }
            }
        }
    }

    // RGB scores get no key, because their colours come from no scale.
    if (o.ShowLegend && map.HasScores && !o.RGBScores) DrawLegend(canvas, map, o, state);

    if (!o.Title.empty()) {
        canvas.SetBrush({kWhite, false});
        const std::u16string title = DisplayUtf16(o.Title);
        // The title is centred with an extent measured in the map font, which is still in force
        // here; the bold title font, 4/3 of the size (8 gives 10), is set only afterwards.
        const TextMetrics extent = canvas.TextExtent(title);
        canvas.SetFont({"Arial", o.FontSize * 4 / 3, true});
        canvas.TextOut(SaturateToInt32(Coordinate{RoundToInt32(o.TitlePos.FromLeft / 100.0 * state.ImgW)} -
                                       extent.cx / 2),
                       SaturateToInt32(Coordinate{RoundToInt32(o.TitlePos.FromTop / 100.0 * state.ImgH)} -
                                       extent.cy / 2),
                       title);
    }
}

} // namespace

std::int32_t RoundToInt32(double value) {
    // NaN and out-of-range values are handled before the cast, because casting them to int32 is
    // undefined.
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    // 2147483647.0 equals INT32_MAX exactly, so anything at or above it saturates.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

DevicePointF MapToDevice(const tmappoint& point, const tmap& map, const LiveOptions& o,
                         const RenderState& state) {
    // u and v run from 0 to 1 across the map; v counts down from the top, so device y grows
    // downward.
    const double u = (point.x - map.MapMinX) / SafeExtent(map.ExtentX);
    const double v = (map.MapMaxY - point.y) / SafeExtent(map.ExtentY);
    // Each axis bends quadratically: with xDistort 20, u = 1 lands at 1.2 times the undistorted
    // width and u = 0.5 at 0.55 times it.
    return {o.SpaceAround + state.ScaleX * map.ExtentX * u * (o.xDistort / 100.0 * u + 1),
            o.SpaceAround + state.ScaleY * map.ExtentY * v * (1 - o.yDistort / 100.0 * v)};
}

DevicePoint MapToDeviceRounded(const tmappoint& point, const tmap& map, const LiveOptions& o,
                               const RenderState& state) {
    const DevicePointF p = MapToDevice(point, map, o, state);
    return {RoundToInt32(p.x), RoundToInt32(p.y)};
}

tmappoint DeviceToMap(double px, double py, const tmap& map, const LiveOptions& o, const RenderState& state) {
    // Starts from the undistorted inverse; the loop then corrects for the distortion.
    double x = map.MapMinX + (px - o.SpaceAround) / state.ScaleX;
    double y = map.MapMaxY - (py - o.SpaceAround) / state.ScaleY;
    // Finite differences use a step of 1/300 of each extent. Each device coordinate depends on one
    // map coordinate only, so x and y are corrected separately.
    const double dx = std::fabs(map.ExtentX) / 300, dy = std::fabs(map.ExtentY) / 300;
    for (int step = 0; step < 10; ++step) {
        const DevicePointF p0 = MapToDevice({x, y}, map, o, state);
        const DevicePointF p1 = MapToDevice({x + dx, y + dy}, map, o, state);
        // A flat axis (no extent, or a distortion that folds the map) has no slope to step along.
        const double slope_x = dx != 0 ? (p1.x - p0.x) / dx : 0;
        const double slope_y = dy != 0 ? (p1.y - p0.y) / dy : 0;
        // A Newton-like step along the measured slope; a zero or non-finite slope leaves that
        // coordinate unchanged.
        if (slope_x != 0 && std::isfinite(slope_x)) x -= (p0.x - px) / slope_x;
        if (slope_y != 0 && std::isfinite(slope_y)) y -= (p0.y - py) / slope_y;
    }
    return {x, y};
}

TColor ScaleColor(double s, double low, double mid, double high, const LiveOptions& o) {
    const TColor low_colour = o.UseGreys ? o.LowGrey : o.LowColor;
    const TColor mid_colour = o.UseGreys ? o.MidGrey : o.MidColor;
    const TColor high_colour = o.UseGreys ? o.HighGrey : o.HighColor;
    TColor from, to;
    double t;
    if (mid > s) {
        // Below mid, t runs from low to mid; when mid is not above low, t = 1 gives the mid
        // colour.
        t = mid > low ? (s - low) / (mid - low) : 1;
        from = low_colour, to = mid_colour;
    } else {
        // At or above mid, t runs from mid to high: 0, 50, 100 with s = 75 gives t = 0.5. When
        // high is not above mid, t = 0 gives the mid colour.
        t = high > mid ? (s - mid) / (high - mid) : 0;
        from = mid_colour, to = high_colour;
    }
    // A NaN score fails mid > s and lands in the upper segment, where t = 0 gives the mid colour.
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, 0.0, 1.0);
    return Interpolate(from, to, t);
}

std::string FormatScore(double x, std::int32_t decimals) {
    // Decimals are clamped to 0..30, and a non-finite value is printed as 0.
    const int ndec = std::clamp(decimals, 0, 30);
    if (!std::isfinite(x)) x = 0;
    const bool negative = std::signbit(x);
    // 18 significant digits: d.ddddddddddddddddde+XX
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, 17);
    std::string digits;
    int exponent = 0;
    if (ec == std::errc()) {
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        const auto e = text.find('e');
        for (char c : text.substr(0, e))
            if (c != '.') digits += c;
        // Skips a leading '+', which from_chars does not accept.
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                        exponent);
    } else {
        digits = "0";
    }
    // value = 0.digits * 10^(exponent + 1); keep the digits in front of the cut.
    const long keep = static_cast<long>(exponent) + 1 + ndec;
    std::string kept;
    bool round_up = false;
    const long count = static_cast<long>(digits.size());
    // keep < 0 means the value is below a tenth of the last decimal, so it rounds to 0. keep == 0
    // lets the first digit decide: 0.006 with 2 decimals becomes 0.01.
    if (x == 0 || keep < 0) {
        kept = "0";
    } else if (keep >= count) {
        // Too few digits are padded with zeros, as for 1e20 with 2 decimals.
        kept = digits + std::string(static_cast<std::size_t>(keep - count), '0');
    } else {
        kept = keep == 0 ? "0" : digits.substr(0, static_cast<std::size_t>(keep));
        round_up = digits[static_cast<std::size_t>(keep)] >= '5';
    }
    // The carry runs left through nines: 999 becomes 1000.
    if (round_up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    const auto first = kept.find_first_not_of('0');
    kept = first == std::string::npos ? "0" : kept.substr(first);
    // A zero result drops the sign, so -0.001 with 2 decimals prints 0.00.
    const bool zero = kept == "0";
    // Left-padded to at least one integer digit: 13 with 2 decimals becomes 013, split into 0 and
    // 13.
    if (kept.size() < static_cast<std::size_t>(ndec) + 1)
        kept = std::string(static_cast<std::size_t>(ndec) + 1 - kept.size(), '0').append(kept);
    const std::size_t integer_digits = kept.size() - static_cast<std::size_t>(ndec);
    std::string result = negative && !zero ? "-" : "";
    result.append(kept, 0, integer_digits);
    if (ndec > 0) result.append(".").append(kept, integer_digits, std::string::npos);
    return PointToComma(std::move(result));
}

void ComputeMapScale(const tmap& map, const LiveOptions& o, RenderState& state) {
    // The first measurement is taken at scale 1, so a is the map's unscaled device width,
    // distortion included.
    state.ScaleX = state.ScaleY = 1;
    const tmappoint p1{map.MapMinX, map.MapMaxY}, p2{map.MapMaxX, map.MapMinY};
    const std::int64_t a =
        std::int64_t{MapToDeviceRounded(p2, map, o, state).x} - MapToDeviceRounded(p1, map, o, state).x;
    // Example: a = 200 and DesiredWidth 600 give ScaleX 3, and yytrans 100 then gives ScaleY 3. A
    // zero or negative a keeps scale 1.
    state.ScaleX = a > 0 ? o.DesiredWidth / static_cast<double>(a) : 1;
    state.ScaleY = o.yytrans / 100.0 * state.ScaleX;
    const DevicePoint d1 = MapToDeviceRounded(p1, map, o, state);
    const DevicePoint d2 = MapToDeviceRounded(p2, map, o, state);
    // Adds a SpaceAround margin on each side, computed in 64 bits and then clamped to the 32-bit
    // range.
    const std::int64_t w = std::int64_t{d2.x} - d1.x + 2 * std::int64_t{o.SpaceAround};
    const std::int64_t h = std::llabs(std::int64_t{d1.y} - d2.y) + 2 * std::int64_t{o.SpaceAround};
    state.ImgW = static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
    state.ImgH = static_cast<std::int32_t>(std::clamp<std::int64_t>(h, INT32_MIN, INT32_MAX));
}

Picture MakeMapMetafile(tmap& map, const LiveOptions& live, RenderState& state, TextMeasurer& measurer) {
    // All drawing uses this clamped copy; `live` itself is left unchanged.
    const LiveOptions options = DrawableOptions(live);
    ColourRegions(map, options, state);
    // The extent is computed before the scale, which reads the map's extent fields through
    // MapToDevice.
    ComputeMapExtent(map);
    ComputeMapScale(map, options, state);
    RecordingCanvas canvas(state.ImgW, state.ImgH, measurer);
    // A thin black pen is recorded first, so the picture starts with a known pen.
    canvas.SetPen({0, kBlack, true});
    DrawMap(canvas, map, options, state);
    return canvas.Finish();
}

} // namespace polytint
