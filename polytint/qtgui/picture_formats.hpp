#pragma once
// The picture as BMP, PNG, SVG and PDF files, drawn by the same PlayPicture as the screen, so every
// output shows the same picture. SVG and PDF keep text as text. Each file is made in memory and written
// through WriteWholeFile, the one way Polytint replaces a file; a failure is a write error
// "Cannot write file NAME" (with the system's reason where it gave one).
#include "picture.hpp"
#include "status.hpp"

#include <QImage>
#include <QSize>
#include <string>

namespace polytint {

// The largest size of the picture's proportions that fits `box` (one side fills it), as the window
// fits the picture; an empty size when either is empty.
QSize FitPictureSize(const Picture& picture, const QSize& box);

// The picture scaled to `size` pixels on a white image; a null image when the size is unusable.
QImage RenderPictureImageAt(const Picture& picture, const QSize& size);

// A Windows bitmap of the image.
Status SaveBmpFile(const QImage& image, const std::string& file_name);
Status SavePngFile(const QImage& image, const std::string& file_name);
// An SVG of the picture's size in pixels (96 dots per inch).
Status SaveSvgFile(const Picture& picture, const std::string& file_name);
// A one-page PDF whose page is the picture's size at 96 dots per inch, without margins.
Status SavePdfFile(const Picture& picture, const std::string& file_name);

} // namespace polytint
