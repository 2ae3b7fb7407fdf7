#pragma once
// The About box: the program icon, name and version, and a diagnostics report for support requests.
// A click on the icon is reported to the window (it reveals the Special menu).
#include <QDialog>
#include <QIcon>

namespace polytint {

class ViewForm;

// The application icon: a small shaded map.
QIcon PolytintIcon();

// Program, folders, settings file, environment and system, one fact a line.
QString DiagnosticsReport(const ViewForm& window);

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(QString report, QWidget* parent);
    // Acts as a click on the program icon.
    void ClickIcon() { emit iconClicked(); }
  signals:
    void iconClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString report_;
    QWidget* icon_ = nullptr;
};

} // namespace polytint
