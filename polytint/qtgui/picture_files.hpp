#pragma once
// The pictures a command line asks for besides PICTURE's EMF (--bmp, --png with --size, --svg, --pdf),
// written the same way by the unattended run and by the window started with them.
#include "command_line.hpp"
#include "picture.hpp"
#include "status.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace polytint {

struct PictureFiles {
    std::vector<std::string> bmp, png, svg, pdf;
    std::optional<PictureSize> png_size;

    [[nodiscard]] bool empty() const { return bmp.empty() && png.empty() && svg.empty() && pdf.empty(); }
};

// The command line's pictures, their names made absolute against the current folder.
PictureFiles PictureFilesOf(const CommandLine& line);

// Writes each picture in the order BMP, PNG, SVG, PDF. A failure goes to `on_failure`, which says
// whether to go on with the others. BMP files are the picture at its own size; PNG files too, or fitted
// into --size as the window fits it.
void WritePictureFiles(const Picture& picture, const PictureFiles& files,
                       const std::function<bool(const Status&)>& on_failure);

} // namespace polytint
