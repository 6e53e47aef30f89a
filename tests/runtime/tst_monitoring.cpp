/*
 * Checks the monitoring commands and the daily schedule against a controlled clock and fake
 * per-camera controls supplied by TRuntimeFixture. Each test calls the command or timer handler
 * directly. It then checks the control's detector and icon flags, the log lines, the main window's
 * caption and image, and the camera's MonitoringStarter timer. Time moves only through f.clock, so
 * schedule edges and delays land on exact seconds.
 */
#include "monitorfixture.h"

#include "core/prompts.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QtTest>

namespace {
// The log lines written for camera "Door", compared exactly.
const QString Started = QStringLiteral("Monitoring is started on camera Door");
const QString Stopped = QStringLiteral("Monitoring is stopped on camera Door");
}

class TestMonitoring : public QObject
{
    Q_OBJECT
private slots:
    void scheduleActsOnlyOnItsEdges()
    {
        // Monday and Tuesday 08:00-17:00; 1 January 2024 is a Monday.
        TRuntimeFixture f(At(2024, 1, 1, 7, 59, 59));
        TCamera &door = f.AddCamera("Door");
        for (int day : {1, 2})
            door.SchedulerStart(day) = dt::EncodeTime(8, 0, 0), door.SchedulerEnd(day) = dt::EncodeTime(17, 0, 0);
        // The two periods, Monday and Tuesday from 08:00 to 17:00, take effect only with the daily
        // scheduler on.
        door.scheduler_daily = true;
        App().SelCamIndex = 0;
        TFakeControl &control = f.Control(door);
        // Moves the clock and then runs the detection trigger handler, as its one-second timer
        // would.
        auto tickAt = [&](TDateTime moment) { f.clock.Set(moment), DetectionTriggerOnTimer(door); };

        // One second before the period starts, nothing changes and nothing is logged, but the
        // clock text is drawn once.
        tickAt(At(2024, 1, 1, 7, 59, 59));
        QVERIFY(!control.detector && f.log.Take().isEmpty());
        QCOMPARE(control.clockTexts, 1);
        // The first tick after 08:00 crosses the start edge and turns monitoring on.
        tickAt(At(2024, 1, 1, 8, 0, 1));
        QVERIFY(control.detector && control.monitoringIcon);
        QCOMPARE(f.log.Take(), QStringList{Started});
        QCOMPARE(f.window.caption, "Stop Monitoring");

        // Switched off by the user inside a period: stays off until the period ends.
        ToggleMonitoringOfSelectedCamera();
        // A later tick inside the same period does not turn monitoring back on, because only the
        // crossing of an edge acts.
        tickAt(At(2024, 1, 1, 12, 0));
        QVERIFY(!control.detector);
        QCOMPARE(f.log.Take(), QStringList{Stopped});
        QCOMPARE(f.window.image, StartMonitoringImage);

        // Switched on outside: stays on until the next period has begun and ended. The edge also cancels
        // a pending delayed start.
        tickAt(At(2024, 1, 1, 17, 0, 1));
        // Turned on at 17:00:01, just after the end edge has passed.
        ToggleMonitoringOfSelectedCamera();
        // Still on the next morning before the period starts.
        tickAt(At(2024, 1, 2, 7, 0));
        QVERIFY(control.detector);
        // A 600 s delayed start is left pending on a camera that is already on.
        StartMonitoringOfSelectedCamera(600);
        // The start edge cancels the pending start and hides the countdown; the detector stays on.
        tickAt(At(2024, 1, 2, 8, 0, 1));
        QVERIFY(control.detector && !door.MonitoringStarter->Enabled() && !control.countdownIcon);
        // The end of Tuesday's period switches monitoring off.
        tickAt(At(2024, 1, 2, 17, 0, 1));
        QVERIFY(!control.detector);
        QCOMPARE(f.log.Take().last(), Stopped);
    }

