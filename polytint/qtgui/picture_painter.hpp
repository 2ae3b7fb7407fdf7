#pragma once
// Plays a Picture on a QPainter: the screen and bitmaps.
#include "picture.hpp"

#include <QImage>
#include <QPainter>
#include <string>

namespace polytint {

// Draws the picture's operations in order, in picture units (scale the painter to fit it elsewhere).
void PlayPicture(QPainter& painter, const Picture& picture);

// The picture at its own size on a white image; a null image when the size is unusable.
QImage RenderPictureImage(const Picture& picture);

} // namespace polytint
