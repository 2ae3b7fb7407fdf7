#include "unattended_run.hpp"

#include "command_line.hpp"
#include "emf_writer.hpp"
#include "file_names.hpp"
#include "map_document.hpp"
#include "picture_formats.hpp"
#include "picture_painter.hpp"
#include "scores_by_name.hpp"

#include <cstdlib>
#include <vector>

namespace polytint {
namespace {

// Messages carry Windows line breaks; a console wants plain ones.
std::string ForConsole(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

} // namespace

bool NoDisplayAvailable(std::span<const std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-platform" || args[i] == "--platform") && i + 1 < args.size() &&
            args[i + 1] == "offscreen")
            return true;
        if (args[i] == "-platform=offscreen" || args[i] == "--platform=offscreen") return true;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
}

int RunUnattended(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                  TextMeasurer& measurer) {
    CommandLine line;
    std::string message;
    if (!ParseCommandLine(args, line, message)) {
        err << message << '\n';
        return 1;
    }
    if (line.Map() == nullptr) {
        err << kCommandLineUsage << '\n';
        return 1;
    }
    auto absolute = [](const std::string* name) { return name ? AbsoluteFileName(*name) : std::string(); };
    auto all_absolute = [](std::vector<std::string>& names) {
        for (auto& name : names)
            name = AbsoluteFileName(name);
    };
    // Further arguments are ignored, as the window does.
    const std::string map_file = absolute(line.Map());
    const std::string score_file = absolute(line.ScoreFile());
    const std::string picture_file = absolute(line.PictureFile());
    for (auto* names : {&line.bmp_files, &line.png_files, &line.svg_files, &line.pdf_files})
        all_absolute(*names);

    MapDocument document;
    document.fields = line.fields;
    try {
        if (!LoadMapIntoDocument(document, map_file, &out, message)) {
            err << ForConsole(message) << '\n';
            return 1;
        }
        if (!document.LoadNotice.empty()) err << ForConsole(document.LoadNotice) << '\n';
    } catch (const FatalErrorException& e) {
        out << "Error: " << e.what() << '\n';
        return 1;
    }

    int code = 0;
    auto report = [&](const std::string& text) {
        err << ForConsole(text) << '\n';
        code = 1;
    };
    if (!score_file.empty()) {
        const std::string name = ResolveFileNameCase(ChangeFileExt(score_file, ".txt"));
        if (!LoadScoresIntoDocument(document, name, message)) report(message);
    } else if (line.scores.kind != ScoresByNameSource::Kind::None) {
        const std::string file = AbsoluteFileName(line.scores.file);
        KeyedScores scores;
        std::vector<std::string> notes;
        const bool read =
            line.scores.kind == ScoresByNameSource::Kind::Har
                ? ReadHarScores(file, line.scores.item, scores, message)
                : ReadCsvScores(file, line.scores.item, line.scores.key_column, scores, message);
        if (!read || !LoadScoresByNameIntoDocument(document, scores, notes, message))
            report(message);
        else
            for (const auto& note : notes)
                err << ForConsole(note) << '\n';
    }
    const bool any_picture = !picture_file.empty() || !line.bmp_files.empty() || !line.png_files.empty() ||
                             !line.svg_files.empty() || !line.pdf_files.empty();
    if (!any_picture) return code;

    RedrawDocument(document, measurer);
    const Picture& picture = document.MF;
    if (!picture_file.empty() && !WriteEmfFile(picture, ChangeFileExt(picture_file, ".EMF"), message))
        report(message);
    if (!line.bmp_files.empty()) {
        const QImage bitmap = RenderPictureImage(picture);
        for (const auto& file : line.bmp_files)
            if (!SaveBmpFile(bitmap, file, message)) report(message);
    }
    if (!line.png_files.empty()) {
        // --size fits the picture into the box as the window does; without it, the bitmap's size.
        const QSize size = line.png_size
                               ? FitPictureSize(picture, QSize(line.png_size->width, line.png_size->height))
                               : QSize(picture.width, picture.height);
        const QImage image = RenderPictureImageAt(picture, size);
        for (const auto& file : line.png_files)
            if (!SavePngFile(image, file, message)) report(message);
    }
    for (const auto& file : line.svg_files)
        if (!SaveSvgFile(picture, file, message)) report(message);
    for (const auto& file : line.pdf_files)
        if (!SavePdfFile(picture, file, message)) report(message);
    return code;
}

} // namespace polytint
