/*
 * Shows the runtime's prompts as modal Qt dialogs parented to the active window, and opens links.
 * When no browser can be started, an existing local .html page of the guide is shown in one reused
 * help window.
 */
#include "mainwindow/qtprompts.h"

#include "platform/shell.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Information, and any value outside the listed cases, leaves the switch and gets the information
// icon.
QMessageBox::Icon Icon(TPromptKind kind)
{
    switch (kind) {
    case TPromptKind::Warning: return QMessageBox::Warning;
    case TPromptKind::Error: return QMessageBox::Critical;
    case TPromptKind::Confirmation: return QMessageBox::Question;
    case TPromptKind::Information: break;
    }
    return QMessageBox::Information;
}

} // namespace

void TQtPrompts::Message(TPromptKind kind, const QString &title, const QString &text)
{
    // The active window may be null, and then the box has no parent; exec() blocks until the box
    // is closed.
    QMessageBox box(Icon(kind), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TQtPrompts::Ask(TPromptKind kind, const QString &title, const QString &text)
{
    QMessageBox box(Icon(kind), title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Any result other than Yes, such as closing the box, counts as a no.
    return box.exec() == QMessageBox::Yes;
}

QString TQtPrompts::ChooseFolder(const QString &caption, const QString &startFolder)
{
    // When the user cancels, QFileDialog returns an empty string.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
}

void TQtPrompts::OpenUrl(const QString &url)
{
    if (platform::OpenUrl(url))
        return;
    // No browser could be started (none registered): a page of the guide is shown by the program itself.
    const QString page = platform::LocalFileOfUrl(url);
    // URLs that do not map to an existing .html file are dropped without a message.
    if (!page.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) || !QFileInfo(page).isFile())
        return;
    // The QPointer turns null once the window is destroyed, so a new one is made; otherwise the
    // same window is reused.
    if (!m_help)
        m_help = new THelpWindow;
    m_help->ShowPage(page);
}
