/*
 * Main map window. The constructor builds the top panel, a bordered map panel holding the
 * MapImage, and the status panel, and sends every signal and timer tick through Guarded, which
 * turns exceptions into the unexpected-error report. FormCreate must run after construction: it
 * sets the font and size, finds the working folders and loads the recent-map list, and returns
 * false when no folders can be found. The first activation runs the command-line steps: load map
 * and scores, write EMF and picture files, then close. Painting is throttled: FormPaint draws at
 * most once per 250 ms timer tick and marks later requests pending, and the timer draws them.
 */
#include "view_form.hpp"

#include "about_dialog.hpp"
#include "emf_writer.hpp"
#include "error_report.hpp"
#include "file_names.hpp"
#include "map_widgets.hpp"
#include "number_format.hpp"
#include "picture_formats.hpp"
#include "picture_output.hpp"
#include "picture_painter.hpp"
#include "text_encoding.hpp"
#include "user_interaction.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <utility>

namespace polytint {
namespace {

// Also sets the window font size: 0.6 × 29 = 17.4, which rounds to 17 pixels.
constexpr int kStatusHeight = 29;
constexpr int kTopPanelHeight = 33;
// The number of entries kept in the recent-map list.
constexpr int kRecentEntries = 12;

// nearbyint uses the current rounding mode, which by default rounds ties to even: 2.5 gives 2 and
// 3.5 gives 4.
int RoundEven(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// A debugger attached to the process (its tracer), as the unattended close asks about.
bool DebuggerAttached() {
    // Linux reports the tracing process id in this file; a value of 0 means the process is not
    // being traced. A missing file or line counts as no debugger.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}

} // namespace

// ask_ and doc_ are built from setup_, so setup_ must come before them in declaration order. The
// recent list compares names without regard to case, so "A.MIF" and "a.mif" are one entry.
ViewForm::ViewForm(ViewFormSetup setup)
    : setup_(std::move(setup)), ask_(*setup_.interaction), doc_(*setup_.measurer),
      MRUList(RecentMaps::FileExists(
                  [](const std::string& name) { return QFileInfo(QString::fromStdString(name)).isFile(); }),
              RecentMaps::SameName([](const std::string& a, const std::string& b) {
                  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) ==
                         0;
              })) {
    setObjectName("ViewForm");
    CreateActions();
    CreateMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    top_panel_ = new QFrame(central);
    top_panel_->setObjectName("pnlTop");
    top_panel_->setFixedHeight(kTopPanelHeight);
    speed_button_ = new QToolButton(top_panel_);
    speed_button_->hide();
    map_panel_ = new QFrame(central);
    map_panel_->setObjectName("pnlMap");
    map_panel_->setFrameShape(QFrame::Box);
    map_panel_->setLineWidth(1);
    auto* map_layout = new QVBoxLayout(map_panel_);
    map_layout->setContentsMargins(1, 1, 1, 1);
    image_ = new MapImage(map_panel_);
    map_layout->addWidget(image_);
    status_ = new StatusPanel(central);
    status_->setFixedHeight(kStatusHeight);
    layout->addWidget(top_panel_);
    layout->addWidget(map_panel_, 1);
    layout->addWidget(status_);
    setCentralWidget(central);

    // Each handler is passed to Guarded along with its source, so an error report can name the
    // widget that raised it.
    connect(image_, &MapImage::pressed, this, [this](int x, int y, Qt::MouseButton button) {
        Guarded(image_, [&] { Image1MouseDown(x, y, button); });
    });
    connect(image_, &MapImage::resized, this, [this] { Guarded(map_panel_, [this] { pnlMapResize(); }); });
    connect(status_, &StatusPanel::pressed, this,
            [this] { Guarded(status_, [this] { pnlStatusMouseDown(); }); });
    // The 250 ms tick is the only thing that clears JustDrawn, so it sets the fastest redraw rate.
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded(&timer_, [this] { Timer1Timer(); }); });
    timer_.start();
}

ViewForm::~ViewForm() = default;

