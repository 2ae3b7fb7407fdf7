// The main window's menus and the commands behind them.
#include "about_dialog.hpp"
#include "clipboard_export.hpp"
#include "file_names.hpp"
#include "help_manual.hpp"
#include "map_widgets.hpp"
#include "options_dialog.hpp"
#include "picture_output.hpp"
#include "picture_painter.hpp"
#include "text_encoding.hpp"
#include "user_interaction.hpp"
#include "view_form.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QThread>

namespace polytint {
namespace {

// The clipboard belongs to other programs too and may be busy: up to 10 attempts, waiting a little
// longer after each. A clipboard without text reads as empty text, which the parser reports as
// unsuitable.
QString GetClipboardTextSafely() {
    // A null mime-data pointer is taken as a busy clipboard. The pause grows by 20 ms per failed
    // try (20, 40, … 200 ms), so ten failures wait 1100 ms in all.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            return data->hasText() ? data->text() : QString();
        QThread::msleep(static_cast<unsigned long>(20 * attempt));
    }
    // After the tenth failure the result is empty text, the same as a clipboard that holds no
    // text, so the caller handles one case, not two.
    return {};
}

// MIF maps first, as always; then the formats most often read through GDAL, then anything GDAL reads.
const QString kMapFileFilter = "Map files (*.mif)|*.MIF|Shapefiles (*.shp)|*.SHP|GeoJSON (*.geojson;*.json)|"
                               "*.GEOJSON;*.JSON|GeoPackages (*.gpkg)|*.GPKG|All files (*.*)|*.*";

// The owner becomes the action's QObject parent, so the action lives as long as the window. The
// object name given here is the string later passed to Action() to reach the same entry.
QAction* NewAction(QObject* owner, const char* name, const QString& caption) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    return action;
}

} // namespace

