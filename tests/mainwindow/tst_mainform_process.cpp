// The real program, started headless with an empty home: start-up output and folders, and the end by a
// termination signal.
#include "programprocess.h"
#include "testpaths.h"
#include "testmain.h"
#include <QtTest>

#include <csignal>

class TestMainFormProcess : public QObject
{
    Q_OBJECT
private slots:
    // Each row runs the test once, so both SIGTERM and SIGINT must end the program the same way.
    void hiddenFreshStartEndsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void hiddenFreshStartEndsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        const QString program = BuiltFile(QStringLiteral("ostrivo"));
        // Fails with a build hint rather than a missing-file error when the executable is not
        // there.
        QVERIFY2(QFileInfo(program).isExecutable(), "build the ostrivo target first");

        // A fresh, empty directory serves as the program's home and is removed when the test
        // function returns.
        QTemporaryDir home;
        QProcessEnvironment env = SandboxedProgramEnvironment(home.path());
        QProcess process;
        QVERIFY(StartHiddenProgram(process, env));

        const QString started = "Ostrivo is started and configured";
        const QByteArray err = ReadUntilStarted(process);
        const QStringList lines = QString::fromUtf8(err).split('\n');
        // The start-up line must appear exactly once in the standard error read so far. It must
        // also end its line, so only a prefix may come before it.
        QCOMPARE(lines.filter(started).size(), 1);
        QVERIFY(lines.filter(started).first().trimmed().endsWith(started));

        const QString data = home.path() + "/.local/share/Ostrivo";
        QVERIFY(QFileInfo(data + "/snapshots_video").isDir());
        // At start-up the snapshot folder is created, but no configuration file is written yet.
        QVERIFY(!QFile::exists(data + "/set.dat"));
        QVERIFY(!QFile::exists(data + "/cam.dat"));

        QElapsedTimer elapsed;
        elapsed.start();
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(2000));
        // waitForFinished can succeed right at its limit, so the elapsed time is checked
        // separately against the same 2 seconds.
        QVERIFY(elapsed.elapsed() < 2000);
        // NormalExit with code 0 means the program handled the signal and returned from its main.
        // A process killed by the signal would report CrashExit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QFile camDat(data + "/cam.dat");
        QVERIFY(camDat.open(QIODevice::ReadOnly));
        // The camera list written at the end is compared byte for byte with its expected content.
        QCOMPARE(camDat.readAll(), QByteArray::fromHex("0a000000" "02000000" "02000000" "00000000"));
        QVERIFY(!QFile::exists(data + "/set.dat"));
    }

    // A second start with the same home ends at once and leaves the first running; after the first was
    // killed (its socket left behind), the next start runs.
    void oneRunningCopyPerHome()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = SandboxedProgramEnvironment(home.path());
        // Succeeds only when the program started and printed its start-up line.
        const auto startedProgram = [&env](QProcess &process) {
            return StartHiddenProgram(process, env)
                   && ReadUntilStarted(process).contains("Ostrivo is started and configured");
        };
        QProcess first;
        QVERIFY(startedProgram(first));

        QProcess second;
        second.setProcessEnvironment(env);
        // Started directly, without waiting for a start-up line, because this copy is expected to
        // end without one.
        second.start(BuiltFile(QStringLiteral("ostrivo")), {});
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAllStandardError().contains("Ostrivo is started"));
        QCOMPARE(first.state(), QProcess::Running);

        // kill ends the first copy without any cleanup. The third start checks that what it leaves
        // behind does not block a new copy.
        first.kill();
        QVERIFY(first.waitForFinished(3000));
        QProcess third;
        QVERIFY(startedProgram(third));
        EndProgram(third);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestMainFormProcess)
#include "tst_mainform_process.moc"
