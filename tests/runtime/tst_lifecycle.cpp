// A camera's capture life through the real capture component and the real grid: creation and its
// failure, settings, connecting by kind, the reconnection tick, the per-frame drawing and the connection
// events, against the camera simulator.
#include "camsimprocess.h"
#include "capture/capturecomponent.h"
#include "core/camera.h"
#include "core/cameratimers.h"
#include "core/gridrules.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "core/windowsink.h"
#include "runtime/runtimeservices.h"
#include "runtime/cameraoverlays.h"
#include "runtime/lifecycle.h"
#include "runtime/reconnection.h"
#include "runtime/streamaddress.h"
#include "sandboxhome.h"
#include "scriptedprompts.h"
#include "core/services.h"
#include "testpaths.h"
#include "testmain.h"

#include <QTcpServer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// Collects the lines logged through the main-window sink so tests can filter them by text; Showing
// is what IsMainWindowShowing reports, and the tray and closing calls do nothing.
class TLogSink : public IMainWindowSink
{
public:
    QStringList Lines;
    bool Showing = true;
    void AppendLogLine(const QString &line) override { Lines << line; }
    bool IsMainWindowShowing() const override { return Showing; }
    bool IsTrayIconVisible() const override { return false; }
    void ShowTrayBalloon(const QString &, const QString &, TBalloonIcon, int) override {}
    void CloseMainWindow() override {}
};

// Port 0 lets the system pick a free local port; the server closes when it goes out of scope, so
// nothing listens on the returned port.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Loose thresholds, so anti-aliased edges of the drawn alert frame still count as red.
bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }
bool IsWhite(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200; }

// QRect's right() and bottom() are inclusive, so a 100 x 40 area visits 4000 pixels.
int CountPixels(const QImage &image, const QRect &area, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y));
    return count;
}

// Stands in for the main window's offer of a first camera: counts the Add Camera commands.
struct TFirstCameraOffer : IFirstCameraOffer
{
    bool Showing = true;
    int Calls = 0;
    // Called inside AddCamera after the count goes up, so a test can check the state at the moment
    // of the offer.
    std::function<void()> OnAdd;

    bool IsWindowShowing() const override { return Showing; }
    bool IsCameraDialogShowing() const override { return false; }
    void AddCamera() override
    {
        ++Calls;
        if (OnAdd)
            OnAdd();
    }
};

} // namespace

// Runs the real capture component and grid placement per test; init builds fresh services, prompts
// and placer, and cleanup tears down every camera before they go away.
class TestLifecycle : public QObject
{
    Q_OBJECT

    std::optional<TRuntimeServices> m_services;
    // Records each prompt the code shows; DefaultAnswer decides what a question returns.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    // A 2 x 2 grid as the window's: takes each view into the cell asked for (-1, -1: the first free one, in
    // rows) and refuses it when the grid is full.
    struct TCellRecordingPlacer : ICameraViewPlacer
    {
        // Each placed view is reparented to this widget, which holds it for the rest of the test.
        QWidget Parent;
        // The cell recorded for each view placed, used both to find free cells and to answer
        // CellOf.
        std::map<const QWidget *, TGridCell> Cells;
        bool PlaceCameraView(QWidget *view, int column, int row) override
        {
            // The loop runs only while no column is chosen, visiting cells 0..3 as (0,0), (1,0),
            // (0,1), (1,1); it stops at the first cell not in Cells. An explicit cell is stored
            // without checking whether it is occupied.
            for (int cell = 0; column < 0 && cell < 4; ++cell) {
                const TGridCell candidate{cell % 2, cell / 2};
                if (std::none_of(Cells.begin(), Cells.end(),
                                 [&](const auto &taken) { return taken.second == candidate; })) {
                    column = candidate.Column;
                    row = candidate.Row;
                }
            }
            // All four cells are taken, so the placement is refused, as in the full-grid test.
            if (column < 0)
                return false;
            view->setParent(&Parent);
            Cells[view] = TGridCell{column, row};
            return true;
        }
        TGridCell CellOf(const QWidget *view) const
        {
            const auto found = Cells.find(view);
            // A view never placed gives a default-built TGridCell.
            return found == Cells.end() ? TGridCell{} : found->second;
        }
    };
    std::unique_ptr<TCellRecordingPlacer> m_placer;
    TLogSink m_sink;

