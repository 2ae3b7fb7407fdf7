/*
 * Builds the fixtures the window tests run on. MapFolder writes a MIF/MID map pair into its
 * temporary folder when constructed. WindowHarness owns that folder, the scripted user and a text
 * measurer, and builds the window from them, with environment lookups pointed into the folder.
 * Start must run before tests use the shown window, and OpenScratchMap opens the pair written at
 * construction.
 */
#include "window_test_support.hpp"

#include "map_widgets.hpp"
#include "renderer.hpp"

#include <QTest>
#include <cmath>

namespace polytint::testing {
namespace {

// Returns one closed MIF ring: a point-count line, then five corners with the first repeated at
// the end to close it.
QByteArray Square(double x0, double y0, double x1, double y1) {
    QByteArray ring = "  5\r\n";
    const double points[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (const auto& p : points)
        ring += QByteArray::number(p[0]) + " " + QByteArray::number(p[1]) + "\r\n";
    return ring;
}

} // namespace

MapFolder::MapFolder() {
    WriteMap("map");
}

void MapFolder::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write test file");
    file.write(bytes);
}

QByteArray MapFolder::Read(const QString& name) const {
    QFile file(Path(name));
    // An unopenable or missing file reads as an empty array, so tests can check for absence.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString MapFolder::WriteMap(const QString& base) const {
    const QByteArray header = "Version 300\r\nCharset \"Neutral\"\r\nDelimiter \",\"\r\nColumns 1\r\n  name "
                              "Char(20)\r\nData\r\n\r\n";
    // The count after each Region is its ring count: West has an outer square plus the 4..6 hole,
    // East has two separate squares, Island has one.
    const QByteArray mif = header + "Region 2\r\n" + Square(0, 0, 10, 10) + Square(4, 4, 6, 6) +
                           "Region 2\r\n" + Square(10, 0, 20, 10) + Square(22, 0, 24, 2) + "Region 1\r\n" +
                           Square(4, 4, 6, 6);
    Write(base + ".MIF", mif);
    // MID rows pair with regions by order, one row per region.
    Write(base + ".MID", "West\r\nEast\r\nIsland\r\n");
    return Path(base + ".MIF");
}

WindowHarness::WindowHarness() {
    FolderPlaces places;
    const QString keep = folder_.Path("keep");
    const QString temp = folder_.Path("temp");
    // Only QZKEEP and QZTEMP resolve, to folders inside the scratch directory; every other
    // variable reads as unset.
    places.getenv = [keep, temp](const std::string& name) -> std::optional<std::string> {
        if (name == "QZKEEP") return keep.toStdString();
        if (name == "QZTEMP") return temp.toStdString();
        return std::nullopt;
    };
    folder_.Write("help.html", "<html></html>");
    ViewFormSetup setup;
    setup.interaction = &user_;
    setup.measurer = &measurer_;
    setup.places = places;
    setup.help_file = folder_.Path("help.html");
    // Records the exit code instead of ending the test process.
    setup.terminate = [this](int code) { terminated_with = code; };
    window_ = std::make_unique<ViewForm>(std::move(setup));
}

void WindowHarness::Start() {
    QVERIFY(window_->FormCreate());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCoreApplication::processEvents();
}

void WindowHarness::OpenScratchMap() {
    window_->OpenMap(folder_.MapFile());
    QVERIFY(window_->Document().MapLoaded);
}

QPoint WindowHarness::PixelOf(double x, double y) const {
    const auto& doc = window_->Document();
    const DevicePointF device = MapToDevice(tmappoint{x, y}, doc.AMap, doc.options.live, doc.render);
    // Device coordinates are scaled by the window's Scale and rounded, so device x 12.4 at scale 2
    // becomes pixel 25.
    return QPoint(static_cast<int>(std::lround(device.x * window_->Scale())),
                  static_cast<int>(std::lround(device.y * window_->Scale())));
}

} // namespace polytint::testing