// Returns false only when no working folders are found, after the error has been shown. In that
// case the recent list is not set up.
bool ViewForm::FormCreate() {
    // Window font: the menu font in the first installed of the usual faces, 0.6 of the status height.
    QFont font = QApplication::font("QMenu");
    const QStringList families = QFontDatabase::families();
    for (const char* face : {"Segoe UI", "Arial", "Calibri"}) {
        if (families.contains(face, Qt::CaseInsensitive)) {
            font.setFamily(face);
            break;
        }
    }
    font.setPixelSize(RoundEven(0.6 * kStatusHeight));
    setFont(font);
    speed_button_->hide();
    SetStatus("");
    setWindowTitle("Polytint");

    // A missing help file is reported but does not stop start-up.
    if (!QFileInfo::exists(setup_.help_file))
        ask_.ShowError(this, "Cannot locate help file\r\n" + QFileInfo(setup_.help_file).absoluteFilePath());

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window takes two thirds of the screen's free area in each direction and is centred
        // in it.
        resize(area.width() * 2 / 3, area.height() * 2 / 3);
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    Result<WorkingFolders> folders = GetTempAndKeepDirs("Polytint", "TempTest.$$$", setup_.places);
    if (!folders) {
        ask_.ShowError(this, QString::fromStdString(folders.message()));
        return false;
    }
    folders_ = std::move(*folders);
    // The recent list is stored in the keep folder, so it can only be set up after the folder
    // search has succeeded.
    MRUList.SetUp(kRecentEntries, JoinPath(folders_.keep_dir, "Polytintf.Ini"));
    UpdateMruMenu();
    return true;
}

QAction* ViewForm::Action(const char* name) const {
    return findChild<QAction*>(name);
}
QMenu* ViewForm::Menu(const char* name) const {
    return findChild<QMenu*>(name);
}

QString ViewForm::StatusText() const {
    return status_->text();
}
void ViewForm::SetStatus(const QString& text) {
    status_->setText(text);
}

// Centre mode has no flag of its own; a cross cursor on the map image means it is on.
bool ViewForm::CentreModeOn() const {
    return image_->cursor().shape() == Qt::CrossCursor;
}

QString ViewForm::CurrentFolder() const {
    return QDir::currentPath();
}

// Nested calls stack correctly: each call saves the outer source and restores it before returning.
void ViewForm::Guarded(const QObject* source, const std::function<void()>& handler) {
    // Handlers may run others (a command that opens a dialog, events while it is shown).
    const QObject* outer = std::exchange(event_source_, source);
    QString text;
    try {
        handler();
        // The outer source is restored on success before returning.
        event_source_ = outer;
        return;
    } catch (const std::exception& e) {
        text = UnexpectedErrorText(source, &e);
    } catch (...) {
        text = UnexpectedErrorText(source, nullptr);
    }
    // The outer source is restored before the report box opens, so events handled while it shows
    // run under the outer source.
    event_source_ = outer;
    ReportUnexpectedError(text);
}

// Returns true for success and for ordinary errors, which are shown in a box. A write error goes
// to the unexpected-error report instead and returns false, which tells callers to stop.
bool ViewForm::ShowFailure(const Status& failure) {
    if (!failure) {
        if (failure.kind() == ErrorKind::Write) {
            ReportUnexpectedError(UnexpectedErrorText(event_source_, kWriteErrorName, failure.message()));
            return false;
        }
        ask_.ShowError(this, QString::fromStdString(failure.message()));
    }
    return true;
}

void ViewForm::ReportUnexpectedError(const QString& text) {
    // Cancel in the report ends the program with exit code 1.
    if (!ask_.ReportUnexpectedError(text)) setup_.terminate(1);
}

void ViewForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The map is redrawn whenever the window is shown, and FormActivate is queued to run once the
    // event loop is running.
    Guarded(this, [this] { ReDrawMap(); });
    // Some window systems never activate a window nobody clicked; the command-line steps must run all
    // the same, once.
    QTimer::singleShot(0, this, [this] { Guarded(this, [this] { FormActivate(); }); });
}

bool ViewForm::event(QEvent* event) {
    // activated_ makes FormActivate do its work only once, whichever of these two triggers comes
    // first.
    if (event->type() == QEvent::WindowActivate) Guarded(this, [this] { FormActivate(); });
    return QMainWindow::event(event);
}