    // App().Cameras owns each camera through a unique_ptr, so the returned reference stays valid
    // when later cameras are added. Port 0 leaves the port unusable for streaming.
    TCamera &NewCamera(const QString &title, quint16 port = 0)
    {
        auto camera = std::make_unique<TCamera>();
        camera->CustomTitle = title;
        camera->ipcam_IP = "127.0.0.1";
        camera->ipcam_Port = QString::number(port);
        camera->ipcam_URL = "video.mjpg";
        camera->detector_Sensitivity = 5;
        camera->recording_SnapshotQuality = 7;
        App().Cameras.push_back(std::move(camera));
        return *App().Cameras.back();
    }
    // Creates the capture component in the first free grid cell (-1, -1).
    TCamera &CreatedCamera(const QString &title, quint16 port = 0)
    {
        TCamera &camera = NewCamera(title, port);
        GrabberCreate(camera, -1, -1);
        return camera;
    }
    // Each entry is formatted as "call: text", so a test can check both the kind of prompt and its
    // message.
    QStringList PromptTexts() const
    {
        QStringList texts;
        for (const auto &entry : m_prompts->log)
            texts << entry.call + ": " + entry.text;
        return texts;
    }

private slots:
    // Everything a test touches is rebuilt here, so no camera, log line or placement carries over
    // from the previous test.
    void init()
    {
        m_services.emplace();
        Services().ProgramFolder = TestBinDir();
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_placer = std::make_unique<TCellRecordingPlacer>();
        RuntimeServices().ViewPlacer = m_placer.get();
        m_sink.Lines.clear();
        m_sink.Showing = true;
        SetMainWindowSink(&m_sink);
        App().PressEscText = "[Press ESC]";
        App().MotionAlertText = "Alert! Motion is detected!";
        // Stills are written to the sandbox folder unless a test redirects them.
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = SandboxHome();
    }

    // For each camera, its timers are disabled and drained before its component is deleted, and
    // only then are the timers freed. The placer pointer is cleared before the placer is
    // destroyed, and the services are reset last.
    void cleanup()
    {
        for (const auto &camera : App().Cameras) {
            DisableAndDrainCameraTimers(*camera);
            GrabberDelete(*camera);
            FreeCameraTimers(*camera);
        }
        App().Cameras.clear();
        RuntimeServices().ViewPlacer = nullptr;
        m_placer.reset();
        m_prompts.reset();
        m_services.reset();
    }

    void creationSetsUpComponentOverlaysAndTimers()
    {
        TCamera &camera = NewCamera("Yard");
        // Asks for cell (1,1) explicitly instead of the first free one.
        GrabberCreate(camera, 1, 1);
        TAdvancedCaptureComponent *grabber = camera.Grabber;
        QVERIFY(grabber);
        QVERIFY(PromptTexts().isEmpty());
        QCOMPARE(m_placer->CellOf(grabber), (TGridCell{1, 1}));
        QCOMPARE(grabber->DragMode(), dmAutomatic);
        QCOMPARE(camera.Status, dsStopped);

        // Three text overlays and two image overlays are set up. The first text shows "Connecting
        // to ..." while the camera is down, and the title text is off until enabled.
        const TOverlaySet &overlays = grabber->Overlays();
        QCOMPARE(overlays.Texts.size(), size_t(3));
        QVERIFY(overlays.Texts[0].Enabled);
        QCOMPARE(overlays.Texts[0].String, QString("Connecting to Yard..."));
        QCOMPARE(overlays.Texts[0].TargetDisplay, TargetDisplay_WhenDown);
        QVERIFY(!overlays.Texts[1].Enabled);
        QCOMPARE(overlays.Texts[1].String, QString("Yard"));
        QCOMPARE(overlays.Texts[1].Align, tf_Center);
        QCOMPARE(overlays.Texts[1].TargetDisplay, TargetDisplay_LiveOnly);
        QVERIFY(overlays.Texts[1].Font.Bold && overlays.Texts[1].Shadow);
        QCOMPARE(overlays.Texts[2].Font.Name, QString("Courier New"));
        QCOMPARE(overlays.Texts[2].VideoAlignment, oa_LeftBottom);
        QCOMPARE(overlays.Images.size(), size_t(2));
        for (const TImageOverlay &icon : overlays.Images) {
            QVERIFY(!icon.Enabled);
            QCOMPARE(icon.Width, 64);
            QCOMPARE(icon.AlphaBlendValue, 170);
            QCOMPARE(icon.TargetDisplay, TargetDisplay_LiveOnly);
        }

        // Settings applied at the end of creation.
        QCOMPARE(grabber->JPEGQuality(), 70);
        // The prefix is the title plus an underscore, "Yard" giving "Yard_". The JPEG quality of
        // 70 above follows from the snapshot quality of 7 set in NewCamera.
        QCOMPARE(grabber->AutoFilePrefix(), QString("Yard_"));
        QCOMPARE(grabber->StoragePath(), SandboxHome());
        QCOMPARE(grabber->RecordingMethod(), rm_AVI);
        QCOMPARE(grabber->Margins(), QMargins(10, 10, 10, 10));

        // The six timers: only the detection trigger runs.
        QCOMPARE(camera.DetectionTriggerTimer->Interval(), 1000);
        // The detection trigger ticks every 1000 ms and is the only timer enabled.
        QVERIFY(camera.DetectionTriggerTimer->Enabled());
        // The other five timers exist, are disabled and already have their handlers attached.
        for (TTimer *timer : {camera.Snapshot_Timer.get(), camera.Video_Timer.get(), camera.Email_Timer.get(),
                              camera.SMS_Timer.get(), camera.MonitoringStarter.get()})
            QVERIFY(timer && !timer->Enabled() && timer->OnTimer);
    }

