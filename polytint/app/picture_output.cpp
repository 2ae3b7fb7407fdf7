/*
 * Paints a finished picture scaled into a rectangle and makes the EMF and BMP file bytes for the
 * clipboard. Both byte functions hand the ordinary file writer to BytesOfWrittenFile, which writes
 * into a temporary folder and reads the file back. Any failed step gives empty bytes.
 */
#include "picture_output.hpp"

#include "emf_writer.hpp"
#include "picture_formats.hpp"
#include "picture_painter.hpp"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>

namespace polytint {
namespace {

// The file writers write files; the clipboard needs the same bytes, so they go through a private
// scratch folder that is removed again.
QByteArray BytesOfWrittenFile(const std::function<Status(const std::string&)>& write) {
    // QTemporaryDir deletes the folder and its file when scratch goes out of scope, which happens
    // after readAll has copied the bytes.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return {};
    const QString name = scratch.filePath("clipboard.tmp");
    if (!write(name.toStdString())) return {};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

void PaintPicture(QPainter& painter, const Picture& picture, const QRect& target) {
    // A zero picture size would divide by zero in the scale factors below, so nothing is drawn.
    if (picture.width <= 0 || picture.height <= 0 || target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    // Each axis scales on its own, so the aspect ratio is not kept: a 400x300 picture in an
    // 800x450 target gets factors 2 and 1.5.
    painter.scale(static_cast<double>(target.width()) / picture.width,
                  static_cast<double>(target.height()) / picture.height);
    // The clip is given in picture units because it comes after translate and scale, so drawing
    // outside the picture stops at the target's edges.
    painter.setClipRect(0, 0, picture.width, picture.height);
    PlayPicture(painter, picture);
    painter.restore();
}

QByteArray EmfFileBytes(const Picture& picture) {
    return BytesOfWrittenFile([&](const std::string& name) { return WriteEmfFile(picture, name); });
}

QByteArray BmpFileBytes(const QImage& image) {
    return BytesOfWrittenFile([&](const std::string& name) { return SaveBmpFile(image, name); });
}

} // namespace polytint
