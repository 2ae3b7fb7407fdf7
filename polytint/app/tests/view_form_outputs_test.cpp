// The window's PNG/SVG/PDF export and its scores by name from HAR headers and CSV columns, driven as a
// user would with a scripted user.
#include "window_test_support.hpp"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

using namespace polytint;
using namespace polytint::testing;

// A Qt Test class. QTest::qExec in main runs each private slot as one test, and each test builds
// its own WindowHarness.
class ViewFormOutputsTest : public QObject {
    Q_OBJECT
  private slots:
    void exportMenuSavesPngSvgAndPdf();
    void scoresFromCsvColumn();
    void scoresFromHarHeaderListsSuitableHeaders();
    void commandLineScoresByNameWritePictureAndClose();
    void commandLinePictureOptionsWriteAndClose();
};

void ViewFormOutputsTest::exportMenuSavesPngSvgAndPdf() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    // The PNG entry belongs to the Export menu.
    QVERIFY(w.Menu("Export1")->actions().contains(w.Action("SavePNG1")));
    h.OpenScratchMap();
    // Export1Click is the handler for opening the menu. With a map loaded, it enables the three
    // entries below.
    w.Export1Click();
    for (const char* name : {"SavePNG1", "SaveSVG1", "SavePDF1"})
        QVERIFY(w.Action(name)->isEnabled());

    // Three scripted answers, used in order by the PNG, SVG and PDF dialogs. The results land at
    // pic.png, pic.svg and pic.pdf, so a wrong extension is replaced and a missing one is added.
    h.user().files << h.folder().Path("pic.bmp") << h.folder().Path("pic") << h.folder().Path("pic.x");
    w.Action("SavePNG1")->trigger();
    w.Action("SaveSVG1")->trigger();
    w.Action("SavePDF1")->trigger();
    const QString folder = QDir::currentPath();
    // Each record holds the proposed name, the starting folder, the filter pairs and the title, as
    // the scripted user logged them.
    QCOMPARE(h.user().dialogs,
             (QStringList{"save|map.png|ask|" + folder + "|PNG files (*.PNG)|*.PNG| Save PNG file",
                          "save|map.svg|ask|" + folder + "|SVG files (*.SVG)|*.SVG| Save SVG file",
                          "save|map.pdf|ask|" + folder + "|PDF files (*.PDF)|*.PDF| Save PDF file"}));
    QCOMPARE(w.StatusText(), "Saved PDF file " + h.folder().Path("pic.pdf"));
    // The PNG has the size of the picture in the window.
    const QImage png(h.folder().Path("pic.png"));
    // FPaintRect is the picture's area in the window.
    QCOMPARE(png.size(), w.FPaintRect.size());
    QVERIFY(h.folder().Read("pic.svg").contains("<svg"));
    QVERIFY(h.folder().Read("pic.pdf").startsWith("%PDF-"));
    QVERIFY(h.user().reports.isEmpty());
}

void ViewFormOutputsTest::scoresFromCsvColumn() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    QVERIFY(w.Menu("Scores1")->actions().contains(w.Action("ScoresFromCsv1")));
    h.OpenScratchMap();
    // "west" and "EAST" differ in letter case from the map's West and East but still match. Mars
    // matches no region, and Island gets no score.
    h.folder().Write("scores.csv", "region,gdp,pop\r\nwest,1\r\nEAST,2\r\nMars,3\r\n");
    h.user().files << h.folder().Path("scores.csv");
    h.user().items_chosen << "gdp";
    w.Action("ScoresFromCsv1")->trigger();
    // Record 0 is the file dialog. Record 1 is the column choice, which lists the columns after
    // the name column.
    QCOMPARE(h.user().dialogs.value(1), QString("choose|Scores from CSV column|Column:|gdp;pop"));
    QVERIFY(w.Document().AMap.HasScores);
    QCOMPARE(w.Document().AMap.region(1).RawScore, 1.0);
    QCOMPARE(w.Document().AMap.region(2).RawScore, 2.0);
    const QString source = "column gdp of file " + h.folder().Path("scores.csv");
    // Both findings go into one information message, joined by "\r\n": the region left at 0, and
    // the key matching no region.
    QCOMPARE(h.user().messages,
             (QStringList{"information: 1 region has no score in " + source + " and get 0\r\n" + "1 key of " +
                          source + " matches no region: Mars"}));

    // A cancelled choice changes nothing; a file without a column of scores is an error box.
    h.user().files << h.folder().Path("scores.csv");
    // No column is queued for the choice this time, so the choice is cancelled and the score from
    // before stays.
    w.Action("ScoresFromCsv1")->trigger();
    QCOMPARE(w.Document().AMap.region(1).RawScore, 1.0);
    // A header with an empty second column and no numbers under it.
    h.folder().Write("names.csv", "region,\r\nwest,\r\n");
    h.user().files << h.folder().Path("names.csv");
    w.Action("ScoresFromCsv1")->trigger();
    QCOMPARE(h.user().errors.value(0),
             "No column of scores beside the names in " + h.folder().Path("names.csv"));
}

