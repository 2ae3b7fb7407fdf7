// Polytint. With a display it opens its window (arguments: map, scores, picture; given all three, or
// picture options, it writes the pictures and closes). Without one, or with "-platform offscreen", every run
// is unattended: `polytint MAP SCORES PICTURE` loads the map, shades it by the scores and writes the picture,
// reporting to the console.
#include "command_line_options.hpp"
#include "headless_messages.hpp"
#include "number_format.hpp"
#include "qt_text_measurer.hpp"
#include "startup.hpp"
#include "unattended_run.hpp"

#include <QGuiApplication>
#include <QStringList>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int RunWithoutWindow(int argc, char** argv) {
    // Without a display Qt would abort; fonts only need the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    polytint::FilterHeadlessNoise();
    QGuiApplication app(argc, argv);
    polytint::InitProcessNumberFormat();

    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());

    polytint::QtTextMeasurer measurer;
    const int code = polytint::RunUnattended(args, std::cout, std::cerr, measurer);
    std::cout.flush();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // --help, --version and unknown --options are answered before Qt starts or any folder is touched.
    const std::vector<std::string_view> option_args(argv + 1, argv + argc);
    if (const auto code =
            tarnex::HandleStandardOptions(polytint::kPolytint, option_args, std::cout, std::cerr))
        return *code;
    const std::vector<std::string> args(argv, argv + argc);
    if (!polytint::WindowSystemAvailable(args)) return RunWithoutWindow(argc, argv);
    return polytint::RunWindow(argc, argv);
}
