/*
 * Provides the program icon, drawn in code, a plain-text diagnostics report, and the About dialog
 * that shows both. The dialog keeps the report hidden behind a Diagnostics button. It installs
 * itself as event filter on the icon label, so a press on the icon emits iconClicked, as ClickIcon
 * does.
 */
#include "about_dialog.hpp"

#include "view_form.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace polytint {

QIcon PolytintIcon() {
    QIcon icon;
    // Every size is drawn on the same 64-unit grid, scaled down. At 16 pixels the scale is 0.25.
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(QColor(200, 255, 255));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 6, 6);
        painter.setPen(QPen(Qt::black, 1.5));
        // Four quadrilaterals meet at the shared corner (34, 30), and the two diagonal ones share
        // a colour.
        const struct {
            QPolygonF shape;
            QColor colour;
        } regions[] = {
            {QPolygonF({{8, 14}, {30, 8}, {34, 30}, {12, 34}}), QColor(180, 255, 255)},
            {QPolygonF({{30, 8}, {56, 12}, {54, 32}, {34, 30}}), QColor(225, 225, 90)},
            {QPolygonF({{12, 34}, {34, 30}, {30, 56}, {8, 52}}), QColor(225, 225, 90)},
            {QPolygonF({{34, 30}, {54, 32}, {56, 54}, {30, 56}}), QColor(255, 100, 100)},
        };
        for (const auto& region : regions) {
            painter.setBrush(region.colour);
            painter.drawPolygon(region.shape);
        }
        // Ends painting before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString DiagnosticsReport(const ViewForm& window) {
    QStringList lines;
    lines << "Program: Polytint 1.01"
          << "Program file: " + QCoreApplication::applicationFilePath()
          << "Qt version: " + QString::fromLatin1(qVersion())
          << "System: " + QSysInfo::prettyProductName() + " (" + QSysInfo::currentCpuArchitecture() + ")"
          << "Current folder: " + QDir::currentPath()
          << "KEEP folder: " + QString::fromStdString(window.Folders().keep_dir)
          << "TEMP folder: " + QString::fromStdString(window.Folders().temp_dir)
          << "Settings file: " + QString::fromStdString(window.RecentList().IniName())
          << "Map file: " + QString::fromStdString(window.Document().MapFileName);
    // Unset variables still appear, as "NAME=" with an empty value.
    for (const char* name : {"QZKEEP", "QZTEMP", "QZDIR", "TMPDIR", "TEMP", "HOME", "TARNEX_CONFIG"})
        lines << QString::fromLatin1(name) + "=" + qEnvironmentVariable(name);
    lines << ""
          << "TEMP folder search:" << QString::fromStdString(window.Folders().log).split("\r\n");
    return lines.join('\n');
}

AboutDialog::AboutDialog(QString report, QWidget* parent) : QDialog(parent), report_(std::move(report)) {
    setWindowTitle("About Polytint");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(PolytintIcon().pixmap(64, 64));
    // The filter lets eventFilter see presses on the icon label. icon_ is what it compares
    // against.
    icon->installEventFilter(this);
    icon_ = icon;
    top->addWidget(icon);
    auto* text = new QLabel("<b>Polytint</b><br>Version 1.01<br>Maps of regions shaded by scores", this);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto* details = new QPlainTextEdit(report_, this);
    details->setReadOnly(true);
    details->setObjectName("Diagnostics");
    // The report stays hidden until the Diagnostics button shows it. The dialog's height then
    // grows to 480 while its width stays the same.
    details->hide();
    layout->addWidget(details, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // An ActionRole button does not accept or reject, so the dialog stays open.
    QPushButton* show = buttons->addButton("Diagnostics", QDialogButtonBox::ActionRole);
    connect(show, &QPushButton::clicked, this, [this, details] {
        details->setVisible(true);
        resize(width(), 480);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == icon_ && event->type() == QEvent::MouseButtonPress) {
        emit iconClicked();
        // Returning true consumes the press. All other events go to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace polytint
