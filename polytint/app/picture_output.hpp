#pragma once
// The window's uses of a finished picture besides saving it: painting it scaled into the bitmap on
// screen, and the EMF and BMP file bytes that go on the clipboard.
#include "picture.hpp"

#include <QByteArray>
#include <QImage>
#include <QRect>

class QPainter;

namespace polytint {

// Draws the picture stretched into `target`.
void PaintPicture(QPainter& painter, const Picture& picture, const QRect& target);

// The bytes of the EMF or BMP file the Save commands write; empty when they cannot be made.
QByteArray EmfFileBytes(const Picture& picture);
QByteArray BmpFileBytes(const QImage& image);

} // namespace polytint
