#include "unattended_run.hpp"

#include "emf_writer.hpp"
#include "file_names.hpp"
#include "map_document.hpp"
#include "picture_painter.hpp"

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

constexpr const char* kUsage = "Usage: polytint MAP [SCORES [PICTURE]] [--bmp FILE]";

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
    std::vector<std::string> positional;
    std::string bmp_file;
    MapFieldChoice fields;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string* value = args[i] == "--bmp"          ? &bmp_file
                             : args[i] == "--name-field" ? &fields.name_field
                             : args[i] == "--key-field"  ? &fields.key_field
                                                         : nullptr;
        if (value == nullptr) {
            positional.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            err << kUsage << '\n';
            return 1;
        }
        *value = args[++i];
    }
    if (!bmp_file.empty()) bmp_file = AbsoluteFileName(bmp_file);
    if (positional.empty()) {
        err << kUsage << '\n';
        return 1;
    }
    // Further arguments are ignored, as the window does.
    const std::string map_file = AbsoluteFileName(positional[0]);
    const std::string score_file = positional.size() > 1 ? AbsoluteFileName(positional[1]) : "";
    const std::string picture_file = positional.size() > 2 ? AbsoluteFileName(positional[2]) : "";

    MapDocument document;
    document.fields = fields;
    std::string message;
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
    if (!score_file.empty()) {
        const std::string name = ResolveFileNameCase(ChangeFileExt(score_file, ".txt"));
        if (!LoadScoresIntoDocument(document, name, message)) {
            err << ForConsole(message) << '\n';
            code = 1;
        }
    }
    if (picture_file.empty() && bmp_file.empty()) return code;

    RedrawDocument(document, measurer);
    if (!picture_file.empty() && !WriteEmfFile(document.MF, ChangeFileExt(picture_file, ".EMF"), message)) {
        err << ForConsole(message) << '\n';
        code = 1;
    }
    if (!bmp_file.empty() && !SaveBmpFile(RenderPictureImage(document.MF), bmp_file, message)) {
        err << ForConsole(message) << '\n';
        code = 1;
    }
    return code;
}

} // namespace polytint
