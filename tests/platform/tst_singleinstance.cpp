// One running copy: a later start hands the running one its message and is refused; a restart waits for
// the running copy to end and then takes over.
#include "platform/singleinstance.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }

    void aLaterStartTellsTheRunningCopyAndIsRefused()
    {
        platform::TSingleInstance first(QStringLiteral("/home/a/.local/share"));
        QList<QByteArray> messages;
        first.OnMessage = [&messages](const QByteArray &message) { messages << message; };
        QVERIFY(first.Claim("show"));
        QVERIFY(first.SocketPath().startsWith(m_runtime.path()));

        platform::TSingleInstance second(QStringLiteral("/home/a/.local/share/"));
        QVERIFY(!second.Claim("show"));
        QTRY_COMPARE(messages, QList<QByteArray>{"show"});
        platform::TSingleInstance hidden(QStringLiteral("/home/a/.local/share"));
        QVERIFY(!hidden.Claim(QByteArray()));  // a -hide start: refused, the running copy is left alone
        QTest::qWait(100);
        QCOMPARE(messages.size(), 1);

        // Another data folder is another program.
        platform::TSingleInstance other(QStringLiteral("/home/b/.local/share"));
        QVERIFY(other.Claim("show"));
    }

    // A copy that crashed left its socket behind: nobody answers there, and the next start takes it over.
    void aStaleSocketIsTakenOver()
    {
        const QString key = QStringLiteral("/home/stale/.local/share");
        const QString path = platform::TSingleInstance(key).SocketPath();
        QProcess python;
        python.start("python3", {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path});
        QVERIFY(python.waitForFinished(10000) && python.exitCode() == 0);
        QVERIFY(QFileInfo(path).exists());

        platform::TSingleInstance next(key);
        QVERIFY(next.Claim("show"));
        platform::TSingleInstance after(key);
        QVERIFY(!after.Claim("show"));
    }

    // The copy a change of language starts waits for the old one to end, then runs.
    void aRestartWaitsForTheRunningCopyToEnd()
    {
        const QString key = QStringLiteral("/home/restart/.local/share");
        auto old = std::make_unique<platform::TSingleInstance>(key);
        QVERIFY(old->Claim("show"));
        bool claimed = false;
        QElapsedTimer elapsed;
        elapsed.start();
        std::unique_ptr<QThread> restart(QThread::create([&] {
            platform::TSingleInstance replacing(key);
            claimed = replacing.Claim(QByteArray(), 10000);
        }));
        restart->start();
        QTest::qWait(500);
        QVERIFY(!restart->isFinished());
        old.reset();
        QVERIFY(restart->wait(5000));
        QVERIFY(claimed);
        QVERIFY(elapsed.elapsed() >= 500);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
