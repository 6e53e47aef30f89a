// The SMS command processor with the cameras of the program: the tick's conditions, one run on its worker
// with the camera and log actions on the user-interface thread, the replies, the allowed senders, and a
// run that is still going when the processor goes away.
#include "../runtime/monitorfixture.h"
#include "core/translation.h"
#include "sandboxhome.h"
#include "smscontrol/allowedsenders.h"
#include "smscontrol/smscontrol.h"
#include "testmain.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A single recorded SendSMS call. The defaulted == lets QCOMPARE compare whole lists of sends.
struct TSent
{
    QString Phone, Text;
    bool operator==(const TSent &) const = default;
};

// A gateway that serves one response per fetch and records what is sent; thread-safe.
class TFakeGateway : public ISMSCommandGateway
{
public:
    // The call is recorded under the mutex, then `fetched` is released so a test knows the worker
    // has reached the gateway. With holdFetch set, the worker then blocks on `release` outside the
    // lock, so Sent() and SendSMS are not blocked meanwhile.
    TSMSLibraryResult GetSMS(const QString &userName, const QString &apiKey, int size) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++fetches;
            fetchSizes << size;
            accounts << userName + "/" + apiKey;
        }
        fetched.release();
        if (holdFetch)
            release.acquire();
        std::lock_guard lock(m_mutex);
        return response;
    }
    // Every attempt is recorded, failing ones included, so Sent() counts attempts. A number in
    // failingNumbers gets result 0 with the gateway's error text; any other number gets 1.
    TSMSLibraryResult SendSMS(const QString &, const QString &, const QString &phone, const QString &text,
                              int size) override
    {
        std::lock_guard lock(m_mutex);
        sendSizes << size;
        sent.append({phone, text});
        if (failingNumbers.contains(phone))
            return {0, "Invalid phone number format"};
        return {1, QString()};
    }
    // Returns a copy taken under the lock, because the worker may still be appending.
    QList<TSent> Sent()
    {
        std::lock_guard lock(m_mutex);
        return sent;
    }

    // By default the fetch succeeds with an empty text, which the parser turns into no messages.
    TSMSLibraryResult response{1, QString()};
    QStringList failingNumbers;
    // Tests set this before the tick that starts the run.
    bool holdFetch = false;
    // `fetched` counts entries into GetSMS; `release` lets one held fetch go on.
    QSemaphore fetched, release;
    int fetches = 0;
    QList<int> fetchSizes, sendSizes;
    QStringList accounts;

private:
    std::mutex m_mutex;
    QList<TSent> sent;
};

// Builds one complete message in the gateway's format, with every field closed and a fixed date.
QString Message(const QString &text, const QString &sender)
{
    return text + "{#}" + sender + "{#}12/09/26 10:00:00{#}";
}

} // namespace

class TestSMSControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRuntimeFixture> fx;
    // A fresh gateway is made in init and destroyed in cleanup. Each TSMSControl only borrows the
    // pointer, so the control must not outlive the test.
    std::unique_ptr<TFakeGateway> fake;

    // Runs one tick and waits for the run's end.
    bool RunOnce(TSMSControl &control)
    {
        QSignalSpy finished(&control, &TSMSControl::RunFinished);
        control.SMSCommanderTimerTimer();
        if (!App().CheckingSMSCommands)
            return false;
        return finished.wait(10000) && !App().CheckingSMSCommands;
    }

    // These credentials reach the gateway joined as "owner/key-1".
    void EnableSMSControl()
    {
        TGlobalSettings &s = App().GlobalSettings;
        s.SMS_ControlEnabled = true;
        s.SMS_Username = "owner";
        s.SMS_APIKey = "key-1";
    }

