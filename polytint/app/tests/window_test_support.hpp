#pragma once
// Shared by the window tests: a user who answers from a script, a small map written to a scratch
// folder, and a window set up on both.
#include "qt_text_measurer.hpp"
#include "user_interaction.hpp"
#include "view_form.hpp"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>

namespace polytint::testing {

// Records every message and answers dialogs from queues (OK / Cancel when a queue is empty).
class ScriptedInteraction : public UserInteraction {
  public:
    void ShowError(QWidget*, const QString& text, int help_topic = 0) override {
        errors << text;
        messages << "error: " + text;
        error_topics << help_topic;
    }
    void ShowInformation(QWidget*, const QString& text) override { messages << "information: " + text; }
    void ShowWarning(QWidget*, const QString& text, int help_topic = 0) override {
        messages << "warning: " + text;
        warning_topics << help_topic;
    }
    Answer AskOkCancel(QWidget*, const QString& text, int) override {
        messages << "ask: " + text;
        return Next(ok_cancel, Answer::Ok);
    }
    Answer AskYesNo(QWidget*, const QString& text) override {
        messages << "ask: " + text;
        return Next(yes_no, Answer::Yes);
    }
    bool ReportUnexpectedError(const QString& text) override {
        reports << text;
        return continue_after_report;
    }
    std::optional<QString> PromptForOpenFile(QWidget*, const QString& initial, const QString& folder,
                                             const QString& filter, const QString& title) override {
        dialogs << QStringList{"open", initial, folder, filter, title}.join('|');
        return NextFile();
    }
    std::optional<QString> PromptForSaveFile(QWidget*, const QString& initial, bool overwrite,
                                             const QString& folder, const QString& filter,
                                             const QString& title) override {
        dialogs << QStringList{"save", initial, overwrite ? "ask" : "replace", folder, filter, title}.join(
            '|');
        return NextFile();
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override {
        return Next(colours, std::optional<QColor>());
    }
    std::optional<int> ChooseItem(QWidget*, const QString& title, const QString& label,
                                  const QStringList& items) override {
        dialogs << QStringList{"choose", title, label, items.join(';')}.join('|');
        if (items_chosen.isEmpty()) return std::nullopt;
        const int position = static_cast<int>(items.indexOf(items_chosen.takeFirst()));
        if (position < 0) return std::nullopt;
        return position;
    }
    void OpenHelp(int topic) override { help_topics << topic; }

    QStringList messages, errors, reports, dialogs;
    QList<int> error_topics, warning_topics, help_topics;
    std::deque<Answer> ok_cancel, yes_no;
    QStringList files;        // the files chosen in the next dialogs; an empty name cancels
    QStringList items_chosen; // the entries chosen in the next lists; one not listed cancels
    std::deque<std::optional<QColor>> colours;
    bool continue_after_report = true;

  private:
    std::optional<QString> NextFile() {
        if (files.isEmpty()) return std::nullopt;
        const QString name = files.takeFirst();
        if (name.isEmpty()) return std::nullopt;
        return name;
    }
    template <typename T> static T Next(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// A scratch folder with a three-region map "map.MIF"/"map.MID":
//   1 "West": the square 0..10 x 0..10, with the enclave 3 cut in its middle (4..6 x 4..6);
//   2 "East": the square 10..20 x 0..10 and a second polygon, the square 22..24 x 0..2;
//   3 "Island": the square 4..6 x 4..6.
class MapFolder {
  public:
    MapFolder();
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString MapFile() const { return Path("map.MIF"); }
    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;
    // Writes a map pair with the three regions under another base name.
    QString WriteMap(const QString& base) const;

  private:
    QTemporaryDir dir_;
};

// A window on a scratch map folder: working folders inside it, a scripted user, a help file present.
class WindowHarness {
  public:
    WindowHarness();
    ViewForm& window() { return *window_; }
    ScriptedInteraction& user() { return user_; }
    MapFolder& folder() { return folder_; }
    int terminated_with = -1;

    // Creates the window (FormCreate must succeed), shows it and waits until it is on screen.
    void Start();
    // Opens the scratch map as the menu would.
    void OpenScratchMap();
    // The picture pixel at which a map point is drawn.
    QPoint PixelOf(double x, double y) const;

  private:
    MapFolder folder_;
    ScriptedInteraction user_;
    QtTextMeasurer measurer_;
    std::unique_ptr<ViewForm> window_;
};

} // namespace polytint::testing
