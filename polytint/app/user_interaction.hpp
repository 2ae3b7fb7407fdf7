#pragma once
// Everything the window and the options dialog ask of the user or of the desktop goes through one
// interface, so tests can answer message boxes, file dialogs and colour pickers without a person.
#include "manual_window.hpp"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace polytint {

enum class Answer { Ok, Cancel, Yes, No };

class UserInteraction {
  public:
    virtual ~UserInteraction() = default;

    // Modal message boxes with an OK button; a help topic above 0 adds a Help button.
    virtual void ShowError(QWidget* parent, const QString& text, int help_topic = 0) = 0;
    virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
    virtual void ShowWarning(QWidget* parent, const QString& text, int help_topic = 0) = 0;
    // A warning with OK and Cancel (and Help when a topic is given); Ok or Cancel.
    virtual Answer AskOkCancel(QWidget* parent, const QString& text, int help_topic) = 0;
    // A warning with Yes and No.
    virtual Answer AskYesNo(QWidget* parent, const QString& text) = 0;
    // The general error report: true to go on, false to end the program.
    virtual bool ReportUnexpectedError(const QString& text) = 0;

    // File dialogs: the chosen file, or nothing when cancelled.
    virtual std::optional<QString> PromptForOpenFile(QWidget* parent, const QString& initial_name,
                                                     const QString& folder, const QString& filter,
                                                     const QString& title) = 0;
    virtual std::optional<QString> PromptForSaveFile(QWidget* parent, const QString& initial_name,
                                                     bool overwrite_prompt, const QString& folder,
                                                     const QString& filter, const QString& title) = 0;

    // The colour picker, opened with `initial`; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;

    // A list to pick one entry from; its position, or nothing when cancelled.
    virtual std::optional<int> ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                          const QStringList& items) = 0;

    // Opens a help topic (0: the contents) in the user's browser, or in a window of the program's own
    // where no browser can be started.
    virtual void OpenHelp(int topic) = 0;
};

// The real thing: Qt message boxes, file dialogs and colour picker, help in the desktop's browser.
class DesktopInteraction : public UserInteraction {
  public:
    // Starts the desktop's browser on a URL; false when there is none.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // `open_url` defaults to the desktop's own service.
    explicit DesktopInteraction(QString help_file, UrlOpener open_url = {});
    ~DesktopInteraction() override;

    void ShowError(QWidget* parent, const QString& text, int help_topic = 0) override;
    void ShowInformation(QWidget* parent, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& text, int help_topic = 0) override;
    Answer AskOkCancel(QWidget* parent, const QString& text, int help_topic) override;
    Answer AskYesNo(QWidget* parent, const QString& text) override;
    bool ReportUnexpectedError(const QString& text) override;
    std::optional<QString> PromptForOpenFile(QWidget* parent, const QString& initial_name,
                                             const QString& folder, const QString& filter,
                                             const QString& title) override;
    std::optional<QString> PromptForSaveFile(QWidget* parent, const QString& initial_name,
                                             bool overwrite_prompt, const QString& folder,
                                             const QString& filter, const QString& title) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    std::optional<int> ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items) override;
    void OpenHelp(int topic) override;

    const QString& HelpFile() const { return help_file_; }
    // The window showing the manual when no browser could be started; null until then.
    [[nodiscard]] ManualWindow* Manual() const { return manual_.get(); }

  private:
    QString help_file_;
    UrlOpener open_url_;
    std::unique_ptr<ManualWindow> manual_;
};

// "Map files (*.mif)|*.MIF" as a Qt file dialog filter: "Map files (*.mif *.MIF)". Both letter
// cases are offered because map files come from systems that ignore case. More pairs of description
// and patterns ("GeoJSON (*.geojson)|*.GEOJSON;*.JSON") become more filters, separated by ";;".
QString QtFilter(const QString& filter);

} // namespace polytint
