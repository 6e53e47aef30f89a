/*
 * Sends SMS through the gateway library off the user-interface thread, for motion alarms and for a
 * settings test. SMSOnTimer switches the camera's SMS timer off and marks the timer's Tag as busy.
 * It then packs the account and the message into a TSMSRequest and hands it to SendInBackground,
 * whose answer logs a failure and clears the Tag. SendTestSMS shows a wait cursor until its answer
 * arrives, then reports the outcome in a prompt unless the dialog that asked has gone.
 */
#include "notify/smsalerts.h"

#include "core/background.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "core/timer.h"
#include "core/translation.h"
#include "notify/smslibrary.h"
#include "runtime/formattext.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

namespace {

// Every caller hands the library a result buffer of this many UTF-16 units.
constexpr int ResultBufferSize = 50;

// Holds its own copies of the account and the message: the worker lambda captures the request by
// value and reads nothing else.
struct TSMSRequest
{
    QString ProgramFolder; // where the gateway library lies
    QString UserName;
    QString APIKey;
    QString PhoneNumber;
    QString Text;
};

// Sends on a worker thread; answered(result) runs on context's thread.
void SendInBackground(QObject *context, const TSMSRequest &request, std::function<void(TSMSLibraryResult)> answered)
{
    RunInBackground<TSMSLibraryResult>(
        context,
        [request] {
            return CallSendSMS(request.ProgramFolder, request.UserName, request.APIKey, request.PhoneNumber,
                               request.Text, ResultBufferSize);
        },
        std::move(answered));
}

} // namespace

void SMSOnTimer(TCamera &camera)
{
    TTimer *timer = camera.SMS_Timer.get();
    if (!timer)
        return;
    // Switched off first, so each arming of the timer makes at most one send.
    timer->SetEnabled(false);
    // Tag 1 means a send is still in flight: an alert that comes meanwhile is dropped, not queued.
    if (!camera.notification_SendSMS || timer->Tag == 1 || IsShuttingDown())
        return;
    timer->Tag = 1;
    try {
        const TSMSRequest request{ProgramFolder(), camera.notification_SMSUsername, camera.notification_SMSAPIKey,
                                  camera.notification_SMSMobilePhoneNumber,
                                  Translate(QStringLiteral("A movement has been detected by camera "))
                                      + camera.CustomTitle};
        // The timer is the answer's context: a camera released meanwhile takes its pending answer with it.
        SendInBackground(timer, request, [timer, phone = request.PhoneNumber](TSMSLibraryResult result) {
            try {
                // Only a result byte of 0 counts as a failure here; any other byte is taken as
                // sent.
                if (result.Value == 0)
                    AddLogLine(Translate(QStringLiteral("ERROR: Could not send sms to ")) + phone + QStringLiteral(". ")
                               + result.Text);
            } catch (...) {
            }
            // Cleared whether or not logging threw, so the next alert can send again.
            timer->Tag = 0;
        });
    } catch (...) {
        // If building or handing over the request throws, no answer will come to clear the busy
        // mark, so it is cleared here.
        timer->Tag = 0;
    }
}

void SendTestSMS(const TCamera &values, QObject *context, std::function<void()> finished)
{
    const TSMSRequest request{ProgramFolder(), values.notification_SMSUsername, values.notification_SMSAPIKey,
                              values.notification_SMSMobilePhoneNumber,
                              Translate(QStringLiteral("This is a test message sent from Ostrivo."))};
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The cursor comes back whatever happens to the asking dialog meanwhile.
    const QPointer<QObject> asker(context);
    // Tells a null context (no dialog to wait for) apart from a dialog that existed and was
    // destroyed; only the destroyed one suppresses the prompt.
    const bool hasAsker = context != nullptr;
    // The application object is the answer's context, so the answer and its restoreOverrideCursor
    // still run after the dialog is gone.
    SendInBackground(QCoreApplication::instance(), request,
                     [asker, hasAsker, phone = request.PhoneNumber, finished](TSMSLibraryResult result) {
                         QGuiApplication::restoreOverrideCursor();
                         if (hasAsker && !asker)
                             return;
                         // Stricter than the alarm path: only a result byte of 1 counts as
                         // success.
                         if (result.Value == 1)
                             Prompts().Message(TPromptKind::Information, ApplicationTitle,
                                               Translate(QStringLiteral("SMS has been sent successfully!")));
                         else
                             Prompts().Message(
                                 TPromptKind::Error, ApplicationTitle,
                                 rt::FormatText(Translate(QStringLiteral("Ostrivo failed to send sms to %s.")), {phone})
                                     + QStringLiteral(" ") + result.Text);
                         // Not reached when the asking dialog has gone, since the early return
                         // skips it.
                         if (finished)
                             finished();
                     });
}
