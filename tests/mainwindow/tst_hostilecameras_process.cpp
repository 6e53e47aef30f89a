// The real program with a camera list of misbehaving cameras (tests/support/hostilecam.py): it keeps
// running, its memory stays bounded, and a termination signal ends it promptly.
#include "cameralistfile.h"
#include "hostilecamprocess.h"
#include "programprocess.h"
#include "sanitizers.h"
#include "testmain.h"

#include <QtTest>

#include <csignal>

namespace {

// Reads the VmRSS line of /proc/<pid>/status and returns its number in kilobytes, or -1 when the
// file cannot be opened or has no such line. For example, "VmRSS:    12345 kB" loses its
// six-character label, is trimmed to "12345 kB", and the text before the first space gives 12345.
qint64 ResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

class TestHostileCamerasProcess : public QObject
{
    Q_OBJECT
private slots:
    void programSurvivesHostileCameras()
    {
        THostileCamera server;
        QVERIFY(server.Started());
        const QString port = QString::number(server.Port());

        QTemporaryDir home;
        const QString data = home.path() + "/.local/share/Ostrivo";
        QVERIFY(QDir().mkpath(data));
        // One camera per misbehaviour of the local server: each camera's title and URL are the
        // mode name, and all of them use the server's address and port.
        const QStringList modes{"garbage", "endless-header", "endless-part", "huge-length", "reset", "slowloris"};
        QVERIFY(!WriteCameraList(data, int(modes.size()), [&](TCamera &camera, int k) {
                     camera.CustomTitle = modes[k];
                     camera.ipcam_IP = "127.0.0.1";
                     camera.ipcam_Port = port;
                     camera.ipcam_URL = modes[k];
                 }).isEmpty());

        QProcess program;
        QVERIFY(StartHiddenProgram(program, SandboxedProgramEnvironment(home.path())));
        QByteArray err = ReadUntilStarted(program);
        QVERIFY2(err.contains("Ostrivo is started and configured"), err.constData());
        // The baseline for the growth check. ResidentKb reports kilobytes, so 160 * 1024 below is
        // a 160 MB limit.
        const qint64 atStart = ResidentKb(program.processId());

        // The first reconnection tick (3 s) connects every camera; then they misbehave for a while.
        qint64 most = atStart;
        // Each waitForFinished(1000) serves as a one-second pause that returns early if the
        // program ends. The state check after it catches such an exit, and the loop keeps the peak
        // resident size.
        for (int second = 0; second < 9; ++second) {
            program.waitForFinished(1000);
            QCOMPARE(program.state(), QProcess::Running);
            most = std::max(most, ResidentKb(program.processId()));
        }
        program.readAllStandardError();
        // Shifting right by 10 turns kilobytes into whole megabytes.
        qInfo("resident memory: %lld MB at start, at most %lld MB", atStart >> 10, most >> 10);
        // The memory bound is only enforced where ResidentMemoryBoundsHold is set.
        QVERIFY(!ResidentMemoryBoundsHold || most - atStart < 160 * 1024);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        // The wait may take up to 3 s so that a slow exit is still measured and reported. The test
        // itself requires less than 2 s.
        QVERIFY(program.waitForFinished(3000));
        qInfo("ended %lld ms after the signal", qint64(clock.elapsed()));
        QVERIFY(clock.elapsed() < 2000);
        // A normal exit with code 0 shows that the program handled SIGTERM and ended by itself,
        // rather than being killed by the signal.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestHostileCamerasProcess)
#include "tst_hostilecameras_process.moc"
