#pragma once
// The drawing surface: a picture that records pen, brush and font changes and the drawing operations
// in order. The same picture is written as an EMF file and played back on a QPainter.
#include "map_model.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace polytint {

struct DevicePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const DevicePoint&) const = default;
};

// Pen: width in device units (0 = thinnest line), colour; invisible when !visible.
struct PenOp {
    std::int32_t width = 0;
    TColor color = 0;
    bool visible = true;
    bool operator==(const PenOp&) const = default;
};
// Brush: solid fills (and makes text backgrounds opaque in its colour); clear fills nothing.
struct BrushOp {
    TColor color = 0xFFFFFF;
    bool solid = true;
    bool operator==(const BrushOp&) const = default;
};
struct FontOp {
    std::string face = "Arial";
    std::int32_t point_size = 8;
    bool bold = false;
    bool operator==(const FontOp&) const = default;
};
struct RectangleOp {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Filled with the alternate rule and outlined; closed by the surface.
struct PolygonOp {
    std::vector<DevicePoint> points;
};
struct EllipseOp {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Text with its top-left corner at (x, y); `advances` holds the measured advance of each UTF-16 unit.
struct TextOutOp {
    std::int32_t x = 0, y = 0;
    std::u16string text;
    std::vector<std::int32_t> advances;
    std::int32_t height = 0; // measured line height
};

using PictureOp = std::variant<PenOp, BrushOp, FontOp, RectangleOp, PolygonOp, EllipseOp, TextOutOp>;

// A finished picture of width x height device units (pixels at 96 dots per inch).
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<PictureOp> ops;
};

// Font metrics in pixels at 96 dots per inch.
struct TextMetrics {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::vector<std::int32_t> advances; // one per UTF-16 unit
};

// Measures text; the Qt layer implements it with the font metrics of "Arial".
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual TextMetrics Measure(const FontOp& font, std::u16string_view text) = 0;
};

// A measurer without fonts, for headless use and tests: fixed advances proportional to the size.
class ApproximateTextMeasurer final : public TextMeasurer {
  public:
    TextMetrics Measure(const FontOp& font, std::u16string_view text) override;
};

// The value, or the nearer end of the 32-bit range.
std::int32_t SaturateToInt32(std::int64_t value);

// Pixel height of a font of `point_size` points at 96 dots per inch (8 pt -> 11).
std::int32_t FontPixelHeight(std::int32_t point_size);

// Records operations into a picture, with the current pen, brush and font; a state change is
// recorded only when it changes something.
class RecordingCanvas {
  public:
    RecordingCanvas(std::int32_t width, std::int32_t height, TextMeasurer& measurer);

    void SetPen(const PenOp& pen);
    void SetBrush(const BrushOp& brush);
    void SetFont(const FontOp& font);
    const PenOp& pen() const { return pen_; }
    const BrushOp& brush() const { return brush_; }
    const FontOp& font() const { return font_; }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void Polygon(std::vector<DevicePoint> points);
    void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    TextMetrics TextExtent(std::u16string_view text);
    void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text);

    Picture Finish() { return std::move(picture_); }

  private:
    Picture picture_;
    TextMeasurer& measurer_;
    PenOp pen_;
    BrushOp brush_;
    FontOp font_;
    bool pen_recorded_ = false, brush_recorded_ = false, font_recorded_ = false;
};

} // namespace polytint