void ViewFormOutputsTest::scoresFromHarHeaderListsSuitableHeaders() {
    WindowHarness h;
    h.Start();
    ViewForm& w = h.window();
    h.OpenScratchMap();
    // The sample model run: PROD is REG x COM and is not offered; EMPL (REG) and PRIC (COM) are.
    const QString har = QString(POLYTINT_DATA_DIR) + "/run1.har";
    h.user().files << har;
    // An empty choice cancels, so no scores are set.
    h.user().items_chosen << "";
    w.Action("ScoresFromHar1")->trigger();
    const QString list = h.user().dialogs.value(1);
    QVERIFY2(list.startsWith("choose|Scores from HAR header|Header:|"), qPrintable(list));
    QVERIFY2(list.contains("EMPL  REG") && list.contains("PRIC  COM") && !list.contains("PROD"),
             qPrintable(list));
    QVERIFY(!w.Document().AMap.HasScores);

    // A HAR file that does not exist yields exactly one error box.
    h.user().files << h.folder().Path("absent.har");
    w.Action("ScoresFromHar1")->trigger();
    QCOMPARE(h.user().errors.size(), 1);
}

void ViewFormOutputsTest::commandLineScoresByNameWritePictureAndClose() {
    WindowHarness h;
    ViewForm& w = h.window();
    h.folder().Write("scores.csv", "region,gdp\r\nWest,1\r\nEast,2\r\nMars,3\r\n");
    // No Start call here. FormCreate with MapFileName and EMFFileName set takes the unattended
    // path: load, score, write and close.
    w.MapFileName = h.folder().MapFile();
    // Given without an extension, the metafile is written as out.EMF.
    w.EMFFileName = h.folder().Path("out");
    w.CommandLineScores = {ScoresByNameSource::Kind::Csv, h.folder().Path("scores.csv").toStdString(), "gdp",
                           ""};
    QVERIFY(w.FormCreate());
    w.show();
    QTRY_VERIFY(!w.isVisible());
    // Bytes 40 to 43 of an EMF header hold the signature " EMF".
    QVERIFY(h.folder().Read("out.EMF").mid(40, 4) == " EMF");
    QCOMPARE(w.Document().AMap.region(2).RawScore, 2.0);
    // What did not match is in the status line: no box stops a run that is to close by itself.
    QVERIFY2(w.StatusText().contains("matches no region: Mars"), qPrintable(w.StatusText()));
    QCOMPARE(h.user().messages, QStringList());
    QCOMPARE(h.user().errors, QStringList());
}

// Picture options without the picture argument: the window writes them as the unattended run does.
void ViewFormOutputsTest::commandLinePictureOptionsWriteAndClose() {
    WindowHarness h;
    ViewForm& w = h.window();
    // The same argument list the program would get. ParseCommandLine checks it, and PictureFilesOf
    // takes out the picture outputs.
    const std::vector<std::string> args{h.folder().MapFile().toStdString(),
                                        "--png",
                                        h.folder().Path("out.png").toStdString(),
                                        "--size",
                                        "300x300",
                                        "--pdf",
                                        h.folder().Path("out.pdf").toStdString()};
    const Result<CommandLine> line = ParseCommandLine(args);
    QVERIFY(line);
    w.MapFileName = h.folder().MapFile();
    w.CommandLinePictures = PictureFilesOf(*line);
    QVERIFY(w.FormCreate());
    w.show();
    QTRY_VERIFY(!w.isVisible());
    QImage png;
    QVERIFY(png.load(h.folder().Path("out.png"), "PNG"));
    // "--size 300x300" bounds the picture, so at least one side is 300 pixels.
    QVERIFY2(png.width() == 300 || png.height() == 300, qPrintable(QString::number(png.width())));
    QVERIFY(h.folder().Read("out.pdf").startsWith("%PDF"));
    // Picture options alone write no metafile.
    QVERIFY(!QFile::exists(h.folder().Path("out.EMF")));
    QCOMPARE(h.user().reports, QStringList());
    QCOMPARE(h.user().errors, QStringList());
}

int main(int argc, char** argv) {
    // The platform is set before QApplication is built, so the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ViewFormOutputsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "view_form_outputs_test.moc"
