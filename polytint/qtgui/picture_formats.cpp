/*
 * Writes the picture as raster or vector files and renders scaled bitmaps. Every save builds the
 * whole file in a QByteArray and hands it to WriteWholeFile through WriteBytes. An empty buffer
 * becomes the write error there, so an unusable size, a null image or a failed encoder all give
 * the same message. SVG and PDF paint through PaintOnWhite; raster images come from
 * RenderPictureImage or RenderPictureImageAt.
 */
#include "picture_formats.hpp"

#include "file_names.hpp"
#include "picture_painter.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace polytint {
namespace {

// One picture pixel is 72/96 of a point on the PDF page.
constexpr int kDotsPerInch = 96;
// As for bitmaps: a picture larger than this would need gigabytes.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

bool UsableSize(int width, int height) {
    // The product is taken in 64 bits: 50000×50000 would overflow int, but here it is compared and
    // refused.
    return width > 0 && height > 0 && std::int64_t{width} * height <= kMaxPixels;
}

// Empty bytes mean the picture could not be encoded.
Status WriteBytes(const QByteArray& bytes, const std::string& file_name) {
    if (bytes.isEmpty()) return Status::WriteError("Cannot write file " + file_name);
    return WriteWholeFile(file_name,
                          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Status SaveImageFile(const QImage& image, const std::string& file_name, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Any failed step leaves bytes empty, even after a partial save, so WriteBytes reports an
    // error instead of writing a partial file.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) bytes.clear();
    return WriteBytes(bytes, file_name);
}

void PaintOnWhite(QPaintDevice& device, const Picture& picture) {
    QPainter painter(&device);
    // PlayPicture only draws the ops, so the white ground under them is laid first.
    painter.fillRect(QRect(0, 0, picture.width, picture.height), Qt::white);
    PlayPicture(painter, picture);
}

} // namespace

QSize FitPictureSize(const Picture& picture, const QSize& box) {
    // Any non-positive side of the picture, or an empty box, gives an empty size.
    if (picture.width <= 0 || picture.height <= 0 || box.isEmpty()) return {};
    const double W = picture.width;
    const double H = picture.height;
    // The wider shape fills the width: 300×600 in 400×400 has ratio 0.5 below 1, so it takes the
    // height branch and gives 200×400. max(1, …) keeps a thin side at least one pixel.
    if (W / H > static_cast<double>(box.width()) / box.height())
        return {box.width(), std::max(1, static_cast<int>(std::nearbyint(H * box.width() / W)))};
    return {std::max(1, static_cast<int>(std::nearbyint(W * box.height() / H))), box.height()};
}

QImage RenderPictureImageAt(const Picture& picture, const QSize& size) {
    if (!UsableSize(picture.width, picture.height) || !UsableSize(size.width(), size.height())) return {};
    // At the picture's own size this is the same unscaled bitmap the BMP files use.
    if (size == QSize(picture.width, picture.height)) return RenderPictureImage(picture);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    // Separate x and y factors map picture coordinates onto the image, so a size not fitted to the
    // proportions stretches the picture.
    painter.scale(static_cast<double>(size.width()) / picture.width,
                  static_cast<double>(size.height()) / picture.height);
    PlayPicture(painter, picture);
    // Painting is ended before the image is returned, so all drawing has reached it.
    painter.end();
    return image;
}

Status SaveBmpFile(const QImage& image, const std::string& file_name) {
    return SaveImageFile(image, file_name, "BMP");
}

Status SavePngFile(const QImage& image, const std::string& file_name) {
    return SaveImageFile(image, file_name, "PNG");
}

Status SaveSvgFile(const Picture& picture, const std::string& file_name) {
    QByteArray bytes;
    if (UsableSize(picture.width, picture.height)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(picture.width, picture.height));
        // Size and view box both use picture pixels, so one SVG unit is one picture pixel.
        svg.setViewBox(QRect(0, 0, picture.width, picture.height));
        svg.setResolution(kDotsPerInch);
        svg.setTitle("Polytint map");
        PaintOnWhite(svg, picture);
    }
    // An unusable size leaves bytes empty, which WriteBytes reports as a write error.
    return WriteBytes(bytes, file_name);
}

Status SavePdfFile(const Picture& picture, const std::string& file_name) {
    QByteArray bytes;
    if (UsableSize(picture.width, picture.height)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kDotsPerInch);
        pdf.setCreator("Polytint");
        // 960 pixels wide gives 960 × 72 / 96 = 720 points, a page ten inches wide; ExactMatch
        // keeps that size.
        const QPageSize page(
            QSizeF(picture.width * 72.0 / kDotsPerInch, picture.height * 72.0 / kDotsPerInch),
            QPageSize::Point, QString(), QPageSize::ExactMatch);
        // Zero margins put the picture's origin at the page corner.
        pdf.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        PaintOnWhite(pdf, picture);
    }
    return WriteBytes(bytes, file_name);
}

} // namespace polytint
