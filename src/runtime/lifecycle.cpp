/*
 * Runs each camera's capture component through its life. GrabberCreate builds the component,
 * places its view, wires its events to the alarm, monitoring and snapshot handlers and creates the
 * camera's timers, then always calls GrabberUpdateSettings for its look, overlays, detection and
 * recording. GrabberConnect points it at an IP stream or a local device, GrabberPlay starts the
 * preview and GrabberDelete tears it down. A failing step throws TStepFailed through Require,
 * which the enclosing operation's catch-all reports. After a device loss, restarts are tried with
 * a doubling pause until the pause reaches the reconnection interval.
 */
#include "runtime/lifecycle.h"

#include "capture/avirecorder.h"
#include "capture/capturecomponent.h"
#include "core/camera.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/timer.h"
#include "core/translation.h"
#include "runtime/alarms.h"
#include "runtime/cameraoverlays.h"
#include "runtime/framedrawing.h"
#include "runtime/monitoring.h"
#include "runtime/runtimeservices.h"
#include "runtime/streamaddress.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

namespace {

constexpr int CameraTimerInterval = 1000;
// Passed to the component as its IP connection timeout.
constexpr int ConnectionTimeoutMs = 15000;

// Thrown by a step that failed, caught by the operation that reports it.
struct TStepFailed
{
};

// Turning a false result into an exception makes a chain of steps stop at the first failure and
// land in the caller's catch-all handler.
void Require(bool ok)
{
    if (!ok)
        throw TStepFailed();
}

void WireEvents(TCamera &camera, TAdvancedCaptureComponent &grabber)
{
    // The handlers capture the camera's address rather than a copy, so each one acts on the live
    // camera object.
    TCamera *cam = &camera;
    grabber.OnMotionDetected = [cam](TCaptureComponent *, double ratio, int, int, const QImage *, quint32, qint64, int,
                                     bool &) {
        // Frames keep arriving while shutdown drains the timers; they start no new alarm then.
        if (!IsShuttingDown())
            CameraMotionDetected(*cam, ratio);
    };
    grabber.OnMotionNotDetected = [cam](TCaptureComponent *, const QImage *, quint32, qint64, int, bool &) {
        CameraMotionNotDetected(*cam);
    };
    grabber.OnRecordingStarted = [cam](TCaptureComponent *, const QString &) { CameraRecordingStarted(*cam); };
    // The snapshot index learns of every still as it is written: no alarm needs to list the folder.
    grabber.OnStillWritten = [](TCaptureComponent *, const QString &fileName) {
        RuntimeServices().Snapshots.Written(fileName);
    };
    grabber.OnStillFailed = [cam](TCaptureComponent *, const QString &) { CameraSnapshotFailed(*cam); };
    grabber.OnAuthenticationNeeded = [cam](TCaptureComponent *, TAuthenticationType, const QString &, const QString &,
                                           QString &, QString &) { CameraAuthenticationNeeded(*cam); };
    grabber.OnDeviceLost = [cam](TCaptureComponent *) { CameraDeviceLost(*cam); };
    grabber.OnLog = [cam](TCaptureComponent *, const QString &text) { CameraComponentLog(*cam, text); };
    // Dragging is run by the grid, which watches the view's mouse events itself.
}

// A timer of the camera with its handler.
std::unique_ptr<TTimer> NewTimer(TCamera &camera, bool enabled, void (*handler)(TCamera &))
{
    // Every camera timer gets the same 1000 ms interval; the timers differ only in their enabled
    // flag and handler.
    auto timer = std::make_unique<TTimer>(CameraTimerInterval, enabled);
    TCamera *cam = &camera;
    timer->OnTimer = [cam, handler](TTimer *) { handler(*cam); };
    return timer;
}

// These adapters give the alert senders the plain handler signature that NewTimer takes.
void EmailTimerTick(TCamera &camera) { SendEmailAlert(camera); }
void SMSTimerTick(TCamera &camera) { SendSMSAlert(camera); }

void CreateTimers(TCamera &camera)
{
    // The snapshot, video, email, SMS and monitoring-start timers are created disabled; only the
    // detection trigger timer is created enabled.
    camera.Snapshot_Timer = NewTimer(camera, false, SnapshotOnTimer);
    camera.Video_Timer = NewTimer(camera, false, VideoOnTimer);
    // Detection is switched off and the scheduled and last-detection flags are cleared, so a fresh
    // camera starts with no detection running.
    camera.Grabber->SetMotionDetector_Enabled(false);
    camera.DetectionTriggerTimer = NewTimer(camera, true, DetectionTriggerOnTimer);
    camera.IsScheduledNow = false;
    camera.detector_MotionWasDetected = false;
    camera.Email_Timer = NewTimer(camera, false, EmailTimerTick);
    camera.SMS_Timer = NewTimer(camera, false, SMSTimerTick);
    camera.MonitoringStarter = NewTimer(camera, false, MonitoringOnTimer);
    camera.Email_InitialListOfSnapshots.clear();
}

QString ConnectingText(const TCamera &camera)
{
    return Translate(QStringLiteral("Connecting to ")) + camera.CustomTitle + QStringLiteral("...");
}

} // namespace

