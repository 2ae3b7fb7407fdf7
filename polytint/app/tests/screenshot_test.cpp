// Under a real X server: the window with the sample map loaded and shaded, grabbed to a PNG in the
// build folder; the picture must show the map, not a blank window.
#include "window_test_support.hpp"

#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <cstdio>

using namespace polytint;
using namespace polytint::testing;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: screenshot_test MAP SCORES OUTPUT.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
        return 77;
    }
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    w.OpenMap(QString::fromLocal8Bit(argv[1]));
    w.Loadscores2(QString::fromLocal8Bit(argv[2]));
    if (!w.Document().MapLoaded || !w.Document().AMap.HasScores) {
        std::fprintf(stderr, "map or scores not loaded: %s\n", qPrintable(h.user().errors.join(" / ")));
        return 1;
    }
    QTest::qWait(600); // two timer ticks: the picture is painted and on screen
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "could not grab or save the window\n");
        return 1;
    }
    // A map shaded by scores has many colours; a blank or single-colour window has few.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    std::printf("%dx%d window, %lld colours\n", shot.width(), shot.height(), static_cast<long long>(colours.size()));
    if (colours.size() < 20) {
        std::fprintf(stderr, "the window looks blank\n");
        return 1;
    }
    return 0;
}
