// Under a real X server: the window with the sample map loaded and shaded, grabbed to a PNG in the
// build folder; the picture must show the map, not a blank window. Then a file dialog is opened, a
// name typed until its completion pop-up shows, and the dialog closed with Enter: no pop-up may stay
// on the screen. When a window manager (openbox) is installed, all of it runs under that manager.
#include "window_test_support.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace polytint;
using namespace polytint::testing;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: screenshot_test MAP SCORES OUTPUT.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "not on an X server (platform %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 77;
    }
    // A window manager maps windows and pop-ups differently from a bare X server.
    QProcess window_manager;
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (!openbox.isEmpty()) {
        window_manager.start(openbox, {"--sm-disable"});
        if (!window_manager.waitForStarted()) return 1;
        QTest::qWait(500);
    }
    std::printf("window manager: %s\n", openbox.isEmpty() ? "none" : "openbox");
    struct StopManager {
        QProcess& process;
        ~StopManager() {
            process.terminate();
            process.waitForFinished(2000);
        }
    } stop_manager{window_manager};

    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    w.OpenMap(QString::fromLocal8Bit(argv[1]));
    w.Loadscores2(QString::fromLocal8Bit(argv[2]));
    if (!w.Document().MapLoaded || !w.Document().AMap.HasScores) {
        std::fprintf(stderr, "map or scores not loaded: %s\n", qPrintable(h.user().errors.join(" / ")));
        return 1;
    }
    // A map shaded by scores has many colours; a blank or single-colour window has few. The picture
    // reaches the screen after the timer's paint and, under a window manager, after the window is
    // mapped: grab until it shows, for at most half a minute on a busy machine.
    QImage shot;
    QSet<QRgb> colours;
    (void)QTest::qWaitFor(
        [&] {
            shot = w.screen()->grabWindow(w.winId()).toImage();
            colours.clear();
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    colours.insert(shot.pixel(x, y));
            return colours.size() >= 20;
        },
        30000);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "could not grab or save the window\n");
        return 1;
    }
    std::printf("%dx%d window, %lld colours\n", shot.width(), shot.height(),
                static_cast<long long>(colours.size()));
    if (colours.size() < 20) {
        std::fprintf(stderr, "the window looks blank\n");
        return 1;
    }

    // The file dialog as the map command shows it; a name is typed until the completion pop-up shows.
    DesktopInteraction desktop(QString::fromStdString(""), [](const QUrl&) { return true; });
    bool popup_seen = false;
    // Acts on the dialog once it is shown (a busy machine may take a while), then closes it.
    std::function<void(int)> answer = [&popup_seen, &answer](int tries_left) {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries_left > 0) QTimer::singleShot(50, [&answer, tries_left] { answer(tries_left - 1); });
            return;
        }
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"); name && name->completer()) {
            QTest::keyClicks(name, "ma");
            QCompleter* completer = name->completer();
            popup_seen = QTest::qWaitFor([completer] {
                completer->complete();
                return completer->popup()->isVisible();
            });
            name->setText("map.MIF"); // a file that exists: Enter then closes the dialog
            QTest::keyClick(name, Qt::Key_Return);
            QTest::qWait(100);
        }
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
    };
    QTimer::singleShot(50, [&answer] { answer(1200); });
    (void)desktop.PromptForOpenFile(&w, "", h.folder().Path(""), "Map files (*.mif)|*.MIF",
                                    " Choose Map file");
    QTest::qWait(300);
    std::printf("completion pop-up %s\n", popup_seen ? "shown" : "not shown");
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Popup) {
            std::fprintf(stderr, "a pop-up is left on the screen after the file dialog closed\n");
            return 1;
        }
    }
    return 0;
}
