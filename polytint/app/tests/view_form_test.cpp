// The main window driven as a user would: menus, clicks, dialogs answered by a script.
#include "about_dialog.hpp"
#include "error_report.hpp"
#include "help_manual.hpp"
#include "manual_window.hpp"
#include "map_widgets.hpp"
#include "number_format.hpp"
#include "startup.hpp"
#include "test_support/scoped_state.hpp"
#include "window_test_support.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace polytint;
using namespace polytint::testing;

namespace {

// Runs `act` on the modal dialog of type W once it is shown. A zero-delay timer alone can fire before a
// busy machine has shown the dialog, and a dialog that nobody answers would hang the test.
template <typename W, typename F> void WhenModal(F act, int tries_left = 3000) {
    // Each retry waits 10 ms, so 3000 tries allow about half a minute. act is copied into every
    // retry's lambda, so it outlives this call.
    QTimer::singleShot(10, [act, tries_left] {
        // activeModalWidget gives the top modal widget. qobject_cast yields null when there is
        // none or it has another type, and the check is then repeated.
        if (auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (tries_left > 0) {
            WhenModal<W>(act, tries_left - 1);
            return;
        }
        QFAIL("no dialog was shown");
    });
}

} // namespace

// A Qt Test class. A slot ending in _data supplies rows to the slot of the same name without that
// ending, which runs once per row.
class ViewFormTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithoutMapAndLoadsThroughMenu();
    void missingOrBrokenMapKeepsPreviousOne();
    void failedLoadKeepsTheMapsOptions();
    void fileWithoutRegionsIsNoMap();
    void clickReportsRegion_data();
    void clickReportsRegion();
    void rightClickAndMarginKeepSelection();
    void statusClickCopiesText();
    void specialMenuDeletesAndCrops();
    void mapSaveAsKeepsScores();
    void pasteScores_data();
    void pasteScores();
    void scoreFileClearAndCopyNames();
    void centreModeMovesAndSavesLabels();
    void resizeRefitsWithoutRendering();
    void exportsFilesAndClipboard();
    void writeFailureGoesToGeneralReport();
    void unwritableOptFileStopsLoading();
    void writeFailureStopsTheCommand();
    void recentMapsMenu();
    void optionsCommandWritesOptFile();
    void commandLineWritesPictureAndCloses();
    void missingHelpAndFoldersAreReported();
    void helpEntriesAndSmallTexts();
    void desktopMessageBoxes();
    void fileDialogLeavesNoPopup();
    void helpWithoutBrowserOpensOwnWindow();
    void aboutBoxIconRevealsSpecialMenu();
    void windowOnlyWithDisplay_data();
    void windowOnlyWithDisplay();
};

void ViewFormTest::startsWithoutMapAndLoadsThroughMenu() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    // Before any map is loaded: bare title, empty status, score, export and centre menus off,
    // Options off and the Special menu hidden.
    QCOMPARE(w.windowTitle(), QString("Polytint"));
    QCOMPARE(w.StatusText(), QString());
    for (const char* menu : {"Scores1", "Export1", "Centres1"})
        QVERIFY(!w.Menu(menu)->isEnabled());
    QVERIFY(!w.Action("Options1")->isEnabled());
    QVERIFY(!w.Menu("Special1")->menuAction()->isVisible());

    // The scripted answer used by the open dialog that Loadmap1 shows.
    h.user().files.push_back(h.folder().MapFile());
    const QString started_in = QDir::currentPath();
    w.Action("Loadmap1")->trigger();
    // The record lists kind, default pattern, the folder at start and the filter pairs
    // ("description|pattern", joined by "|"), then the title.
    QCOMPARE(h.user().dialogs.value(0),
             "open|*.mif|" + started_in +
                 "|Map files (*.mif)|*.MIF|Shapefiles (*.shp)|*.SHP|GeoJSON (*.geojson;*.json)|"
                 "*.GEOJSON;*.JSON|GeoPackages (*.gpkg)|*.GPKG|All files (*.*)|*.*|Choose Map file");
    QVERIFY(w.Document().MapLoaded);
    QCOMPARE(w.windowTitle(), " Map file: " + h.folder().MapFile());
    QCOMPARE(w.StatusText(), QString(" Map contains 3 regions."));
    for (const char* menu : {"Scores1", "Export1", "Centres1"})
        QVERIFY(w.Menu(menu)->isEnabled());
    QVERIFY(w.Action("Options1")->isEnabled());
    // Loading writes an options file and a centre file beside the map.
    QVERIFY(QFile::exists(h.folder().Path("map.OPT")));
    QVERIFY(QFile::exists(h.folder().Path("map.CTR")));
    // Loading through the menu moves the current folder to the map's folder. A command-line map
    // does not.
    QCOMPARE(QDir::currentPath(), QFileInfo(h.folder().MapFile()).absolutePath());
    QVERIFY(w.Action("MRU1")->isVisible());
    // The loaded map becomes the first recent-map entry.
    QCOMPARE(w.Action("MRU1")->text(), h.folder().MapFile());
    QVERIFY(!w.MapBitmap().isNull());
    // The map bitmap covers the whole image control.
    QCOMPARE(w.MapBitmap().size(), w.ImageControl()->size());
    QVERIFY(h.user().errors.isEmpty());
}

void ViewFormTest::missingOrBrokenMapKeepsPreviousOne() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    w.LoadMap(h.folder().Path("none.MIF"));
    // The error names the .MID file that goes with the .MIF asked for. Nothing is loaded, and the
    // score menu stays off.
    QCOMPARE(h.user().errors.value(0), "Cannot locate file\r\n" + h.folder().Path("none.MID"));
    QVERIFY(!w.Document().MapLoaded);
    QVERIFY(!w.Menu("Scores1")->isEnabled());

    h.OpenScratchMap();
    // A second map whose centre file has the right line count but text in place of a number.
    const QString other = h.folder().WriteMap("other");
    // Three lines, one per region, so only the "abc" in place of a number is wrong.
    h.folder().Write("other.CTR", "abc  1.0\r\n1.0  1.0\r\n1.0  1.0\r\n");
    w.LoadMap(other);
    // Error 1, because error 0 is the missing none.MID from above.
    QCOMPARE(h.user().errors.value(1), "Error reading line 1 of file " + h.folder().Path("other.CTR"));
    // The earlier map stays, with its three regions, and the failure is an error box rather than a
    // general report.
    QCOMPARE(QString::fromStdString(w.Document().MapFileName), h.folder().MapFile());
    QCOMPARE(w.Document().AMap.numregion(), 3);
    QVERIFY(h.user().reports.isEmpty());
}

