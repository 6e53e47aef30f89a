// What goes into an email before any server is involved: recipient lists, encoded header texts, header
// injection, which snapshots are attached for which kind and settings, the texts by kind and language, and
// the guards of the Email_Timer handler.
#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/timer.h"
#include "core/translation.h"
#include "core/windowsink.h"
#include "notify/email.h"
#include "notify/emailcompose.h"
#include "notify/mailservice.h"
#include "runtime/housekeeping.h"
#include "testpaths.h"

#include "freshservices.h"
#include "runtime/runtimeservices.h"
#include "mailpeers.h"
#include "manualclock.h"
#include "recordingwindowsink.h"
#include "testmain.h"

#include <QtTest>

namespace {

// Decodes one "=?UTF-8?B?...?=" word; an empty text when it is not one or not whole UTF-8.
QString DecodeWord(const QByteArray &word)
{
    if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?="))
        return {};
    // The prefix "=?UTF-8?B?" is 10 characters and the suffix "?=" is 2, so mid(10, size - 12)
    // keeps only the Base64 text between them. For a 30-byte word that is the 18 bytes starting at
    // index 10.
    const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // The decoder keeps its state and flags any invalid or cut-off sequence. A word that ends in
    // the middle of a multi-byte character therefore returns empty, and the caller treats that as
    // a failed word.
    return decoder.hasError() ? QString() : text;
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QVERIFY returns only from this helper. A file that cannot be opened fails the test, yet the
    // calling test function goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The names keep the attachments' order, so comparing them with a list also checks the order in
// which they were attached.
QStringList Names(const QList<TMailAttachment> &attachments)
{
    QStringList names;
    for (const TMailAttachment &attachment : attachments)
        names << attachment.FileName;
    return names;
}

} // namespace

class TestEmailCompose : public QObject
{
    Q_OBJECT

    TFreshServices<TRuntimeServices> m_services;

private slots:
    // Each test function works on services renewed here and ended in cleanup. Settings set through
    // App() in one test therefore start over in the next.
    void init() { m_services.Renew(); }
    void cleanup() { m_services.End(); }

    void recipientLists()
    {
        QCOMPARE(MailAddresses("a@x.org, b@y.org"), (QStringList{"a@x.org", "b@y.org"}));
        // The comma inside the quoted display name does not split the entry. The empty entry
        // between ",," and the trailing comma are dropped, and each "Name <addr>" is cut down to
        // its bare address.
        QCOMPARE(MailAddresses(" \"Doe, John\" <john@x.org> ,, Bob <bob@y.org>,c@z.org, "),
                 (QStringList{"john@x.org", "bob@y.org", "c@z.org"}));
        // Input that holds only separators and spaces gives an empty list, not one empty address.
        QCOMPARE(MailAddresses("  , "), QStringList());
        // A line break cannot smuggle a second header or command in.
        const QStringList smuggled = MailAddresses("a@x.org\r\nRCPT TO:<evil@y.org>");
        // Whatever follows the line break stays inside the single entry, which must then carry no
        // CR or LF.
        QCOMPARE(smuggled.size(), 1);
        QVERIFY(!smuggled[0].contains('\r') && !smuggled[0].contains('\n'));
        QCOMPARE(MailAddress("Camera <cam@x.org>"), QString("cam@x.org"));
    }

    void headerTexts()
    {
        // Plain ASCII text is passed through as it is, with no encoded word.
        QCOMPARE(EncodeHeaderText("ALERT from Ostrivo"), QByteArray("ALERT from Ostrivo"));
        // Long Russian text with a character outside the basic plane: several words on folded lines, none
        // longer than an encoded word may be, each whole UTF-8, together the text.
        const QString russian = QString::fromUtf8("Тестовое оповещение от Ostrivo — камера «Дверь» 🚪 и ещё немного текста");
        const QByteArray encoded = EncodeHeaderText(russian);
        const QList<QByteArray> words = encoded.split('\n');
        // More than two folded lines means at least three encoded words, so the splitting really
        // happens.
        QVERIFY(words.size() > 2);
        QString decoded;
        for (QByteArray word : words) {
            word = word.trimmed();
            // 75 characters is the limit RFC 2047 sets for one encoded word.
            QVERIFY2(word.size() <= 75, word.constData());
            const QString part = DecodeWord(word);
            // An empty result means the word is malformed or splits a UTF-8 sequence, including
            // the four-byte emoji. Each word must therefore hold whole characters.
            QVERIFY2(!part.isEmpty(), word.constData());
            decoded += part;
        }
        QCOMPARE(decoded, russian);
        // Folding continues each header line with CRLF and a space.
        QVERIFY(encoded.contains("\r\n "));

        TMailMessage message;
        message.FromAddress = "Cam <cam@ostrivo.test>";
        message.FromName = "Ostrivo";
        message.Recipients = "a@x.org,\r\nBcc: evil@y.org, Bob <bob@y.org>";
        message.Subject = "Hi\r\nBcc: evil@y.org";
        // The offset is in seconds: 7200 is two hours, which the Date line prints as +0200.
        const QDateTime moment(QDate(2024, 5, 1), QTime(12, 30, 5), QTimeZone(7200));
        const QList<QByteArray> lines = MailHeaderLines(message, moment);
        // The five lines are Date, Message-ID, From, To and Subject, in that order.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QByteArray("Date: Wed, 01 May 2024 12:30:05 +0200"));
        // The Message-ID ends with the domain of FromAddress.
        QVERIFY(lines[1].startsWith("Message-ID: <") && lines[1].endsWith("@ostrivo.test>"));
        // Two calls with the same message and moment give different IDs, so the ID is not derived
        // from these inputs alone.
        QVERIFY(lines[1] != MailHeaderLines(message, moment)[1]);
        // From pairs the quoted FromName with the bare address taken from FromAddress. The "Cam"
        // display name is dropped.
        QCOMPARE(lines[2], QByteArray("From: \"Ostrivo\" <cam@ostrivo.test>"));
        QCOMPARE(lines[3], QByteArray("To: a@x.org, Bcc: evil@y.org, \"Bob\" <bob@y.org>"));
        // The CR and LF are dropped and the rest is kept, so the Bcc text is part of the subject.
        QCOMPARE(lines[4], QByteArray("Subject: HiBcc: evil@y.org"));
        for (const QByteArray &line : lines)
            QVERIFY(!line.contains('\r') && !line.contains('\n'));
    }

