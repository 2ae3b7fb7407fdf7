/*
 * Decides whether a window can be shown and runs the Qt window program. RunWindow creates the
 * application, the help interaction, the text measurer and the folder places, and builds the main
 * window from them. It then passes the parsed and absolutized command-line names to the window and
 * enters the event loop.
 */
#include "startup.hpp"

#include "about_dialog.hpp"
#include "command_line.hpp"
#include "file_names.hpp"
#include "help_manual.hpp"
#include "number_format.hpp"
#include "qt_text_measurer.hpp"
#include "user_interaction.hpp"
#include "view_form.hpp"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace polytint {

bool WindowSystemAvailable(const std::vector<std::string>& args) {
    // Scanning starts at 1, past the program name, and stops one short of the end because
    // "-platform" needs a following value. rfind at position 0 is a prefix test, so
    // "offscreen:arg" also matches.
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "-platform" && args[i + 1].rfind("offscreen", 0) == 0) return false;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform && std::string(platform).rfind("offscreen", 0) == 0)
        return false;
    // A variable that is set but empty counts as absent.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

int RunWindow(int& argc, char** argv) {
    InitProcessNumberFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Polytint");
    QApplication::setApplicationDisplayName("Polytint");
    QApplication::setWindowIcon(PolytintIcon());

    DesktopInteraction interaction(
        QString::fromStdString(HelpFileFor(QCoreApplication::applicationFilePath().toStdString())));
    QtTextMeasurer measurer;
    ViewFormSetup setup;
    setup.interaction = &interaction;
    setup.measurer = &measurer;
    setup.places = FolderPlaces::FromSystem();
    setup.help_file = interaction.HelpFile();
    // _exit ends the process without atexit handlers or static destructors, so C streams are
    // flushed first.
    setup.terminate = [](int code) {
        std::fflush(nullptr);
        ::_exit(code);
    };
    ViewForm window(std::move(setup));
    // If FormCreate fails, the program ends with code 1 before the window is shown.
    if (!window.FormCreate()) return 1;

    // QApplication has taken its own options out of argv; what is left are the file names and our options.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    // A command line that cannot be used is shown, and the window opens without files.
    Result<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) interaction.ShowError(nullptr, QString::fromStdString(parsed.message()));
    // A failed parse falls back to an empty CommandLine, so no files are opened.
    const CommandLine line = parsed ? std::move(*parsed) : CommandLine{};
    // A null name becomes an empty QString.
    auto absolute = [](const std::string* name) {
        return name ? QString::fromStdString(AbsoluteFileName(*name)) : QString();
    };
    window.MapFileName = absolute(line.Map());
    window.ScoreFileName = absolute(line.ScoreFile());
    window.EMFFileName = absolute(line.PictureFile());
    window.Document().fields = line.fields;
    window.CommandLineScores = line.scores;
    window.CommandLinePictures = PictureFilesOf(line);
    // The scores copied into the window at 355 still hold the name as given, so a non-empty score
    // file name is made absolute afterwards.
    if (!line.scores.file.empty()) window.CommandLineScores.file = AbsoluteFileName(line.scores.file);
    window.show();
    return QApplication::exec();
}

} // namespace polytint