void ViewFormTest::failedLoadKeepsTheMapsOptions() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    // Written before loading, so the scratch map takes "World" and size 9 as its options.
    h.folder().Write("map.OPT", "Title World\r\nFontSize 9\r\n");
    h.OpenScratchMap();
    QCOMPARE(w.Document().options.live.Title, std::string("World"));

    // A map cut off inside its coordinates: it fails after its own options were read and written.
    const QString broken = h.folder().WriteMap("broken");
    const QByteArray whole = h.folder().Read("broken.MIF");
    // Truncated 20 bytes after the first "Region", inside that object's coordinates.
    h.folder().Write("broken.MIF", whole.left(whole.indexOf("Region") + 20));
    h.folder().Write("broken.OPT", "FontSize 12\r\n");
    w.LoadMap(broken);
    QVERIFY(h.user().errors.value(0).startsWith("Error reading file " + h.folder().Path("broken.MIF")));
    // "FontSize 12  !" shows that broken.OPT was read and written back in that form before the map
    // failed.
    QVERIFY(h.folder().Read("broken.OPT").contains("FontSize 12  !"));
    // The live options are still those of map.OPT, not broken.OPT.
    QCOMPARE(w.Document().options.live.Title, std::string("World"));
    QCOMPARE(w.Document().options.live.FontSize, 9);
    w.ReDrawMap();
    // The redraw puts the title "World" into the picture MF as a text operation.
    QVERIFY(std::any_of(w.Document().MF.ops.begin(), w.Document().MF.ops.end(), [](const PictureOp& op) {
        const auto* text = std::get_if<TextOutOp>(&op);
        return text && text->text == u"World";
    }));

    // OK in the options dialog writes the map's own options back, not another map's.
    WhenModal<QDialog>([](QDialog* dialog) { dialog->findChild<QPushButton*>("OKBtn")->click(); });
    w.Action("Options1")->trigger();
    const QByteArray opt = h.folder().Read("map.OPT");
    // OK writes map.OPT with the loaded map's title and font size.
    QVERIFY(opt.contains("Title World  !"));
    QVERIFY(opt.contains("FontSize 9  !"));
}

void ViewFormTest::fileWithoutRegionsIsNoMap() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    h.OpenScratchMap();
    const QByteArray names = h.folder().Read("map.MID");
    // Four texts with no Region object: plain text, a header without a Data line, Data with
    // nothing after it, and Data with only a NONE object.
    const QList<QByteArray> not_maps = {"Hello this is not a map\r\n", "Version 300\r\nCoordSys Earth\r\n",
                                        "Version 300\r\nData\r\n", "Version 300\r\nData\r\nNONE\r\nnone\r\n"};
    for (int i = 0; i < not_maps.size(); ++i) {
        h.folder().Write("text.MIF", not_maps[i]);
        h.folder().Write("text.MID", names);
        w.LoadMap(h.folder().Path("text.MIF"));
        // Each attempt adds error i, writes no OPT or CTR file and keeps the scratch map loaded.
        QCOMPARE(h.user().errors.value(i),
                 "Not a map file (no Region object)\r\n" + h.folder().Path("text.MIF"));
        QVERIFY(!QFile::exists(h.folder().Path("text.OPT")));
        QVERIFY(!QFile::exists(h.folder().Path("text.CTR")));
        QCOMPARE(QString::fromStdString(w.Document().MapFileName), h.folder().MapFile());
    }
    // Fewer objects than names is still a map: the names left over get no polygons.
    h.folder().Write("text.MIF",
                     "Data\r\nRegion 1\r\n5\r\n0 0\r\n0 1\r\n1 1\r\n1 0\r\n0 0\r\n    Pen (1,2,0)\r\n");
    w.LoadMap(h.folder().Path("text.MIF"));
    // No new error was added by the one-object map.
    QCOMPARE(h.user().errors.size(), not_maps.size());
    QCOMPARE(w.Document().AMap.numregion(), 3);
}

void ViewFormTest::clickReportsRegion_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("scores");
    QTest::addColumn<QString>("region_text");
    QTest::addColumn<int>("region");
    // Columns: map x and y, whether scores are pasted first, the expected status text after the
    // position, and the expected region (0 for none).
    QTest::newRow("west") << 2.0 << 7.0 << false << "Region 1 [polygon 1 of 2]: West" << 1;
    // The point (5, 5) is expected to report Island, region 3.
    QTest::newRow("enclave wins") << 5.0 << 5.0 << false << "Region 3 [polygon 1 of 1]: Island" << 3;
    QTest::newRow("second polygon") << 23.0 << 1.0 << false << "Region 2 [polygon 2 of 2]: East" << 2;
    // With scores pasted, the region's score follows its name with four decimals.
    QTest::newRow("with score") << 15.0 << 5.0 << true << "Region 2 [polygon 1 of 2]: East  2.5000" << 2;
    QTest::newRow("sea") << 21.0 << 8.0 << false << "" << 0;
}