// Builds every fixed menu action from one table. Entries with a handler are wired through Guarded
// with the action as the event source, so an exception escaping a command is reported against that
// action. Entries without one are wired by hand below (Exit and the help entries) or stay plain
// captions, as Note1 does. CreateMenus looks these actions up by name, so it needs them made
// first.
void ViewForm::CreateActions() {
    struct Entry {
        const char* name;
        const char* caption;
        // A pointer to a member command taking no arguments. Null marks an entry wired elsewhere
        // or not at all.
        void (ViewForm::*handler)();
    };
    const Entry entries[] = {
        {"Loadmap1", "Load map", &ViewForm::Loadmap1Click},
        {"MapSaveas1", "Map save as", &ViewForm::MapSaveas1Click},
        {"Exit1", "Exit", nullptr},
        {"RandScores1", "Shade map using random scores", &ViewForm::RandScores1Click},
        {"Pastescores1", "Paste scores from clipboard", &ViewForm::Pastescores1Click},
        {"Loadscores1", "Load scores from TXT file", &ViewForm::Loadscores1Click},
        {"ScoresFromHar1", "Load from HAR header...", &ViewForm::ScoresFromHar1Click},
        {"ScoresFromCsv1", "Load from CSV column...", &ViewForm::ScoresFromCsv1Click},
        {"ClearScores1", "Clear Scores", &ViewForm::ClearScores1Click},
        {"CopyNames1", "Copy region names/scores to clipboard", &ViewForm::CopyNames1Click},
        {"HelponScores1", "Help on Scores", nullptr},
        {"CopyEMF1", "Copy map to clipboard as metafile (EMF)", &ViewForm::CopyEMF1Click},
        {"SaveEMF1", "Save map as metafile (EMF)", &ViewForm::SaveEMF1Click},
        {"Note1", "Note: Normally EMF works better than BMP", nullptr},
        {"CopyBMP1", "Copy map to clipboard as bitmap (BMP)", &ViewForm::CopyBMP1Click},
        {"SaveBMP1", "Save map as bitmap (BMP)", &ViewForm::SaveBMP1Click},
        {"SavePNG1", "Save PNG", &ViewForm::SavePNG1Click},
        {"SaveSVG1", "Save SVG", &ViewForm::SaveSVG1Click},
        {"SavePDF1", "Save PDF", &ViewForm::SavePDF1Click},
        {"HelponExport1", "Help on Export", nullptr},
        {"CentreMode1", "CentreMode", &ViewForm::CentreMode1Click},
        {"SaveCTR1", "Save CTR file", &ViewForm::SaveCTR1Click},
        {"HelponCentres1", "Help on Centres", nullptr},
        {"Options1", "Options", &ViewForm::Options1Click},
        {"DelReg1", "DelReg", &ViewForm::DelReg1Click},
        {"DelReg2", "DelReg2", &ViewForm::DelReg2Click},
        {"MapSaveas2", "Map Save as ", &ViewForm::MapSaveas1Click},
        {"CropTopLeft1", "Crop Top Left", &ViewForm::CropTopLeft1Click},
        {"CropBottomRight1", "Crop Bottom Right", &ViewForm::CropBottomRight1Click},
        {"Contents1", "Contents", nullptr},
        {"AboutDiagnostics1", "About/Diagnostics", &ViewForm::AboutDiagnostics1Click},
    };
    for (const auto& entry : entries) {
        QAction* action = NewAction(this, entry.name, entry.caption);
        if (entry.handler)
            connect(action, &QAction::triggered, this, [this, action, handler = entry.handler] {
                Guarded(action, [&] { (this->*handler)(); });
            });
    }
    // Exit goes straight to close(), so it reaches closeEvent like any other close, without
    // passing through Guarded.
    connect(Action("Exit1"), &QAction::triggered, this, &QWidget::close);
    // The three section entries pass their help topic; Contents passes 0.
    const std::pair<const char*, int> help_entries[] = {{"HelponScores1", kHelpScores},
                                                        {"HelponExport1", kHelpExport},
                                                        {"HelponCentres1", kHelpCentres},
                                                        {"Contents1", 0}};
    // topic = topic copies the structured binding into the lambda, since structured bindings
    // cannot be captured directly before C++20.
    for (const auto& [name, topic] : help_entries)
        connect(Action(name), &QAction::triggered, this, [this, topic = topic] { ask_.OpenHelp(topic); });
    // Standard shortcuts that do not clash with the menu captions.
    Action("Loadmap1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action("Exit1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// Lays out the menu bar from the actions CreateActions made, plus twelve recent-map slots. Scores,
// Export, Centres and Options start disabled, and Special starts hidden. Export, Centres and
// Special refresh their entries each time they are about to open, by running their handler under
// Guarded.
void ViewForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    file_menu_ = bar->addMenu("File");
    file_menu_->setObjectName("File1");
    file_menu_->addAction(Action("Loadmap1"));
    file_menu_->addAction(Action("MapSaveas1"));
    file_menu_->addAction(Action("Exit1"));
    // The plain separator sets the recent-map block off from Exit. The second is kept as
    // mru_separator_ and marks where the block ends.
    file_menu_->addSeparator();
    mru_separator_ = file_menu_->addSeparator();
    // Each slot is inserted just before mru_separator_, so the slots come out in order MRU1 to
    // MRU12 between the two separators.
    for (int i = 0; i < 12; ++i) {
        QAction* entry = NewAction(this, "", "");
        entry->setObjectName("MRU" + QString::number(i + 1));
        // Slots start hidden and carry no file.
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this,
                [this, entry, i] { Guarded(entry, [&] { MRUClick(i + 1); }); });
        file_menu_->insertAction(mru_separator_, entry);
        mru_actions_.push_back(entry);
    }

    scores_menu_ = bar->addMenu("Scores");
    scores_menu_->setObjectName("Scores1");
    for (const char* name : {"RandScores1", "Pastescores1", "Loadscores1", "ScoresFromHar1", "ScoresFromCsv1",
                             "ClearScores1", "CopyNames1", "HelponScores1"})
        scores_menu_->addAction(Action(name));
    scores_menu_->setEnabled(false);

    export_menu_ = bar->addMenu("Export");
    export_menu_->setObjectName("Export1");
    for (const char* name : {"CopyEMF1", "SaveEMF1", "Note1", "CopyBMP1", "SaveBMP1", "SavePNG1", "SaveSVG1",
                             "SavePDF1", "HelponExport1"})
        export_menu_->addAction(Action(name));
    export_menu_->setEnabled(false);
    // Export1Click runs each time the menu opens, so its save and copy entries match whether a map
    // is loaded at that moment.
    connect(export_menu_, &QMenu::aboutToShow, this,
            [this] { Guarded(export_menu_, [this] { Export1Click(); }); });

    centres_menu_ = bar->addMenu("Centres");
    centres_menu_->setObjectName("Centres1");
    for (const char* name : {"CentreMode1", "SaveCTR1", "HelponCentres1"})
        centres_menu_->addAction(Action(name));
    centres_menu_->setEnabled(false);
    // Likewise, Centres1Click refreshes the Save CTR state and the mode caption on every opening.
    connect(centres_menu_, &QMenu::aboutToShow, this,
            [this] { Guarded(centres_menu_, [this] { Centres1Click(); }); });

    options_action_ = Action("Options1");
    // Options sits on the bar as a bare action, not a menu, so it runs as soon as it is clicked.
    bar->addAction(options_action_);
    options_action_->setEnabled(false);

    special_menu_ = bar->addMenu("Special");
    special_menu_->setObjectName("Special1");
    for (const char* name : {"DelReg1", "DelReg2", "MapSaveas2", "CropTopLeft1", "CropBottomRight1"})
        special_menu_->addAction(Action(name));
    // Hiding the menu's own action hides the Special title on the bar. AboutIconClick shows it
    // again.
    special_menu_->menuAction()->setVisible(false);
    connect(special_menu_, &QMenu::aboutToShow, this,
            [this] { Guarded(special_menu_, [this] { Special1Click(); }); });

    QMenu* help = bar->addMenu("Help");
    help->setObjectName("Help1");
    help->addAction(Action("Contents1"));
    help->addAction(Action("AboutDiagnostics1"));
}

