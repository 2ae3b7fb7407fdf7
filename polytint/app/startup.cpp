#include "startup.hpp"

#include "about_dialog.hpp"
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
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "-platform" && args[i + 1].rfind("offscreen", 0) == 0) return false;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && std::string(platform).rfind("offscreen", 0) == 0)
        return false;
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

    DesktopInteraction interaction(QString::fromStdString(HelpFileFor(QCoreApplication::applicationFilePath().toStdString())));
    QtTextMeasurer measurer;
    ViewFormSetup setup;
    setup.interaction = &interaction;
    setup.measurer = &measurer;
    setup.places = FolderPlaces::FromSystem();
    setup.help_file = interaction.HelpFile();
    setup.terminate = [](int code) {
        std::fflush(nullptr);
        ::_exit(code);
    };
    ViewForm window(std::move(setup));
    if (!window.FormCreate()) return 1;

    // QApplication has taken its own options out of argv; what is left are the file names.
    QString* names[] = {&window.MapFileName, &window.ScoreFileName, &window.EMFFileName};
    for (int i = 1; i < argc && i <= 3; ++i)
        *names[i - 1] = QString::fromStdString(AbsoluteFileName(QString::fromLocal8Bit(argv[i]).toStdString()));
    window.show();
    return QApplication::exec();
}

} // namespace polytint