void ViewFormTest::clickReportsRegion() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, scores);
    QFETCH(QString, region_text);
    QFETCH(int, region);
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    if (scores) {
        // One score per region, so region 2 gets 2.5.
        QGuiApplication::clipboard()->setText("1\r\n2.5\r\n3\r\n");
        w.Action("Pastescores1")->trigger();
        QVERIFY(w.Document().AMap.HasScores);
    }
    // PixelOf turns map coordinates into a pixel of the image control.
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(x, y));
    const QString text = w.StatusText();
    QVERIFY2(text.startsWith("Position:["), qPrintable(text));
    const auto close = text.indexOf("]      ");
    QVERIFY(close > 0);
    // The status reads "Position:[x, y]      text". mid(10) skips "Position:[", which is 10
    // characters, and close + 7 skips "]" and six spaces.
    const QStringList position = text.mid(10, close - 10).split(", ");
    QCOMPARE(position.size(), 2);
    // Pixels are coarser than map units: the reported point is the pixel's, near the one aimed at.
    QVERIFY(std::abs(position[0].toDouble() - x) < 0.5);
    QVERIFY(std::abs(position[1].toDouble() - y) < 0.5);
    // The x value is shown with four decimals.
    QCOMPARE(position[0].section('.', 1).size(), 4);
    QCOMPARE(text.mid(close + 7), region_text);
    QCOMPARE(w.ClickedReg, region);
    // DidClick is set only when a region was hit.
    QCOMPARE(w.DidClick, region > 0);
}

void ViewFormTest::rightClickAndMarginKeepSelection() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(2, 7));
    QCOMPARE(w.ClickedReg, 1);
    // A right click inside region 2 only shows the position. It leaves the selection on region 1,
    // polygon 1.
    QTest::mouseClick(w.ImageControl(), Qt::RightButton, {}, h.PixelOf(15, 5));
    QVERIFY(w.StatusText().endsWith("]      "));
    QCOMPARE(w.ClickedReg, 1);
    QCOMPARE(w.ClickedPol, 1);
    const tmappoint before = w.ClickedPoint;
    // Beside the picture: the margin right of or below it.
    const QRect paint = w.FPaintRect;
    // A pixel in the right margin when the picture is narrower than the control, otherwise one in
    // the bottom margin.
    const QPoint margin = paint.width() < w.ImageControl()->width()
                              ? QPoint(w.ImageControl()->width() - 1, 1)
                              : QPoint(1, w.ImageControl()->height() - 1);
    QVERIFY(!paint.contains(margin));
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, margin);
    // A click in the margin clears the status and keeps the selection and ClickedPoint.
    QCOMPARE(w.StatusText(), QString());
    QCOMPARE(w.ClickedReg, 1);
    QCOMPARE(w.ClickedPoint, before);
}

void ViewFormTest::statusClickCopiesText() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    QGuiApplication::clipboard()->clear();
    // A left click on the status panel copies its text to the clipboard.
    QTest::mouseClick(h.window().findChild<StatusPanel*>(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(" Map contains 3 regions."));
}

void ViewFormTest::specialMenuDeletesAndCrops() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // Clicking the icon in the About area reveals the Special menu.
    w.AboutIconClick();
    QVERIFY(w.Menu("Special1")->menuAction()->isVisible());

    w.Special1Click();
    // With no region clicked, the delete and crop entries are off, while Map save as stays on.
    for (const char* entry : {"DelReg1", "DelReg2", "CropTopLeft1", "CropBottomRight1"})
        QVERIFY(!w.Action(entry)->isEnabled());
    QVERIFY(w.Action("MapSaveas2")->isEnabled());

    // (23, 1) lies in region 2's second polygon, so the entries name region 2, polygon 2.
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(23, 1));
    w.Special1Click();
    QCOMPARE(w.Action("DelReg1")->text(), QString("Delete region 2, polygon 2"));
    QCOMPARE(w.Action("DelReg2")->text(), QString("Delete entire region 2"));
    for (const char* entry : {"DelReg1", "DelReg2", "CropTopLeft1", "CropBottomRight1"})
        QVERIFY(w.Action(entry)->isEnabled());

    w.Action("DelReg1")->trigger();
    QCOMPARE(w.Document().AMap.region(2).numpoly(), 1);
    // Deleting that polygon recomputes the map bounds, and the right edge drops to 20.
    QCOMPARE(w.Document().AMap.MapMaxX, 20.0);
    w.Special1Click();
    QVERIFY(!w.Action("DelReg1")->isEnabled()); // every redraw needs a fresh click

    // (15, 5) lies in region 2. Deleting the whole region leaves two regions, and the status is
    // updated.
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(15, 5));
    w.Special1Click(); // the menu opening enables its entries
    w.Action("DelReg2")->trigger();
    QCOMPARE(w.Document().AMap.numregion(), 2);
    QCOMPARE(w.StatusText(), QString(" Map contains 2 regions."));

    // Cut away everything right of and below x = 8, y = 3: the Island stays whole, West is clipped.
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(8, 3));
    // The click point becomes the new right and bottom edges. MapMinY rises to click.y while
    // MapMaxY stays 10.
    const tmappoint click = w.ClickedPoint;
    w.Special1Click();
    w.Action("CropBottomRight1")->trigger();
    const tmap& map = w.Document().AMap;
    QCOMPARE(map.numregion(), 2);
    QCOMPARE(map.MapMaxX, click.x);
    QCOMPARE(map.MapMinY, click.y);
    QCOMPARE(map.MapMaxY, 10.0);
}

void ViewFormTest::mapSaveAsKeepsScores() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // Three scores are pasted, then region 2's second polygon is deleted and the font size is set
    // to 9.
    QGuiApplication::clipboard()->setText("7\r\n8\r\n9\r\n");
    w.Action("Pastescores1")->trigger();
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(23, 1));
    w.Special1Click();
    w.Action("DelReg1")->trigger();
    // The option is found by name and its integer changed, and ApplyAllOptions carries the change
    // into the live options.
    w.Document().options.option(w.Document().options.FindOption("FontSize")).OptInt = 9;
    w.Document().options.ApplyAllOptions();

    // "sub/../copy" has no extension, and all four files land as copy.* in the folder. The sub
    // folder is created so the path through it resolves.
    h.user().files.push_back(h.folder().Path("sub/../copy"));
    QDir().mkpath(h.folder().Path("sub"));
    w.Action("MapSaveas1")->trigger();
    QCOMPARE(h.user().dialogs.value(0),
             "save|NewMap.MIF|ask|" + QDir::currentPath() + "|MIF files (*.MIF)|*.MIF| Save Map");
    for (const char* file : {"copy.MIF", "copy.MID", "copy.OPT", "copy.CTR"})
        QVERIFY2(QFile::exists(h.folder().Path(file)), file);
    const MapSession& doc = w.Document();
    QVERIFY(QString::fromStdString(doc.MapFileName).endsWith("copy.MIF"));
    QVERIFY(doc.AMap.HasScores);
    QCOMPARE(doc.AMap.region(1).RawScore, 7.0);
    QCOMPARE(doc.AMap.region(3).RawScore, 9.0);
    QCOMPARE(doc.AMap.region(2).numpoly(), 1); // the edit was saved
    QCOMPARE(doc.options.live.FontSize, 9);    // options travel with the map
    // After saving, no second recent-map entry is shown.
    QCOMPARE(w.Action("MRU2")->isVisible(), false);
}

