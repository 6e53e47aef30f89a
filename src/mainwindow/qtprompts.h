#pragma once
// The prompts a user sees: QMessageBox, QFileDialog and the default browser (or, where none can be started,
// the program's own help window for the pages of the guide). Installed by the program at start-up (core
// keeps only the interface, so that the lower folders need no Qt Widgets).
#include "core/prompts.h"
#include "mainwindow/helpwindow.h"

#include <QPointer>

class TQtPrompts : public IPrompts
{
public:
    void Message(TPromptKind kind, const QString &title, const QString &text) override;
    bool Ask(TPromptKind kind, const QString &title, const QString &text) override;
    QString ChooseFolder(const QString &caption, const QString &startFolder) override;
    void OpenUrl(const QString &url) override;

    // The help window once a page was shown in it (and until the user closed it), else nullptr.
    THelpWindow *HelpWindow() const { return m_help; }

private:
    QPointer<THelpWindow> m_help;
};
