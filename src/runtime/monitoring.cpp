/*
 * Switches each camera's motion detector on and off: directly, after a delay through its
 * MonitoringStarter timer, or by schedule from its detection trigger timer. Every change goes
 * through UpdateDetectionButtonAndPostMessage, which updates the toolbar button (for the selected
 * camera only), the camera's icons and the log. Starting allows the next siren at once, and
 * stopping or arming a delay silences it. A camera with no control counts as not monitoring.
 */
#include "runtime/monitoring.h"

#include "core/camera.h"
#include "core/clock.h"
#include "core/dateformat.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "core/translation.h"
#include "runtime/cameracontrol.h"
#include "runtime/formattext.h"
#include "runtime/runtimewindow.h"
#include "runtime/schedule.h"
#include "runtime/siren.h"
#include "runtime/timerswitch.h"

namespace {

// The selected camera, or nullptr after the warning that none is selected.
TCamera *SelectedCameraOrWarn()
{
    TApplicationState &app = App();
    if (app.SelCamIndex >= 0 && size_t(app.SelCamIndex) < app.Cameras.size() && app.Cameras[app.SelCamIndex])
        return app.Cameras[app.SelCamIndex].get();
    Prompts().Message(TPromptKind::Warning, ApplicationTitle, Translate(QStringLiteral("Camera is not choosed")));
    return nullptr;
}

bool IsSelected(const TCamera &camera)
{
    const TApplicationState &app = App();
    return app.SelCamIndex >= 0 && size_t(app.SelCamIndex) < app.Cameras.size() &&
           app.Cameras[app.SelCamIndex].get() == &camera;
}

void SetDetector(TCamera &camera, bool on)
{
    if (ICameraControl *control = CameraControl(camera))
        control->SetMotionDetector_Enabled(on);
}

void ShowCountdown(TCamera &camera)
{
    if (ICameraControl *control = CameraControl(camera))
        control->SetCountdownIcon(true);
}

// Steps shared by both start-with-delay commands: silence the siren, stop a running detector, (re)arm
// the delayed start; the countdown icon for delays that are announced.
void ArmDelayedStart(TCamera &camera, int delaySec)
{
    SilenceSiren();
    // A detector already running is stopped, so the delayed start begins from off; the log says
    // monitoring stopped.
    if (IsMonitoring(camera)) {
        SetDetector(camera, false);
        UpdateDetectionButtonAndPostMessage(camera, true);
    }
    // Disabled, given the new interval and enabled again, so a delay already armed is replaced by
    // this one.
    if (TTimer *starter = camera.MonitoringStarter.get()) {
        starter->SetEnabled(false);
        starter->SetInterval(delaySec * 1000);
        starter->SetEnabled(true);
    }
    // Delays of 0 to 2 seconds start without the countdown icon, and the commands write no log
    // line for them.
    if (delaySec > 2)
        ShowCountdown(camera);
}

} // namespace

bool IsMonitoring(TCamera &camera)
{
    const ICameraControl *control = CameraControl(camera);
    return control && control->MotionDetector_Enabled();
}

void UpdateDetectionButtonAndPostMessage(TCamera &camera, bool postMessage)
{
    ICameraControl *control = CameraControl(camera);
    IRuntimeWindow *window = IsSelected(camera) ? RuntimeWindow() : nullptr;
    // Read back from the control rather than from the request, so the button and icons show the
    // detector's real state.
    const bool on = IsMonitoring(camera);
    if (on) {
        if (window)
            window->SetMonitoringButton(Translate(QStringLiteral("Stop Monitoring")), StopMonitoringImage);
        if (postMessage)
            AddLogLine(Translate(QStringLiteral("Monitoring is started on camera ")) + camera.CustomTitle);
    } else {
        if (window)
            window->SetMonitoringButton(Translate(QStringLiteral("Start Monitoring")), StartMonitoringImage);
        if (postMessage)
            AddLogLine(Translate(QStringLiteral("Monitoring is stopped on camera ")) + camera.CustomTitle);
        // Stopping clears the motion-detected flag, so the next start does not carry an old
        // detection over.
        camera.detector_MotionWasDetected = false;
    }
    if (control) {
        control->SetMonitoringIcon(on);
        // The countdown icon follows the starter timer: it is shown while a delayed start is still
        // pending.
        control->SetCountdownIcon(rt::TimerEnabled(camera.MonitoringStarter.get()));
    }
}