    void creationInAFullGridIsReportedAndSettingsStillApply()
    {
        // Four cameras fill the 2 x 2 grid, so the placer refuses the fifth.
        for (int i = 0; i < 4; ++i)
            CreatedCamera(QString("Cam %1").arg(i));
        QVERIFY(PromptTexts().isEmpty());
        // The refusal is reported through a question; answering false keeps the program running so
        // the checks below can follow.
        m_prompts->DefaultAnswer = false; // no restart
        TCamera &fifth = CreatedCamera("Fifth");
        QCOMPARE(PromptTexts().size(), 1);
        QCOMPARE(m_prompts->log[0].call, QString("Ask"));
        QVERIFY(m_prompts->log[0].text.contains("Could not create the Capture component of camera Fifth"));
        // The component exists and has its settings even though it has no place in the grid.
        QVERIFY(fifth.Grabber);
        QCOMPARE(fifth.Grabber->AutoFilePrefix(), QString("Fifth_"));
    }

    void connectingByKind()
    {
        TCamera &ip = CreatedCamera("Door", 8080);
        // The URL holds the user name and password placeholders, which StreamAddress fills in or
        // leaves out.
        ip.ipcam_URL = "cgi?user=[USERNAME]&pwd=[PASSWORD]";
        ip.ipcam_Authentication = true; // with no user name: no credentials
        QVERIFY(GrabberConnect(ip));
        QCOMPARE(ip.Grabber->VideoSource(), vs_IPCamera);
        QCOMPARE(ip.Grabber->IPCameraURL(), StreamAddress(ip));
        // The connection timeout is 15000 ms.
        QCOMPARE(ip.Grabber->IPCameraSetting(ips_ConnectionTimeout), 15000);
        QCOMPARE(ip.Grabber->DisplayAspectRatio(0), ar_Stretch);
        QCOMPARE(ip.Status, dsPlaying);
        QCOMPARE(ip.Grabber->CurrentState(), cs_Down); // connecting does not start the picture

        TCamera &webcam = CreatedCamera("Desk");
        // Kind 1 selects a video capture device instead of an IP camera.
        webcam.Kind = 1;
        webcam.ActualName = "No Such Device";
        // Connecting fails for a device name that does not exist, yet the status is still
        // dsPlaying and no prompt appears.
        QVERIFY(!GrabberConnect(webcam));
        QCOMPARE(webcam.Grabber->VideoSource(), vs_VideoCaptureDevice);
        QCOMPARE(webcam.Status, dsPlaying);
        QVERIFY(PromptTexts().isEmpty());
    }