void GrabberCreate(TCamera &camera, int column, int row)
{
    try {
        // The component is stored in the camera before any step that can throw, so
        // GrabberUpdateSettings below and a later GrabberDelete still find it after a failed
        // creation.
        auto *grabber = new TAdvancedCaptureComponent(RuntimeServices().Capture, nullptr);
        camera.Grabber = grabber;
        ICameraViewPlacer *placer = RuntimeServices().ViewPlacer;
        // A missing placer or a failed placement throws, which skips wiring the events, the
        // overlays, the status and the timers.
        Require(placer && placer->PlaceCameraView(grabber, column, row));
        grabber->SetDragKind(dkDrag);
        grabber->SetDragMode(dmAutomatic);
        WireEvents(camera, *grabber);
        Require(SetUpCameraOverlays(*grabber));
        camera.Status = dsStopped;
        CreateTimers(camera);
    } catch (...) {
        ReportError(Translate(QStringLiteral("Could not create the Capture component of camera ")) + camera.CustomTitle,
                    true);
    }
    // This runs after the try block, whether creation succeeded or failed.
    RuntimeServices().StateLog.StartIfEnabled();
    // Settings are applied even after a failed creation; with a null Grabber, Require inside
    // reports its own error.
    GrabberUpdateSettings(camera);
}

void GrabberUpdateSettings(TCamera &camera)
{
    try {
        TAdvancedCaptureComponent *grabber = camera.Grabber;
        Require(grabber);
        grabber->SetColor(QColor(0xFF, 0xFF, 0x00)); // yellow, $00FFFF in blue-green-red order
        grabber->SetFontColor(Qt::white);
        grabber->SetShowCaption(true);
        grabber->setCursor(Qt::PointingHandCursor);
        grabber->SetAlign(alClient);
        grabber->SetBevelOuter(bvRaised);
        grabber->SetBorderStyle(bsNone);
        grabber->SetBorderWidth(0);
        grabber->SetMargins(QMargins(10, 10, 10, 10));
        grabber->SetAlignWithMargins(true);

        // Text slot 0 shows the connecting message and slot 1 the title. Untranslated, a camera
        // titled Door shows "Connecting to Door...". Slot 2 is the clock that the camera control
        // sets.
        grabber->SetTextOverlay_Selector(0);
        grabber->SetTextOverlay_String(ConnectingText(camera));
        grabber->SetTextOverlay_Selector(1);
        grabber->SetTextOverlay_String(camera.CustomTitle);

        grabber->SetDisplayEmbedded(0, true);
        const TCamera *cam = &camera;
        grabber->OnFrameBitmap = [cam](TCaptureComponent *, const TFrameInfo &, const TFrameBitmapInfo &frame) {
            DrawCameraFrame(*cam, frame);
        };
        grabber->MotionDetector_ResetGlobalSensitivity(camera.detector_Sensitivity);
        // Both hold-off times start at the present moment, so no earlier alert holds back the
        // first email or SMS.
        camera.Email_NextMinTimeToSend = Now();
        camera.SMS_NextMinTimeToSend = Now();

        // Without the Xvid compressor (an index below 0), recordings are written uncompressed
        // rather than not at all.
        const int compressor = grabber->VideoCompressorIndex(XvidCompressorName);
        grabber->SetRecordingMethod(rm_AVI);
        if (compressor < 0) {
            grabber->SetCompressionMode(cm_NoCompression);
        } else {
            grabber->SetVideoCompressor(compressor);
            grabber->SetCompressionMode(cm_CompressOnTheFly);
        }
        grabber->SetStoragePath(App().GlobalSettings.OutputFolderForVideosAndSnapshots);
        // Recorded files and stills get the title and an underscore as their prefix, the same
        // prefix the snapshot listing in housekeeping matches.
        grabber->SetAutoFilePrefix(camera.CustomTitle + u'_');
        grabber->SetAutoFileName(fn_Sequential);
        // The quality setting is scaled by ten: a setting of 8 gives JPEG quality 80.
        grabber->SetJPEGQuality(camera.recording_SnapshotQuality * 10);
    } catch (...) {
        ReportError(Translate(QStringLiteral("Could not update the settings of camera ")) + camera.CustomTitle, false);
    }
}

void ApplyOutputFolderToCameras()
{
    const QString folder = App().GlobalSettings.OutputFolderForVideosAndSnapshots;
    // Cameras without a component are skipped; GrabberUpdateSettings sets the path on a component
    // when it is created.
    for (const auto &camera : App().Cameras)
        if (camera && camera->Grabber)
            camera->Grabber->SetStoragePath(folder);
}

