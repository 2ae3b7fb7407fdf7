#pragma once
// Polytint's main window: the map picture fitted to the window, the click report in the status line,
// and every menu command. The map and the operations on it live in MapDocument; the window keeps what
// the user sees and has selected.
#include "command_line.hpp"
#include "map_session.hpp"
#include "picture_files.hpp"
#include "recent_maps.hpp"
#include "working_folders.hpp"

#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QTimer>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QFrame;
class QToolButton;

namespace polytint {

class MapImage;
class StatusPanel;
class UserInteraction;

struct ViewFormSetup {
    UserInteraction* interaction = nullptr; // message boxes, file dialogs, help; outlives the window
    TextMeasurer* measurer = nullptr;       // measures label text; outlives the window
    FolderPlaces places;                    // where the working folders are searched
    QString help_file;                      // the manual's contents page
    std::function<void(int)> terminate;     // ends the process at once with an exit code
};

class ViewForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit ViewForm(ViewFormSetup setup);
    ~ViewForm() override;

    // Window creation: font, caption, help check, size, working folders and the recent list. False when
    // no working folders were found (the message has been shown); the program then ends with code 1.
    [[nodiscard]] bool FormCreate();

    // The command-line names, made absolute by the caller, scores by name given there instead of
    // ScoreFileName, and pictures asked for besides the EMF. With any picture the window writes them
    // and closes.
    QString MapFileName, ScoreFileName, EMFFileName;
    ScoresByNameSource CommandLineScores;
    PictureFiles CommandLinePictures;

    // Window events and methods, public so tests can drive them as the user would.
    void FormActivate();
    // Loads the map and shows what went wrong. False when a file could not be written: the command
    // that asked for the map stops there.
    bool LoadMap(const QString& map_file_name);
    void OpenMap(const QString& file_name);
    void Loadscores2(const QString& file_name);
    void ReDrawMap();
    void SetNormalSize();
    void FormPaint();
    void Timer1Timer();
    void Image1MouseDown(int x, int y, Qt::MouseButton button);
    void pnlStatusMouseDown();

    // Menu commands.
    void Loadmap1Click();
    void MapSaveas1Click();
    void MRUClick(int entry);
    void RandScores1Click();
    void Pastescores1Click();
    void Loadscores1Click();
    void ClearScores1Click();
    void CopyNames1Click();
    void Export1Click();
    void CopyEMF1Click();
    void SaveEMF1Click();
    void CopyBMP1Click();
    void SaveBMP1Click();
    void SavePNG1Click();
    void SaveSVG1Click();
    void SavePDF1Click();
    void ScoresFromHar1Click();
    void ScoresFromCsv1Click();
    void Centres1Click();
    void CentreMode1Click();
    void SaveCTR1Click();
    void Options1Click();
    void Special1Click();
    void DelReg1Click();
    void DelReg2Click();
    void CropTopLeft1Click();
    void CropBottomRight1Click();
    void AboutDiagnostics1Click();
    void AboutIconClick();

    // Runs a command or event handler; an exception it does not handle itself goes to the general
    // error report, whose Cancel ends the program with exit code 1.
    void Guarded(const QObject* source, const std::function<void()>& handler);

    // Shows a failure as its kind asks: a file that could not be written goes to the general error
    // report, as an error of the object whose event is running; anything else to an error box. False
    // for a write failure, after which the command stops.
    bool ShowFailure(const Status& failure);

    // State, read by tests and the About box.
    [[nodiscard]] QString StatusText() const;
    [[nodiscard]] const MapSession& Document() const { return doc_; }
    [[nodiscard]] MapSession& Document() { return doc_; }
    [[nodiscard]] bool CentreModeOn() const;
    [[nodiscard]] const QImage& MapBitmap() const { return FMapImage; }
    [[nodiscard]] const RecentMaps& RecentList() const { return MRUList; }
    [[nodiscard]] const WorkingFolders& Folders() const { return folders_; }
    [[nodiscard]] QAction* Action(const char* name) const;
    [[nodiscard]] QMenu* Menu(const char* name) const;
    [[nodiscard]] MapImage* ImageControl() const { return image_; }
    [[nodiscard]] double Scale() const { return scale_; }

    bool JustDrawn = false;
    bool CentreModified = false;
    bool DidClick = false;
    int ClickedReg = 0;
    int ClickedPol = 0;
    tmappoint ClickedPoint;
    QRect FPaintRect;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateActions();
    void CreateMenus();
    void UpdateMruMenu();
    void SetStatus(const QString& text);
    Status SaveEmfTo(const QString& name);
    Status SaveBmpTo(const QString& name);
    // Asks for a file name (extension forced) and writes the picture there in that format.
    void SavePictureAs(const QString& extension, const QString& kind,
                       const std::function<Status(const std::string&)>& save);
    // The general error report with `text`; its Cancel ends the program.
    void ReportUnexpectedError(const QString& text);
    // Shades the map by scores by name; shows errors, and the notes on what did not match in a message
    // box, or in the status line when `notes_in_box` is false (a run from the command line that is to
    // close by itself).
    void LoadScoresByName(const ScoresByNameSource& source, bool notes_in_box = true);
    QString CurrentFolder() const;
    void pnlMapResize();

    ViewFormSetup setup_;
    UserInteraction& ask_;
    MapSession doc_;
    WorkingFolders folders_;
    RecentMaps MRUList;
    QImage FMapImage;
    double scale_ = 1;
    int paint_width_ = 0;
    int paint_height_ = 0;
    bool activated_ = false;
    bool paint_pending_ = false;
    bool mru_finished_ = false;
    const QObject* event_source_ = nullptr; // the object whose event Guarded is running

    QFrame* top_panel_ = nullptr;
    QToolButton* speed_button_ = nullptr;
    QFrame* map_panel_ = nullptr;
    MapImage* image_ = nullptr;
    StatusPanel* status_ = nullptr;
    QTimer timer_;
    QMenu* file_menu_ = nullptr;
    QAction* mru_separator_ = nullptr;
    std::vector<QAction*> mru_actions_;
    QMenu* scores_menu_ = nullptr;
    QMenu* export_menu_ = nullptr;
    QMenu* centres_menu_ = nullptr;
    QMenu* special_menu_ = nullptr;
    QAction* options_action_ = nullptr;
};

} // namespace polytint
