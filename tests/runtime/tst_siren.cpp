/*
 * Drives the siren logic through a fake player and a manual clock, so playing, repeating and
 * waiting are measured in simulated seconds. TFakePlayer installs itself as
 * RuntimeServices().SirenPlayer for its lifetime and records the second of each start. When the
 * clock reaches eight seconds after a start, it reports the end of the file through
 * SirenPlayerPaused. TSirenRig pairs it with a runtime fixture and sets up cameras with sound,
 * volume, duration and delay; the tests call CameraMotionDetected and move the clock.
 */
#include "monitorfixture.h"

#include "runtime/siren.h"
#include "manualclock.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// A player whose file plays for 8 s of manual-clock time and then pauses at its end.
struct TFakePlayer : ISirenPlayer
{
    // Set by every start to eight seconds after it; Advance compares the clock with it.
    TDateTime start, endsAt = 0;
    QString fileName;
    int volume = -1;
    bool playing = false, closed = false;
    // Converted from days with the factor 86400 and rounded, so a start 301 s after noon is stored
    // as 301.
    QList<double> plays; // seconds since start

    // The player is reachable by the siren code only between construction and destruction, so it
    // must outlive every call that may play.
    explicit TFakePlayer(TDateTime begin) : start(begin) { RuntimeServices().SirenPlayer = this; }
    ~TFakePlayer() override { RuntimeServices().SirenPlayer = nullptr; }
    void SetPlayerFileName(const QString &name) override { fileName = name; }
    void SetAudioVolume(int value) override { volume = value; }
    // Opening counts as a start, just like RunPlayer.
    void OpenPlayer() override { RunPlayer(); }
    void RunPlayer() override
    {
        playing = true;
        plays << qRound64((Now() - start) * 86400.0);
        endsAt = Now() + 8 * dt::OneSecond;
    }
    void Stop() override { playing = false; }
    void ClosePlayer() override { closed = true; }
    bool IsPlaying() const override { return playing; }

    // Moves the clock on in half seconds, reporting each end of file as the player does.
    void Advance(TManualClock &clock, double seconds)
    {
        // Half-second steps: an end of file is noticed at most half a second late, and a 60 s call
        // makes 120 steps.
        for (double done = 0; done < seconds; done += 0.5) {
            clock.AddSeconds(0.5);
            // The millisecond margin lets a sum of half seconds that lands a hair below eight
            // seconds still count as reaching endsAt. playing is cleared before SirenPlayerPaused,
            // so the siren code sees a stopped player when it decides whether to play again.
            if (playing && Now() >= endsAt - dt::OneMillisecond)
                playing = false, SirenPlayerPaused();
        }
    }
};

} // namespace

// One camera setup for every case: the manual clock at 12:00 and the fake player installed.
struct TSirenRig
{
    // Every rig starts at noon on the same day, so plays are counted in seconds from 12:00.
    TRuntimeFixture f{At(2024, 5, 1, 12, 0)};
    TFakePlayer player{f.start};

    TCamera &Camera(const QString &title, int duration, int delayMin)
    {
        TCamera &camera = f.AddCamera(title);
        camera.alarm_PlayAudioAlarm = true;
        // Sound index 2 selects "2.wav" in the application folder, and volume 7 becomes 45874 (see
        // volumeRoundsTiesToEven).
        camera.alarm_SoundIndex = 2;
        camera.alarm_Volume = 7;
        camera.alarm_DurationOfAlarm_sec = duration;
        camera.alarm_DelayBetweenSoundAlarms_min = delayMin;
        return camera;
    }
    void Advance(double seconds) { player.Advance(f.clock, seconds); }
};

class TestSiren : public QObject
{
    Q_OBJECT
private slots:
    // SirenVolume scales 0..10 onto 0..65535 with ties to even: 5 gives 32767.5 and so 32768,
    // while 3 gives 19660.5 and so 19660. -1 clamps to 0 and 12 to 65535.
    void volumeRoundsTiesToEven()
    {
        QList<int> volumes;
        for (int v : {0, 1, 3, 5, 7, 10, -1, 12})
            volumes << SirenVolume(v);
        QCOMPARE(volumes, (QList<int>{0, 6554, 19660, 32768, 45874, 65535, 0, 65535}));
    }

