#pragma once
// A monitoring camera's reaction to motion: the alert frame, the siren, the alarm recording that goes on
// for a while after the last motion, the snapshot series, the alert email and SMS with their hold-off
// times, the alarm lines and bringing the hidden main window back.
#include <QString>

struct TCamera;

// Motion events with a smaller global motion ratio are ignored entirely.
constexpr double MinimumGlobalMotionRatio = 0.001;

// The camera's handlers of its component's OnMotionDetected, OnMotionNotDetected and OnRecordingStarted.
void CameraMotionDetected(TCamera &camera, double globalMotionRatio);
void CameraMotionNotDetected(TCamera &camera);
void CameraRecordingStarted(TCamera &camera);
// What the component reports of its own work (a recording or still that could not be written): a log line
// with the camera's title.
void CameraComponentLog(const TCamera &camera, const QString &text);

// Handlers of Video_Timer (recording continuation) and Snapshot_Timer (snapshot series).
void VideoOnTimer(TCamera &camera);
void SnapshotOnTimer(TCamera &camera);
// A snapshot of the series could not be taken or written (also when the still writer reports it later).
void CameraSnapshotFailed(TCamera &camera);

// Milliseconds from an alert to its email when snapshots are attached: two snapshot intervals and 300 ms,
// or one interval and 300 ms when two would exceed 5 seconds.
int EmailTimerInterval(int snapshotIntervalSec);

// Writes "ALARM on camera <title>: <action>" (action already translated) to the log and offers the full
// line to the balloon alert.
void WriteAlarmLine(const TCamera &camera, const QString &action);

// The notifications' alert senders (the camera's EmailOnTimer and SMSOnTimer), implemented in a higher
// folder and installed into the runtime's services (TRuntimeServices::AlertSenders).
class IAlertSenders
{
public:
    virtual ~IAlertSenders() = default;
    virtual void EmailOnTimer(TCamera &camera) = 0;
    virtual void SMSOnTimer(TCamera &camera) = 0;
};
// Runs the installed sender (the camera's Email_Timer and SMS_Timer ticks).
void SendEmailAlert(TCamera &camera);
void SendSMSAlert(TCamera &camera);
