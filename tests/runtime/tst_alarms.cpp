/*
 * Checks the runtime's response to motion on one camera: the smallest motion that counts, snapshot
 * series timing, one recording spanning an alarm, retries after failed captures and recordings,
 * the email and SMS hold-off, an email waiting for its snapshots, and the order of alarm lines
 * with the window brought back. Each test builds a TRuntimeFixture at a fixed time and either
 * calls the motion functions and timer handlers directly or lets Run step the clock while firing
 * the camera's timers.
 */
#include "monitorfixture.h"

#include "runtime/alarms.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestAlarms : public QObject
{
    Q_OBJECT

    // Moves the clock in tenths of a second with motion at the given seconds; each enabled Video_Timer and
    // Snapshot_Timer ticks every whole second after it was switched on, as a running timer does. Ends
    // when both are off and no motion is left.
    static void Run(TRuntimeFixture &f, TCamera &camera, QList<double> motions, double limit = 120)
    {
        // Per timer: its next tick time and whether it was on in the previous step, so a timer
        // switched on at t first ticks at t + 1, not at once.
        struct { TTimer *timer; double next; bool was; } timers[] = {{camera.Video_Timer.get(), 0, false},
                                                                     {camera.Snapshot_Timer.get(), 0, false}};
        // t is built by repeated additions of 0.1 and drifts slightly, hence the 0.01 slack below;
        // motion is handled before the timers, so a timer motion switches on is seen in the same
        // step.
        for (double t = 0; t <= limit; t += 0.1) {
            f.clock.Set(f.start + t * dt::OneSecond);
            // At most one motion per step: two motions closer than a tenth of a second go out on
            // successive steps.
            if (!motions.isEmpty() && t >= motions.first() - 0.01)
                motions.removeFirst(), CameraMotionDetected(camera, 0.2);
            for (auto &entry : timers) {
                if (entry.timer->Enabled() && !entry.was)
                    entry.next = t + 1;
                // Advancing next by one instead of resetting it from t keeps ticks on whole
                // seconds after switching on: on at 0 gives ticks at 1, 2, 3.
                if (entry.timer->Enabled() && t >= entry.next - 0.01)
                    entry.next += 1, entry.timer->Fire();
                entry.was = entry.timer->Enabled();
            }
            if (motions.isEmpty() && !camera.Video_Timer->Enabled() && !camera.Snapshot_Timer->Enabled())
                return;
        }
    }

private slots:
    void smallMotionIsIgnoredEntirely()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.recording_RecordVideo = door.recording_TakeSnapshots = door.notification_SendToEmail = true;
        // 0.0005 stays below the detection level and changes nothing, not even the log; 0.001
        // already counts.
        CameraMotionDetected(door, 0.0005);
        QVERIFY(!door.detector_MotionWasDetected && !door.Video_Timer->Enabled() && f.log.Take().isEmpty());
        CameraMotionDetected(door, 0.001);
        QVERIFY(door.detector_MotionWasDetected);
        CameraMotionNotDetected(door);
        QVERIFY(!door.detector_MotionWasDetected);
    }

    void snapshotSeries_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QList<double>>("motions");
        QTest::addColumn<QList<double>>("snapshots");
        // Expected shot times in seconds: a shot at the motion, then one every interval until
        // duration has passed; interval 0 shoots on every one-second tick and duration 0 shoots
        // only at the motions.
        QTest::newRow("interval 2, duration 10") << 2 << 10 << QList<double>{0} << QList<double>{0, 2, 4, 6, 8, 10};
        QTest::newRow("interval 1, duration 0") << 1 << 0 << QList<double>{0, 5.5} << QList<double>{0, 5.5};
        QTest::newRow("interval 0") << 0 << 3 << QList<double>{0} << QList<double>{0, 1, 2, 3};
        // Motion at 2.5 inside the running series takes no shot of its own but lengthens the
        // series, so shots fall at 0, 3 and 6.
        QTest::newRow("motion prolongs, no extra shot") << 3 << 4 << QList<double>{0, 2.5} << QList<double>{0, 3, 6};
    }
    void snapshotSeries()
    {
        QFETCH(int, interval);
        QFETCH(int, duration);
        QFETCH(QList<double>, motions);
        QFETCH(QList<double>, snapshots);
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.recording_TakeSnapshots = true;
        door.recording_TakeSnapshotsInterval_sec = interval;
        door.recording_DurationOfSnapshots_sec = duration;
        Run(f, door, motions);
        QCOMPARE(f.Control(door).snapshots, snapshots);
    }

    void snapshotFailureAndSwitchOff()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.recording_TakeSnapshots = true;
        door.recording_DurationOfSnapshots_sec = 30;
        door.recording_TakeSnapshotsInterval_sec = 0;
        f.Control(door).captureWorks = false;
        CameraMotionDetected(door, 0.2);
        // Five ticks with failing captures leave the series running instead of ending it.
        for (int tick = 0; tick < 5; ++tick)
            SnapshotOnTimer(door);
        QVERIFY(door.Snapshot_Timer->Enabled());
        // Every shot of the series failed (a full disk): one line, not one per shot.
        QCOMPARE(f.log.Take().count("ERROR: could not capture snapshot from camera Door"), 1);
        // Switching snapshots off ends the series at the next tick.
        door.recording_TakeSnapshots = false;
        SnapshotOnTimer(door);
        QVERIFY(!door.Snapshot_Timer->Enabled());
        // The next alarm's series reports again.
        door.recording_TakeSnapshots = true;
        CameraMotionDetected(door, 0.2);
        SnapshotOnTimer(door);
        QCOMPARE(f.log.Take().count("ERROR: could not capture snapshot from camera Door"), 1);
    }

    void oneRecordingCoversTheWholeAlarm()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.recording_RecordVideo = true;
        door.recording_ContinueVideoRecordingAfterLastMotion_sec = 10;
        QList<double> motions;
        // Motions every five seconds, each 0.3 s before the whole second and the first clamped to
        // 0, never more than 5 s apart, so the 10 s continuation lasts until 10 s after the last
        // one at 54.7.
        for (int s = 0; s <= 55; s += 5)
            motions << qMax(s - 0.3, 0.0); // off the timer's whole seconds
        Run(f, door, motions);
        TFakeControl &control = f.Control(door);
        QCOMPARE(control.recordingStarts, QList<double>{0});
        QCOMPARE(control.recordingStops.size(), 1);
        // The stop comes on the first whole-second tick at least 10 s after the last motion,
        // between 64.7 and 65.7.
        QVERIFY(control.recordingStops[0] >= 54.7 + 10 && control.recordingStops[0] <= 54.7 + 11);
        QCOMPARE(control.previews, 1);
        QCOMPARE(f.log.Take(), QStringList{"ALARM on camera Door: Recording video"});
        // The alarm logged one line; the recording's own start line comes only from
        // CameraRecordingStarted.
        CameraRecordingStarted(door);
        QCOMPARE(f.log.Take(), QStringList{"Video recording is started on camera Door"});
    }

    void failedRecordingIsRetriedWhileTheAlarmLasts()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.recording_RecordVideo = true;
        door.recording_ContinueVideoRecordingAfterLastMotion_sec = 3;
        TFakeControl &control = f.Control(door);
        control.recordingWorks = false; // a full disk
        CameraMotionDetected(door, 0.2);
        for (int tick = 0; tick < 2; ++tick)
            door.Video_Timer->Fire();
        QCOMPARE(control.recordingStarts.size(), 3); // the alarm's start and one try per tick
        control.recordingWorks = true;                // room again
        // Once RecordingFailed reports false, later ticks start nothing, and within two ticks the
        // timer switches off with one stop recorded.
        door.Video_Timer->Fire();
        door.Video_Timer->Fire();
        QCOMPARE(control.recordingStarts.size(), 3);
        QVERIFY(!door.Video_Timer->Enabled());
        QCOMPARE(control.recordingStops.size(), 1);
        // No alarm, no tries.
        control.recordingWorks = false;
        door.Video_Timer->Fire();
        QCOMPARE(control.recordingStarts.size(), 3);
    }

    void emailAndSmsHoldOff()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.notification_SendToEmail = door.notification_SendSMS = true;
        door.notification_SMTPRecipient = "guard@example.org";
        door.notification_SMSMobilePhoneNumber = "+100";
        App().GlobalSettings.DelayBetweenEmailsAndSMS_min = 5;
        // reset hands ownership of the senders to the services; the references into them stay
        // valid while f lives.
        auto &senders = *new TCountingAlertSenders;
        f.services.AlertSenders.reset(&senders);
        const int &emails = senders.emails, &sms = senders.sms;
        // With a five-minute delay, 12:00 alerts, 12:02:30 is held off and one of the two motions
        // at the five-minute mark alerts: two emails, two SMS.
        for (QTime t : {QTime(12, 0), QTime(12, 2, 30), QTime(12, 5), QTime(12, 5, 1)}) {
            f.clock.Set(At(2024, 5, 1, t.hour(), t.minute(), t.second()));
            CameraMotionDetected(door, 0.2);
        }
        QCOMPARE(emails, 2);
        QCOMPARE(sms, 2);
        QCOMPARE(f.log.Take(), (QStringList{"ALARM on camera Door: Sending email to guard@example.org",
                                            "ALARM on camera Door: Sending sms to +100",
                                            "ALARM on camera Door: Sending email to guard@example.org",
                                            "ALARM on camera Door: Sending sms to +100"}));

        // The clock goes back two hours (the end of summer time): the next motion alerts at once, and the
        // hold-off counts from there.
        for (QTime t : {QTime(10, 5, 2), QTime(10, 6), QTime(10, 10, 3)}) {
            // 10:05:02 lies before the last alert and alerts at once; 10:06 is held off; 10:10:03,
            // five minutes and one second later, alerts again.
            f.clock.Set(At(2024, 5, 1, t.hour(), t.minute(), t.second()));
            CameraMotionDetected(door, 0.2);
        }
        QCOMPARE(emails, 4);
        QCOMPARE(sms, 4);
    }

    void emailWithSnapshotsWaitsForTheSeries()
    {
        QTemporaryDir folder;
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = folder.path();
        // A snapshot older than the alarm; the series' first capture will create Door_000002.jpg.
        QFile(folder.filePath("Door_000001.jpg")).open(QIODevice::WriteOnly);
        TCamera &door = f.AddCamera("Door");
        door.notification_SendToEmail = door.notification_AttachSnapshotsToEmail = door.recording_TakeSnapshots = true;
        door.recording_TakeSnapshotsInterval_sec = 2;
        f.Control(door).snapshotFile = folder.filePath("Door_000002.jpg");
        auto &senders = *new TCountingAlertSenders;
        f.services.AlertSenders.reset(&senders);
        const int &emails = senders.emails;
        CameraMotionDetected(door, 0.2);
        QVERIFY(emails == 0 && door.Email_Timer->Enabled());
        QCOMPARE(door.Email_Timer->Interval(), 4300);
        // The pairs pin the interval function at its edges: a negative argument yields 300 and
        // INT_MAX stays INT_MAX instead of overflowing.
        QCOMPARE((QList<int>{EmailTimerInterval(1), EmailTimerInterval(3), EmailTimerInterval(-4), EmailTimerInterval(INT_MAX)}),
                 (QList<int>{2300, 3300, 300, INT_MAX}));
        // Listed before the series took its first snapshot: only the older file.
        QCOMPARE(door.Email_InitialListOfSnapshots, QStringList{folder.filePath("Door_000001.jpg")});
        QCOMPARE(f.Control(door).snapshots.size(), 1);

        // Without a delay between emails, motion that goes on does not put the waiting email off (nor announce
        // it again): it goes when its timer fires; the next motion after that announces the next one.
        App().GlobalSettings.DelayBetweenEmailsAndSMS_min = 0;
        f.log.Take();
        for (int tick = 1; tick <= 3; ++tick) {
            f.clock.Set(At(2024, 5, 1, 12, 0) + tick * dt::OneSecond);
            CameraMotionDetected(door, 0.2);
        }
        QCOMPARE(f.log.Take().filter("Sending email to").size(), 0);
        door.Email_Timer->SetEnabled(false); // it fired: its handler switches it off and sends
        f.clock.Set(At(2024, 5, 1, 12, 0, 5));
        // After the send, a motion at five seconds announces a new email and starts its timer
        // again.
        CameraMotionDetected(door, 0.2);
        QCOMPARE(f.log.Take().filter("Sending email to").size(), 1);
        QVERIFY(door.Email_Timer->Enabled());
    }

    void alarmLinesInOrderAndWindowBroughtBack()
    {
        TRuntimeFixture f(At(2024, 5, 1, 12, 0));
        TCamera &door = f.AddCamera("Door");
        door.alarm_PlayAudioAlarm = door.recording_RecordVideo = door.recording_TakeSnapshots = true;
        door.notification_SendToEmail = door.notification_SendSMS = true;
        App().GlobalSettings.MaximizeAppOnDetection = true;
        f.window.showing = false;
        CameraMotionDetected(door, 0.2); // no tray icon: stays hidden
        QStringList actions;
        // section keeps what follows the camera prefix; both recipients are empty, so the sending
        // lines end after "to ".
        for (const QString &line : f.log.Take())
            actions << line.section(": ", 1);
        QCOMPARE(actions, (QStringList{"Sirene is enabled", "Recording video", "Sending email to ",
                                       "Capturing snapshots", "Sending sms to "}));
        QCOMPARE(f.window.shown, 0);
        f.window.tray = true;
        CameraMotionDetected(door, 0.2);
        // The first call shows the window and sets showing, so the second does not show it again.
        CameraMotionDetected(door, 0.2); // showing by now
        QCOMPARE(f.window.shown, 1);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestAlarms)
#include "tst_alarms.moc"