void RestartDownCamera(TCamera &camera)
{
    // The camera's Grabber must exist here. The preview is stopped first, and play starts again
    // only when GrabberConnect returns true.
    camera.Grabber->StopPreview();
    if (GrabberConnect(camera))
        GrabberPlay(camera);
}

bool GrabberConnect(TCamera &camera)
{
    try {
        TAdvancedCaptureComponent *grabber = camera.Grabber;
        Require(grabber);
        bool result = true;
        // Kind 0 sets up an IP camera and kind 1 a local capture device. Any other kind changes no
        // source and still returns true.
        switch (camera.Kind) {
        case 0:
            grabber->SetVideoSource(vs_IPCamera);
            grabber->SetIPCameraURL(StreamAddress(camera));
            // The URL is opened asynchronously, so a true result here means only that the settings
            // were taken, not that the stream was reached.
            grabber->SetOpenURLAsync(true);
            grabber->SetIPCameraSetting(ips_ConnectionTimeout, ConnectionTimeoutMs);
            if (camera.ipcam_Authentication && !camera.ipcam_Username.isEmpty())
                grabber->SetAuthentication(at_IPCamera, camera.ipcam_Username, camera.ipcam_Password);
            break;
        case 1:
            grabber->RefreshDevicesAndCompressorsLists();
            grabber->SetVideoSource(vs_VideoCaptureDevice);
            // For a local device, result becomes true only when the component reports a selected
            // device index of 0 or more.
            grabber->SetVideoDevice(grabber->VideoDeviceIndex(camera.ActualName));
            grabber->SetVideoSize(camera.webcam_resolutionindex);
            result = grabber->VideoDevice() >= 0;
            break;
        default:
            break;
        }
        grabber->SetDisplayAspectRatio(0, ar_Stretch);
        camera.Status = dsPlaying;
        return result;
    } catch (...) {
        ReportError(Translate(QStringLiteral("Could not connect to camera ")) + camera.CustomTitle, false);
        return false;
    }
}

void GrabberPlay(TCamera &camera)
{
    // The last-detected flag is cleared on every start, even when the camera has no component.
    camera.detector_MotionWasDetected = false;
    if (camera.Grabber)
        camera.Grabber->StartPreview();
}

void GrabberDelete(TCamera &camera)
{
    TAdvancedCaptureComponent *grabber = camera.Grabber;
    if (!grabber)
        return;
    // Grabber is set to null before the delete, so from here on ControlOf returns nullptr for this
    // camera. The state log forgets the camera before the component object goes away.
    grabber->StopPreview();
    grabber->ClosePlayer();
    camera.Grabber = nullptr;
    RuntimeServices().StateLog.Forget(camera);
    delete grabber;
}

void CameraDragStarted(TCamera &camera) { UpdateDetectionButtonAndPostMessage(camera, false); }

void CameraAuthenticationNeeded(const TCamera &camera)
{
    AddLogLine(Translate(QStringLiteral("CONNECTION ERROR: Authentication needed for camera ")) + camera.CustomTitle);
}

namespace {

void TryAgainAfterLoss(TCamera &camera, quint64 loss)
{
    const TGlobalSettings &settings = App().GlobalSettings;
    // The interval is kept between 1 and INT_MAX/1000 seconds. Since pause must stay below it,
    // pause * 1000 below cannot overflow an int.
    const int interval = std::clamp(settings.ReconnectionInterval_sec, 1, INT_MAX / 1000);
    // The pause doubles with each try. Example: with a 10 s interval the tries wait 1, 2, 4 and 8
    // s, then 16 reaches the interval and the tries stop. With an interval of 1 s no try is made.
    const int pause = camera.Reconnect_PauseSec == 0 ? 1 : camera.Reconnect_PauseSec * 2;
    if (!settings.ReconnectCameraIfDown || pause >= interval || !camera.Grabber)
        return;
    camera.Reconnect_PauseSec = pause;
    TCamera *cam = &camera;
    // The component is the context: a camera released meanwhile takes its tries with it.
    QTimer::singleShot(pause * 1000, camera.Grabber, [cam, loss] {
        if (cam->Reconnect_Loss != loss || IsShuttingDown())
            return; // lost again since: those tries count from there
        // Only a component that is still down is restarted; either way the next try, with a
        // doubled pause, is then scheduled.
        if (cam->Grabber->CurrentState() == cs_Down)
            RestartDownCamera(*cam);
        TryAgainAfterLoss(*cam, loss);
    });
}

} // namespace

void CameraDeviceLost(TCamera &camera)
{
    AddLogLine(Translate(QStringLiteral("CONNECTION ERROR: Device is lost: ")) + camera.CustomTitle);
    camera.Reconnect_PauseSec = 0;
    // Resetting the pause and bumping the loss counter starts a fresh series, and any tries still
    // pending from an earlier loss see a different counter and end.
    TryAgainAfterLoss(camera, ++camera.Reconnect_Loss);
}