// A cancelled dialog gives no name, and nothing happens.
void ViewForm::Loadmap1Click() {
    if (const auto name =
            ask_.PromptForOpenFile(this, "*.mif", CurrentFolder(), kMapFileFilter, "Choose Map file"))
        OpenMap(*name);
}

// entry is 1-based, matching the MRU1…MRU12 names, and numbers outside 1..size are ignored. Entry
// 3 reads the path stored as data on mru_actions_[2].
void ViewForm::MRUClick(int entry) {
    if (entry < 1 || entry > static_cast<int>(mru_actions_.size())) return;
    const QString name = mru_actions_[static_cast<std::size_t>(entry - 1)]->data().toString();
    // A file that has since gone is reported by name instead of being handed to OpenMap.
    if (QFileInfo::exists(name))
        OpenMap(name);
    else
        ask_.ShowError(this, "Cannot find file:\r\n" + name);
}

// Writes the map under a new MIF name, then reloads it from there, so the window shows the written
// file.
void ViewForm::MapSaveas1Click() {
    if (!doc_.MapLoaded) return; // nothing to save yet
    // Scores are taken before the write and the reload, so they can be put back on the map once
    // LoadMap has re-read the written file.
    const std::vector<double> kept = doc_.ScoresToKeep();
    const auto chosen = ask_.PromptForSaveFile(this, "NewMap.MIF", true, CurrentFolder(),
                                               "MIF files (*.MIF)|*.MIF", " Save Map");
    if (!chosen) return;
    // The status line, the current folder and the reload all use the name WriteMapAs returns, not
    // the one typed in the dialog.
    const Result<std::string> written = doc_.WriteMapAs(chosen->toStdString());
    if (!written) {
        ShowFailure(written.status());
        return;
    }
    const QString name = QString::fromStdString(*written);
    SetStatus("Saved map file " + name);
    // The process's current folder moves to the saved map's folder.
    QDir::setCurrent(QFileInfo(name).absolutePath());
    // False means a file could not be written and has already been reported; the scores are then
    // not restored.
    if (!LoadMap(name)) return;
    // MapLoaded is checked again because the reload may leave no map loaded. An empty kept list
    // means there are no scores to restore.
    if (!kept.empty() && doc_.MapLoaded) {
        doc_.RestoreScores(kept);
        ReDrawMap();
    }
}

