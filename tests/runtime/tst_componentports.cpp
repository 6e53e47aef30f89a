// The runtime's ports over real capture components: a camera's control follows its component and drives
// its detector and overlays; the siren player repeats through the component's player events.
#include "capture/capturecomponent.h"
#include "capture/captureservices.h"
#include "core/camera.h"
#include "core/clock.h"
#include "core/main.h"
#include "core/timer.h"
#include "runtime/componentports.h"
#include "runtime/monitoring.h"
#include "runtime/runtimeservices.h"
#include "runtime/siren.h"
#include "testpaths.h"
#include "testmain.h"

#include <QtTest>

// Runs the runtime's ports against real capture components, each test with fresh services whose
// control resolver is the component resolver.
class TestCameraControl : public QObject
{
    Q_OBJECT

    std::optional<TRuntimeServices> m_services;
    TComponentControlResolver m_controls;

    // True only when an overlay image exists at index and is enabled; an index past the end reads
    // as off.
    static bool ImageOn(const TCaptureComponent &component, int index)
    {
        const auto &images = component.Overlays().Images;
        return size_t(index) < images.size() && images[size_t(index)].Enabled;
    }

private slots:
    // Fresh services per test; cleanup destroys them, so no test sees another's siren player or
    // resolver.
    void init()
    {
        m_services.emplace();
        m_services->ControlResolver = &m_controls;
    }
    void cleanup() { m_services.reset(); }

    void controlFollowsTheComponent()
    {
        TCamera camera;
        // A camera without a Grabber has no control.
        QVERIFY(CameraControl(camera) == nullptr);

        auto first = std::make_unique<TAdvancedCaptureComponent>(std::make_shared<TCaptureServices>());
        camera.Grabber = first.get();
        ICameraControl *control = CameraControl(camera);
        QVERIFY(control);
        QCOMPARE(CameraControl(camera), control); // one control a component, not one a call
        control->SetMotionDetector_Enabled(true);
        QVERIFY(first->MotionDetector_Enabled());

        // A replaced component gets its own control; the old one went with its component.
        first.reset();
        auto second = std::make_unique<TAdvancedCaptureComponent>(std::make_shared<TCaptureServices>());
        camera.Grabber = second.get();
        control = CameraControl(camera);
        QVERIFY(control);
        // The new component's control starts with the detector off, whatever was set on the first
        // one.
        QVERIFY(!control->MotionDetector_Enabled());
        control->SetMotionDetector_Enabled(true);
        QVERIFY(second->MotionDetector_Enabled());
        // The control is a QObject child of its component, so it is destroyed with it; repeated
        // lookups leave exactly one.
        QCOMPARE(second->findChildren<TComponentCameraControl *>().size(), 1);
    }

    void overlaysShowTheMonitoringState()
    {
        TAdvancedCaptureComponent component{std::make_shared<TCaptureServices>()};
        auto camera = std::make_unique<TCamera>();
        camera->MonitoringStarter = std::make_unique<TTimer>(1000, false);
        TTimer &starter = *camera->MonitoringStarter;
        camera->CustomTitle = "Door";
        camera->Grabber = &component;
        App().Cameras.push_back(std::move(camera));
        // Selected so that StartMonitoringOfSelectedCamera acts on this camera.
        App().SelCamIndex = 0;
        TCamera &door = *App().Cameras.front();

        // Monitoring on: detector on, overlay image 0 shown, image 1 hidden.
        SetMonitoring(door, true);
        QVERIFY(component.MotionDetector_Enabled());
        QVERIFY(ImageOn(component, 0));
        QVERIFY(!ImageOn(component, 1));

        // A delayed start: detector off, the countdown icon instead of the monitoring icon.
        StartMonitoringOfSelectedCamera(30);
        QVERIFY(!component.MotionDetector_Enabled());
        QVERIFY(!ImageOn(component, 0));
        QVERIFY(ImageOn(component, 1));
        QVERIFY(starter.Enabled());
        // Calling the starter's handler directly ends the countdown as a firing timer would.
        MonitoringOnTimer(door);
        QVERIFY(component.MotionDetector_Enabled());
        QVERIFY(ImageOn(component, 0));
        QVERIFY(!ImageOn(component, 1));

        StopAllDetectorsAndTimers();
        QVERIFY(!component.MotionDetector_Enabled());
        QVERIFY(!ImageOn(component, 0));
        // The component lives on this test's stack while the camera stays in App().Cameras, so the
        // camera's pointer to it is cleared before the component goes.
        door.Grabber = nullptr;
        door.MonitoringStarter = nullptr;
    }

    void clockTextLeavesTheSelectorAlone()
    {
        TAdvancedCaptureComponent component{std::make_shared<TCaptureServices>()};
        TCamera camera;
        camera.Grabber = &component;
        component.SetTextOverlay_Selector(1);
        component.SetTextOverlay_String("title");

        CameraControl(camera)->SetClockText("12:00:00");
        QCOMPARE(component.TextOverlay_Selector(), 1);
        QCOMPARE(component.TextOverlay_String(), QString("title"));
        // The clock goes to text overlay 2, leaving the selector and the string set above
        // untouched.
        QCOMPARE(component.Overlays().Texts.at(2).String, QString("12:00:00"));
    }

    // The siren file is played again at its end while the siren lasts, and not once the stop time passed.
    void sirenRepeatsThroughThePlayerEvents()
    {
        QList<TPlayerState> states; // outlives the player, whose end may still report a state
        std::function<void(TCaptureComponent *, TPlayerState, TPlayerState)> repeat;
        TCaptureComponent player{std::make_shared<TCaptureServices>()};
        auto *siren = new TComponentSirenPlayer(player);
        RuntimeServices().SirenPlayer = siren;
        // Keeps the handler the siren player installed and wraps it, so each new state is recorded
        // and still passed on.
        repeat = player.OnPlayerStateChanged;
        player.OnPlayerStateChanged = [&](TCaptureComponent *sender, TPlayerState from, TPlayerState to) {
            states << to;
            repeat(sender, from, to);
        };

        // A stop time after now keeps the siren repeating.
        App().StopCurrentSoundAlarm_Time = Now() + 1.0;
        siren->SetPlayerFileName(BuiltFile(QStringLiteral("3.wav"))); // 2.4 s
        siren->SetAudioVolume(SirenVolume(1));
        siren->OpenPlayer();
        // Without playback the waits below would only time out on events that never come.
        if (player.PlayerState() != ps_Playing)
            QSKIP("the capture component cannot play sound files yet");
        QVERIFY(siren->IsPlaying());

        // A pause marks the end of the 2.4 s file; the next reported state must be playing again
        // within a second.
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(ps_Paused), 6000);
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), ps_Playing, 1000); // played again

        // With the stop time reached, the next end pauses, and the 300 ms wait shows nothing
        // restarts it.
        App().StopCurrentSoundAlarm_Time = Now();
        states.clear();
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(ps_Paused), 6000);
        QTest::qWait(300);
        QCOMPARE(states.last(), ps_Paused);
        QVERIFY(!siren->IsPlaying());

        // Closing the siren player closes the component's player.
        CloseSirenPlayer();
        QCOMPARE(player.PlayerState(), ps_Closed);
    }
};

OSTRIVO_TEST_MAIN(TestCameraControl)
#include "tst_componentports.moc"
