#pragma once
// The picture as PNG, SVG and PDF files, drawn by the same PlayPicture as the screen and the bitmap, so
// every output shows the same picture. SVG and PDF keep text as text. Each file is made in memory and
// written through WriteWholeFile, the one way Polytint replaces a file; on failure `message` is
// "Cannot write file NAME".
#include "picture.hpp"

#include <QImage>
#include <QSize>
#include <string>

namespace polytint {

// The largest size of the picture's proportions that fits `box` (one side fills it), as the window
// fits the picture; an empty size when either is empty.
QSize FitPictureSize(const Picture& picture, const QSize& box);

// The picture scaled to `size` pixels on a white image; a null image when the size is unusable.
QImage RenderPictureImageAt(const Picture& picture, const QSize& size);

[[nodiscard]] bool SavePngFile(const QImage& image, const std::string& file_name, std::string& message);
// An SVG of the picture's size in pixels (96 dots per inch).
[[nodiscard]] bool SaveSvgFile(const Picture& picture, const std::string& file_name, std::string& message);
// A one-page PDF whose page is the picture's size at 96 dots per inch, without margins.
[[nodiscard]] bool SavePdfFile(const Picture& picture, const std::string& file_name, std::string& message);

} // namespace polytint
