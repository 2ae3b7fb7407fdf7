/*
 * Two widgets that show what they are given and report input only through signals. MapImage keeps
 * a copy of the picture, paints it unscaled at the top left over the window colour, and emits the
 * press position and button and each resize. StatusPanel is a sunken plain-text label that emits
 * pressed before the normal label handling runs.
 */
#include "map_widgets.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace polytint {

MapImage::MapImage(QWidget* parent) : QWidget(parent) {
    setObjectName("Image1");
    // The paint event fills the whole area itself, so Qt does not need to erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapImage::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void MapImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // A null image leaves only the fill.
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
}

void MapImage::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit pressed(at.x(), at.y(), event->button());
}

void MapImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setObjectName("pnlStatus");
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setToolTip("Click to copy panel text to clipboard");
    setTextFormat(Qt::PlainText);
}

void StatusPanel::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    // The signal goes out first; the base class still gets the press.
    QLabel::mousePressEvent(event);
}

} // namespace polytint