private slots:
    // Each test starts from a fresh fixture at 2026-12-09 10:00. The allowed senders are reset to
    // an empty list, which lets everyone through.
    void init()
    {
        fx = std::make_unique<TRuntimeFixture>(At(2026, 12, 9, 10));
        fake = std::make_unique<TFakeGateway>();
        QVERIFY(SetAllowedSMSSenders({}));
    }
    // The comma operator resets the fixture first, then the gateway.
    void cleanup() { fx.reset(), fake.reset(); }

    // Each of four conditions alone keeps the tick from starting a run: control off, a run already
    // going, shutdown begun, and no camera. qWait gives any wrongly started worker time to reach
    // the gateway before fetches is checked.
    void tickStartsARunOnlyWhenItMay()
    {
        TSMSControl control(fake.get());
        fx->AddCamera("Door");
        control.SMSCommanderTimerTimer(); // SMS control off
        App().GlobalSettings.SMS_ControlEnabled = true;
        App().CheckingSMSCommands = true; // a run is going
        control.SMSCommanderTimerTimer();
        App().CheckingSMSCommands = false;
        TTimer terminator(16000, true); // shutting down
        // While the shutdown marker points at a timer, the tick must not start a run; it is
        // cleared again before the next case.
        SetShutdownMarker(&terminator);
        control.SMSCommanderTimerTimer();
        SetShutdownMarker(nullptr);
        App().Cameras.clear(); // no camera
        control.SMSCommanderTimerTimer();
        QTest::qWait(50);
        QCOMPARE(fake->fetches, 0);
        QVERIFY(!App().CheckingSMSCommands);
    }

    // Commands are carried out in the order they came, and every reply is sent after the last
    // command. "OFF door 2" addresses Door and Door 2 because "door" occurs in the argument. "ON
    // Door" then addresses only Door, which is why the status reply between them finds both
    // stopped while Door ends up on.
    void runCarriesOutEveryMessageAndAnswersAfterwards()
    {
        EnableSMSControl();
        TCamera &door = fx->AddCamera("Door");
        TCamera &door2 = fx->AddCamera("Door 2");
        TCamera &yard = fx->AddCamera("Yard");
        for (TCamera *camera : {&door, &door2, &yard})
            fx->Control(*camera).detector = true;
        // Door 2 gets a pending monitoring start, which the OFF must cancel; this is checked after
        // the run.
        door2.MonitoringStarter->SetEnabled(true); // a pending start is cancelled by the commands
        // Blanks before the first message and after the last one do not stop the parser.
        fake->response = {1, "  " + Message("OFF door 2", "+111") + Message("status", "+222")
                                   + Message("Hello", "+333") + Message("shot yard", "+444")
                                   + Message("on garage", "+555") + Message("ON Door", "+666") + "  "};

        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));

        QCOMPARE(fake->accounts, QStringList{"owner/key-1"});
        // The processor asks for fetches of size 500 and, below, sends of size 50. These are the
        // sizes it passes to the gateway.
        QCOMPARE(fake->fetchSizes, QList<int>{500});
        QVERIFY(fx->Control(door).detector); // "ON Door" switched it back on
        QVERIFY(!fx->Control(door2).detector);
        QVERIFY(!door2.MonitoringStarter->Enabled());
        QVERIFY(fx->Control(yard).detector);
        const QList<TSent> expected = {
            {"+111", "Monitoring is stopped on cameras:Door, Door 2, "},
            {"+222", "Status of cameras:Door:working OK, monitoring is OFF; Door 2:working OK, monitoring is OFF; "
                     "Yard:working OK, monitoring OK; "},
            {"+333", "SMS Command is not recognized: Hello"},
            {"+444", "Email delivery is disabled in cameras settings. Cannot send snapshot to your email."},
            {"+555", "Specified cameras do not exist. Therefore cannot run the command \"on garage\""},
            {"+666", "Monitoring is started on cameras:Door, "}};
        QCOMPARE(fake->Sent(), expected);
        QCOMPARE(fake->sendSizes, QList<int>(6, 50));
        const QStringList log = fx->log.Take();
        // Every received command is logged, then each camera change, then any error reply. Status
        // and other successful replies leave no line, matching the Log flag of ComposeReply.
        const QStringList expectedLog = {
            "SMS Command is received: OFF door 2",
            "Monitoring is stopped on camera Door",
            "Monitoring is stopped on camera Door 2",
            "SMS Command is received: status",
            "SMS Command is received: Hello",
            "SMS Command is not recognized: Hello",
            "SMS Command is received: shot yard",
            "Email delivery is disabled in cameras settings. Cannot send snapshot to your email.",
            "SMS Command is received: on garage",
            "Specified cameras do not exist. Therefore cannot run the command \"on garage\"",
            "SMS Command is received: ON Door",
            "Monitoring is started on camera Door"};
        QCOMPARE(log, expectedLog);
    }

    void statusOfACameraThatIsDown()
    {
        EnableSMSControl();
        TCamera &door = fx->AddCamera("Door");
        // Without its control entry the camera counts as not working, so the monitoring part of
        // its status is empty.
        fx->controls.erase(&door); // no component: down
        fake->response = {1, Message("STATUS", "+1")};
        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QCOMPARE(fake->Sent(), (QList<TSent>{{"+1", "Status of cameras:Door:NOT working, ; "}}));
    }

    // The status word comes from the settings, and "zustand" still matches "Zustand"
    // case-insensitively. Language 4 together with the parsed table yields the German text that
    // the expected reply shows.
    void replyTextsAndWordsFollowTheSettings()
    {
        EnableSMSControl();
        App().GlobalSettings.SMS_Command_CheckStatus = QStringLiteral("Zustand");
        App().GlobalSettings.Language = 4;
        SetTranslationTable(TTranslationTable::Parse(
            "5\nEnglish\nRussian\nSpanish\nFrench\nDeutsch\n"
            "Status of cameras:\nr\ns\nf\nStatus der Kameras:\n"));
        fx->AddCamera("Door");
        fake->response = {1, Message("zustand", "+1")};
        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QCOMPARE(fake->Sent(), (QList<TSent>{{"+1", "Status der Kameras:Door:working OK, monitoring is OFF; "}}));
    }

    // Only Yard mails, so only Yard is captured. The list of files present before the still holds
    // just the old file, so the email can attach only the new one.
    void snapshotCommandCapturesAndAnswersByEmail()
    {
        EnableSMSControl();
        const QString output = SandboxHome() + "/snapshots";
        QDir(output).removeRecursively();
        QVERIFY(QDir().mkpath(output));
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = output;
        QFile old(output + "/Yard_000001.jpg");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        TCamera &door = fx->AddCamera("Door");
        TCamera &yard = fx->AddCamera("Yard");
        yard.notification_SendToEmail = true;
        fx->Control(yard).snapshotFile = output + "/Yard_000002.jpg";
        fake->response = {1, Message("SHOT", "+1")};

        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QVERIFY(fake->Sent().isEmpty()); // the email is the answer
        QCOMPARE(fx->Control(door).snapshots.size(), 0); // email delivery off: nothing taken
        QCOMPARE(fx->Control(yard).snapshots.size(), 1);
        // The files before the still: the email attaches only the new one.
        QCOMPARE(yard.Email_InitialListOfSnapshots, QStringList{output + "/Yard_000001.jpg"});
        QVERIFY(QFile::exists(output + "/Yard_000002.jpg"));
    }

    // A failed send is logged as an ERROR carrying the gateway's text, and the sends to the other
    // senders still go out: three attempts, one error.
    void eachReplyFailureIsLoggedAndTheOthersAreSent()
    {
        EnableSMSControl();
        fx->AddCamera("Door");
        fake->response = {1, Message("status", "+1") + Message("status", "bad") + Message("status", "+3")};
        fake->failingNumbers = {"bad"};
        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QCOMPARE(fake->Sent().size(), 3);
        QCOMPARE(fx->log.Take().filter("ERROR"),
                 QStringList{"ERROR: Could not send sms to bad. Invalid phone number format"});
    }

    // Only result 1 counts as a successful fetch. A value of 0 or 2 changes nothing, and so does
    // an empty text or one with no separator.
    void failedOrEmptyFetchDoesNothing_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("failure") << 0 << Message("OFF", "+1");
        QTest::newRow("result other than 1") << 2 << Message("OFF", "+1");
        QTest::newRow("empty") << 1 << "";
        QTest::newRow("no separator") << 1 << "OFF";
    }
    void failedOrEmptyFetchDoesNothing()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        EnableSMSControl();
        TCamera &door = fx->AddCamera("Door");
        fx->Control(door).detector = true;
        // The value is narrowed to unsigned char to fit the library result's first field.
        fake->response = {(unsigned char)value, text};
        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QVERIFY(fx->Control(door).detector);
        QVERIFY(fake->Sent().isEmpty());
        QVERIFY(fx->log.Take().isEmpty());
        // The run flag is cleared even after a run that found nothing, so the next tick fetches
        // again.
        QVERIFY(RunOnce(control)); // the next tick runs again
        QCOMPARE(fake->fetches, 2);
    }

    void senderOutsideTheAllowedNumbersIsIgnored()
    {
        EnableSMSControl();
        QVERIFY(SetAllowedSMSSenders({"+49 170 1234567", "0044 20 7946 0000"}));
        TCamera &door = fx->AddCamera("Door");
        fx->Control(door).detector = true;
        // "+4915100000" matches neither allowed number. "004917012345-67" normalises to
        // 491701234567, the first allowed entry, and its reply goes to the number exactly as the
        // gateway gave it.
        fake->response = {1, Message("OFF", "+4915100000") + Message("status", "004917012345-67")};
        TSMSControl control(fake.get());
        QVERIFY(RunOnce(control));
        QVERIFY(fx->Control(door).detector); // the stranger's OFF was not obeyed
        QCOMPARE(fake->Sent().size(), 1);
        QCOMPARE(fake->Sent()[0].Phone, QString("004917012345-67"));
        // A refused sender leaves a single log line and no "received" line.
        QCOMPARE(fx->log.Take(), (QStringList{"SMS Command from a number that is not allowed is ignored: +4915100000",
                                              "SMS Command is received: status"}));
    }

    // Shutdown begins while a run is going: the commands that reach the cameras after that are not
    // carried out, and the run ends without replies.
    void shutdownEndsARunBeforeItsCameraActions()
    {
        EnableSMSControl();
        TCamera &door = fx->AddCamera("Door");
        fx->Control(door).detector = true;
        fake->response = {1, Message("OFF", "+1")};
        // The worker is held inside GetSMS so that shutdown can begin between the fetch and the
        // camera actions.
        fake->holdFetch = true;
        TSMSControl control(fake.get());
        QSignalSpy finished(&control, &TSMSControl::RunFinished);
        control.SMSCommanderTimerTimer();
        // Waits up to 5 s for the worker to enter the gateway before the shutdown marker is set.
        QVERIFY(fake->fetched.tryAcquire(1, 5000));
        TTimer terminator(16000, true);
        SetShutdownMarker(&terminator);
        // Only now is the held fetch let go, with shutdown already begun. The command is still
        // logged as received but is neither carried out nor answered.
        fake->release.release();
        QVERIFY(finished.wait(5000));
        SetShutdownMarker(nullptr);
        QVERIFY(fx->Control(door).detector);
        QVERIFY(fake->Sent().isEmpty());
        QCOMPARE(fx->log.Take(), QStringList{"SMS Command is received: OFF"});
    }

    // The worker is waiting for the user-interface thread when the processor goes away: it is released at
    // once, does nothing more and sends nothing.
    void processorGoingAwayReleasesItsRun()
    {
        EnableSMSControl();
        TCamera &door = fx->AddCamera("Door");
        fx->Control(door).detector = true;
        fake->response = {1, Message("OFF", "+1")};
        QElapsedTimer elapsed;
        {
            TSMSControl control(fake.get());
            control.SMSCommanderTimerTimer();
            QVERIFY(fake->fetched.tryAcquire(1, 5000));
            // There is no holdFetch here, so after the fetch the worker goes on and blocks waiting
            // for the user-interface thread to write its first log line.
            QThread::msleep(100); // the worker now waits for its first log line
            elapsed.start();
        }
        // The destructor must not wait for the worker to finish on its own; 3 s bounds how long it
        // may block.
        QVERIFY(elapsed.elapsed() < 3000);
        // Lets any work queued for this thread run before checking that none of it acted.
        QTest::qWait(100);
        QVERIFY(fx->Control(door).detector);
        QVERIFY(fake->Sent().isEmpty());
        QVERIFY(fx->log.Take().isEmpty());
    }

    // The camera and log side refuses to run anywhere but on the user-interface thread.
    void cameraActionsOffTheUserInterfaceThreadEndTheProgram()
    {
        // Child mode: a plain std::thread calls the host, which must end the process. The handler
        // writes each message to stderr at once so the parent can read the thread-check text.
        if (qEnvironmentVariableIsSet("OSTRIVO_CALL_HOST_FROM_WORKER")) {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
                fprintf(stderr, "%s\n", qPrintable(message));
                fflush(stderr);
            });
            std::thread worker([] { TCameraCommandHost().Execute({TSMSCommand::Status, QString()}); });
            worker.join();
            return; // not reached
        }
        // The parent starts the same binary with only this test function. Merged channels let the
        // message be read from a single stream. QTEST_DISABLE_STACK_DUMP keeps QtTest from dumping
        // a stack trace. The test passes when the child crashed or exited non-zero and printed the
        // thread-check text.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRIVO_CALL_HOST_FROM_WORKER", "1");
        env.insert("QTEST_DISABLE_STACK_DUMP", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"cameraActionsOffTheUserInterfaceThreadEndTheProgram"});
        QVERIFY(child.waitForFinished(20000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAll().contains("must run on the user-interface thread"), "no thread check");
    }
};

OSTRIVO_TEST_MAIN(TestSMSControl)
#include "tst_smscontrol.moc"
