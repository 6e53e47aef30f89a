// Alert SMS and the test SMS against the gateway stand-in through the real library: what is sent, the
// busy flag, the single failure line, and that the user-interface thread never waits for the gateway.
#include "core/camera.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "core/windowsink.h"
#include "gatewaytestbase.h"
#include "notify/smsalerts.h"
#include "recordingwindowsink.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both the recipient of every SMS in these tests and the prefix of each entry the gateway records,
// so SentTexts() entries read "+491700000042: <text>".
const QString Phone = QStringLiteral("+491700000042");

// A camera with SMS alerts switched on and an SMS timer of its own; timer points into
// camera.SMS_Timer and stays valid only while the camera holds that timer.
struct TSMSCamera
{
    TCamera camera;
    TTimer *timer; // the camera's

    TSMSCamera()
    {
        camera.CustomTitle = QStringLiteral("Porch");
        camera.notification_SendSMS = true;
        camera.notification_SMSUsername = QStringLiteral("u");
        camera.notification_SMSAPIKey = QStringLiteral("k");
        camera.notification_SMSMobilePhoneNumber = Phone;
        camera.SMS_Timer = std::make_unique<TTimer>(1000, false);
        timer = camera.SMS_Timer.get();
    }
    // The busy flag lives on the camera's SMS timer: these tests expect 1 while a transfer runs
    // and 0 once it is over; -1 means the camera has no timer at all.
    int Tag() const { return camera.SMS_Timer ? camera.SMS_Timer->Tag : -1; }
};

} // namespace

class TestSMSAlerts : public TGatewayTestBase
{
    Q_OBJECT

private slots:
    void alertGoesOutOnceAndLogsNothing()
    {
        TRecordingWindowSink sink;
        TSMSCamera c;
        c.timer->SetEnabled(true);
        m_gateway.SetMode({{"delayMs", 1500}});
        QElapsedTimer clock;
        clock.start();
        SMSOnTimer(c.camera);
        // Measured right after the call returns; with the gateway set to answer after 1500 ms,
        // anything under 1000 ms shows the handler did not wait for the answer.
        const qint64 returnedAfter = clock.elapsed();
        // The gateway takes 1.5 s to answer; the handler does not wait for it.
        QVERIFY2(returnedAfter < 1000, qPrintable(QString("returned after %1 ms").arg(returnedAfter)));
        // The handler switches the timer off and raises the flag before the transfer ends, so the
        // flag is already 1 here.
        QVERIFY(!c.timer->Enabled());
        QCOMPARE(c.Tag(), 1);
        SMSOnTimer(c.camera); // a second alert while the first is in transfer is dropped
        QTRY_COMPARE_WITH_TIMEOUT(c.Tag(), 0, 10000);
        // Exactly one text was sent, which proves the second call at the flag value 1 added
        // nothing.
        QCOMPARE(SentTexts(), QStringList{Phone + ": A movement has been detected by camera Porch"});
        QVERIFY(sink.lines.isEmpty());

        SMSOnTimer(c.camera); // the flag is clear again: the next alert goes out
        QTRY_COMPARE_WITH_TIMEOUT(c.Tag(), 0, 10000);
        QCOMPARE(SentTexts().size(), 2);
    }

    // The gateway refuses with status 402; the sink must get one line ending with the standard
    // sentence, a full stop and the gateway's own message.
    void aFailureWritesExactlyOneLineWithTheLibrarysText()
    {
        TRecordingWindowSink sink;
        TSMSCamera c;
        m_gateway.SetMode({{"sendError", QJsonObject{{"status", 402}, {"message", "Insufficient balance"}}}});
        SMSOnTimer(c.camera);
        QTRY_COMPARE_WITH_TIMEOUT(c.Tag(), 0, 10000);
        // Gives any second failure line time to arrive after the flag clears, so the count of one
        // is checked after the transfer has fully ended.
        QTest::qWait(50);
        QCOMPARE(sink.lines.size(), 1);
        QVERIFY2(sink.lines[0].endsWith(" - ERROR: Could not send sms to " + Phone + ". Insufficient balance"),
                 qPrintable(sink.lines[0]));

        // A missing library is a failure like any other, naming the file.
        sink.lines.clear();
        QTemporaryDir empty;
        // An empty folder holds no libsmsengine.so, so the library cannot be loaded and the
        // failure line carries the file name after the usual sentence.
        Services().ProgramFolder = empty.path();
        SMSOnTimer(c.camera);
        QTRY_COMPARE_WITH_TIMEOUT(c.Tag(), 0, 10000);
        QCOMPARE(sink.lines.size(), 1);
        QVERIFY2(sink.lines[0].contains(". libsmsengine.so"), qPrintable(sink.lines[0]));
    }