    void delayedStarts()
    {
        TRuntimeFixture f(At(2024, 3, 1, 10, 0));
        TCamera &door = f.AddCamera("Door");
        TFakeControl &control = f.Control(door);
        App().SelCamIndex = 0;

        // "Right Now": no announcement, started one second later, the siren allowed at once.
        StartMonitoringOfSelectedCamera(MonitoringDelays[0].Seconds);
        // The zero-delay start writes no countdown message and shows no countdown icon.
        QVERIFY(f.log.Take().isEmpty() && !control.countdownIcon);
        f.clock.AddSeconds(1);
        // Fire runs the starter's handler directly instead of waiting for the timer.
        door.MonitoringStarter->Fire();
        QCOMPARE(f.log.Take(), QStringList{Started});
        // The alarm sound may play from the moment monitoring starts.
        QCOMPARE(App().MinTimeOfNextSoundAlarm, Now());

        // 30 seconds on a monitoring camera: stopped at once, countdown shown, started again.
        door.detector_MotionWasDetected = true;
        // A camera with an active alert is stopped first and its alert flag cleared, so the
        // countdown starts from off.
        StartMonitoringOfSelectedCamera(30);
        QCOMPARE(f.log.Take(), (QStringList{Stopped, "Monitoring on camera Door will begin in 30 seconds."}));
        QVERIFY(!control.detector && !control.monitoringIcon && control.countdownIcon && !door.detector_MotionWasDetected);
        QCOMPARE(App().StopCurrentSoundAlarm_Time, Now());
        // The 30 s delay becomes a 30000 ms interval on the starter.
        QCOMPARE(door.MonitoringStarter->Interval(), 30000);
        f.clock.AddSeconds(30);
        MonitoringOnTimer(door);
        QCOMPARE(f.log.Take(), QStringList{Started});
        QVERIFY(control.detector && control.monitoringIcon && !control.countdownIcon);

        // The button on a pending camera starts it at once.
        StartMonitoringOfSelectedCamera(300);
        // Toggling a camera with a pending start starts monitoring now and stops the starter.
        ToggleMonitoringOfSelectedCamera();
        QVERIFY(control.detector && !control.countdownIcon && !door.MonitoringStarter->Enabled());

        // A delayed start that ends while its handler is busy is still switched off.
        StartMonitoringOfSelectedCamera(30);
        // A nonzero Tag marks the handler as busy.
        door.MonitoringStarter->Tag = 1;
        MonitoringOnTimer(door);
        // The starter is switched off but monitoring is not started.
        QVERIFY(!door.MonitoringStarter->Enabled() && !control.detector);
    }

    void commandsWithoutSelectionWarnAndChangeNothing()
    {
        TRuntimeFixture f(At(2024, 3, 1, 10, 0));
        TCamera &door = f.AddCamera("Door");
        TScriptedPrompts prompts;
        ToggleMonitoringOfSelectedCamera();
        // An index past the end of the list counts as no selection.
        App().SelCamIndex = 5; // beyond the list
        StartMonitoringOfSelectedCamera(30);
        // Each of the two commands warns once, and the first warning is the text checked.
        QCOMPARE(prompts.log.size(), 2);
        QCOMPARE(prompts.log[0].text, "Camera is not choosed");
        QVERIFY(!f.Control(door).detector && !door.MonitoringStarter->Enabled() && f.log.Take().isEmpty());
    }

    void allCamerasAndStopAll()
    {
        TRuntimeFixture f(At(2024, 3, 1, 10, 0));
        TCamera &door = f.AddCamera("Door");
        TCamera &gate = f.AddCamera("Gate");
        App().SelCamIndex = 1;
        ToggleMonitoringOfSelectedCamera(); // Gate on
        // Discards Gate's start message so only the lines below are compared.
        f.log.Take();
        // Gate is stopped first, then one countdown message covers all cameras, and each camera
        // gets a pending starter and its countdown icon.
        StartMonitoringOfAllCameras(300);
        QCOMPARE(f.log.Take(), (QStringList{"Monitoring is stopped on camera Gate",
                                            "Monitoring on all cameras will begin in 300 seconds."}));
        for (TCamera *camera : {&door, &gate})
            QVERIFY(camera->MonitoringStarter->Enabled() && f.Control(*camera).countdownIcon);

        // Door starts from its starter; Gate is given an alert, so stopping all must clear it.
        door.MonitoringStarter->Fire();
        gate.detector_MotionWasDetected = true;
        f.clock.AddSeconds(2);
        StopAllDetectorsAndTimers();
        // One summary line is logged for all cameras, rather than one per camera.
        QCOMPARE(f.log.Take(), (QStringList{Started, "Monitoring is stopped on all cameras."}));
        for (TCamera *camera : {&door, &gate}) {
            const TFakeControl &control = f.Control(*camera);
            QVERIFY(!control.detector && !control.countdownIcon && !control.monitoringIcon);
            QVERIFY(!camera->MonitoringStarter->Enabled() && !camera->detector_MotionWasDetected);
        }
        QCOMPARE(f.window.caption, "Start Monitoring");
        // Stopping all also ends the current alarm sound at this moment.
        QCOMPARE(App().StopCurrentSoundAlarm_Time, Now());
    }
};

// This main needs no widgets; the monitoring checks use only fake controls and a fake window.
OSTRIVO_TEST_GUILESS_MAIN(TestMonitoring)
#include "tst_monitoring.moc"