void ViewFormTest::pasteScores_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QList<double>>("scores");
    // Every failed paste reports this line first, then a detail.
    const QString column = "Clipboard should contain a column of 3 numbers, one for each region.";
    QTest::newRow("column with line break") << "1\r\n2\r\n3\r\n" << QStringList() << QList<double>{1, 2, 3};
    QTest::newRow("row") << "1\t2\t3" << QStringList() << QList<double>{1, 2, 3};
    // A "-" cell reads as 0, and "7." reads as 7.
    QTest::newRow("dash and trailing point") << "-\r\n7.\r\n5" << QStringList() << QList<double>{0, 7, 5};
    // Scores pass through single precision, so 0.1 compares with 0.1f widened. "1,234.5" is read
    // with its thousands separator.
    QTest::newRow("single precision")
        << "0.1\r\n1,234.5\r\n3" << QStringList() << QList<double>{static_cast<double>(0.1f), 1234.5, 3};
    // Two rows for three regions: a size mismatch.
    QTest::newRow("too few")
        << "1\r\n2\r\n"
        << QStringList{column, "Size mismatch:\r\nClipboard has 2 rows 1 columns\r\nMap has 3 regions."}
        << QList<double>{};
    QTest::newRow("empty") << "" << QStringList{column, "Clipboard contains no suitable data"}
                           << QList<double>{};
    // Row 3 has a second cell that is text.
    QTest::newRow("text cell") << "1\r\n2\r\n3\tabc"
                               << QStringList{column, "At row 3: Expected number in col 2, found: \"abc\"."}
                               << QList<double>{};
    // Rows of unequal length.
    QTest::newRow("ragged") << "1\t2\r\n3\t4\t5"
                            << QStringList{column, "row 1 has 2 numbers\r\nbut row 2 has 3 numbers"}
                            << QList<double>{};
}

void ViewFormTest::pasteScores() {
    QFETCH(QString, clipboard);
    QFETCH(QStringList, errors);
    QFETCH(QList<double>, scores);
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    QGuiApplication::clipboard()->setText(clipboard);
    w.Action("Pastescores1")->trigger();
    QCOMPARE(h.user().errors, errors);
    // Each row starts from a fresh map, so a failed paste leaves it with no scores.
    QCOMPARE(w.Document().AMap.HasScores, !scores.isEmpty());
    for (int i = 0; i < scores.size(); ++i)
        QCOMPARE(w.Document().AMap.region(i + 1).RawScore, scores[i]);
}

void ViewFormTest::scoreFileClearAndCopyNames() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // The blank line is skipped: West gets 1, East gets 2 and Island, with no value left, gets 0.
    h.folder().Write("scores.txt", "1\r\n\r\n2\r\n");
    h.user().files.push_back(h.folder().Path("scores.txt"));
    w.Action("Loadscores1")->trigger();
    QCOMPARE(h.user().dialogs.value(0),
             "open|*.txt|" + QDir::currentPath() + "|Text files (*.txt)|*.TXT|Choose text file of scores");
    QVERIFY(h.user().errors.isEmpty());
    w.Action("CopyNames1")->trigger();
    // Each name is followed by a tab and its score with four decimals, and lines end in "\r\n".
    // After clearing, only names are copied.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString("West\t1.0000\r\nEast\t2.0000\r\nIsland\t0.0000\r\n"));

    w.Action("ClearScores1")->trigger();
    QVERIFY(!w.Document().AMap.HasScores);
    w.Action("CopyNames1")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("West\r\nEast\r\nIsland\r\n"));

    h.folder().Write("bad.txt", "1\r\nabc\r\n");
    // A bad value is reported by its line, and the map is left without scores.
    w.Loadscores2(h.folder().Path("bad.txt"));
    QCOMPARE(h.user().errors,
             QStringList{"Could not read data near line 2 of scores file " + h.folder().Path("bad.txt")});
    QVERIFY(!w.Document().AMap.HasScores);

    w.Action("RandScores1")->trigger();
    QVERIFY(w.Document().AMap.HasScores);
    // Random scores fall between 0 and just below 16777216.
    for (const auto& region : w.Document().AMap.regions)
        QVERIFY(region.RawScore >= 0 && region.RawScore < 16777216);
}

