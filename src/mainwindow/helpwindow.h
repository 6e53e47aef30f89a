#pragma once
// The user guide shown by the program itself, for desktops where no browser can be started: one window over
// the bundled pages, whose links between pages work; links to the web go to whatever can open them.
#include <QWidget>

class QTextBrowser;

class THelpWindow : public QWidget
{
public:
    THelpWindow();  // a top-level window that deletes itself when closed

    // Shows page (a local .html file of the guide) and brings the window to the front.
    void ShowPage(const QString &page);
    QTextBrowser &Browser() { return *m_browser; }

private:
    QTextBrowser *m_browser;
};
