// The real program ends promptly whatever its servers do: an alarm has an alert email on its way to a mail
// server that accepts the connection and never greets, an alert SMS on its way to a gateway that answers
// nothing for a minute, and the address refresh of a camera that is down waits for a UPnP device that never
// sends its description; a termination signal still ends the program within 2 seconds, with the camera list
// saved.
#include "../notify/mailpeers.h"
#include "camsimprocess.h"
#include "hostileupnpprocess.h"
#include "programconfig.h"
#include "programprocess.h"
#include "sandboxhome.h"
#include "smsgatewayprocess.h"
#include "testmain.h"

#include <QTcpServer>
#include <QUuid>
#include <QtTest>

#include <csignal>

class TestPromptShutdownProcess : public QObject
{
    Q_OBJECT

    TCamSim m_camsim;
    TSMSGateway m_gateway;
    QProcess m_program;

private slots:
    void cleanup()
    {
        EndProgram(m_program);
        m_gateway.Stop();
        m_camsim.Stop();
    }

    void endsWithinTwoSecondsWhileServersHang()
    {
        QVERIFY(m_camsim.Start({"--fps", "10"}));
        QVERIFY(m_gateway.Start({"--delay-ms", "60000"}));
        // The system accepts the connection; nobody ever says a word on it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QString udn = QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        THostileUPnP device({"silent:" + udn});
        QVERIFY(device.Started());

        const QString home = SandboxHome() + "/promptshutdown";
        QDir(home).removeRecursively();
        const QString data = home + "/.local/share/Ostrivo";
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(home + "/recordings"));
        BeginProgramConfiguration(data, home + "/recordings");
        TCamera &camera = AddSimulatorCamera("Porch", m_camsim.Port());
        UseLocalMail(camera, silent.serverPort());
        camera.notification_SendSMS = true;
        camera.notification_SMSUsername = "u";
        camera.notification_SMSAPIKey = "k";
        camera.notification_SMSMobilePhoneNumber = "+15550100";
        TCamera &gone = AddSimulatorCamera("Gone", 9);
        gone.ipcam_IP = "127.0.0.9"; // nothing listens there
        gone.ipcam_UniqueDeviceName = udn;
        App().GlobalSettings.ReconnectCameraIfDown = true;
        App().GlobalSettings.ReconnectionInterval_sec = 1;
        QVERIFY(SaveProgramConfiguration());
        QFile camDat(data + "/cam.dat");
        QVERIFY(camDat.open(QIODevice::ReadOnly));
        const QByteArray saved = camDat.readAll();
        camDat.close();

        QVERIFY(StartHiddenProgram(m_program, SandboxedProgramEnvironment(home)));
        TOutput log{m_program, QProcess::StandardError, {}};
        QVERIFY2(log.WaitFor("Monitoring is started on camera Porch", 15000), log.text.constData());
        QTest::qWait(4000); // the pictures come and the detector learns the still scene
        QVERIFY(m_camsim.SetMotion(true));
        QVERIFY2(log.WaitFor("Sending sms to +15550100", 10000), log.text.constData());
        QVERIFY2(log.WaitFor("Sending email to guard@example.org", 2000), log.text.constData());
        QVERIFY(device.WaitForRequest(5000));
        QTest::qWait(1000); // all three are under way now, and all three servers keep silent

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(m_program.processId()), SIGTERM);
        QVERIFY(m_program.waitForFinished(10000));
        qInfo("ended %lld ms after the signal", qint64(clock.elapsed()));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
        QVERIFY(camDat.open(QIODevice::ReadOnly));
        QCOMPARE(camDat.readAll().size(), saved.size()); // saved again at the end, whole
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestPromptShutdownProcess)
#include "tst_promptshutdown_process.moc"
