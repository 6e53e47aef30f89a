// Alert, snapshot and test emails delivered to a real SMTP server (aiosmtpd) on loopback, directly and
// through real SOCKS 5 (microsocks, with a login) and SOCKS 4 (dante) proxies, read back with Python's
// own email parser.
#include "core/main.h"
#include "core/prompts.h"
#include "core/translation.h"
#include "notify/email.h"
#include "notify/mailservice.h"
#include "runtime/housekeeping.h"
#include "testpaths.h"

#include "freshservices.h"
#include "runtime/runtimeservices.h"
#include "mailpeers.h"
#include "recordingwindowsink.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

QByteArray RandomBytes(int size)
{
    // The buffer starts uninitialized, and the loop fills every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    // The tail adds a line holding a lone dot, which would end SMTP DATA if sent raw, a line
    // starting with two dots, and three NUL bytes. The checksums below would change if any of
    // these were altered on the way.
    return bytes + "\r\n.\r\n.." + QByteArray(3, '\0'); // a line with a lone dot and NULs inside
}

// toHex gives lowercase hex, the form the sha256 fields of MailInfo are compared against.
QString Sha256(const QByteArray &bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

} // namespace

class TestEmailSmtp : public QObject
{
    Q_OBJECT

    TFreshServices<TRuntimeServices> m_services;

    // One server serves all tests and is started once in initTestCase. Tests therefore count its
    // messages from a "before" value, not from zero.
    TSmtpServer m_plain;
    // The folder lives as long as the test object, and init points the output folder at it again
    // after each renewal of the services.
    QTemporaryDir m_snapshots;

    // Sends through the shared client and waits for its answer.
    static void Send(TMailService &service, TCamera &camera, TEmailType kind)
    {
        // Right after SendEmail the shared client must be taken (tag 1). Tag 0 within 20 s means
        // the transfer ended, whether it succeeded or failed.
        SendEmail(camera, kind);
        QCOMPARE(service.SMTPTag, 1);
        QTRY_COMPARE_WITH_TIMEOUT(service.SMTPTag, 0, 20000);
    }

private slots:
    // The server is started once for all tests, not once per test.
    void initTestCase() { QVERIFY(m_plain.Start()); }
    void init()
    {
        m_services.Renew();
        // The output folder is set again after each renewal, which makes every test list snapshots
        // from the shared temporary folder.
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = m_snapshots.path();
    }
    void cleanup() { m_services.End(); }

    void alertWithSnapshotsToSeveralRecipients()
    {
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        // The quoted display name contains a comma, which must not split it into two recipients.
        TCamera door = MailCamera("Door", m_plain.Port(), "first@example.org, \"Guard, Night\" <second@example.org>");
        door.notification_AttachSnapshotsToEmail = door.recording_TakeSnapshots = true;
        QMap<QString, QByteArray> files;
        for (int i = 1; i <= 4; ++i) {
            const QString path = m_snapshots.filePath(QString("Door_%1.jpg").arg(i, 6, 10, QChar('0')));
            // The sizes 21000 to 24000 bytes plus the tail make each file distinct, so every
            // checksum identifies one file.
            files[path] = RandomBytes(20000 + i * 1000);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files[path]);
        }
        QStringList listed;
        UpdateListOfAvailableSnaphots(door, listed);
        // Only the second listed file counts as already there, so the first, third and fourth are
        // new.
        door.Email_InitialListOfSnapshots = {listed[1]};
        // Messages from earlier tests stay on the shared server, so only those after this count
        // are looked at.
        const int before = m_plain.Messages().size();

        Send(service, door, etAlert);
        QVERIFY(m_plain.WaitForMessages(before + 1));
        // The log repeats the recipient setting as written, display name included.
        QCOMPARE(LogTexts(sink), QStringList{"Alert email has been sent to first@example.org, \"Guard, Night\" <second@example.org>"});
        // The envelope recipients that the server records are the two bare addresses.
        QVERIFY(m_plain.SavedLines().last().contains("rcpt=first@example.org,second@example.org"));

