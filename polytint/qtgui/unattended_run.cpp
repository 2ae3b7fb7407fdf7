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

// The steps of the run; the map utilities' programming errors come out as exceptions.
int RunSteps(std::span<const std::string> args, std::ostream& out, std::ostream& err,
             TextMeasurer& measurer) {
    const Result<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) {
        err << parsed.message() << '\n';
        return 1;
    }
    const CommandLine& line = *parsed;
    if (line.Map() == nullptr) {
        err << kCommandLineUsage << '\n';
        return 1;
    }
    auto absolute = [](const std::string* name) { return name ? AbsoluteFileName(*name) : std::string(); };
    auto all_absolute = [](std::vector<std::string> names) {
        for (auto& name : names)
            name = AbsoluteFileName(name);
        return names;
    };
    // Further arguments are ignored, as the window does.
    const std::string map_file = absolute(line.Map());
    const std::string score_file = absolute(line.ScoreFile());
    const std::string picture_file = absolute(line.PictureFile());
    const std::vector<std::string> bmp_files = all_absolute(line.bmp_files);
    const std::vector<std::string> png_files = all_absolute(line.png_files);
    const std::vector<std::string> svg_files = all_absolute(line.svg_files);
    const std::vector<std::string> pdf_files = all_absolute(line.pdf_files);

    MapDocument document;
    document.fields = line.fields;
    if (const Status loaded = LoadMapIntoDocument(document, map_file, &out); !loaded) {
        if (loaded.kind() == ErrorKind::Fatal)
            out << "Error: " << loaded.message() << '\n';
        else
            err << ForConsole(loaded.message()) << '\n';
        return 1;
    }
    if (!document.LoadNotice.empty()) err << ForConsole(document.LoadNotice) << '\n';

    int code = 0;
    auto report = [&](const Status& status) {
        if (status) return;
        err << ForConsole(status.message()) << '\n';
        code = 1;
    };
    if (!score_file.empty()) {
        report(LoadScoresIntoDocument(document, ResolveFileNameCase(ChangeFileExt(score_file, ".txt"))));
    } else if (line.scores.kind != ScoresByNameSource::Kind::None) {
        const std::string file = AbsoluteFileName(line.scores.file);
        const Result<KeyedScores> scores =
            line.scores.kind == ScoresByNameSource::Kind::Har
                ? ReadHarScores(file, line.scores.item)
                : ReadCsvScores(file, line.scores.item, line.scores.key_column);
        if (!scores) {
            report(scores.status());
        } else if (const Result<std::vector<std::string>> notes =
                       LoadScoresByNameIntoDocument(document, *scores);
                   !notes) {
            report(notes.status());
        } else {
            for (const auto& note : *notes)
                err << ForConsole(note) << '\n';
        }
    }
    const bool any_picture = !picture_file.empty() || !bmp_files.empty() || !png_files.empty() ||
                             !svg_files.empty() || !pdf_files.empty();
    if (!any_picture) return code;

    RedrawDocument(document, measurer);
    const Picture& picture = document.MF;
    if (!picture_file.empty()) report(WriteEmfFile(picture, ChangeFileExt(picture_file, ".EMF")));
    if (!bmp_files.empty()) {
        const QImage bitmap = RenderPictureImage(picture);
        for (const auto& file : bmp_files)
            report(SaveBmpFile(bitmap, file));
    }
    if (!png_files.empty()) {
        // --size fits the picture into the box as the window does; without it, the bitmap's size.
        const QSize size = line.png_size
                               ? FitPictureSize(picture, QSize(line.png_size->width, line.png_size->height))
                               : QSize(picture.width, picture.height);
        const QImage image = RenderPictureImageAt(picture, size);
        for (const auto& file : png_files)
            report(SavePngFile(image, file));
    }
    for (const auto& file : svg_files)
        report(SaveSvgFile(picture, file));
    for (const auto& file : pdf_files)
        report(SavePdfFile(picture, file));
    return code;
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
    try {
        return RunSteps(args, out, err, measurer);
    } catch (const FatalErrorException& e) {
        // A violated internal precondition ends the run as the map utilities' fatal errors do.
        out << "Error: " << e.what() << '\n';
        return 1;
    }
}

} // namespace polytint