    void plainTestMessage()
    {
        LoadTranslationTable(SourceTreeFile(QStringLiteral("data/transl.dt")));
        // Language 1 selects the Russian texts of the table, as the expected subject shows.
        App().GlobalSettings.Language = 1;
        TCamera values = MailCamera("Door", 25);
        const TMailMessage message = ComposeTestEmail(values);
        // The test email is a single-part message with no attachments.
        QVERIFY(!message.Multipart);
        QCOMPARE(message.Subject, QString::fromUtf8("Тестовое оповещение от Ostrivo"));
        const QByteArray text = PlainMailText(message, QDateTime::currentDateTime());
        // The first empty line, CRLF CRLF, separates the headers from the body. It must exist
        // after at least one header.
        const qsizetype split = text.indexOf("\r\n\r\n");
        QVERIFY(split > 0);
        const QByteArray head = text.left(split);
        // The leading "\r\n" requires each of these to be a header line of its own, not part of
        // the first line.
        QVERIFY(head.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
        QVERIFY(head.contains("\r\nContent-Transfer-Encoding: base64"));
        QVERIFY(head.contains("\r\nSubject: =?UTF-8?B?"));
        // The body starts 4 bytes past the split and is the Base64 of the UTF-8 text.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(text.mid(split + 4))),
                 QString::fromUtf8("Это тестовое сообщение от Ostrivo."));
    }

    void snapshotsByKindAndSettings()
    {
        QTemporaryDir folder;
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = folder.path();
        // The arguments pad i to six digits, giving Door_000001.jpg to Door_000004.jpg. File i
        // holds i * 10 bytes of value i, so file 4 is 40 bytes of 4, which lets an attachment's
        // data name its file.
        for (int i = 1; i <= 4; ++i)
            WriteFile(folder.filePath(QString("Door_%1.jpg").arg(i, 6, 10, QChar('0'))), QByteArray(i * 10, char(i)));
        // A file of another camera must not be listed for Door, so the count below stays at 4.
        WriteFile(folder.filePath("Yard_000001.jpg"), "other camera");
        // The manual clock fixes the time that LogLine stamps into the body, so the expected body
        // can be rebuilt exactly.
        TManualClock clock(dt::EncodeDate(2024, 5, 1) + dt::EncodeTime(12, 0, 0));
        TCamera door = MailCamera("Door", 25);
        QStringList listed;
        UpdateListOfAvailableSnaphots(door, listed);
        QCOMPARE(listed.size(), 4);
        // Snapshots 1 and 3 count as already there, so only 2 and 4 are new.
        door.Email_InitialListOfSnapshots = {folder.filePath("Door_000001.jpg"), folder.filePath("Door_000003.jpg")};

        // From the last listed to the first, without those that were there before.
        QCOMPARE(NewSnapshots({"a", "b", "c", "d"}, {"b"}), (QStringList{"d", "c", "a"}));
        // The expected names come from NewSnapshots itself, so they follow whatever order the
        // listing has.
        QStringList expected;
        for (const QString &path : NewSnapshots(listed, door.Email_InitialListOfSnapshots))
            expected << QFileInfo(path).fileName();
        QCOMPARE(expected.size(), 2);

        // An alert attaches only with both switches on.
        door.notification_AttachSnapshotsToEmail = true;
        // Only AttachSnapshotsToEmail is on here. With TakeSnapshots still off, the alert carries
        // no attachments.
        QVERIFY(!ComposeCameraEmail(door, etAlert).HasAttachments);
        door.recording_TakeSnapshots = true;
        TCameraEmail alert = ComposeCameraEmail(door, etAlert);
        QVERIFY(alert.HasAttachments);
        QCOMPARE(Names(alert.Message.Attachments), expected);
        // The first attachment must hold the bytes of the file it is named after: 40 bytes of 4
        // for Door_000004.jpg, otherwise 20 bytes of 2 for Door_000002.jpg.
        QCOMPARE(alert.Message.Attachments[0].Data, QByteArray(expected[0] == "Door_000004.jpg" ? 40 : 20,
                                                               char(expected[0] == "Door_000004.jpg" ? 4 : 2)));
        QCOMPARE(alert.Message.Subject, QString("ALERT from Ostrivo"));
        QCOMPARE(alert.Message.Body, LogLine(clock.Value(), "A movement has been detected by camera Door"));
        QCOMPARE(alert.Message.BodyType, QString("text/html"));
        QVERIFY(alert.Message.Multipart);
        QCOMPARE(alert.Message.FromName, QString("Ostrivo"));
        // The recipient setting is copied into the message unchanged, not parsed at this stage.
        QCOMPARE(alert.Message.Recipients, door.notification_SMTPRecipient);

        // A snapshot email attaches whatever the switches say.
        door.notification_AttachSnapshotsToEmail = door.recording_TakeSnapshots = false;
        // A snapshot email ignores both switches and still attaches the two new files.
        TCameraEmail snapshot = ComposeCameraEmail(door, etSnapshot);
        QCOMPARE(Names(snapshot.Message.Attachments), expected);
        QCOMPARE(snapshot.Message.Subject, QString("Snapshot from Ostrivo"));
        QVERIFY(snapshot.Message.Body.endsWith(" - Here is snapshot made with camera Door"));

        // Nothing new: the text alone, saying so, in the interface language.
        LoadTranslationTable(SourceTreeFile(QStringLiteral("data/transl.dt")));
        // Language 4 selects the German texts.
        App().GlobalSettings.Language = 4;
        // With every listed file taken as already there, NewSnapshots finds nothing new.
        door.Email_InitialListOfSnapshots = listed;
        snapshot = ComposeCameraEmail(door, etSnapshot);
        QVERIFY(!snapshot.HasAttachments && snapshot.Message.Attachments.isEmpty());
        QCOMPARE(snapshot.Message.Subject, QString("Schnappschuss von Ostrivo"));
        QVERIFY(snapshot.Message.Body.endsWith(" - Ostrivo konnte mit folgender Kamera keinen Schnappschuss machen: Door"));
    }