void ViewForm::Loadscores1Click() {
    if (const auto name = ask_.PromptForOpenFile(this, "*.txt", CurrentFolder(), "Text files (*.txt)|*.TXT",
                                                 "Choose text file of scores"))
        Loadscores2(*name);
}

// Also called with a name given directly, so it checks for a map itself rather than relying on the
// dialog.
void ViewForm::Loadscores2(const QString& file_name) {
    if (!doc_.MapLoaded) return;
    if (const Status loaded = doc_.LoadScores(file_name.toStdString()); !loaded) {
        ShowFailure(loaded);
        return;
    }
    ReDrawMap();
}

void ViewForm::RandScores1Click() {
    if (!doc_.MapLoaded) return;
    doc_.RandomScores();
    ReDrawMap();
}

void ViewForm::Pastescores1Click() {
    if (!doc_.MapLoaded) return;
    // Each message from PasteScores gets its own error box, and the map is redrawn only when there
    // were none.
    const auto messages = doc_.PasteScores(GetClipboardTextSafely().toStdString());
    for (const auto& message : messages)
        ask_.ShowError(this, QString::fromStdString(message));
    if (messages.empty()) ReDrawMap();
}

void ViewForm::ClearScores1Click() {
    if (!doc_.MapLoaded) return;
    doc_.ClearScores();
    ReDrawMap();
}

void ViewForm::CopyNames1Click() {
    if (!doc_.MapLoaded) return;
    // The clipboard gets the document's names-and-scores text after DisplayUtf8 has converted it.
    QGuiApplication::clipboard()->setText(QString::fromStdString(DisplayUtf8(doc_.NamesAndScores())));
}

// Runs as the Export menu opens. Only these five entries follow MapLoaded; the BMP entries work
// from FMapImage, the bitmap already drawn, and Note1 is a caption.
void ViewForm::Export1Click() {
    for (const char* name : {"CopyEMF1", "SaveEMF1", "SavePNG1", "SaveSVG1", "SavePDF1"})
        Action(name)->setEnabled(doc_.MapLoaded);
}

void ViewForm::CopyEMF1Click() {
    // Both a metafile and a rendered image of the same picture go on the clipboard.
    if (doc_.MapLoaded) PutMetafileOnClipboard(EmfFileBytes(doc_.MF), RenderPictureImage(doc_.MF));
}

void ViewForm::SaveEMF1Click() {
    if (!doc_.MapLoaded) return;
    // The offered name is the map's file name, without its folder, with the extension changed to
    // .EMF.
    const QString initial =
        QString::fromStdString(ChangeFileExt(QFileInfo(MapFileName).fileName().toStdString(), ".EMF"));
    const auto chosen = ask_.PromptForSaveFile(this, initial, true, CurrentFolder(),
                                               "EMF files (*.EMF)|*.EMF", " Save EMF file");
    if (!chosen) return;
    // The extension is forced again on what the user chose, so a name typed without .EMF, or with
    // another extension, is still saved as EMF.
    const QString name = QString::fromStdString(ChangeFileExt(chosen->toStdString(), ".EMF"));
    // The status line changes only when ShowFailure lets the command go on.
    if (!ShowFailure(SaveEmfTo(name))) return;
    SetStatus("Saved metafile " + name);
}

// No map check here: it copies whatever FMapImage currently holds.
void ViewForm::CopyBMP1Click() {
    PutBitmapOnClipboard(FMapImage, BmpFileBytes(FMapImage));
}

void ViewForm::SaveBMP1Click() {
    const QString initial =
        QString::fromStdString(ChangeFileExt(QFileInfo(MapFileName).fileName().toStdString(), ".BMP"));
    const auto chosen = ask_.PromptForSaveFile(this, initial, true, CurrentFolder(),
                                               "BMP files (*.BMP)|*.BMP", " Save BMP file");
    if (!chosen) return;
    // As with EMF, the .BMP extension is forced on the chosen name.
    const QString name = QString::fromStdString(ChangeFileExt(chosen->toStdString(), ".BMP"));
    if (!ShowFailure(SaveBmpTo(name))) return;
    SetStatus("Saved bitmap file " + name);
}

