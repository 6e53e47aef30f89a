/*
 * Builds the message for a camera's alert or snapshot email, and the plain test message.
 * Attachments are the snapshot files that appeared since Email_InitialListOfSnapshots;
 * NewSnapshots works out that difference.
 */
#include "notify/emailcompose.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/translation.h"
#include "runtime/housekeeping.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The subject prefix and the body text of each kind.
struct TEmailTexts
{
    const char *subject;
    const char *body;
};

// A snapshot email without attachments gets a body saying that no snapshot could be made.
TEmailTexts TextsOf(TEmailType emailType, bool hasAttachments)
{
    if (emailType == etAlert)
        return {"ALERT from ", "A movement has been detected by camera "};
    if (hasAttachments)
        return {"Snapshot from ", "Here is snapshot made with camera "};
    return {"Snapshot from ", "Ostrivo was not able to make a snapshot with camera "};
}

} // namespace

// The result runs in the reverse of listed's order. Example with listed [a,b,c,d] and initial
// [b,d]: d matches d and is skipped. c is below d, so j falls to b; c is not b, so c is kept. b
// matches b. a is below b, so j drops to -1 and a is kept. Result: [c,a].
QStringList NewSnapshots(const QStringList &listed, const QStringList &initial)
{
    // One pass over each list: a camera may have tens of thousands of snapshots in the folder. Lists in the
    // order of their names (as the listings give them) are walked side by side from their ends.
    QStringList files;
    if (std::is_sorted(listed.cbegin(), listed.cend()) && std::is_sorted(initial.cbegin(), initial.cend())) {
        qsizetype j = initial.size() - 1;
        for (qsizetype i = listed.size() - 1; i >= 0; --i) {
            // j only moves down, so the sorted path takes O(n+m) steps in total.
            while (j >= 0 && listed[i] < initial[j])
                --j;
            if (j < 0 || initial[j] != listed[i])
                files << listed[i];
        }
        return files;
    }
    // If either list is unsorted, a hash set gives the same difference in the same reverse order.
    const QSet<QString> before(initial.cbegin(), initial.cend());
    for (qsizetype i = listed.size() - 1; i >= 0; --i)
        if (!before.contains(listed[i]))
            files << listed[i];
    return files;
}

TCameraEmail ComposeCameraEmail(const TCamera &camera, TEmailType emailType)
{
    TCameraEmail email;
    TMailMessage &message = email.Message;
    // Snapshots are attached when both camera settings are on, and always for a snapshot email.
    if ((camera.notification_AttachSnapshotsToEmail && camera.recording_TakeSnapshots) || emailType == etSnapshot) {
        QStringList listed;
        UpdateListOfAvailableSnaphots(camera, listed);
        for (const QString &path : NewSnapshots(listed, camera.Email_InitialListOfSnapshots)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue; // vanished since it was listed
            // The whole file is read into memory and kept in the message until it is sent.
            message.Attachments.append({QFileInfo(path).fileName(), file.readAll()});
            email.HasAttachments = true;
        }
    }
    message.FromAddress = camera.notification_SMTPFrom;
    message.FromName = ApplicationTitle;
    message.Recipients = camera.notification_SMTPRecipient;
    const TEmailTexts texts = TextsOf(emailType, email.HasAttachments);
    message.Subject = Translate(QString::fromLatin1(texts.subject)) + ApplicationTitle;
    // The body is a log line stamped with the current time, followed by the camera title.
    message.Body = LogLine(Now(), Translate(QString::fromLatin1(texts.body)) + camera.CustomTitle);
    message.BodyType = QStringLiteral("text/html");
    // Multipart sends the message as MIME parts, attachments first; the test email below uses the
    // plain text upload.
    message.Multipart = true;
    return email;
}

TMailMessage ComposeTestEmail(const TCamera &values)
{
    TMailMessage message;
    message.FromAddress = values.notification_SMTPFrom;
    message.FromName = Translate(QStringLiteral("Ostrivo"));
    message.Recipients = values.notification_SMTPRecipient;
    message.Subject = Translate(QStringLiteral("Test Alert from Ostrivo"));
    message.Body = Translate(QStringLiteral("This is a test message sent from Ostrivo."));
    message.Multipart = false;
    return message;
}