void ViewForm::FormActivate() {
    if (activated_) return;
    activated_ = true;
    // Without a map there is nothing to shade or to save; the window stays open with the error shown.
    if (!MapFileName.isEmpty() && !LoadMap(MapFileName)) return;
    if (!doc_.MapLoaded) return;
    if (!ScoreFileName.isEmpty())
        Loadscores2(QString::fromStdString(ChangeFileExt(ScoreFileName.toStdString(), ".txt")));
    // Giving an EMF name or picture files on the command line makes the window save them and then
    // close.
    const bool closes_by_itself = !EMFFileName.isEmpty() || !CommandLinePictures.empty();
    LoadScoresByName(CommandLineScores, !closes_by_itself);
    if (closes_by_itself) {
        if (!EMFFileName.isEmpty()) {
            // The EMF name's extension is forced to ".EMF". On failure the window stays open.
            const QString name = QString::fromStdString(ChangeFileExt(EMFFileName.toStdString(), ".EMF"));
            if (!ShowFailure(SaveEmfTo(name))) return;
        }
        bool written = true;
        // written keeps the answer for the most recent failure reported. After a write error the
        // window stays open.
        WritePictureFiles(doc_.MF, CommandLinePictures, [&](const Status& failure) {
            written = ShowFailure(failure);
            return written;
        });
        if (!written) return;
        // When a debugger is attached, the user is asked before the window closes on its own.
        if (DebuggerAttached() &&
            ask_.AskYesNo(this, "EMf autosaving -- do you really want to close?") == Answer::No)
            return;
        close();
    }
}

// Returns false only for a write failure, as ShowFailure decides. Other load errors are shown and
// return true, leaving the earlier map and click state in place.
bool ViewForm::LoadMap(const QString& map_file_name) {
    // On failure the map already shown stays.
    if (const Status loaded = doc_.LoadMap(map_file_name.toStdString()); !loaded) return ShowFailure(loaded);
    if (!doc_.LoadNotice.empty()) ask_.ShowInformation(this, QString::fromStdString(doc_.LoadNotice));
    MapFileName = QString::fromStdString(doc_.MapFileName);
    setWindowTitle(" Map file: " + MapFileName);
    ReDrawMap();
    scores_menu_->setEnabled(true);
    export_menu_->setEnabled(true);
    options_action_->setEnabled(true);
    centres_menu_->setEnabled(true);
    CentreModified = false;
    DidClick = false;
    ClickedReg = 0;
    ClickedPol = 0;
    return true;
}

void ViewForm::OpenMap(const QString& file_name) {
    const QFileInfo info(file_name);
    if (!info.exists()) return;
    // The current folder moves to the map's folder before loading. A file that does not exist is
    // ignored without a message. Only a successful load is added to the recent list.
    QDir::setCurrent(info.absolutePath());
    if (!LoadMap(file_name)) return;
    MRUList.Add(file_name.toStdString());
    UpdateMruMenu();
}

void ViewForm::ReDrawMap() {
    if (!doc_.MapLoaded) return;
    doc_.Redraw();
    SetNormalSize();
    FormPaint();
    SetStatus(" Map contains " + QString::number(doc_.AMap.numregion()) + " regions.");
    DidClick = false;
}

// Fits the picture into the image and keeps its proportions. For example, a 200×100 picture in a
// 300×300 image has ratio 2, which is more than 1, so the width is 300, scale_ is 1.5 and the
// height is 150. If any size is zero, the rectangle is empty and scale_ keeps its old value.
void ViewForm::SetNormalSize() {
    if (!doc_.MapLoaded) return;
    const double W = doc_.MF.width;
    const double H = doc_.MF.height;
    const int w = image_->width();
    const int h = image_->height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) {
        paint_width_ = paint_height_ = 0;
    } else if (W / H > static_cast<double>(w) / h) {
        paint_width_ = w;
        scale_ = w / W;
        paint_height_ = RoundEven(H * scale_);
    } else {
        paint_height_ = h;
        scale_ = h / H;
        paint_width_ = RoundEven(W * scale_);
    }
    FPaintRect = QRect(0, 0, paint_width_, paint_height_);
    JustDrawn = false;
}

