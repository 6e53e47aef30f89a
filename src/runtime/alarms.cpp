/*
 * Turns a camera's motion reports into alarm actions and drives the per-camera timers that carry
 * them out. A detection at or above the minimum ratio sets the flag, then in order: the siren,
 * video recording, an email, a snapshot series, an SMS, and the window brought back. Email and SMS
 * share one hold-off delay from the global settings. VideoOnTimer and SnapshotOnTimer advance
 * seconds-since-detection counters that each new detection resets to zero, and switch their timers
 * off once those counters reach the configured durations.
 */
#include "runtime/alarms.h"

#include "core/camera.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/timer.h"
#include "core/translation.h"
#include "runtime/cameracontrol.h"
#include "runtime/housekeeping.h"
#include "runtime/moments.h"
#include "runtime/runtimeservices.h"
#include "runtime/runtimewindow.h"
#include "runtime/siren.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Saturates at INT_MAX so the counters of a long alarm never wrap; INT_MAX is also the "capture
// now" value of Snapshot_Counter.
void Increment(int &count)
{
    if (count < INT_MAX)
        ++count;
}

void StartAlarmRecording(TCamera &camera)
{
    // Reset even when a recording already runs, so every new detection extends it by the full
    // after-motion time.
    camera.Video_SecondsSinceLastDetection = 0;
    if (!camera.recording_RecordVideo || !camera.Video_Timer || camera.Video_Timer->Enabled())
        return;
    camera.Video_Timer->SetEnabled(true);
    WriteAlarmLine(camera, Translate(QStringLiteral("Recording video")));
    if (ICameraControl *control = CameraControl(camera))
        control->StartRecording();
}

void AlertByEmail(TCamera &camera, TDateTime now, int delayMinutes)
{
    // An alert email already waiting for its snapshots is this alarm's email: arming its timer again at every
    // moving frame (no delay between emails) would put it off for as long as the motion lasts.
    const bool waiting = camera.Email_Timer && camera.Email_Timer->Enabled();
    // A delay of 0 minutes still goes through HoldOffOver with a span of 0.
    if (!camera.notification_SendToEmail || waiting
        || !rt::HoldOffOver(now, camera.Email_NextMinTimeToSend, delayMinutes * dt::OneMinute))
        return;
    // Sets the earliest time for the next email; with a delay of 5 minutes at 12:00, that time is
    // 12:05.
    camera.Email_NextMinTimeToSend = now + delayMinutes * dt::OneMinute;
    WriteAlarmLine(camera, Translate(QStringLiteral("Sending email to ")) + camera.notification_SMTPRecipient);
    if (camera.notification_AttachSnapshotsToEmail && camera.recording_TakeSnapshots && camera.Email_Timer) {
        // The email waits until the series has taken its first snapshots.
        UpdateListOfAvailableSnaphots(camera, camera.Email_InitialListOfSnapshots);
        camera.Email_Timer->SetInterval(EmailTimerInterval(camera.recording_TakeSnapshotsInterval_sec));
        camera.Email_Timer->SetEnabled(true);
    } else {
        SendEmailAlert(camera);
    }
}

void StartSnapshotSeries(TCamera &camera)
{
    camera.Snapshot_SecondsSinceLastDetection = 0;
    if (!camera.recording_TakeSnapshots || !camera.Snapshot_Timer || camera.Snapshot_Timer->Enabled())
        return;
    camera.Snapshot_Timer->SetEnabled(true);
    camera.Snapshot_Counter = INT_MAX; // the first tick captures
    camera.Snapshot_FailureReported = false;
    WriteAlarmLine(camera, Translate(QStringLiteral("Capturing snapshots")));
    // Runs the first tick at once, so the first snapshot is taken at detection rather than one
    // interval later.
    SnapshotOnTimer(camera);
}

void AlertBySMS(TCamera &camera, TDateTime now, int delayMinutes)
{
    // Unlike email, SMS has no timer-pending check; SMSOnTimer itself drops a send while one is in
    // flight.
    if (!camera.notification_SendSMS || !rt::HoldOffOver(now, camera.SMS_NextMinTimeToSend, delayMinutes * dt::OneMinute))
        return;
    camera.SMS_NextMinTimeToSend = now + delayMinutes * dt::OneMinute;
    WriteAlarmLine(camera, Translate(QStringLiteral("Sending sms to ")) + camera.notification_SMSMobilePhoneNumber);
    SendSMSAlert(camera);
}

void BringWindowBack()
{
    IRuntimeWindow *window = RuntimeWindow();
    if (App().GlobalSettings.MaximizeAppOnDetection && window && !window->IsShowing() && window->TrayIconVisible())
        window->ShowWindow();
}

} // namespace

