/*
 * A top-level window holding only a QTextBrowser. The constructor sets it to delete itself when
 * closed, fills it edge to edge with the browser and retitles it whenever a page loads. ShowPage
 * loads a local file and brings the window forward.
 */
#include "mainwindow/helpwindow.h"

#include "core/main.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpWindow::THelpWindow() : m_browser(new QTextBrowser(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ApplicationTitle);
    m_browser->setOpenExternalLinks(true);  // pages of the guide open in place, web addresses outside
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        // A page without a title leaves the bare application title; otherwise the page title comes
        // first, joined by " - ".
        setWindowTitle(title.isEmpty() ? ApplicationTitle : title + QStringLiteral(" - ") + ApplicationTitle);
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 600);
}

void THelpWindow::ShowPage(const QString &page)
{
    m_browser->setSource(QUrl::fromLocalFile(page));
    show();
    raise();
    activateWindow();
}
