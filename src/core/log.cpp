/*
 * Formats and sanitises log lines, writes them to the logging category and to the main window, and
 * reports errors as a log line plus a message box or a restart question. Each of the three
 * reporting functions first re-queues itself onto the user-interface thread when called from
 * another thread, so its sink and dialog calls run there.
 */
#include "core/log.h"

#include "core/clock.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/translation.h"
#include "core/windowsink.h"

#include <QCoreApplication>
#include <QThread>

// Info and above are enabled by default, so each log line reaches the category's output unless
// logging rules turn it off.
Q_LOGGING_CATEGORY(ostrivoLog, "ostrivo.log", QtInfoMsg)

namespace {

// Log and dialogs belong to the user-interface thread; a call from elsewhere is queued to it.
bool HandOffToUiThread(std::function<void()> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object (a tool, or before it exists) the call runs on the calling
    // thread. A queued call runs later, so the caller does not wait for it.
    if (!app || QThread::currentThread() == app->thread())
        return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}

} // namespace

QString LogLine(TDateTime moment, const QString &text)
{
    return RegionalDateTimeText(moment) + QStringLiteral(" - ") + text;
}

QString LogSafeText(const QString &text, qsizetype maxLength)
{
    // maxLength 5 turns "abcdefgh" into "abcde..."; -1 never cuts. The control characters are
    // replaced after cutting.
    QString safe = maxLength >= 0 && text.size() > maxLength ? text.left(maxLength) + QStringLiteral("...") : text;
    for (QChar &c : safe)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return safe;
}

void AddLogLine(const QString &text)
{
    // The queued call re-enters here on the user-interface thread, where the hand-off gives false;
    // the time stamp is therefore the moment the line is handled, not the moment it was sent.
    if (HandOffToUiThread([text] { AddLogLine(text); }))
        return;
    const QString line = LogLine(Now(), LogSafeText(text));
    qCInfo(ostrivoLog).noquote() << line;
    if (IMainWindowSink *sink = MainWindowSink())
        sink->AppendLogLine(line);
}

void ReportError(const QString &text, bool askRestart)
{
    if (HandOffToUiThread([text, askRestart] { ReportError(text, askRestart); }))
        return;
    AddLogLine(Translate(QStringLiteral("ERROR: ")) + text);
    if (!askRestart) {
        Prompts().Message(TPromptKind::Error, ApplicationTitle, text);
        return;
    }
    const QString question = Translate(QStringLiteral("The following error occured:")) + u'\n' + text + u'\n'
                             + Translate(QStringLiteral("We recommend to restart the program. Do it now?"));
    // Unattended prompts answer No, and without a sink a Yes closes nothing.
    if (Prompts().Ask(TPromptKind::Error, ApplicationTitle, question))
        if (IMainWindowSink *sink = MainWindowSink())
            sink->CloseMainWindow();
}

void ReportErrorWhereShown(const QString &text)
{
    if (HandOffToUiThread([text] { ReportErrorWhereShown(text); }))
        return;
    IMainWindowSink *sink = MainWindowSink();
    // Without a sink (a tool, a test) the box goes through Prompts(), which logs it when no
    // prompts are installed.
    if (!sink || sink->IsMainWindowShowing()) {
        ReportError(text, false);
        return;
    }
    AddLogLine(Translate(QStringLiteral("ERROR: ")) + text);
}

void ShowAlartOnBaloonIfNeeded(const QString &alarmtxt)
{
    IMainWindowSink *sink = MainWindowSink();
    if (!sink || sink->IsMainWindowShowing() || !sink->IsTrayIconVisible())
        return;
    sink->ShowTrayBalloon(Translate(QStringLiteral("ALARM!!!")), alarmtxt, TBalloonIcon::Warning, 10000);
}
