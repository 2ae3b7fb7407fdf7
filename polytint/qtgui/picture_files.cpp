/*
 * Turns a parsed command line into the pictures to write and writes them. PictureFilesOf copies
 * the four name lists, each made absolute, and the PNG size. WritePictureFiles renders each raster
 * form once and saves it to every file of that form, stopping when on_failure returns false.
 */
#include "picture_files.hpp"

#include "file_names.hpp"
#include "picture_formats.hpp"
#include "picture_painter.hpp"

namespace polytint {
namespace {

std::vector<std::string> AbsoluteFileNames(std::vector<std::string> names) {
    for (auto& name : names)
        name = AbsoluteFileName(name);
    return names;
}

} // namespace

PictureFiles PictureFilesOf(const CommandLine& line) {
    PictureFiles files;
    files.bmp = AbsoluteFileNames(line.bmp_files);
    files.png = AbsoluteFileNames(line.png_files);
    files.svg = AbsoluteFileNames(line.svg_files);
    files.pdf = AbsoluteFileNames(line.pdf_files);
    files.png_size = line.png_size;
    return files;
}

void WritePictureFiles(const Picture& picture, const PictureFiles& files,
                       const std::function<bool(const Status&)>& on_failure) {
    // False when the writing stops here.
    auto went = [&](const Status& status) { return status || on_failure(status); };
    if (!files.bmp.empty()) {
        // Rendered once, and only when at least one BMP file is asked for.
        const QImage bitmap = RenderPictureImage(picture);
        for (const auto& file : files.bmp)
            if (!went(SaveBmpFile(bitmap, file))) return;
    }
    if (!files.png.empty()) {
        // A 1000×500 picture with a 400×400 size fits to 400×200; without a size the PNG keeps the
        // picture's own size.
        const QSize size = files.png_size
                               ? FitPictureSize(picture, QSize(files.png_size->width, files.png_size->height))
                               : QSize(picture.width, picture.height);
        const QImage image = RenderPictureImageAt(picture, size);
        for (const auto& file : files.png)
            if (!went(SavePngFile(image, file))) return;
    }
    // SVG and PDF are drawn afresh for each file, from the picture's ops.
    for (const auto& file : files.svg)
        if (!went(SaveSvgFile(picture, file))) return;
    for (const auto& file : files.pdf)
        if (!went(SavePdfFile(picture, file))) return;
}

} // namespace polytint
