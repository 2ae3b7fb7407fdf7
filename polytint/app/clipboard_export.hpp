#pragma once
// Pictures on the clipboard: the metafile as "image/emf" and "image/x-emf", the bitmap as "image/bmp"
// and "image/png" (and as an image for Qt programs).
#include <QByteArray>
#include <QImage>

namespace polytint {

void PutMetafileOnClipboard(const QByteArray& emf_bytes);
void PutBitmapOnClipboard(const QImage& image, const QByteArray& bmp_bytes);

} // namespace polytint