void ViewFormTest::centreModeMovesAndSavesLabels() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // Opening the Centres menu sets the mode entry's text. Save CTR stays off until a label has
    // moved.
    w.Centres1Click();
    QCOMPARE(w.Action("CentreMode1")->text(), QString("Enter centre positioning mode"));
    QVERIFY(!w.Action("SaveCTR1")->isEnabled());

    // Entering the mode shows one information message.
    w.Action("CentreMode1")->trigger();
    QCOMPARE(h.user().messages.value(0), QString("information: Click on map to re-position region labels"));
    QVERIFY(w.CentreModeOn());
    w.Centres1Click();
    QCOMPARE(w.Action("CentreMode1")->text(), QString("Exit centre positioning mode"));

    // In the mode, a left click in region 1 moves its first polygon's label to the clicked point
    // and marks the centres as modified.
    QTest::mouseClick(w.ImageControl(), Qt::LeftButton, {}, h.PixelOf(2, 8));
    const tmappoint moved = w.ClickedPoint;
    QCOMPARE(w.Document().AMap.region(1).polys[0].showcentroid, moved);
    QVERIFY(w.CentreModified);
    // A right click outside every region moves the selected region's label there.
    QTest::mouseClick(w.ImageControl(), Qt::RightButton, {}, h.PixelOf(21, 8));
    QCOMPARE(w.Document().AMap.region(1).polys[0].showcentroid, w.ClickedPoint);
    QCOMPARE(w.ClickedReg, 1);

    w.Centres1Click();
    QVERIFY(w.Action("SaveCTR1")->isEnabled());
    // Messages so far: 0 on entering, 1 as this reminder. Entering again below adds 2, and leaving
    // after the save adds none, so the total is 3.
    w.Action("CentreMode1")->trigger(); // leave unsaved: reminder
    QCOMPARE(h.user().messages.value(1), QString("information: You need to save the CTR file if you want to "
                                                 "retain new positions for region labels"));
    QVERIFY(!w.CentreModeOn());

    w.Action("CentreMode1")->trigger();
    w.Action("SaveCTR1")->trigger();
    QCOMPARE(w.StatusText(), "Saved file " + h.folder().Path("map.CTR"));
    QVERIFY(!w.CentreModified);
    // The first line of map.CTR is region 1's label: x and y with four decimals, two spaces apart.
    // The trailing "\r" remains because lines end in "\r\n".
    const QByteArray first_line = h.folder().Read("map.CTR").split('\n').value(0);
    QCOMPARE(first_line, QByteArray::fromStdString(FormatFixed(w.ClickedPoint.x, 4) + "  " +
                                                   FormatFixed(w.ClickedPoint.y, 4)) +
                             "\r");
    w.Action("CentreMode1")->trigger(); // saved: no reminder
    QCOMPARE(h.user().messages.size(), 3);
}

void ViewFormTest::resizeRefitsWithoutRendering() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // RenderCount counts renders of the map picture. A resize refits and rescales the bitmap
    // without a new render.
    const int renders = w.Document().RenderCount();
    const QRect before = w.FPaintRect;
    w.resize(w.width() + 120, w.height() - 60);
    // The resize is handled through events, so QTRY polls until the paint area changes.
    QTRY_VERIFY(w.FPaintRect != before);
    QTRY_COMPARE(w.MapBitmap().size(), w.ImageControl()->size());
    QCOMPARE(w.Document().RenderCount(), renders);
    // The picture keeps its proportions and touches the left and top edges and one more.
    const double ratio = static_cast<double>(w.Document().MF.width) / w.Document().MF.height;
    // The width-to-height ratio stays within 0.02 of the picture's own.
    QVERIFY(std::abs(static_cast<double>(w.FPaintRect.width()) / w.FPaintRect.height() - ratio) < 0.02);
    QVERIFY(w.FPaintRect.width() == w.ImageControl()->width() ||
            w.FPaintRect.height() == w.ImageControl()->height());

    // Paint requests between two timer ticks wait for the tick; the tick then paints once.
    w.ReDrawMap();
    // cacheKey changes whenever the bitmap is replaced, which reveals a repaint.
    const qint64 painted = w.MapBitmap().cacheKey();
    w.FormPaint();
    w.FormPaint();
    QCOMPARE(w.MapBitmap().cacheKey(), painted);
    // Timer1Timer is the tick: the first one paints the pending request, and the second finds
    // nothing to do.
    w.Timer1Timer();
    const qint64 repainted = w.MapBitmap().cacheKey();
    QVERIFY(repainted != painted);
    w.Timer1Timer();
    QCOMPARE(w.MapBitmap().cacheKey(), repainted);
}

void ViewFormTest::exportsFilesAndClipboard() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    w.Export1Click();
    // Without a map the metafile entry is off, but the bitmap entry is on.
    QVERIFY(!w.Action("SaveEMF1")->isEnabled());
    QVERIFY(w.Action("SaveBMP1")->isEnabled());
    h.OpenScratchMap();
    w.Export1Click();
    QVERIFY(w.Action("SaveEMF1")->isEnabled() && w.Action("CopyEMF1")->isEnabled());

    // The answer "pic.png" is written as pic.EMF, so the extension is replaced.
    h.user().files.push_back(h.folder().Path("pic.png"));
    w.Action("SaveEMF1")->trigger();
    QCOMPARE(h.user().dialogs.value(0),
             "save|map.EMF|ask|" + QDir::currentPath() + "|EMF files (*.EMF)|*.EMF| Save EMF file");
    QCOMPARE(w.StatusText(), "Saved metafile " + h.folder().Path("pic.EMF"));
    const QByteArray emf = h.folder().Read("pic.EMF");
    QCOMPARE(emf.mid(40, 4), QByteArray(" EMF"));
    // The metafile's length is a multiple of 4 bytes.
    QCOMPARE(emf.size() % 4, 0);

    // "pic" is given without an extension and gets ".BMP".
    h.user().files.push_back(h.folder().Path("pic"));
    w.Action("SaveBMP1")->trigger();
    QCOMPARE(h.user().dialogs.value(1),
             "save|map.BMP|ask|" + QDir::currentPath() + "|BMP files (*.BMP)|*.BMP| Save BMP file");
    QCOMPARE(w.StatusText(), "Saved bitmap file " + h.folder().Path("pic.BMP"));
    const QByteArray bmp = h.folder().Read("pic.BMP");
    QVERIFY(bmp.startsWith("BM"));
    QImage saved;
    QVERIFY(saved.loadFromData(bmp, "BMP"));
    // The bitmap file has the image control's size, while the PNG copied with the metafile has the
    // picture MF's size.
    QCOMPARE(saved.size(), w.ImageControl()->size());

    w.Action("CopyEMF1")->trigger();
    // The same picture as the file; the metafile header names the file it was written to, so the
    // bytes are compared only as a metafile of the same length.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->data("image/emf").mid(40, 4), QByteArray(" EMF"));
    QCOMPARE(data->data("image/emf").size() > 1000, true);
    // The same metafile bytes are offered under both MIME types.
    QCOMPARE(data->data("image/x-emf"), data->data("image/emf"));
    // The same picture as a PNG, at the picture's own size, for programs that cannot paste a metafile.
    QImage emf_as_png;
    QVERIFY(emf_as_png.loadFromData(data->data("image/png"), "PNG"));
    QCOMPARE(emf_as_png.size(), QSize(w.Document().MF.width, w.Document().MF.height));

    w.Action("CopyBMP1")->trigger();
    data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->data("image/bmp"), bmp);
    QImage png;
    QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
    QCOMPARE(png.size(), saved.size());
}

