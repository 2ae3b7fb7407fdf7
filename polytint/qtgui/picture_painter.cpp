/*
 * Replays a Picture's drawing ops onto any QPainter and renders it into a white bitmap at its own
 * size. PlayPicture keeps a current pen, brush, font and last BrushOp, which the PenOp, BrushOp
 * and FontOp ops replace. Shapes and text draw with whatever is current at that moment, so the
 * order of ops matters. The painter's state is saved first and restored at the end, so a caller's
 * painter comes back unchanged.
 */
#include "picture_painter.hpp"

#include "qt_text_measurer.hpp"

#include <QFontMetrics>
#include <QPolygon>
#include <QString>
#include <type_traits>

namespace polytint {
namespace {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Pictures larger than this are refused as bitmaps (the area alone would need gigabytes).
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

} // namespace

void PlayPicture(QPainter& painter, const Picture& picture) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Ops before the first pen, brush or font op draw with a black zero-width pen, a white brush
    // and the default FontOp's font.
    QPen pen(Qt::black, 0);
    QBrush brush(Qt::white);
    QFont font = ToQFont(FontOp{});
    BrushOp brush_op;
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    for (const auto& op : picture.ops) {
        std::visit(
            [&](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, PenOp>) {
                    if (!o.visible) {
                        pen = QPen(Qt::NoPen);
                    } else {
                        // A negative width is clamped to 0, the same zero-width pen the replay
                        // starts with.
                        pen = QPen(ToQColor(o.color), std::max(o.width, 0));
                        pen.setCapStyle(Qt::RoundCap);
                        pen.setJoinStyle(Qt::RoundJoin);
                    }
                    painter.setPen(pen);
                } else if constexpr (std::is_same_v<T, BrushOp>) {
                    // The op itself is kept because text backgrounds take their fill from its
                    // colour and solid flag.
                    brush_op = o;
                    brush = o.solid ? QBrush(ToQColor(o.color)) : QBrush(Qt::NoBrush);
                    painter.setBrush(brush);
                } else if constexpr (std::is_same_v<T, FontOp>) {
                    font = ToQFont(o);
                    painter.setFont(font);
                } else if constexpr (std::is_same_v<T, RectangleOp>) {
                    // The outline runs along the inside of the right and bottom edges, as on Windows.
                    painter.drawRect(QRectF(o.x1 + 0.5, o.y1 + 0.5, o.x2 - o.x1 - 1.0, o.y2 - o.y1 - 1.0));
                } else if constexpr (std::is_same_v<T, EllipseOp>) {
                    // The same half-pixel inset as rectangles, so an ellipse fills the same box.
                    painter.drawEllipse(QRectF(o.x1 + 0.5, o.y1 + 0.5, o.x2 - o.x1 - 1.0, o.y2 - o.y1 - 1.0));
                } else if constexpr (std::is_same_v<T, PolygonOp>) {
                    // Integer points, filled odd-even, so areas covered twice by a
                    // self-overlapping outline are left unfilled.
                    QPolygon polygon(static_cast<int>(o.points.size()));
                    for (std::size_t i = 0; i < o.points.size(); ++i)
                        polygon.setPoint(static_cast<int>(i), o.points[i].x, o.points[i].y);
                    painter.drawPolygon(polygon, Qt::OddEvenFill);
                } else if constexpr (std::is_same_v<T, TextOutOp>) {
                    const QFontMetrics metrics(font);
                    std::int64_t width = 0;
                    // The background width is the sum of the advances, in 64 bits: advances 5, 6
                    // and 7 give 18 pixels.
                    for (auto a : o.advances)
                        width += a;
                    // Only a solid current brush fills behind the text, over the op's height.
                    if (brush_op.solid)
                        painter.fillRect(QRect(o.x, o.y, static_cast<int>(width), o.height),
                                         ToQColor(brush_op.color));
                    painter.setPen(QPen(Qt::black)); // text keeps the window-text colour
                    double x = o.x;
                    // o.y is the top of the text cell; the baseline lies one font ascent below it.
                    const double baseline = o.y + metrics.ascent();
                    // Each character is drawn on its own at the recorded advances, not Qt's
                    // spacing. Characters beyond the advances list do not move x.
                    for (std::size_t i = 0; i < o.text.size(); ++i) {
                        painter.drawText(QPointF(x, baseline), QString(QChar(o.text[i])));
                        x += i < o.advances.size() ? o.advances[i] : 0;
                    }
                    // The current pen returns after the black text pen.
                    painter.setPen(pen);
                }
            },
            op);
    }
    painter.restore();
}

QImage RenderPictureImage(const Picture& picture) {
    // A non-positive side, or more than 2^28 pixels, gives a null image rather than an attempt to
    // allocate it.
    if (picture.width < 1 || picture.height < 1 ||
        std::int64_t{picture.width} * picture.height > kMaxBitmapPixels)
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // Allocation can still fail; that also gives a null image.
    if (image.isNull()) return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayPicture(painter, picture);
    // Painting is ended before the image is returned.
    painter.end();
    return image;
}

} // namespace polytint