    void repeatsWholeFilesUntilTheDurationEnds_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QList<double>>("plays");
        // A duration of 0 still plays the file once. With 20 s, starts at 0, 8 and 16 each begin
        // before 20, but the end at 24 does not. With 16 s, the end at 16 is not before the stop
        // time, so there is no third start.
        QTest::newRow("duration 0 plays once") << 0 << QList<double>{0};
        QTest::newRow("20 s with an 8 s file") << 20 << QList<double>{0, 8, 16};
        QTest::newRow("end of file exactly at the stop time") << 16 << QList<double>{0, 8};
    }
    void repeatsWholeFilesUntilTheDurationEnds()
    {
        QFETCH(int, duration);
        QFETCH(QList<double>, plays);
        TSirenRig r;
        TCamera &door = r.Camera("Door", duration, 0);
        CameraMotionDetected(door, 0.5);
        r.Advance(60);
        QCOMPARE(r.player.plays, plays);
        QCOMPARE(r.player.fileName, QCoreApplication::applicationDirPath() + "/2.wav");
        QCOMPARE(r.player.volume, 45874);
        QCOMPARE(r.f.log.Take(), QStringList{"ALARM on camera Door: Sirene is enabled"});
    }

    void delayIsProgramWide()
    {
        TSirenRig r;
        TCamera &a = r.Camera("A", 0, 5);
        TCamera &b = r.Camera("B", 0, 5);
        CameraMotionDetected(a, 0.5);
        // A played at 12:00 with a 5-minute delay; the delay also holds back B at 12:03.
        r.Advance(180); // 12:03
        CameraMotionDetected(b, 0.5);
        // Exactly five minutes after the last start is still too early; one second later (301 s) B
        // plays.
        r.f.clock.Set(At(2024, 5, 1, 12, 5, 0));
        CameraMotionDetected(b, 0.5);
        QCOMPARE(r.player.plays.size(), 1);
        r.f.clock.Set(At(2024, 5, 1, 12, 5, 1));
        CameraMotionDetected(b, 0.5);
        QCOMPARE(r.player.plays, (QList<double>{0, 301}));
        // B's three detections yield only one log line.
        QCOMPARE(r.f.log.Take(), (QStringList{"ALARM on camera A: Sirene is enabled", "ALARM on camera B: Sirene is enabled"}));
    }

    void noRestartWhilePlayingAndEarlyAllow()
    {
        TSirenRig r;
        TCamera &door = r.Camera("Door", 0, 0);
        CameraMotionDetected(door, 0.5);
        r.Advance(4);
        // A detection while the file is still playing neither restarts it nor adds a start.
        CameraMotionDetected(door, 0.5); // still playing
        r.Advance(6);
        door.alarm_DelayBetweenSoundAlarms_min = 30;
        CameraMotionDetected(door, 0.5); // the delay of the first siren was 0: at once again
        QCOMPARE(r.player.plays, (QList<double>{0, 10}));

        // Now held back by 30 minutes, unless monitoring is switched on meanwhile.
        r.Advance(10);
        // Ten seconds after the second play, the 30-minute delay it started with holds this
        // detection back.
        CameraMotionDetected(door, 0.5);
        QCOMPARE(r.player.plays.size(), 2);
        App().SelCamIndex = 0;
        // Only one camera exists, so index 0 selects the door; switching its monitoring lifts the
        // wait, and the detection one second later plays.
        ToggleMonitoringOfSelectedCamera();
        r.f.clock.AddSeconds(1);
        CameraMotionDetected(door, 0.5);
        QCOMPARE(r.player.plays.size(), 3);
    }

    void stopAllLetsTheCurrentPlayFinish()
    {
        TSirenRig r;
        TCamera &door = r.Camera("Door", 60, 0);
        CameraMotionDetected(door, 0.5);
        r.Advance(4);
        // Stopping the detectors does not stop the running file, but no further start follows even
        // though the duration is 60 s.
        StopAllDetectorsAndTimers();
        QVERIFY(r.player.playing);
        r.Advance(30);
        QCOMPARE(r.player.plays, QList<double>{0});
        CloseSirenPlayer();
        QVERIFY(r.player.closed);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSiren)
#include "tst_siren.moc"