// Runs as the Centres menu opens. Save CTR is offered only while label positions have unsaved
// changes, and the mode entry's caption says which way it will switch.
void ViewForm::Centres1Click() {
    Action("SaveCTR1")->setEnabled(CentreModified);
    Action("CentreMode1")
        ->setText(CentreModeOn() ? "Exit centre positioning mode" : "Enter centre positioning mode");
}

// Leaving the mode warns only when positions changed since the last save. Entering it explains the
// click. The cursor shape shows which mode applies.
void ViewForm::CentreMode1Click() {
    if (CentreModeOn()) {
        if (CentreModified)
            ask_.ShowInformation(
                this, "You need to save the CTR file if you want to retain new positions for region labels");
        image_->setCursor(Qt::ArrowCursor);
    } else {
        ask_.ShowInformation(this, "Click on map to re-position region labels");
        image_->setCursor(Qt::CrossCursor);
    }
}

// CentreModified is cleared only after a successful save, so a failed save keeps Save CTR enabled.
void ViewForm::SaveCTR1Click() {
    if (!doc_.MapLoaded) return;
    const Result<std::string> saved = doc_.SaveCentres();
    if (!saved) {
        ShowFailure(saved.status());
        return;
    }
    SetStatus("Saved file " + QString::fromStdString(*saved));
    CentreModified = false;
}

void ViewForm::Options1Click() {
    if (!doc_.MapLoaded) return;
    OptionsDialog dialog(doc_.options, ask_, this);
    // Cancel leaves the stored options and the map untouched. Only on OK are the options written
    // and the map redrawn, and a failed write skips the redraw.
    if (dialog.exec() != QDialog::Accepted) return;
    if (!ShowFailure(doc_.WriteOptions())) return;
    ReDrawMap();
}

// Runs as the Special menu opens. The captions carry the last click: region 5, polygon 2 gives
// "Delete region 5, polygon 2". The delete entries need a click with positive numbers; the crop
// entries need just a click.
void ViewForm::Special1Click() {
    QAction* polygon = Action("DelReg1");
    polygon->setText("Delete region " + QString::number(ClickedReg) + ", polygon " +
                     QString::number(ClickedPol));
    polygon->setEnabled(DidClick && ClickedReg > 0 && ClickedPol > 0);
    QAction* region = Action("DelReg2");
    region->setText("Delete entire region " + QString::number(ClickedReg));
    region->setEnabled(DidClick && ClickedReg > 0);
    Action("CropTopLeft1")->setEnabled(DidClick);
    Action("CropBottomRight1")->setEnabled(DidClick);
}

void ViewForm::DelReg1Click() {
    // Repeats the menu's own guard, so a zero number deletes nothing even if the command is
    // triggered directly.
    if (ClickedReg <= 0 || ClickedPol <= 0) return;
    doc_.DeletePolygon(ClickedReg, ClickedPol);
    ReDrawMap();
}

void ViewForm::DelReg2Click() {
    if (ClickedReg <= 0) return;
    doc_.DeleteWholeRegion(ClickedReg);
    ReDrawMap();
}

void ViewForm::CropBottomRight1Click() {
    if (!doc_.MapLoaded) return;
    doc_.CropBottomRight(ClickedPoint);
    ReDrawMap();
}

void ViewForm::CropTopLeft1Click() {
    if (!doc_.MapLoaded) return;
    doc_.CropTopLeft(ClickedPoint);
    ReDrawMap();
}

void ViewForm::AboutDiagnostics1Click() {
    // The box is modal and is destroyed when exec returns, so the icon-click connection lasts only
    // while it is open.
    AboutDialog about(DiagnosticsReport(*this), this);
    connect(&about, &AboutDialog::iconClicked, this, [this] { AboutIconClick(); });
    about.exec();
}

void ViewForm::AboutIconClick() {
    special_menu_->menuAction()->setVisible(true);
}

} // namespace polytint