    void credentialsOnlyWithAuthenticationAndAUserName()
    {
        TCamSim sim;
        // The simulator requires user "ann" with password "p&ss"; the '&' checks that the password
        // survives being put into the address.
        QVERIFY(sim.Start({"--user", "ann", "--password", "p&ss"}));
        // Three cameras on the same simulator: with a user name and authentication, authentication
        // on without a user name, and a user name with authentication off. Only the first may
        // receive frames.
        TCamera &withUser = CreatedCamera("With user", sim.Port());
        withUser.ipcam_Authentication = true;
        withUser.ipcam_Username = "ann";
        withUser.ipcam_Password = "p&ss";
        TCamera &noUser = CreatedCamera("No user", sim.Port());
        noUser.ipcam_Authentication = true;
        TCamera &authOff = CreatedCamera("Auth off", sim.Port());
        authOff.ipcam_Username = "ann";
        authOff.ipcam_Password = "p&ss";
        for (TCamera *camera : {&withUser, &noUser, &authOff}) {
            QVERIFY(GrabberConnect(*camera));
            GrabberPlay(*camera);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!withUser.Grabber->LatestFrame().Image.isNull(), 5000);
        // Each of the other two cameras logs exactly one authentication error.
        QTRY_VERIFY_WITH_TIMEOUT(m_sink.Lines.filter("CONNECTION ERROR: Authentication needed for camera").size() == 2,
                                 5000);
        QCOMPARE(m_sink.Lines.filter("Authentication needed for camera No user").size(), 1);
        QCOMPARE(m_sink.Lines.filter("Authentication needed for camera Auth off").size(), 1);

        // The simulator goes away under a running camera.
        sim.Stop();
        // Losing the simulator must bring the camera down within 12 s and log the loss once.
        QTRY_VERIFY_WITH_TIMEOUT(withUser.Grabber->CurrentState() == cs_Down, 12000);
        QVERIFY(m_sink.Lines.filter("CONNECTION ERROR: Device is lost: With user").size() == 1);
    }

    void reconnectionTicks()
    {
        TCamSim sim;
        QVERIFY(sim.Start());
        TCamera &live = CreatedCamera("Live", sim.Port());
        // This camera points at a port nobody listens on, so its start fails and it goes down.
        TCamera &closed = CreatedCamera("Closed", ClosedPort());
        GrabberConnect(live);
        GrabberConnect(closed);
        // Set here so the first tick can be seen clearing it.
        closed.detector_MotionWasDetected = true;

        // The reconnection timer handed to each tick, starting at 3000 ms and enabled, so the
        // tick's changes to it can be checked.
        TTimer reconnect(3000, true);
        TCameraReconnector reconnector;
        TFirstCameraOffer offer;
        reconnector.FirstCameraOffer = &offer;

        // First tick: every camera is down and gets started; the flag of the alert frame is cleared.
        App().GlobalSettings.ReconnectCameraIfDown = false;
        // A 7 s setting becomes the 7000 ms interval after the first tick.
        App().GlobalSettings.ReconnectionInterval_sec = 7;
        reconnector.ReconnectTimerTimer(reconnect);
        QCOMPARE(live.Grabber->CurrentState(), cs_Preview);
        QCOMPARE(closed.Grabber->CurrentState(), cs_Preview);
        QVERIFY(!closed.detector_MotionWasDetected);
        // After the first tick the timer is left off, because reconnecting is disabled.
        QVERIFY(!reconnect.Enabled());
        QCOMPARE(reconnect.Interval(), 7000);

        QTRY_VERIFY_WITH_TIMEOUT(!live.Grabber->LatestFrame().Image.isNull(), 5000);
        // The camera on the closed port falls back to down, ready for the next tick.
        QTRY_COMPARE_WITH_TIMEOUT(closed.Grabber->CurrentState(), cs_Down, 5000);
        const TVideoFrame before = live.Grabber->LatestFrame();

        // A later tick restarts only the down camera.
        App().GlobalSettings.ReconnectCameraIfDown = true;
        // With reconnecting on, the tick restarts the camera that is down and re-enables the
        // timer.
        reconnector.ReconnectTimerTimer(reconnect);
        QCOMPARE(closed.Grabber->CurrentState(), cs_Preview);
        QVERIFY(reconnect.Enabled());
        // The live camera keeps delivering newer frames, showing it was not restarted by the tick.
        QTRY_VERIFY_WITH_TIMEOUT(live.Grabber->LatestFrame().Number > before.Number, 3000);
        QCOMPARE(live.Grabber->CurrentState(), cs_Preview);
        // No offer is made because cameras exist.
        QCOMPARE(offer.Calls, 0); // there are cameras
    }