void CameraMotionDetected(TCamera &camera, double globalMotionRatio)
{
    if (!(globalMotionRatio >= MinimumGlobalMotionRatio)) // also refuses a ratio that is not a number
        return;
    camera.detector_MotionWasDetected = true;
    StartSirenIfDue(camera);
    StartAlarmRecording(camera);
    const TDateTime now = Now();
    const int delayMinutes = App().GlobalSettings.DelayBetweenEmailsAndSMS_min;
    // Email comes before the snapshot series, so its initial list of snapshots is taken before the
    // series' first capture.
    AlertByEmail(camera, now, delayMinutes);
    StartSnapshotSeries(camera);
    AlertBySMS(camera, now, delayMinutes);
    BringWindowBack();
}

void CameraMotionNotDetected(TCamera &camera) { camera.detector_MotionWasDetected = false; }

void CameraRecordingStarted(TCamera &camera)
{
    AddLogLine(Translate(QStringLiteral("Video recording is started on camera ")) + camera.CustomTitle);
}

void CameraComponentLog(const TCamera &camera, const QString &text)
{
    AddLogLine(camera.CustomTitle + QStringLiteral(": ") + text);
}

void VideoOnTimer(TCamera &camera)
{
    if (!camera.Video_Timer)
        return;
    // When the guard reports the timer's Tag busy, this tick is skipped instead of running nested.
    TBusyGuard busy(camera.Video_Timer->Tag);
    if (!busy)
        return;
    // With 10 s configured, the tick that finds the counter at 10 stops the recording and returns
    // the camera to preview.
    if (camera.Video_SecondsSinceLastDetection >= camera.recording_ContinueVideoRecordingAfterLastMotion_sec) {
        if (ICameraControl *control = CameraControl(camera)) {
            control->StopRecording();
            control->StartPreview();
        }
        camera.Video_Timer->SetEnabled(false);
        return;
    }
    Increment(camera.Video_SecondsSinceLastDetection);
    // A recording that could not start or stopped writing (a full disk) is tried again while the alarm lasts;
    // the component logs each failure once.
    if (camera.recording_RecordVideo)
        if (ICameraControl *control = CameraControl(camera); control && control->RecordingFailed())
            control->StartRecording();
}

void SnapshotOnTimer(TCamera &camera)
{
    if (!camera.Snapshot_Timer)
        return;
    TBusyGuard busy(camera.Snapshot_Timer->Tag);
    if (!busy)
        return;
    if (!camera.recording_TakeSnapshots) {
        camera.Snapshot_Timer->SetEnabled(false);
        return;
    }
    // With an interval of 3, the first tick (counter INT_MAX) captures and resets to 0; after the
    // increment, ticks see 1 and 2, then 3 captures again, so one capture every 3 ticks.
    if (camera.Snapshot_Counter >= camera.recording_TakeSnapshotsInterval_sec) {
        camera.Snapshot_Counter = 0;
        ICameraControl *control = CameraControl(camera);
        if (!control || !control->CaptureFrameTo())
            CameraSnapshotFailed(camera);
    }
    // Motion keeps resetting these seconds in StartSnapshotSeries, so the series lasts until the
    // duration has passed since the last detection.
    if (camera.Snapshot_SecondsSinceLastDetection >= camera.recording_DurationOfSnapshots_sec)
        camera.Snapshot_Timer->SetEnabled(false);
    Increment(camera.Snapshot_SecondsSinceLastDetection);
    Increment(camera.Snapshot_Counter);
}

void CameraSnapshotFailed(TCamera &camera)
{
    // A full disk fails every snapshot of the series: one line says so.
    if (!std::exchange(camera.Snapshot_FailureReported, true))
        AddLogLine(Translate(QStringLiteral("ERROR: could not capture snapshot from camera ")) + camera.CustomTitle);
}

int EmailTimerInterval(int snapshotIntervalSec)
{
    // A negative interval counts as 0. Two intervals plus 300 ms unless that exceeds 5000 ms, then
    // one: 0 s gives 300, 2 s gives 4300, 3 s gives 3300.
    const qint64 interval = std::max(snapshotIntervalSec, 0);
    qint64 ms = interval * 2000 + 300;
    if (ms > 5000)
        ms = interval * 1000 + 300;
    // Clamped so a huge snapshot interval cannot overflow the int result.
    return int(std::min<qint64>(ms, INT_MAX));
}

void WriteAlarmLine(const TCamera &camera, const QString &action)
{
    const QString text = Translate(QStringLiteral("ALARM on camera ")) + camera.CustomTitle + QStringLiteral(": ") + action;
    AddLogLine(text);
    // The same text goes to the log and, when due, to a balloon stamped with the current time.
    ShowAlartOnBaloonIfNeeded(LogLine(Now(), text));
}

// The root is checked at start-up (TRuntimeServices::Missing): a missing sender there is a programming
// error, and one a test left out is caught here.
void SendEmailAlert(TCamera &camera)
{
    Q_ASSERT(RuntimeServices().AlertSenders);
    if (IAlertSenders *senders = RuntimeServices().AlertSenders.get())
        senders->EmailOnTimer(camera);
}

void SendSMSAlert(TCamera &camera)
{
    Q_ASSERT(RuntimeServices().AlertSenders);
    if (IAlertSenders *senders = RuntimeServices().AlertSenders.get())
        senders->SMSOnTimer(camera);
}
