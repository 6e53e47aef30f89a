/*
 * Sends a camera's alert and snapshot emails through the mail service's queue (Send), and the test
 * email straight through Transfer. It reports the answers as log lines or dialogs. The answers
 * arrive later on the user-interface thread, so every value they need is copied into the callback
 * first. EmailOnTimer switches the camera's timer off and uses TBusyGuard on the timer's Tag to
 * skip a run while another is still busy.
 */
#include "notify/email.h"

#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "core/translation.h"
#include "notify/emailcompose.h"
#include "notify/mailservice.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The third argument enables info-level messages and above by default; debug messages stay off.
Q_LOGGING_CATEGORY(ostrivoMail, "ostrivo.mail", QtInfoMsg)

namespace {

void LogEmailFailure(const QString &recipient) { AddLogLine(Translate(QStringLiteral("ERROR: Could not send email to ")) + recipient); }

// The answer of an alert or snapshot email.
void ReportEmail(const TMailTransferResult &result, TEmailType emailType, bool hasAttachments,
                 const QString &recipient, const QString &title)
{
    // A cancelled transfer, as at shutdown, logs nothing at all.
    if (result.Cancelled)
        return;
    if (!result.Sent) {
        qCWarning(ostrivoMail).noquote() << "email to" << recipient << "failed:" << result.Error;
        LogEmailFailure(recipient);
    } else if (emailType == etSnapshot) {
        AddLogLine(hasAttachments ? Translate(QStringLiteral("Email with snapshot has been sent to ")) + recipient
                                  : Translate(QStringLiteral("Ostrivo was not able to make a snapshot with camera ")) + title);
    } else {
        AddLogLine(Translate(QStringLiteral("Alert email has been sent to ")) + recipient);
    }
}

// The test email's failure dialog, and the hint for Google mail once per run.
void ReportTestFailure(TMailService &service, const QString &recipient, const QString &host)
{
    Prompts().Message(TPromptKind::Error, ApplicationTitle,
                      Translate(QStringLiteral("Ostrivo failed to send email to ")) + recipient + u'\n'
                          + Translate(QStringLiteral("Verify the SMTP settings.")));
    // The order of the test matters: TakeGmailHint is only called, and so only used up, when the
    // host contains ".gmail." in any letter case.
    if (!host.toLower().contains(QStringLiteral(".gmail.")) || !service.TakeGmailHint())
        return;
    const QString hint =
        Translate(QStringLiteral("It looks like Google is your email provider. By default, Google blocks access to "
                                 "email account from desktop applications."))
        + QStringLiteral("\n\n")
        + Translate(QStringLiteral("You have to login to your account, and \"Turn on\" access for \"less secure apps\"."))
        + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Don't worry! In fact, Google even blocks Microsoft Outlook and Mozilla Thunderbird. "
                                   "The corporation promotes its own services in this way."));
    Prompts().Message(TPromptKind::Warning, ApplicationTitle, hint);
    // The provider's page opens after the warning message has been shown.
    Prompts().OpenUrl(QString::fromLatin1(GmailAppPasswordsPage));
}

} // namespace

void SendEmail(TCamera &camera, TEmailType emailType)
{
    TMailService *service = MailService();
    // Without a service, or after release, nothing is sent and nothing is logged.
    if (!service || service->Released())
        return;
    // These are copied before composing, because the callback below may run after the camera is
    // gone.
    const QString recipient = camera.notification_SMTPRecipient;
    const QString title = camera.CustomTitle;
    TCameraEmail email;
    try {
        // Composed now, while its snapshots are the new ones: it may wait behind other emails.
        email = ComposeCameraEmail(camera, emailType);
    } catch (...) {
        // A failure while composing only logs the generic failure line, and nothing is queued.
        LogEmailFailure(recipient);
        return;
    }
    // The camera may be gone when the answer comes: only the values taken now are used then.
    service->Send(MailConnectionOf(camera), email.Message,
                  [emailType, hasAttachments = email.HasAttachments, recipient, title](const TMailTransferResult &result) {
                      ReportEmail(result, emailType, hasAttachments, recipient, title);
                  });
}

void SendTestEmail(const TCamera &values, QObject *context, std::function<void()> finished)
{
    TMailService *service = MailService();
    if (!service || service->Released()) {
        if (finished)
            finished();
        return;
    }
    // This path sets the wait cursor, and the callback restores it on every answer. The early
    // return above never set it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // hasContext separates two cases. No context was given: hasContext is false, so finished
    // always runs. A context was given and then destroyed: alive is null and hasContext is true,
    // so finished is skipped.
    const bool hasContext = context != nullptr;
    QPointer<QObject> alive(context);
    // The widget is held by a QPointer, so it is re-enabled only if it still exists.
    QPointer<QWidget> button = qobject_cast<QWidget *>(context);
    if (button)
        button->setEnabled(false);
    const QString recipient = values.notification_SMTPRecipient;
    const QString host = values.notification_SMTPHost;
    service->Transfer(MailConnectionOf(values), ComposeTestEmail(values),
                      [service, hasContext, alive, button, recipient, host, finished = std::move(finished)](
                          const TMailTransferResult &result) {
                          QApplication::restoreOverrideCursor();
                          // On Cancelled only the cursor is restored; the dialog, the button and
                          // finished are left untouched.
                          if (result.Cancelled)
                              return;
                          if (result.Sent)
                              Prompts().Message(TPromptKind::Information, ApplicationTitle,
                                                Translate(QStringLiteral("Email has been sent successfully!")));
                          else if (result.SetupFailed)
                              Prompts().Message(TPromptKind::Error, ApplicationTitle, result.Error);
                          else
                              ReportTestFailure(*service, recipient, host);
                          if (button)
                              button->setEnabled(true);
                          if ((alive || !hasContext) && finished)
                              finished();
                      });
}

void EmailOnTimer(TCamera &camera)
{
    // The timer is switched off first, even when email turns out to be off for the camera.
    if (camera.Email_Timer)
        camera.Email_Timer->SetEnabled(false);
    if (!camera.notification_SendToEmail || !MailService())
        return;
    // This local variable stands in for the Tag, so TBusyGuard has a value to work on even when
    // the camera has no timer.
    int unguarded = 0; // a camera without timers (never created) still sends
    TBusyGuard busy(camera.Email_Timer ? camera.Email_Timer->Tag : unguarded);
    // busy is false when the Tag shows the handler already running; this run then does nothing.
    if (!busy)
        return;
    SendEmail(camera, etAlert);
}