    // A camera lost for a few seconds is tried again after 1, 2, 4 ... seconds: back within a few seconds
    // of its return, not at the next reconnection tick half a minute later.
    void aShortOutageIsOverSoonAfterTheCameraReturns()
    {
        App().GlobalSettings.ReconnectCameraIfDown = true;
        // A 30 s interval means recovery within seconds cannot come from the reconnection tick.
        App().GlobalSettings.ReconnectionInterval_sec = 30;
        TCamSim sim;
        QVERIFY(sim.Start({"--fps", "10"}));
        TCamera &camera = CreatedCamera("Back", sim.Port());
        GrabberConnect(camera);
        GrabberPlay(camera);
        QTRY_VERIFY_WITH_TIMEOUT(!camera.Grabber->LatestFrame().Image.isNull(), 5000);

        sim.Stop();
        QElapsedTimer outage;
        outage.start();
        QTRY_COMPARE_WITH_TIMEOUT(camera.Grabber->CurrentState(), cs_Down, 10000); // reported lost
        // The outage lasts about 6 s from the stop, however long detecting the loss took.
        QTest::qWait(int(std::max<qint64>(0, 6000 - outage.elapsed())));
        QVERIFY(sim.Start({"--fps", "10"}));
        const quint32 before = camera.Grabber->LatestFrame().Number;
        // A new frame within 3 s of the simulator's return, well before a 30 s tick, shows the
        // camera was retried on its own.
        QTRY_VERIFY_WITH_TIMEOUT(camera.Grabber->LatestFrame().Number > before, 3000);
        QCOMPARE(camera.Grabber->CurrentState(), cs_Preview);
        // The loss is logged once, not once per retry.
        QCOMPARE(m_sink.Lines.filter("CONNECTION ERROR: Device is lost: Back").size(), 1);
    }

    void addCameraOfferedOnceOnTheFirstTick_data()
    {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<bool>("withCamera");
        QTest::addColumn<int>("expected");
        // Rows: the offer is expected only with no stored camera and the window showing.
        QTest::newRow("no camera, window showing") << true << false << 1;
        QTest::newRow("started hidden") << false << false << 0;
        QTest::newRow("a camera stored") << true << true << 0;
    }
    void addCameraOfferedOnceOnTheFirstTick()
    {
        QFETCH(bool, showing);
        QFETCH(bool, withCamera);
        QFETCH(int, expected);
        if (withCamera)
            CreatedCamera("Stored", ClosedPort());
        TTimer reconnect(3000, true);
        TCameraReconnector reconnector;
        TFirstCameraOffer offer;
        offer.Showing = showing;
        offer.OnAdd = [&reconnect] {
            QCOMPARE(reconnect.Tag, 0); // runs outside the tick
        };
        reconnector.FirstCameraOffer = &offer;
        reconnector.ReconnectTimerTimer(reconnect);
        QCOMPARE(offer.Calls, 0); // after the tick has returned
        // The wait lets the offer queued by the tick run.
        QTest::qWait(20);
        QCOMPARE(offer.Calls, expected);
        // Never again, even when it did not happen the first time.
        offer.Showing = true;
        // Removing the cameras makes the conditions for an offer hold, yet the second tick must
        // not offer again.
        App().Cameras.clear();
        reconnector.ReconnectTimerTimer(reconnect);
        QTest::qWait(20);
        QCOMPARE(offer.Calls, expected);
    }

