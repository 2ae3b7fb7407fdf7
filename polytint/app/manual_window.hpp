#pragma once
// The manual in a window of the program's own, for systems where no web browser is set up: the pages
// of the help folder in a text browser, opened at a topic's anchor, with links followed inside it.
#include <QTextBrowser>
#include <QUrl>

namespace polytint {

class ManualWindow : public QTextBrowser {
    Q_OBJECT
  public:
    ManualWindow();
    // Shows the page (a local file, with the topic's anchor as its fragment) and brings the window up.
    void ShowPage(const QUrl& page);
};

} // namespace polytint
