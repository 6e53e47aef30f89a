// Servers that stop answering: one that accepts the connection and never greets, one that takes the whole
// message and never confirms it. Both sends fail after about ten seconds, the user-interface thread keeps
// running meanwhile (its longest pause is measured), and emails requested while the shared client is busy
// wait their turn and are reported, not dropped.
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "core/timer.h"
#include "mailpeers.h"
#include "notify/email.h"
#include "notify/mailservice.h"
#include "platform/threadclock.h"
#include "recordingwindowsink.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

// Answers SMTP up to the given command (or to the end of the message), then says nothing more.
class TStallingSmtpServer : public QObject
{
public:
    explicit TStallingSmtpServer(const QByteArray &silentAt = {}) : m_silentAt(silentAt)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                socket->write("220 stalling ESMTP\r\n");
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(*socket); });
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    bool messageReceived = false;

private:
    void Serve(QTcpSocket &socket)
    {
        m_buffer += socket.readAll();
        if (m_data) {
            messageReceived = messageReceived || m_buffer.contains("\r\n.\r\n");
            return;
        }
        qsizetype end;
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray command = m_buffer.left(4).toUpper();
            m_buffer.remove(0, end + 2);
            if (command == m_silentAt) {
                m_data = true;
                return;
            }
            if (command == "DATA") {
                socket.write("354 go ahead\r\n");
                m_data = true;
                return;
            }
            socket.write(command == "QUIT" ? "221 bye\r\n" : "250 OK\r\n");
        }
    }

    QTcpServer m_server;
    QByteArray m_silentAt;
    QByteArray m_buffer;
    bool m_data = false;
};

} // namespace

class TestEmailStall : public QObject
{
    Q_OBJECT

private slots:
    void silentServersFailWithoutStallingTheUserInterface()
    {
        TRuntimeServices services;
        TRecordingWindowSink sink;
        TScriptedPrompts prompts;
        TMailService &service = InstallMailService();
        QTcpServer silent; // accepts, never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        QList<QTcpSocket *> kept;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                ++connections, kept << socket;
        });
        TStallingSmtpServer stalling, silentAtRecipient("RCPT");

        QElapsedTimer clock;
        clock.start();
        // A pause of the thread is the time between two ticks less the time it spent waiting for a processor
        // meanwhile; with the machine busy (the whole suite on two cores) the raw gaps are reported too.
        qint64 longestPause = 0, longestGap = 0, lastTick = 0, lastWait = platform::ThreadRunQueueWaitNs() / 1000000;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed(), wait = platform::ThreadRunQueueWaitNs() / 1000000;
            longestGap = std::max(longestGap, now - lastTick);
            longestPause = std::max(longestPause, now - lastTick - (wait - lastWait));
            lastTick = now;
            lastWait = wait;
        });
        ticker.start(5);
        // The measure itself: a thread asleep for 150 ms is seen.
        QTimer::singleShot(100, this, [] { QThread::msleep(150); });
        QTest::qWait(400);
        QVERIFY2(longestPause >= 140, qPrintable(QString::number(longestPause)));
        longestPause = longestGap = 0;
        clock.restart();
        lastTick = 0;

        TCamera door = MailCamera("Door", silent.serverPort());
        SendEmail(door, etAlert);
        // Requested while the shared client is busy, directly or by the other camera's timer: they wait.
        TCamera yard = MailCamera("Yard", FreePort(), "other@example.org");
        yard.Email_Timer = std::make_unique<TTimer>(3300, true);
        TTimer &yardTimer = *yard.Email_Timer;
        SendEmail(yard, etSnapshot);
        EmailOnTimer(yard);
        QVERIFY(!yardTimer.Enabled());
        QCOMPARE(service.TransfersInProgress(), 1);
        QCOMPARE(service.WaitingEmails(), 2);
        // The dialog's test email has a client of its own and goes to the server that never confirms.
        TCamera values = MailCamera("", stalling.Port(), "tester@example.org");
        bool finished = false;
        SendTestEmail(values, nullptr, [&] { finished = true; });
        // And one to a server that stops answering at the recipient.
        values.notification_SMTPPort = silentAtRecipient.Port();
        bool recipientFinished = false;
        SendTestEmail(values, nullptr, [&] { recipientFinished = true; });
        QCOMPARE(service.TransfersInProgress(), 3);

        qint64 emailFailed = -1, testFailed = -1, recipientFailed = -1;
        QDeadlineTimer deadline(25000);
        while ((emailFailed < 0 || testFailed < 0 || recipientFailed < 0) && !deadline.hasExpired()) {
            QTest::qWait(10);
            if (emailFailed < 0 && service.SMTPTag == 0)
                emailFailed = clock.elapsed();
            if (testFailed < 0 && finished)
                testFailed = clock.elapsed();
            if (recipientFailed < 0 && recipientFinished)
                recipientFailed = clock.elapsed();
        }
        ticker.stop();
        qInfo("greeting never came: failed after %lld ms; confirmation never came: failed after %lld ms; "
              "no answer to the recipient: failed after %lld ms; "
              "longest pause of the user-interface thread: %lld ms (longest gap between its ticks %lld ms)",
              emailFailed, testFailed, recipientFailed, longestPause, longestGap);
        QVERIFY2(emailFailed >= 9000 && emailFailed <= 13000, qPrintable(QString::number(emailFailed)));
        QVERIFY2(testFailed >= 9000 && testFailed <= 13000, qPrintable(QString::number(testFailed)));
        QVERIFY2(recipientFailed >= 9000 && recipientFailed <= 13000, qPrintable(QString::number(recipientFailed)));
        QVERIFY2(longestPause < 100, qPrintable(QString::number(longestPause)));
        QVERIFY(stalling.messageReceived);
        QCOMPARE(connections, 1);
        // (The snapshot email looked for the new snapshots of a camera without an output folder.)
        QCOMPARE(LogTexts(sink), (QStringList{"ERROR: Could not update the list of available snapshots in directory /",
                                              "ERROR: Could not send email to guard@example.org",
                                              "ERROR: Could not send email to other@example.org",
                                              "ERROR: Could not send email to other@example.org"}));
        QCOMPARE(prompts.log.size(), 2);
        for (const TScriptedPrompts::Entry &entry : prompts.log)
            QCOMPARE(entry.text, QString("Ostrivo failed to send email to tester@example.org\nVerify the SMTP settings."));
        yard.Email_Timer = nullptr;
    }
};

OSTRIVO_TEST_MAIN(TestEmailStall)
#include "tst_emailstall.moc"