    void perFrameDrawing()
    {
        TCamera &selected = CreatedCamera("Selected");
        TCamera &other = CreatedCamera("Other");
        for (TCamera *camera : {&selected, &other}) {
            // Frames are pushed from the test instead of a device, and stretched to fill the view.
            camera->Grabber->SetVideoSource(vs_JPEGsOrBitmaps);
            camera->Grabber->SetDisplayAspectRatio(0, ar_Stretch);
            camera->Grabber->StartPreview();
        }
        // Index 0 is the camera "Selected"; the clock overlay starts off so it draws nothing in
        // the corner.
        App().SelCamIndex = 0;
        App().GlobalSettings.DateTimeOverlay = false;
        QImage grey(350, 260, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        qint64 time = 0;
        // The picture shown after one more frame, at frame size.
        const auto shown = [&](TCamera &camera) {
            TAdvancedCaptureComponent *grabber = camera.Grabber;
            grabber->setGeometry(0, 0, grey.width() + 2, grey.height() + 2);
            const quint32 number = grabber->LatestFrame().Number;
            time += 1000000;
            grabber->PushFrame(grey, time);
            (void)QTest::qWaitFor([&] { return grabber->LatestFrame().Number != number && grabber->LatestFrame().Time == time; },
                            3000);
            QTest::qWait(30);
            return grabber->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // topRight covers x 250..349, y 1..40, where the "[Press ESC]" text and the clock appear.
        // leftEdge covers x 1..8, y 100..159, 480 pixels where the red alert frame runs.
        const QRect topRight(250, 1, 100, 40);
        const QRect leftEdge(1, 100, 8, 60);

        // Selected, not full screen, no alert: nothing drawn.
        QImage picture = shown(selected);
        QCOMPARE(CountPixels(picture, topRight, IsWhite), 0);
        QCOMPARE(CountPixels(picture, leftEdge, IsRed), 0);

        // Selected and full screen: "[Press ESC]" at the top right.
        selected.Grabber->SetDisplayFullScreen(0, true);
        // Full screen is set for display 0, the only one these checks use.
        QVERIFY(selected.Grabber->GetDisplayFullScreen(0));
        picture = shown(selected);
        QVERIFY(CountPixels(picture, topRight, IsWhite) > 10);

        // Full screen but neither selected nor alerting: nothing, unless the clock overlay is on.
        other.Grabber->SetDisplayFullScreen(0, true);
        // "Other" is not selected, so full screen alone draws no "[Press ESC]".
        QCOMPARE(CountPixels(shown(other), topRight, IsWhite), 0);
        App().GlobalSettings.DateTimeOverlay = true;
        QVERIFY(CountPixels(shown(other), topRight, IsWhite) > 10);
        App().GlobalSettings.DateTimeOverlay = false;

        // Alerting: the red frame along the edges, also when not selected.
        other.detector_MotionWasDetected = true;
        picture = shown(other);
        // More than 60 red pixels along both the left and the bottom edge show that the frame runs
        // around the picture.
        QVERIFY(CountPixels(picture, leftEdge, IsRed) > 60);
        QVERIFY(CountPixels(picture, QRect(20, 256, 40, 5), IsRed) > 60); // bottom edge
        other.detector_MotionWasDetected = false;
        // Clearing the motion flag removes the red frame on the next frame.
        QCOMPARE(CountPixels(shown(other), leftEdge, IsRed), 0);
        // Full screen is turned back off for both cameras before the test ends.
        selected.Grabber->SetDisplayFullScreen(0, false);
        other.Grabber->SetDisplayFullScreen(0, false);
    }

    // A new output folder of the settings reaches the running cameras: their next still is written there.
    void aNewOutputFolderTakesTheNextStill()
    {
        TCamera &camera = CreatedCamera("Porch");
        TAdvancedCaptureComponent *grabber = camera.Grabber;
        grabber->SetVideoSource(vs_JPEGsOrBitmaps);
        grabber->StartPreview();
        QImage grey(64, 48, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        // One frame is pushed so there is a picture for the capture below.
        grabber->PushFrame(grey, 1000000);
        QVERIFY(QTest::qWaitFor([&] { return grabber->LatestFrame().Number != 0; }, 3000));

        QTemporaryDir moved;
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = moved.path();
        ApplyOutputFolderToCameras();
        // An empty file name makes the component choose its own, starting with the "Porch_"
        // prefix.
        QVERIFY(grabber->CaptureFrameSyncTo(fc_JpegFile, QString()));
        QCOMPARE(QDir(moved.path()).entryList({"Porch_*.jpg"}, QDir::Files).size(), 1);
        // Nothing is written to the previous folder, so the folder really changed.
        QVERIFY(QDir(SandboxHome()).entryList({"Porch_*.jpg"}, QDir::Files).isEmpty());
    }

    void textOverlaysFollowTheSettings()
    {
        TCamera &a = CreatedCamera("A");
        TCamera &b = CreatedCamera("B");
        App().GlobalSettings.CameraTitleOverlay = true;
        App().GlobalSettings.DateTimeOverlay = false;
        UpdateTextOverlaysOnCameras();
        for (TCamera *camera : {&a, &b}) {
            // The title overlay and the second text overlay follow CameraTitleOverlay and
            // DateTimeOverlay on every camera.
            QVERIFY(camera->Grabber->Overlays().Texts[1].Enabled);
            QVERIFY(!camera->Grabber->Overlays().Texts[2].Enabled);
        }
        App().GlobalSettings.CameraTitleOverlay = false;
        App().GlobalSettings.DateTimeOverlay = true;
        UpdateTextOverlaysOnCameras();
        // After the switch, only camera B is checked.
        QVERIFY(!b.Grabber->Overlays().Texts[1].Enabled);
        QVERIFY(b.Grabber->Overlays().Texts[2].Enabled);
        QVERIFY(PromptTexts().isEmpty());
    }
};

// This main creates a widget application, which the grid placer, the views and their grabs need.
OSTRIVO_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