    void nothingWhenSwitchedOffOrShuttingDown()
    {
        TRecordingWindowSink sink;
        TSMSCamera c;
        c.camera.notification_SendSMS = false;
        c.timer->SetEnabled(true);
        SMSOnTimer(c.camera);
        // Switched off, the call still disables the timer but raises no flag.
        QVERIFY(!c.timer->Enabled());
        QCOMPARE(c.Tag(), 0);

        c.camera.notification_SendSMS = true;
        TTimer terminator(16000, true);
        // While a shutdown marker is set the call starts nothing; the marker is cleared at once so
        // the other tests are unaffected.
        SetShutdownMarker(&terminator);
        SMSOnTimer(c.camera);
        SetShutdownMarker(nullptr);
        QCOMPARE(c.Tag(), 0);
        // Leaves time for a request that might have been started to reach the gateway before
        // checking that none did.
        QTest::qWait(300);
        QVERIFY(m_gateway.Requests().isEmpty());
        QVERIFY(sink.lines.isEmpty());
    }

    void aCameraReleasedDuringTheTransferTakesTheAnswerWithIt()
    {
        TRecordingWindowSink sink;
        m_gateway.SetMode({{"delayMs", 400}, {"sendError", QJsonObject{{"status", 500}, {"message", "late"}}}});
        {
            TSMSCamera c;
            SMSOnTimer(c.camera);
            // The camera is destroyed here while its 400 ms transfer is still running; the refusal
            // arrives later with no camera to report against.
            QCOMPARE(c.Tag(), 1);
        }
        // Waits well past the 400 ms delay so the late refusal has surely been handled before
        // checking that it logged nothing.
        QTest::qWait(1200);
        QVERIFY(sink.lines.isEmpty());
    }

    void testSMSUsesTheDialogsValuesAndShowsTheAnswer()
    {
        TScriptedPrompts prompts;
        TSMSCamera values;
        values.camera.notification_SendSMS = false; // the test button does not look at it
        QObject dialog;
        int finished = 0;
        m_gateway.SetMode({{"delayMs", 300}});
        SendTestSMS(values.camera, &dialog, [&] { ++finished; });
        // The wait cursor is set as soon as the test SMS starts and is removed when the answer
        // arrives; no prompt appears before then.
        QVERIFY(QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QVERIFY(prompts.log.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(prompts.log.size(), 1);
        QCOMPARE(prompts.log[0].kind, TPromptKind::Information);
        QCOMPARE(prompts.log[0].text, QStringLiteral("SMS has been sent successfully!"));
        QCOMPARE(SentTexts(), QStringList{Phone + ": This is a test message sent from Ostrivo."});

        values.camera.notification_SMSAPIKey = QStringLiteral("typo");
        values.camera.notification_SMSMobilePhoneNumber = QStringLiteral("0170 123");
        // A wrong key makes the gateway refuse; the prompt shows the number exactly as typed,
        // followed by the gateway's message.
        SendTestSMS(values.camera, &dialog, [&] { ++finished; });
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
        QCOMPARE(prompts.log.size(), 2);
        QCOMPARE(prompts.log[1].kind, TPromptKind::Error);
        QCOMPARE(prompts.log[1].text, QStringLiteral("Ostrivo failed to send sms to 0170 123. Invalid username or API key"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void testSMSForAClosedDialogOnlyRestoresTheCursor()
    {
        TScriptedPrompts prompts;
        TSMSCamera values;
        auto dialog = std::make_unique<QObject>();
        bool finished = false;
        m_gateway.SetMode({{"delayMs", 300}});
        SendTestSMS(values.camera, dialog.get(), [&] { finished = true; });
        // The dialog is destroyed before the 300 ms answer: the cursor is still restored and the
        // SMS still goes out, but neither the callback nor a prompt runs.
        dialog.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 10000);
        QVERIFY(!finished);
        QVERIFY(prompts.log.isEmpty());
        QCOMPARE(SentTexts().size(), 1);
    }
};

OSTRIVO_TEST_MAIN(TestSMSAlerts)
#include "tst_smsalerts.moc"