void SetMonitoring(TCamera &camera, bool on)
{
    SetDetector(camera, on);
    rt::SetTimerEnabled(camera.MonitoringStarter.get(), false);
    UpdateDetectionButtonAndPostMessage(camera, true);
}

void DetectionTriggerOnTimer(TCamera &camera)
{
    if (!camera.DetectionTriggerTimer)
        return;
    // A tick arriving while the previous one still runs (the guard fails) is dropped.
    TBusyGuard busy(camera.DetectionTriggerTimer->Tag);
    if (!busy)
        return;
    if (App().GlobalSettings.DateTimeOverlay)
        if (ICameraControl *control = CameraControl(camera))
            control->SetClockText(RegionalDateTimeText(Now()));
    const bool scheduled = ScheduledNow(camera);
    // Only a change in the schedule's verdict switches monitoring, so a manual toggle during a
    // scheduled period holds until the schedule next changes.
    if (scheduled == camera.IsScheduledNow)
        return;
    camera.IsScheduledNow = scheduled;
    SetMonitoring(camera, scheduled);
}

void MonitoringOnTimer(TCamera &camera)
{
    if (!camera.MonitoringStarter)
        return;
    // Disabled before anything else, so the starter fires once per arming.
    camera.MonitoringStarter->SetEnabled(false);
    TBusyGuard busy(camera.MonitoringStarter->Tag);
    if (!busy)
        return;
    SetDetector(camera, true);
    AllowNextSirenNow();
    UpdateDetectionButtonAndPostMessage(camera, true);
}

void ToggleMonitoringOfSelectedCamera()
{
    TCamera *camera = SelectedCameraOrWarn();
    if (!camera)
        return;
    // Cancels a pending delayed start first; the new state is the opposite of the detector's real
    // one.
    rt::SetTimerEnabled(camera->MonitoringStarter.get(), false);
    const bool on = !IsMonitoring(*camera);
    SetDetector(*camera, on);
    if (on)
        AllowNextSirenNow();
    else
        SilenceSiren();
    UpdateDetectionButtonAndPostMessage(*camera, true);
}

void StartMonitoringOfSelectedCamera(int delaySec)
{
    TCamera *camera = SelectedCameraOrWarn();
    if (!camera)
        return;
    ArmDelayedStart(*camera, delaySec);
    // Only announced delays get a log line; ArmDelayedStart shows the matching countdown icon.
    if (delaySec > 2)
        AddLogLine(rt::FormatText(Translate(QStringLiteral("Monitoring on camera %s will begin in %s seconds.")),
                                  {camera->CustomTitle, QString::number(delaySec)}));
}

void StartMonitoringOfAllCameras(int delaySec)
{
    for (const auto &camera : App().Cameras)
        if (camera)
            ArmDelayedStart(*camera, delaySec);
    if (delaySec > 2)
        AddLogLine(rt::FormatText(Translate(QStringLiteral("Monitoring on all cameras will begin in %s seconds.")),
                                  {QString::number(delaySec)}));
}

void StopAllDetectorsAndTimers()
{
    SilenceSiren();
    for (const auto &camera : App().Cameras) {
        if (!camera)
            continue;
        if (IsMonitoring(*camera))
            SetDetector(*camera, false);
        rt::SetTimerEnabled(camera->MonitoringStarter.get(), false);
        // Passes false so that no camera gets a line of its own; the single summary line follows.
        UpdateDetectionButtonAndPostMessage(*camera, false);
    }
    AddLogLine(Translate(QStringLiteral("Monitoring is stopped on all cameras.")));
}
