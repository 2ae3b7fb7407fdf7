/*
 * Records drawing into a Picture: RecordingCanvas appends each shape and text call as an op in
 * call order, and records pen, brush and font changes only when they differ from the last one
 * recorded. Text ops carry advances measured at recording time with the current font, through the
 * TextMeasurer the canvas holds by reference, so the measurer must outlive the canvas.
 * ApproximateTextMeasurer gives fixed advances without any font.
 */
#include "picture.hpp"

#include <algorithm>
#include <cmath>

namespace polytint {

std::int32_t SaturateToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t FontPixelHeight(std::int32_t point_size) {
    // Rounds to nearest, halves away from zero: 8 pt gives 10.67, so 11.
    return SaturateToInt32(std::llround(point_size * 96.0 / 72.0));
}

TextMetrics ApproximateTextMeasurer::Measure(const FontOp& font, std::u16string_view text) {
    const std::int64_t px = FontPixelHeight(font.point_size);
    TextMetrics m;
    // Integer division: an 11 px font gives 55 / 9 = 6 per unit, or 66 / 9 = 7 when bold, and
    // never less than 1.
    const std::int32_t advance = SaturateToInt32(std::max<std::int64_t>(1, px * (font.bold ? 6 : 5) / 9));
    m.advances.assign(text.size(), advance);
    m.cx = SaturateToInt32(std::int64_t{advance} * static_cast<std::int64_t>(text.size()));
    // An 11 px font gives 12.65, so a line height of 13.
    m.cy = SaturateToInt32(std::llround(static_cast<double>(px) * 1.15));
    return m;
}

RecordingCanvas::RecordingCanvas(std::int32_t width, std::int32_t height, TextMeasurer& measurer)
    : measurer_(measurer) {
    picture_.width = width;
    picture_.height = height;
}

void RecordingCanvas::SetPen(const PenOp& pen) {
    // The first call is recorded even when it equals the default-constructed pen.
    if (pen_recorded_ && pen == pen_) return;
    pen_ = pen;
    pen_recorded_ = true;
    picture_.ops.emplace_back(pen);
}

void RecordingCanvas::SetBrush(const BrushOp& brush) {
    if (brush_recorded_ && brush == brush_) return;
    brush_ = brush;
    brush_recorded_ = true;
    picture_.ops.emplace_back(brush);
}

void RecordingCanvas::SetFont(const FontOp& font) {
    if (font_recorded_ && font == font_) return;
    font_ = font;
    font_recorded_ = true;
    picture_.ops.emplace_back(font);
}

void RecordingCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    picture_.ops.emplace_back(RectangleOp{x1, y1, x2, y2});
}

void RecordingCanvas::Polygon(std::vector<DevicePoint> points) {
    picture_.ops.emplace_back(PolygonOp{std::move(points)});
}

void RecordingCanvas::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    picture_.ops.emplace_back(EllipseOp{x1, y1, x2, y2});
}

TextMetrics RecordingCanvas::TextExtent(std::u16string_view text) {
    return measurer_.Measure(font_, text);
}

void RecordingCanvas::TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
    // Empty text records nothing and is not measured.
    if (text.empty()) return;
    TextMetrics metrics = measurer_.Measure(font_, text);
    picture_.ops.emplace_back(TextOutOp{x, y, std::u16string(text), std::move(metrics.advances), metrics.cy});
}

} // namespace polytint