    // The Email_Timer handler sends only when email is on, the handler not already running and the program
    // not shutting down; it always switches its timer off.
    void emailTimerGuards()
    {
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        TCamera camera = MailCamera("Door", FreePort()); // nobody listens there: a quick failure
        camera.Email_Timer = std::make_unique<TTimer>(5000, true);
        TTimer &timer = *camera.Email_Timer;
        // Idle means the shared client is not taken (SMTPTag 0) and no transfer is running.
        const auto idle = [&] { return service.SMTPTag == 0 && service.TransfersInProgress() == 0; };

        camera.notification_SendToEmail = false;
        EmailOnTimer(camera);
        // With email off, the handler sends nothing but still switches its timer off.
        QVERIFY(!timer.Enabled() && idle());
        camera.notification_SendToEmail = true;

        timer.SetEnabled(true);
        // Tag 1 marks the handler as already running, so this call is refused yet still disables
        // the timer.
        timer.Tag = 1;
        EmailOnTimer(camera);
        QVERIFY(!timer.Enabled() && idle());
        timer.Tag = 0;

        TTimer terminator(16000, true);
        // While the shutdown marker is set, the handler starts no transfer.
        SetShutdownMarker(&terminator);
        EmailOnTimer(camera);
        SetShutdownMarker(nullptr);
        QVERIFY(idle());

        EmailOnTimer(camera);
        // SMTPTag 1 shows the shared client was taken by this call.
        QCOMPARE(service.SMTPTag, 1);
        QCOMPARE(timer.Tag, 0); // the handler is over; the transfer goes on without it
        // The refused connection ends the transfer. Up to 15 s are allowed for it to be given up.
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 15000);
        // The failure is logged once, naming the recipient.
        QCOMPARE(LogTexts(sink), QStringList{"ERROR: Could not send email to guard@example.org"});
        // The timer is released here, before the camera is destroyed.
        camera.Email_Timer = nullptr;
    }

    // Shutdown waits for an email on its way, then nothing starts any more.
    void releaseWaitsForTheEmailOnItsWay()
    {
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        TCamera camera = MailCamera("Door", FreePort());
        // The transfer is started and holds the shared client.
        SendEmail(camera, etAlert);
        QCOMPARE(service.SMTPTag, 1);
        // Release returns only after the email on its way is over. Its failure is already logged
        // when it returns.
        service.ReleaseMailComponents();
        QCOMPARE(service.SMTPTag, 0);
        QCOMPARE(LogTexts(sink), QStringList{"ERROR: Could not send email to guard@example.org"});
        // After the release, a new request takes no client and starts no transfer.
        SendEmail(camera, etAlert);
        QCOMPARE(service.SMTPTag, 0);
        QCOMPARE(service.TransfersInProgress(), 0);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestEmailCompose)
#include "tst_emailcompose.moc"
