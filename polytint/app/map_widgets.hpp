#pragma once
// The two small widgets of the main window: the image control that shows the map picture and reports
// clicks, and the status line that copies its text when clicked.
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace polytint {

class MapImage : public QWidget {
    Q_OBJECT
  public:
    explicit MapImage(QWidget* parent);
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
  signals:
    void pressed(int x, int y, Qt::MouseButton button);
    void resized();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage image_;
};

class StatusPanel : public QLabel {
    Q_OBJECT
  public:
    explicit StatusPanel(QWidget* parent);
  signals:
    void pressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace polytint
