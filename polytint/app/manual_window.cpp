#include "manual_window.hpp"

#include <QGuiApplication>

namespace polytint {

ManualWindow::ManualWindow() {
    setObjectName("ManualWindow");
    setAttribute(Qt::WA_DeleteOnClose, false); // kept for the next topic, as a browser tab would be
    setOpenLinks(true);
    setOpenExternalLinks(true);
    resize(720, 640);
}

void ManualWindow::ShowPage(const QUrl& page) {
    const QString title = QGuiApplication::applicationDisplayName();
    setWindowTitle((title.isEmpty() ? QString("Polytint") : title) + " Help");
    setSource(page);
    show();
    raise();
    activateWindow();
}

} // namespace polytint