void ViewFormTest::writeFailureGoesToGeneralReport() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // The folder does not exist, so the write fails with a WriteError. That error reaches the
    // general report, which names the action and the error type.
    const QString target = h.folder().Path("no/such/folder/pic.EMF");
    h.user().files.push_back(target);
    w.Action("SaveEMF1")->trigger();
    QCOMPARE(
        h.user().reports.value(0),
        "Unexpected exception from object \"SaveEMF1(QAction)\":(polytint::WriteError)Cannot write file " +
            target +
            ": No such file or directory\r\n\r\nSelect: OK to continue or CANCEL to terminate application\r\n"
            "(if terminating application, any unsaved data will be lost)");
    // OK in the report keeps the program running, and terminated_with stays -1.
    QCOMPARE(h.terminated_with, -1);
    QVERIFY(w.StatusText() != "Saved metafile " + target);

    // Answering CANCEL to the report ends the program with code 1.
    h.user().continue_after_report = false;
    h.user().files.push_back(target);
    w.Action("SaveEMF1")->trigger();
    QCOMPARE(h.terminated_with, 1);
}

void ViewFormTest::unwritableOptFileStopsLoading() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    const QString other = h.folder().WriteMap("other");
    // Writing the options file then fails, loading stops before the centre file is written, and
    // the map is not loaded.
    QDir().mkpath(h.folder().Path("other.OPT")); // a folder where the OPT file should go
    h.user().files << other;
    w.Action("Loadmap1")->trigger();
    QCOMPARE(h.user().reports.size(), 1);
    QVERIFY2(h.user().reports[0].startsWith("Unexpected exception from object "
                                            "\"Loadmap1(QAction)\":(polytint::WriteError)Cannot write file "),
             qPrintable(h.user().reports[0]));
    QVERIFY(!w.Document().MapLoaded);
    QVERIFY(!w.Menu("Scores1")->isEnabled());
    QVERIFY(!QFile::exists(h.folder().Path("other.CTR")));
}

// The rest of a command does not run after a file it wrote failed: a command-line start keeps its
// window open, and "Map save as" keeps the map it had.
void ViewFormTest::writeFailureStopsTheCommand() {
    {
        // An inner scope: this harness is destroyed before the second one is built. A command-line
        // run with an unwritable picture path reports the error and keeps the window open with the
        // map loaded.
        WindowHarness h;
        ViewForm& w = h.window();
        w.MapFileName = h.folder().MapFile();
        w.EMFFileName = h.folder().Path("missing/out.EMF");
        QVERIFY(w.FormCreate());
        w.show();
        QTRY_COMPARE(h.user().reports.size(), 1);
        QVERIFY2(h.user().reports[0].contains(":(polytint::WriteError)Cannot write file " +
                                              h.folder().Path("missing/out.EMF") +
                                              ": No such file or directory"),
                 qPrintable(h.user().reports[0]));
        QVERIFY(w.isVisible());
        QVERIFY(w.Document().MapLoaded);
    }
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    const std::string shown = w.Document().MapFileName;
    // Saving fails at the MID file. The map name and status stay unchanged, and only the report is
    // shown, with no error box.
    QDir().mkpath(h.folder().Path("copy.MID")); // a folder where the MID file should go
    h.user().files.push_back(h.folder().Path("copy"));
    w.Action("MapSaveas1")->trigger();
    QCOMPARE(h.user().reports.size(), 1);
    QVERIFY2(h.user().reports[0].startsWith("Unexpected exception from object \"MapSaveas1(QAction)\":"
                                            "(polytint::WriteError)Cannot write file "),
             qPrintable(h.user().reports[0]));
    QCOMPARE(w.Document().MapFileName, shown);
    QVERIFY(!w.StatusText().startsWith("Saved map file"));
    QCOMPARE(h.user().errors, QStringList());
}

