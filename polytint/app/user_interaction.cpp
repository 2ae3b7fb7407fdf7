#include "user_interaction.hpp"

#include "help_manual.hpp"
#include "working_folders.hpp"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

namespace polytint {
namespace {

// Runs a message box; a Help button opens the topic and leaves the box open. Messages are plain text
// with CR LF line breaks (file names may hold anything, even "<").
QMessageBox::StandardButton RunBox(QMessageBox& box, int help_topic, UserInteraction& interaction) {
    box.setTextFormat(Qt::PlainText);
    box.setText(box.text().replace("\r\n", "\n"));
    if (help_topic > 0) box.addButton(QMessageBox::Help);
    for (;;) {
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        if (clicked != QMessageBox::Help) return clicked;
        interaction.OpenHelp(help_topic);
    }
}

QString AppTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : title;
}

std::optional<QString> CheckChosen(QWidget* parent, const QString& chosen, UserInteraction& interaction) {
    if (const Status accessible = CheckFolderAccessible(chosen.toStdString()); !accessible) {
        interaction.ShowError(parent, QString::fromStdString(accessible.message()));
        return std::nullopt;
    }
    return chosen;
}

void PrepareFileDialog(QFileDialog& dialog, const QString& initial_name, const QString& folder,
                       const QString& filter, const QString& title) {
    // Captions such as " Save Map" carry a leading space that lined them up in an old title bar; shown
    // as they are they look indented.
    dialog.setWindowTitle(title.trimmed());
    dialog.setNameFilter(QtFilter(filter));
    dialog.setDirectory(folder);
    dialog.selectFile(QFileInfo(initial_name).fileName());
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    // In the detail view the name takes the room left over, and the size, type and date columns are
    // as wide as their texts instead of being cut off.
    if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The name completion's pop-up belongs to the dialog's name box; when Enter closes the dialog while
// the pop-up shows, the pop-up would stay on screen over the window and swallow the next click.
void HideCompletionPopups(QFileDialog& dialog) {
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        if (QAbstractItemView* popup = completer->popup(); popup && popup->isVisible()) popup->hide();
}

} // namespace

std::optional<int> DesktopInteraction::ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                                  const QStringList& items) {
    bool chosen = false;
    const QString item = QInputDialog::getItem(parent, title, label, items, 0, false, &chosen);
    if (!chosen) return std::nullopt;
    return static_cast<int>(items.indexOf(item));
}

QString QtFilter(const QString& filter) {
    const auto parts = filter.split('|');
    if (parts.size() < 2) return filter;
    // Pairs of description and patterns (";" between patterns) become Qt's filters (";;" between them).
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const auto open = description.indexOf('(');
        if (open >= 0) description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';'))
            patterns << pattern.toLower() << pattern.toUpper();
        patterns.removeDuplicates();
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters.join(";;");
}

DesktopInteraction::DesktopInteraction(QString help_file, UrlOpener open_url)
    : help_file_(std::move(help_file)), open_url_(std::move(open_url)) {
    if (!open_url_) open_url_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

DesktopInteraction::~DesktopInteraction() = default;

void DesktopInteraction::ShowError(QWidget* parent, const QString& text, int help_topic) {
    QMessageBox box(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok, parent);
    RunBox(box, help_topic, *this);
}

void DesktopInteraction::ShowInformation(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, AppTitle(), text, QMessageBox::Ok, parent);
    RunBox(box, 0, *this);
}

void DesktopInteraction::ShowWarning(QWidget* parent, const QString& text, int help_topic) {
    QMessageBox box(QMessageBox::Warning, AppTitle(), text, QMessageBox::Ok, parent);
    RunBox(box, help_topic, *this);
}

Answer DesktopInteraction::AskOkCancel(QWidget* parent, const QString& text, int help_topic) {
    QMessageBox box(QMessageBox::Warning, AppTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return RunBox(box, help_topic, *this) == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

Answer DesktopInteraction::AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, AppTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    return RunBox(box, 0, *this) == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

bool DesktopInteraction::ReportUnexpectedError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    return RunBox(box, 0, *this) == QMessageBox::Ok;
}

std::optional<QString> DesktopInteraction::PromptForOpenFile(QWidget* parent, const QString& initial_name,
                                                             const QString& folder, const QString& filter,
                                                             const QString& title) {
    // One dialog per run keeps the size and place the user gave it; it goes with its window.
    static QPointer<QFileDialog> dialog;
    if (!dialog) dialog = new QFileDialog(parent);
    dialog->setParent(parent, dialog->windowFlags());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(*dialog, initial_name, folder, filter, title);
    const int result = dialog->exec();
    HideCompletionPopups(*dialog);
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return CheckChosen(parent, dialog->selectedFiles().front(), *this);
}

std::optional<QString> DesktopInteraction::PromptForSaveFile(QWidget* parent, const QString& initial_name,
                                                             bool overwrite_prompt, const QString& folder,
                                                             const QString& filter, const QString& title) {
    static QPointer<QFileDialog> dialog;
    if (!dialog) dialog = new QFileDialog(parent);
    dialog->setParent(parent, dialog->windowFlags());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !overwrite_prompt);
    PrepareFileDialog(*dialog, initial_name, folder, filter, title);
    const int result = dialog->exec();
    HideCompletionPopups(*dialog);
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return CheckChosen(parent, dialog->selectedFiles().front(), *this);
}

std::optional<QColor> DesktopInteraction::ChooseColor(QWidget* parent, const QColor& initial) {
    static const unsigned kGreys[16] = {0xFFFFFF, 0xF8F8F8, 0xEFEFEF, 0xE8E8E8, 0xDFDFDF, 0xD8D8D8,
                                        0xCFCFCF, 0xC8C8C8, 0xB8B8B8, 0xA8A8A8, 0x888888, 0x787878,
                                        0x686868, 0x585858, 0x484848, 0x181818};
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(kGreys[i]));
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

void DesktopInteraction::OpenHelp(int topic) {
    const QString page = QString::fromStdString(HelpTopicPage(topic));
    const QString folder = QFileInfo(help_file_).absolutePath();
    const auto hash = page.indexOf('#');
    QUrl url = QUrl::fromLocalFile(folder + "/" + (hash >= 0 ? page.left(hash) : page));
    if (hash >= 0) url.setFragment(page.mid(hash + 1));
    if (open_url_(url)) return;
    // No browser is set up: the manual in a window of our own, at the same place.
    if (!manual_) manual_ = std::make_unique<ManualWindow>();
    manual_->ShowPage(url);
}

} // namespace polytint