        const QJsonObject mail = MailInfo(m_plain.Messages().last());
        QCOMPARE(mail["subject"].toString(), QString("ALERT from Ostrivo"));
        QCOMPARE(mail["from"].toString(), QString("Ostrivo <camera@ostrivo.test>"));
        QCOMPARE(mail["to"].toArray().toVariantList(), (QVariantList{"first@example.org", "second@example.org"}));
        // Python's parser must be able to read the Date header.
        QVERIFY(mail["date_parsed"].toBool());
        QVERIFY(mail["message_id"].toString().startsWith('<'));
        QCOMPARE(mail["content_type"].toString(), QString("multipart/mixed"));
        // The new snapshots from the last listed to the first, byte for byte, then the text.
        const QJsonArray parts = mail["parts"].toArray();
        // There are three new snapshots and one text part.
        QCOMPARE(parts.size(), 4);
        // The order runs from the last listed to the first and skips listed[1].
        const QStringList order{listed[3], listed[2], listed[0]};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject part = parts[i].toObject();
            QCOMPARE(part["filename"].toString(), QFileInfo(order[i]).fileName());
            QCOMPARE(part["type"].toString(), QString("image/jpeg"));
            // The bytes must match what was written, including the dot lines and NULs of the tail.
            QCOMPARE(part["sha256"].toString(), Sha256(files[order[i]]));
        }
        const QJsonObject text = parts[3].toObject();
        QCOMPARE(text["type"].toString(), QString("text/html"));
        QCOMPARE(text["charset"].toString(), QString("utf-8"));
        // The HTML text travels Base64-encoded in UTF-8.
        QCOMPARE(text["encoding"].toString(), QString("base64"));
        QVERIFY(text["text"].toString().endsWith(" - A movement has been detected by camera Door"));
    }

    // Several cameras alerting at once: every email waits its turn, arrives in the order asked for, and each
    // says in the log that it went out; one that the full queue gives up says so too.
    void emailsAskedForTogetherAllArriveInOrder()
    {
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        std::vector<TCamera> cameras;
        for (int i = 0; i < 6; ++i)
            cameras.push_back(MailCamera(QString("Cam%1").arg(i), m_plain.Port(), QString("cam%1@example.org").arg(i)));
        const int before = m_plain.Messages().size();
        for (TCamera &camera : cameras)
            SendEmail(camera, etAlert);
        // The first email takes the client at once and the other five wait.
        QCOMPARE(service.WaitingEmails(), 5);
        // All six must arrive within 30 s.
        QVERIFY(m_plain.WaitForMessages(before + 6, 30000));
        // Tag 0 shows the client is free once the queue is empty.
        QTRY_COMPARE_WITH_TIMEOUT(service.SMTPTag, 0, 5000);
        QStringList expected;
        for (int i = 0; i < 6; ++i) {
            // Message before + i must be the one asked for by camera i.
            const QJsonObject mail = MailInfo(m_plain.Messages()[before + i]);
            QCOMPARE(mail["to"].toArray().toVariantList(), QVariantList{QString("cam%1@example.org").arg(i)});
            expected << QString("Alert email has been sent to cam%1@example.org").arg(i);
        }
        // There is one sent line per camera, in the same order.
        QCOMPARE(LogTexts(sink), expected);

        // Beyond the queue's bound the oldest waiting email is given up, with its line.
        sink.lines.clear();
        TCamera many = MailCamera("Many", m_plain.Port(), "many@example.org");
        // With a bound of N, N + 2 requests give one transfer at once and N + 1 waiting. The bound
        // gives up the oldest, leaving N waiting and one error line.
        for (int i = 0; i < TMailService::MaxWaitingEmails + 2; ++i)
            SendEmail(many, etAlert);
        QCOMPARE(service.WaitingEmails(), TMailService::MaxWaitingEmails);
        QCOMPARE(LogTexts(sink), QStringList{"ERROR: Could not send email to many@example.org"});
        // Release waits for the email on its way and afterwards starts nothing, so the waiting
        // ones do not run into later tests.
        service.ReleaseMailComponents();
    }

    void translatedSubjectsAndSnapshotAnswers_data()
    {
        // Each row gives a language index, the translated snapshot subject, and the two log lines
        // expected for a snapshot email with and without a new snapshot.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sentLine");
        QTest::addColumn<QString>("failedLine");
        QTest::newRow("German") << 4 << "Schnappschuss von Ostrivo" << "E-Mail mit Schnappschuss wurde gesendet an guard@example.org"
                                << "Ostrivo konnte mit folgender Kamera keinen Schnappschuss machen: Yard";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Снимок от Ostrivo")
                                 << QString::fromUtf8("Письмо со снимком отправлено на guard@example.org")
                                 << QString::fromUtf8("Программе Ostrivo не удалось сделать снимок камерой Yard");
    }
    void translatedSubjectsAndSnapshotAnswers()
    {
        QFETCH(int, language);
        QFETCH(QString, subject);
        // The table must be loaded before the language index means anything.
        LoadTranslationTable(SourceTreeFile(QStringLiteral("data/transl.dt")));
        App().GlobalSettings.Language = language;
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        TCamera yard = MailCamera("Yard", m_plain.Port());
        QStringList listed;
        UpdateListOfAvailableSnaphots(yard, listed);
        // Everything already in the folder counts as old, so the first snapshot email finds
        // nothing.
        yard.Email_InitialListOfSnapshots = listed;
        const int before = m_plain.Messages().size();

        // No snapshot since the command: the text alone.
        Send(service, yard, etSnapshot);
        // The file appears after the command, so the second snapshot email attaches it.
        QFile snapshot(m_snapshots.filePath("Yard_000007.jpg"));
        QVERIFY(snapshot.open(QIODevice::WriteOnly));
        snapshot.write(RandomBytes(5000));
        snapshot.close();
        Send(service, yard, etSnapshot);
        // And the alert, whose subject is translated too.
        Send(service, yard, etAlert);
        // Three messages must arrive: a snapshot email without a picture, one with a picture, and
        // the alert.
        QVERIFY(m_plain.WaitForMessages(before + 3));

        QFETCH(QString, failedLine);
        QFETCH(QString, sentLine);
        // The failed snapshot email logs the translated no-snapshot text instead of a sent line,
        // followed by the snapshot and alert sent lines.
        QCOMPARE(LogTexts(sink), (QStringList{failedLine, sentLine,
                                              Translate("Alert email has been sent to ") + "guard@example.org"}));
        const QStringList messages = m_plain.Messages().mid(before);
        const QJsonObject without = MailInfo(messages[0]);
        QCOMPARE(without["subject"].toString(), subject);
        // The email without a snapshot carries one part, the text alone.
        QCOMPARE(without["parts"].toArray().size(), 1);
        QVERIFY(without["parts"][0]["text"].toString().endsWith(failedLine));
        const QJsonObject with = MailInfo(messages[1]);
        QCOMPARE(with["subject"].toString(), subject);
        // The email with a snapshot carries the image and the text.
        QCOMPARE(with["parts"].toArray().size(), 2);
        QCOMPARE(with["parts"][0]["filename"].toString(), QString("Yard_000007.jpg"));
        QCOMPARE(MailInfo(messages[2])["subject"].toString(), Translate("ALERT from ") + "Ostrivo");
        // Removing the file keeps it out of the next data row and out of later tests that share
        // the folder.
        snapshot.remove();
    }

    void authentication()
    {
        TSmtpServer server;
        // The server is started with a login, given as user and password joined by a colon.
        QVERIFY(server.Start("plain", "watch:s3cret"));
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        TCamera door = MailCamera("Door", server.Port());
        door.notification_SMTPAuthentication = true;
        door.notification_SMTPUsername = "watch";
        door.notification_SMTPPassword = "s3cret";
        Send(service, door, etAlert);
        QVERIFY(server.WaitForMessages(1));
        // The server records that this session logged in.
        QVERIFY(server.SavedLines().last().contains("auth=True"));

        // A wrong password must fail without a message being stored.
        door.notification_SMTPPassword = "wrong";
        Send(service, door, etAlert);
        QCOMPARE(LogTexts(sink), (QStringList{"Alert email has been sent to guard@example.org",
                                              "ERROR: Could not send email to guard@example.org"}));
        // The server output shows the refused login.
        QVERIFY(server.Output().contains("ok=False"));
        door.notification_SMTPAuthentication = false; // the server insists on a login
        Send(service, door, etAlert);
        // A third line is logged, the failure of the unauthenticated attempt.
        QCOMPARE(LogTexts(sink).size(), 3);
        // Only the first, correctly logged-in email reached the server.
        QCOMPARE(server.Messages().size(), 1);
    }

    // The plain and the TLS connection both go through the proxy; a refused proxy login or a stopped proxy
    // means no email.
    void throughSocksProxies()
    {
        TSmtpServer tls;
        // This server is started in "smtps" mode.
        QVERIFY(tls.Start("smtps"));
        TSocksProxy socks5, socks4;
        QVERIFY(socks5.StartSocks5("proxyuser", "proxypass"));
        QVERIFY(socks4.StartSocks4());
        TRecordingWindowSink sink;
        TMailService &service = InstallMailService();
        const int plainBefore = m_plain.Messages().size();

        TCamera door = MailCamera("Door", m_plain.Port());
        // Type 2 is used with the SOCKS 5 proxy, and type 1 with the SOCKS 4 one further down.
        door.notification_PROXYType = 2;
        door.notification_PROXYHost = "127.0.0.1";
        door.notification_PROXYPort = socks5.Port();
        door.notification_PROXYAuthentication = true;
        door.notification_PROXYUsername = "proxyuser";
        door.notification_PROXYPassword = "proxypass";
        Send(service, door, etAlert);
        door.notification_SMTPPort = tls.Port();
        // Security 2 is used with the smtps server.
        door.notification_SMTPSecurity = 2;
        Send(service, door, etAlert);
        const QString sent = "Alert email has been sent to guard@example.org";
        // Both emails sent through SOCKS 5, plain and TLS, are logged as sent.
        QCOMPARE(LogTexts(sink), QStringList(2, sent));
        sink.lines.clear();

        door.notification_PROXYType = 1;
        door.notification_PROXYPort = socks4.Port();
        door.notification_PROXYAuthentication = false;
        Send(service, door, etAlert);
        door.notification_SMTPPort = m_plain.Port();
        door.notification_SMTPSecurity = 0;
        Send(service, door, etAlert);
        QCOMPARE(LogTexts(sink), QStringList(2, sent));
        sink.lines.clear();
        // The plain server gets one email through each proxy, and so does the TLS server.
        QVERIFY(m_plain.WaitForMessages(plainBefore + 2) && tls.WaitForMessages(2));
        // The first TLS session through the proxy negotiated a TLS 1.x version.
        QVERIFY(tls.SavedLines().first().contains("tls=TLSv1."));

        door.notification_PROXYType = 2;
        door.notification_PROXYPort = socks5.Port();
        door.notification_PROXYAuthentication = true;
        // The proxy refuses the wrong proxy password.
        door.notification_PROXYPassword = "wrong";
        Send(service, door, etAlert);
        door.notification_PROXYType = 1;
        // No proxy listens on a free port.
        door.notification_PROXYPort = FreePort();
        Send(service, door, etAlert);
        // A proxy without an address is refused, not passed by (the server itself would take the email).
        door.notification_PROXYHost = " ";
        Send(service, door, etAlert);
        // Each of the three cases logs one failure.
        QCOMPARE(LogTexts(sink), QStringList(3, "ERROR: Could not send email to guard@example.org"));
        // None of them reached the plain server.
        QCOMPARE(m_plain.Messages().size(), plainBefore + 2);
    }

    // The dialog's test email: wait cursor and disabled button until the answer, a plain text message, the
    // answer boxes, and the Google hint once per run after a failure with such a host.
    void testEmail()
    {
        TScriptedPrompts prompts;
        TMailService &service = InstallMailService();
        // An empty camera title is passed in.
        TCamera values = MailCamera("", m_plain.Port(), "tester@example.org");
        const int before = m_plain.Messages().size();
        QPushButton button;
        int finished = 0;
        // The counter records each call back from the dialog path.
        SendTestEmail(values, &button, [&] { ++finished; });
        // The wait cursor is set before SendTestEmail returns.
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QVERIFY(!button.isEnabled());
        // No answer box appears until the transfer is over.
        QVERIFY(prompts.log.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 15000);
        QVERIFY(button.isEnabled() && !QApplication::overrideCursor());
        // On success exactly one box appears.
        QCOMPARE(prompts.log.size(), 1);
        QCOMPARE(prompts.log[0].text, QString("Email has been sent successfully!"));
        QCOMPARE(service.SMTPTag, 0); // the dialog's own client
        QVERIFY(m_plain.WaitForMessages(before + 1));
        const QJsonObject mail = MailInfo(m_plain.Messages().last());
        QCOMPARE(mail["subject"].toString(), QString("Test Alert from Ostrivo"));
        QCOMPARE(mail["from_name"].toString(), QString("Ostrivo"));
        QCOMPARE(mail["content_type"].toString(), QString("text/plain"));
        QCOMPARE(mail["parts"][0]["charset"].toString(), QString("utf-8"));
        QCOMPARE(mail["parts"][0]["text"].toString().trimmed(), QString("This is a test message sent from Ostrivo."));

        // Failures: a port no URL can hold fails before any name is looked up, so nothing leaves the host.
        const auto fail = [&](const QString &host) {
            prompts.log.clear();
            values.notification_SMTPHost = host;
            // 70000 is above the largest TCP port, 65535.
            values.notification_SMTPPort = 70000;
            SendTestEmail(values, &button, [&] { ++finished; });
            QDeadlineTimer deadline(15000);
            // This loop waits until the cursor is restored and some prompt has appeared.
            while ((QApplication::overrideCursor() || prompts.log.isEmpty()) && !deadline.hasExpired())
                QTest::qWait(20);
            return prompts.log;
        };
        const QString failure = "Ostrivo failed to send email to tester@example.org\nVerify the SMTP settings.";
        // Neither an unrelated host nor a bare gmail.com brings the hint, only the error box.
        for (const char *host : {"mail.example.org", "gmail.com"}) {
            const QList<TScriptedPrompts::Entry> log = fail(host);
            QCOMPARE(log.size(), 1);
            QCOMPARE(log[0].kind, TPromptKind::Error);
            QCOMPARE(log[0].text, failure);
        }
        // The host match ignores case. The failure gives the error, the Google warning, and the
        // opening of the app passwords page.
        QList<TScriptedPrompts::Entry> log = fail("Smtp.GMail.com");
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].text, failure);
        QCOMPARE(log[1].kind, TPromptKind::Warning);
        QVERIFY(log[1].text.startsWith("It looks like Google is your email provider."));
        QVERIFY(log[1].text.contains(".\n\nYou have to login to your account"));
        QCOMPARE(log[2].call, QString("OpenUrl"));
        QCOMPARE(log[2].text, QString(GmailAppPasswordsPage));
        QCOMPARE(fail("smtp.gmail.com").size(), 1); // once per run
        QVERIFY(!QApplication::overrideCursor() && button.isEnabled());
        // The counter is at five: one success plus four failures.
        QCOMPARE(finished, 5);

        // The dialog went away before the answer: no call back, yet the cursor comes back.
        auto *gone = new QObject;
        // A reachable server is set up again, so the transfer itself would succeed.
        values.notification_SMTPHost = "127.0.0.1";
        values.notification_SMTPPort = m_plain.Port();
        prompts.log.clear();
        SendTestEmail(values, gone, [&] { ++finished; });
        // The context object is gone before the answer arrives.
        delete gone;
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), 15000);
        // The call back was not made, so the count is still five.
        QCOMPARE(finished, 5);
    }
};

OSTRIVO_TEST_MAIN(TestEmailSmtp)
#include "tst_emailsmtp.moc"