// Within one tick of the last draw, this only marks the paint as pending; Timer1Timer draws it
// later.
void ViewForm::FormPaint() {
    if (!doc_.MapLoaded) return;
    if (JustDrawn) {
        paint_pending_ = true;
        return;
    }
    // An image under 2 pixels high is not drawn, and any pending paint stays marked.
    if (image_->height() < 2) return;
    // Each paint starts from a fresh white image, with the picture placed at the top-left corner.
    FMapImage = QImage(image_->size(), QImage::Format_RGB32);
    FMapImage.fill(Qt::white);
    {
        QPainter painter(&FMapImage);
        PaintPicture(painter, doc_.MF, FPaintRect);
    }
    image_->SetImage(FMapImage);
    status_->update();
    JustDrawn = true;
    paint_pending_ = false;
}

void ViewForm::Timer1Timer() {
    JustDrawn = false;
    if (paint_pending_) FormPaint();
}

void ViewForm::pnlMapResize() {
    if (!doc_.MapLoaded) return;
    SetNormalSize();
    FormPaint();
}

// The click is divided by scale_ to get picture coordinates; with scale 1.5, x = 150 gives 100. A
// right-click shows only the position and keeps the region picked earlier.
void ViewForm::Image1MouseDown(int x, int y, Qt::MouseButton button) {
    SetStatus("");
    if (!doc_.MapLoaded) return;
    const int mx = RoundEven(x / scale_);
    const int my = RoundEven(y / scale_);
    // Clicks beyond the picture leave the status line empty.
    if (mx > doc_.MF.width || my > doc_.MF.height) return;
    ClickedPoint = doc_.PictureToMap(mx, my);
    QString text = "Position:[" + QString::fromStdString(FormatFixed(ClickedPoint.x, 4)) + ", " +
                   QString::fromStdString(FormatFixed(ClickedPoint.y, 4)) + "]      ";
    const auto [r, p] = doc_.RegionAt(ClickedPoint);
    if (r > 0 && button != Qt::RightButton) {
        ClickedReg = r;
        ClickedPol = p;
        const tregion& region = doc_.AMap.region(r);
        std::string storage;
        text += "Region " + QString::number(r) + " [polygon " + QString::number(p) + " of " +
                QString::number(region.numpoly()) +
                "]: " + QString::fromStdString(DisplayUtf8(ShownName(region.regname, storage)));
        if (doc_.AMap.HasScores) text += "  " + QString::fromStdString(FormatFixed(region.RawScore, 4));
    }
    // ClickedReg can still hold a region from an earlier click, so a right-click can also set
    // DidClick and, in centre mode, move that region's label again.
    if (ClickedReg > 0) DidClick = true;
    if (CentreModeOn() && ClickedReg > 0) {
        doc_.MoveLabel(ClickedReg, ClickedPol, ClickedPoint);
        ReDrawMap();
        CentreModified = true;
    }
    SetStatus(text);
}

void ViewForm::pnlStatusMouseDown() {
    // A click on the status line copies its text to the clipboard.
    QGuiApplication::clipboard()->setText(StatusText());
}

void ViewForm::UpdateMruMenu() {
    const auto& entries = MRUList.Entries();
    // The menu has a fixed number of entries. Entries beyond the list are hidden, and each one's
    // data holds the raw file name.
    for (std::size_t i = 0; i < mru_actions_.size(); ++i) {
        const QString caption = i < entries.size() ? QString::fromStdString(entries[i]) : QString();
        // Captions show the name exactly: an ampersand is not a shortcut marker here.
        mru_actions_[i]->setText(QString(caption).replace('&', "&&"));
        mru_actions_[i]->setData(caption);
        mru_actions_[i]->setVisible(!caption.isEmpty());
    }
}

void ViewForm::closeEvent(QCloseEvent* event) {
    // The recent list is written once, when the window goes away.
    if (!mru_finished_) {
        mru_finished_ = true;
        Guarded(this, [this] { ShowFailure(MRUList.Finish()); });
    }
    event->accept();
}

Status ViewForm::SaveEmfTo(const QString& name) {
    // Without a map nothing is written, and the result is still OK.
    if (!doc_.MapLoaded) return Status::Ok();
    return WriteEmfFile(doc_.MF, name.toStdString());
}

Status ViewForm::SaveBmpTo(const QString& name) {
    // Writes the last image painted, which is empty if nothing has been painted yet.
    return SaveBmpFile(FMapImage, name.toStdString());
}

} // namespace polytint
