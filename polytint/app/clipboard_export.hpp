#pragma once
// Pictures on the clipboard: the metafile as "image/emf" and "image/x-emf" with the same picture as
// "image/png", the bitmap as "image/bmp" and "image/png"; both also as an image for Qt programs.
#include <QByteArray>
#include <QImage>

namespace polytint {

void PutMetafileOnClipboard(const QByteArray& emf_bytes, const QImage& picture);
void PutBitmapOnClipboard(const QImage& image, const QByteArray& bmp_bytes);

} // namespace polytint