void ViewFormTest::recentMapsMenu() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    const QString a = h.folder().WriteMap("a"), b = h.folder().WriteMap("b"), c = h.folder().WriteMap("c");
    for (const QString& name : {a, b, c})
        w.OpenMap(name);
    QCOMPARE(w.Action("MRU1")->text(), c);
    QCOMPARE(w.Action("MRU3")->text(), a);
    // Reopening the third entry, a, moves it to the top: a, c, b. With only three maps, MRU4 stays
    // hidden.
    w.MRUClick(3);
    QCOMPARE(w.Action("MRU1")->text(), a);
    QCOMPARE(w.Action("MRU2")->text(), c);
    QVERIFY(!w.Action("MRU4")->isVisible());

    QFile::remove(b);
    // b is now third and its file is gone. The click reports it, and b is dropped, so the settings
    // file below holds only a and c.
    w.MRUClick(3);
    QCOMPARE(h.user().errors, QStringList{"Cannot find file:\r\n" + b});

    // Closing the window writes the settings file.
    w.close();
    const QString ini = QString::fromStdString(w.RecentList().IniName());
    QCOMPARE(QFileInfo(ini).fileName(), QString("Polytintf.Ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ("[MRUFiles]\r\nMRU1=" + a + "\r\nMRU2=" + c + "\r\n").toUtf8());
}

void ViewFormTest::optionsCommandWritesOptFile() {
    WindowHarness h;
    h.Start();
    h.OpenScratchMap();
    ViewForm& w = h.window();
    // Sets the FontSize field, then clicks the given button.
    auto answer_dialog = [](const char* button, const QString& font_size) {
        WhenModal<QDialog>([button, font_size](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("FontSize")->setText(font_size);
            dialog->findChild<QPushButton*>(button)->click();
        });
    };
    const int renders = w.Document().RenderCount();
    answer_dialog("CancelBtn", "9");
    w.Action("Options1")->trigger();
    // Cancel keeps the font size at 6 and triggers no render.
    QCOMPARE(w.Document().options.live.FontSize, 6);
    QCOMPARE(w.Document().RenderCount(), renders);

    answer_dialog("OKBtn", "9");
    w.Action("Options1")->trigger();
    QCOMPARE(w.Document().options.live.FontSize, 9);
    // OK applies the new size, renders again and writes it to map.OPT.
    QVERIFY(w.Document().RenderCount() > renders);
    QVERIFY(h.folder().Read("map.OPT").contains("FontSize 9"));
}

void ViewFormTest::commandLineWritesPictureAndCloses() {
    WindowHarness h;
    ViewForm& w = h.window();
    h.folder().Write("gdp.txt", "1\r\n2\r\n3\r\n");
    w.MapFileName = h.folder().MapFile();
    // Only gdp.txt exists, yet scores load, and out.png comes out as out.EMF. The score file is
    // read with a .txt extension and the picture written with .EMF.
    w.ScoreFileName = h.folder().Path("gdp.csv");
    w.EMFFileName = h.folder().Path("out.png");
    const QString cwd = QDir::currentPath();
    QVERIFY(w.FormCreate());
    w.show();
    // After writing its picture, the unattended run closes the window itself.
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(h.folder().Read("out.EMF").mid(40, 4) == " EMF");
    QVERIFY(w.Document().AMap.HasScores);
    QCOMPARE(QDir::currentPath(), cwd); // a command-line map does not change the folder
    // A command-line map is not added to the recent list.
    QVERIFY(!w.Action("MRU1")->isVisible());
    w.FormActivate(); // a later activation does nothing
    QCOMPARE(h.user().errors, QStringList());
}

void ViewFormTest::missingHelpAndFoldersAreReported() {
    MapFolder folder;
    ScriptedInteraction user;
    QtTextMeasurer measurer;
    // A plain file named "blocked" is given as every candidate folder, so no settings folder can
    // be made. The help file is also missing.
    folder.Write("blocked", "a file where a folder should be");
    const std::string blocked = folder.Path("blocked").toStdString();
    ViewFormSetup setup;
    setup.interaction = &user;
    setup.measurer = &measurer;
    // Every environment lookup comes back empty, so no variable can name another folder.
    setup.places.getenv = [](const std::string&) { return std::optional<std::string>(); };
    setup.places.documents = setup.places.root = setup.places.tmp = setup.places.var_tmp = blocked;
    setup.help_file = folder.Path("help/index.html");
    ViewForm w(std::move(setup));
    // FormCreate fails and shows two errors in order: the missing help file, then the fatal one
    // about the settings folder.
    QVERIFY(!w.FormCreate());
    QCOMPARE(user.errors.value(0), "Cannot locate help file\r\n" + folder.Path("help/index.html"));
    QVERIFY(user.errors.value(1).startsWith(
        "FATAL ERROR: Cannot locate writeable KEEP directory for INI file\r\n\r\nError log was:\r\n"));
    QVERIFY(user.errors.value(1).endsWith(
        "You might be able to overcome the problem by setting a QZKEEP environment variable."));
}

void ViewFormTest::helpEntriesAndSmallTexts() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    for (const char* entry : {"HelponScores1", "HelponExport1", "HelponCentres1", "Contents1"})
        w.Action(entry)->trigger();
    // Each help entry asks for its topic number, and Contents asks for 0. HelpTopicPage turns a
    // topic into its page and anchor.
    QCOMPARE(h.user().help_topics, (QList<int>{829176, 654825, 654827, 0}));
    QCOMPARE(QString::fromStdString(HelpTopicPage(654827)), QString("centres.html#654827"));
    // QtFilter turns "description|patterns" pairs into Qt filters. Each pattern keeps the
    // described lower-case form beside the upper-case one, ";" splits patterns and pairs are
    // joined by ";;". "*.*" is not doubled.
    QCOMPARE(QtFilter("Map files (*.mif)|*.MIF"), QString("Map files (*.mif *.MIF)"));
    QCOMPARE(
        QtFilter("Map files (*.mif)|*.MIF|GeoJSON (*.geojson;*.json)|*.GEOJSON;*.JSON|All files (*.*)|*.*"),
        QString("Map files (*.mif *.MIF);;GeoJSON (*.geojson *.GEOJSON *.json *.JSON);;All files (*.*)"));
    // With no object and no exception, the report text falls back to "Unknown" and "Error message
    // not specified".
    QCOMPARE(UnexpectedErrorText(nullptr, nullptr),
             QString("Unexpected exception from object \"Unknown\":Error message not specified\r\n\r\n"
                     "Select: OK to continue or CANCEL to terminate application\r\n"
                     "(if terminating application, any unsaved data will be lost)"));
    // An error of no known type still reaches the report, and OK goes on.
    w.Guarded(&w, [] { throw 42; });
    QVERIFY(h.user().reports.value(0).startsWith(
        "Unexpected exception from object \"ViewForm(polytint::ViewForm)\":Error message not specified"));
    QCOMPARE(h.terminated_with, -1);
    // Open is Ctrl+O and Exit is Ctrl+Q.
    QCOMPARE(w.Action("Loadmap1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(w.Action("Exit1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void ViewFormTest::desktopMessageBoxes() {
    DesktopInteraction desktop("/nowhere/index.html");
    QString shown;
    auto answer = [&shown](QMessageBox::StandardButton button) {
        WhenModal<QMessageBox>([&shown, button](QMessageBox* box) {
            // Boxes show plain text, so "<b>" stays literal, and "\r\n" becomes "\n".
            QCOMPARE(box->textFormat(), Qt::PlainText);
            shown = box->text();
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Ok);
    desktop.ShowError(nullptr, "Cannot locate file\r\n/tmp/<b>x</b>.MID");
    QCOMPARE(shown, QString("Cannot locate file\n/tmp/<b>x</b>.MID"));
    answer(QMessageBox::Cancel);
    // The Cancel button comes back as Answer::Cancel.
    QCOMPARE(desktop.AskOkCancel(nullptr, "Please click", 343536), Answer::Cancel);
    answer(QMessageBox::No);
    QCOMPARE(desktop.AskYesNo(nullptr, "EMf autosaving -- do you really want to close?"), Answer::No);
    answer(QMessageBox::Ok);
    // ReportUnexpectedError returns true when OK is clicked.
    QVERIFY(desktop.ReportUnexpectedError("text"));
}

void ViewFormTest::fileDialogLeavesNoPopup() {
    MapFolder folder;
    DesktopInteraction desktop("/nowhere/index.html", [](const QUrl&) { return false; });
    bool popup_seen = false;
    WhenModal<QFileDialog>([&popup_seen](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Choose Map file")); // shown without its leading space
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name && name->completer());
        QTest::keyClicks(name, "ma");
        // The completion pop-up shows once the folder is read; Enter then takes the name as typed.
        QCompleter* completer = name->completer();
        popup_seen = QTest::qWaitFor([completer] {
            completer->complete();
            return completer->popup()->isVisible();
        });
        name->setText("map.MIF");
        static_cast<QDialog*>(dialog)->accept(); // what Enter in the name box does
    });
    const auto chosen = desktop.PromptForOpenFile(nullptr, "", folder.Path(""), "Map files (*.mif)|*.MIF",
                                                  " Choose Map file");
    QVERIFY(popup_seen);
    // The chosen name comes back as the full path of the map file in the folder.
    QCOMPARE(chosen.value_or(QString()), folder.MapFile());
    // After the dialog closes, no visible pop-up window may remain.
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!(window->isVisible() && window->windowType() == Qt::Popup),
                 qPrintable(window->objectName()));
}

void ViewFormTest::helpWithoutBrowserOpensOwnWindow() {
    MapFolder folder;
    QString filler;
    // 200 paragraphs before and after the heading make the page long, so reaching the anchor needs
    // scrolling.
    for (int i = 0; i < 200; ++i)
        filler += "<p>Line " + QString::number(i) + "</p>\n";
    QDir().mkpath(folder.Path("help"));
    folder.Write("help/index.html", "<html><body><h1>Contents</h1></body></html>");
    folder.Write(
        "help/scores.html",
        ("<html><body>" + filler + "<h2 id=\"829176\">Scores</h2>" + filler + "</body></html>").toUtf8());
    QList<QUrl> asked;
    // The opener records each URL and returns false, which makes the desktop open its own manual
    // window.
    DesktopInteraction desktop(folder.Path("help/index.html"), [&asked](const QUrl& url) {
        asked << url;
        return false; // no browser set up
    });
    // kHelpScores opens scores.html at the fragment "829176".
    desktop.OpenHelp(kHelpScores);
    QCOMPARE(asked.value(0).fileName(), QString("scores.html"));
    ManualWindow* manual = desktop.Manual();
    QVERIFY(manual && manual->isVisible());
    QCOMPARE(manual->source().fileName(), QString("scores.html"));
    QCOMPARE(manual->source().fragment(), QString("829176"));
    QTRY_VERIFY(manual->verticalScrollBar()->value() > 0); // scrolled to the topic
    QVERIFY(manual->toPlainText().contains("Scores"));

    // Topic 0 shows index.html in the same window.
    desktop.OpenHelp(0); // the same window shows the contents
    QCOMPARE(desktop.Manual(), manual);
    QCOMPARE(manual->source().fileName(), QString("index.html"));
    manual->close();

    // With a browser, no window of our own.
    DesktopInteraction with_browser(folder.Path("help/index.html"), [](const QUrl&) { return true; });
    // When the opener returns true, no manual window is created.
    with_browser.OpenHelp(0);
    QVERIFY(!with_browser.Manual());
}

void ViewFormTest::aboutBoxIconRevealsSpecialMenu() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    QString report;
    // The About box is answered by reading its Diagnostics text, clicking the program icon and
    // accepting.
    WhenModal<AboutDialog>([&report](AboutDialog* about) {
        report = about->findChild<QPlainTextEdit*>("Diagnostics")->toPlainText();
        QTest::mouseClick(about->findChild<QLabel*>("ProgramIcon"), Qt::LeftButton);
        about->accept();
    });
    w.Action("AboutDiagnostics1")->trigger();
    QVERIFY(w.Menu("Special1")->menuAction()->isVisible());
    // The diagnostics begin with the program and version, and name the KEEP folder and settings
    // file under the harness's keep folder.
    QVERIFY(report.startsWith("Program: Polytint 1.01\n"));
    QVERIFY(report.contains("KEEP folder: " + h.folder().Path("keep/QZKEEP/Polytint")));
    QVERIFY(report.contains("Settings file: " + h.folder().Path("keep/QZKEEP/Polytint/Polytintf.Ini")));
}

void ViewFormTest::windowOnlyWithDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("window");
    // Columns: arguments, DISPLAY, QT_QPA_PLATFORM and the expected result. A window is expected
    // only with DISPLAY set and no offscreen platform asked for, either by argument or by
    // variable; xcb without DISPLAY still gives false.
    QTest::newRow("x11") << QStringList{"polytint", "m.MIF"} << ":0"
                         << "" << true;
    QTest::newRow("no display") << QStringList{"polytint", "m.MIF"} << ""
                                << "" << false;
    QTest::newRow("no display, xcb asked") << QStringList{"polytint"} << ""
                                           << "xcb" << false;
    QTest::newRow("offscreen argument") << QStringList{"polytint", "-platform", "offscreen", "m"} << ":0"
                                        << "" << false;
    QTest::newRow("offscreen variable") << QStringList{"polytint"} << ":0"
                                        << "offscreen" << false;
}

void ViewFormTest::windowOnlyWithDisplay() {
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(bool, window);
    // WAYLAND_DISPLAY is removed, so only DISPLAY and the platform settings decide each row.
    const tarnex::test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const tarnex::test::ScopedEnv x_display("DISPLAY", display.toStdString());
    const tarnex::test::ScopedEnv qpa_platform("QT_QPA_PLATFORM", platform.toStdString());
    std::vector<std::string> list;
    for (const QString& arg : args)
        list.push_back(arg.toStdString());
    const bool result = WindowSystemAvailable(list);
    QCOMPARE(result, window);
}

int main(int argc, char** argv) {
    // Set before QApplication is built, so the tests need no display. windowOnlyWithDisplay sets
    // its own variables and checks WindowSystemAvailable, not this application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ViewFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "view_form_test.moc"
