/*
 * Runs the command-line steps without a window: parse the arguments, load the map into a
 * MapDocument, load scores from a SCORES file or by region name, then redraw and write the EMF and
 * any other picture formats. Most messages go to `err` with Windows line breaks reduced to plain
 * ones, while fatal errors go to `out` after "Error: ". A failed parse or map load ends the run at
 * once with 1. A failed score load or picture write only sets the result to 1, so the later steps
 * still run. RunUnattended wraps the steps so a FatalErrorException also ends as a fatal error
 * with 1.
 */
#include "unattended_run.hpp"

#include "command_line.hpp"
#include "emf_writer.hpp"
#include "file_names.hpp"
#include "map_document.hpp"
#include "picture_files.hpp"
#include "scores_by_name.hpp"

#include <cstdlib>
#include <vector>

namespace polytint {
namespace {

// Messages carry Windows line breaks; a console wants plain ones.
std::string ForConsole(std::string text) {
    // Only a '\r' directly followed by '\n' is dropped, so "a\r\nb\r" becomes "a\nb\r" and a lone
    // carriage return is kept.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// The steps of the run; the map utilities' programming errors come out as exceptions.
int RunSteps(std::span<const std::string> args, std::ostream& out, std::ostream& err,
             TextMeasurer& measurer) {
    // A parse failure has no document to report into, so its message goes straight to `err`.
    const Result<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) {
        err << parsed.message() << '\n';
        return 1;
    }
    const CommandLine& line = *parsed;
    // A command line that parsed but names no map gets the usage text instead of a run.
    if (line.Map() == nullptr) {
        err << kCommandLineUsage << '\n';
        return 1;
    }
    // Further arguments are ignored, as the window does.
    const std::string map_file = AbsoluteFileName(*line.Map());
    // An empty string stands for "no SCORES argument", and later steps test it with empty().
    const std::string score_file = line.ScoreFile() ? AbsoluteFileName(*line.ScoreFile()) : std::string();
    const std::string picture_file =
        line.PictureFile() ? AbsoluteFileName(*line.PictureFile()) : std::string();
    const PictureFiles pictures = PictureFilesOf(line);

    MapDocument document;
    // The command-line fields are copied in before the load, so they are already in the document
    // when the map is loaded.
    document.fields = line.fields;
    if (const Status loaded = LoadMapIntoDocument(document, map_file, &out); !loaded) {
        // Fatal errors are printed as the exception handler in RunUnattended prints them, on `out`
        // with "Error: "; other load failures go to `err` like the window's messages.
        if (loaded.kind() == ErrorKind::Fatal)
            out << "Error: " << loaded.message() << '\n';
        else
            err << ForConsole(loaded.message()) << '\n';
        return 1;
    }
    // A load notice is informational: it is printed but leaves the result at 0.
    if (!document.LoadNotice.empty()) err << ForConsole(document.LoadNotice) << '\n';

    int code = 0;
    // Failures after the map is loaded go through here: each is printed and sets the result to 1,
    // but the run goes on, so unreadable scores still leave an unshaded picture to write.
    auto report = [&](const Status& status) {
        if (status) return;
        err << ForConsole(status.message()) << '\n';
        code = 1;
    };
    if (!score_file.empty()) {
        // The SCORES file always gets the extension ".txt", whatever the command line gave.
        report(LoadScoresIntoDocument(document, ResolveFileNameCase(ChangeFileExt(score_file, ".txt"))));
    } else if (line.scores.kind != ScoresByNameSource::Kind::None) {
        const std::string file = AbsoluteFileName(line.scores.file);
        // Only the CSV reader takes a key column; a HAR source is read by item alone.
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
            // These notes are printed one per line and do not change the result.
            for (const auto& note : *notes)
                err << ForConsole(note) << '\n';
        }
    }
    // With no picture asked for, the redraw is skipped and the result reflects only the score
    // step.
    if (picture_file.empty() && pictures.empty()) return code;
    // The redraw fills document.MF, which both picture writers below read, so it must come first.
    RedrawDocument(document, measurer);
    if (!picture_file.empty()) report(WriteEmfFile(document.MF, ChangeFileExt(picture_file, ".EMF")));
    WritePictureFiles(document.MF, pictures, [&](const Status& failure) {
        report(failure);
        return true;
    });
    return code;
}

} // namespace

// Either spelling of the option counts, with the value as the next argument or after '='. A
// trailing "-platform" with nothing after it falls through to the environment check.
bool NoDisplayAvailable(std::span<const std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-platform" || args[i] == "--platform") && i + 1 < args.size() &&
            args[i + 1] == "offscreen")
            return true;
        if (args[i] == "-platform=offscreen" || args[i] == "--platform=offscreen") return true;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset, so DISPLAY="" with no WAYLAND_DISPLAY
    // means no display.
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
