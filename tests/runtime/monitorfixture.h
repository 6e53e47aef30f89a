/*
 * A test world for the runtime's motion, alarm and siren handling. TRuntimeFixture builds fresh
 * services, makes itself their control resolver, installs a TFakeWindow as their window and holds
 * a manual clock. AddCamera puts a camera into App().Cameras with its timers wired to the runtime
 * handlers, and pairs it with a TFakeControl that records recording starts, stops and snapshots in
 * seconds since the fixture's start. TLogCapture gathers the log lines and TCountingAlertSenders
 * counts alerts instead of sending them. A test moves the clock, calls the runtime or fires
 * timers, then reads the fakes.
 */
#pragma once
// Cameras with fake components, a fake main window and the captured message log, for driving the
// monitoring, alarm and siren logic with the manual clock.
#include "core/clock.h"
#include "core/main.h"
#include "core/timer.h"
#include "manualclock.h"
#include "runtime/alarms.h"
#include "runtime/cameracontrol.h"
#include "runtime/monitoring.h"
#include "runtime/runtimeservices.h"
#include "runtime/runtimewindow.h"

#include <QFile>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// Adds the encoded date and the encoded time of day into one value; minute and second default to
// zero, so At(2024, 5, 1, 12) is noon.
inline TDateTime At(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return dt::EncodeDate(year, month, day) + dt::EncodeTime(hour, minute, second);
}

struct TFakeControl : ICameraControl
{
    TDateTime start = 0;
    bool detector = false, monitoringIcon = false, countdownIcon = false, captureWorks = true;
    int clockTexts = 0, previews = 0;
    QList<double> recordingStarts, recordingStops, snapshots; // seconds since start
    QString snapshotFile;                                      // written by the next capture when set

    // Scales the clock's distance from start to tenths of a second, rounds, and divides by ten, so
    // a shot 5.5 seconds in reads exactly 5.5 and compares equal to the expected lists.
    double Seconds() const { return qRound64((Now() - start) * 864000.0) / 10.0; }
    bool MotionDetector_Enabled() const override { return detector; }
    void SetMotionDetector_Enabled(bool enabled) override { detector = enabled; }
    void SetMonitoringIcon(bool visible) override { monitoringIcon = visible; }
    void SetCountdownIcon(bool visible) override { countdownIcon = visible; }
    void SetClockText(const QString &) override { ++clockTexts; }
    bool recordingWorks = true;
    // Records the attempt before answering, so recordingStarts counts failed tries too;
    // recordingWorks false makes this and RecordingFailed both report failure.
    bool StartRecording() override
    {
        recordingStarts << Seconds();
        return recordingWorks;
    }
    bool RecordingFailed() override { return !recordingWorks; }
    void StopRecording() override { recordingStops << Seconds(); }
    void StartPreview() override { ++previews; }
    // A failing capture records nothing; a working one records its time and, when snapshotFile is
    // set, creates that file empty so a listing of the output folder finds a new snapshot.
    bool CaptureFrameTo() override
    {
        if (!captureWorks)
            return false;
        snapshots << Seconds();
        if (!snapshotFile.isEmpty())
            QFile(snapshotFile).open(QIODevice::WriteOnly);
        return true;
    }
};

struct TFakeWindow : IRuntimeWindow
{
    QString caption;
    int image = -1, shown = 0;
    bool showing = true, tray = false;
    void SetMonitoringButton(const QString &text, int imageIndex) override { caption = text, image = imageIndex; }
    bool IsShowing() const override { return showing; }
    bool TrayIconVisible() const override { return tray; }
    void ShowWindow() override { showing = true, ++shown; }
};

// The texts written to the message log (category ostrivo.log), without a leading date and time.
class TLogCapture
{
public:
    // The static handler serves one capture at a time: the constructor makes itself the target and
    // keeps the previous Qt handler, which the destructor reinstalls.
    TLogCapture() { Active() = this, m_previous = qInstallMessageHandler(Handler); }
    ~TLogCapture() { qInstallMessageHandler(m_previous), Active() = nullptr; }
    // Hands back the lines gathered so far and empties the list, so each check sees only what was
    // logged since the last Take.
    QStringList Take() { return std::exchange(m_lines, {}); }

private:
    static TLogCapture *&Active() { static TLogCapture *active = nullptr; return active; }
    static void Handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of other categories, or arriving while no capture is active, are dropped.
        if (!Active() || qstrcmp(context.category, "ostrivo.log") != 0)
            return;
        // A line starting with a digit and holding " - " after its first character loses
        // everything up to the separator, so "12:00:00 - ALARM on camera Door" becomes "ALARM on
        // camera Door"; other lines stay whole.
        const qsizetype cut = message.indexOf(QLatin1String(" - "));
        Active()->m_lines << (cut > 0 && message.at(0).isDigit() ? message.mid(cut + 3) : message);
    }
    QtMessageHandler m_previous;
    QStringList m_lines;
};

// Counts the alerts handed to the notifications.
struct TCountingAlertSenders : IAlertSenders
{
    void EmailOnTimer(TCamera &) override { ++emails; }
    void SMSOnTimer(TCamera &) override { ++sms; }
    int emails = 0;
    int sms = 0;
};

// Fresh services (application record, camera ports, siren player...) whose cameras have fake components
// and timers wired to the runtime's handlers; the fake main window installed; the manual clock at the given
// start.
struct TRuntimeFixture : ICameraControlResolver
{
    TRuntimeServices services;  // first: everything below installs itself into it
    TManualClock clock;
    TDateTime start;
    TFakeWindow window;
    TLogCapture log;
    // Keyed by camera address; App().Cameras owns each camera through a unique_ptr, so the
    // addresses stay valid while the fixture lives.
    std::map<TCamera *, std::unique_ptr<TFakeControl>> controls;

    explicit TRuntimeFixture(TDateTime begin) : clock(begin), start(begin)
    {
        services.ControlResolver = this;
        services.Window = &window;
    }

    // A camera not added through AddCamera resolves to nullptr.
    ICameraControl *ControlOf(TCamera &camera) override
    {
        const auto found = controls.find(&camera);
        return found == controls.end() ? nullptr : found->second.get();
    }

    TCamera &AddCamera(const QString &title)
    {
        App().Cameras.push_back(std::make_unique<TCamera>());
        TCamera &c = *App().Cameras.back();
        c.CustomTitle = title;
        // Each timer slot with the handler it drives; Email_Timer and SMS_Timer get none, so
        // firing them runs no handler.
        const std::pair<TCameraTimer TCamera::*, void (*)(TCamera &)> wiring[] = {
            {&TCamera::Snapshot_Timer, SnapshotOnTimer},     {&TCamera::Video_Timer, VideoOnTimer},
            {&TCamera::DetectionTriggerTimer, DetectionTriggerOnTimer}, {&TCamera::Email_Timer, nullptr},
            {&TCamera::SMS_Timer, nullptr},                  {&TCamera::MonitoringStarter, MonitoringOnTimer}};
        for (auto [slot, handler] : wiring) {
            c.*slot = std::make_unique<TTimer>(1000, false);
            // The handler is copied into the lambda under its own name; the camera is captured by
            // reference, which holds because App().Cameras owns it.
            if (handler)
                (c.*slot)->OnTimer = [&c, handler = handler](TTimer *) { handler(c); };
        }
        controls[&c] = std::make_unique<TFakeControl>();
        controls[&c]->start = start;
        return c;
    }
    // std::map::at throws std::out_of_range for a camera without a fake control.
    TFakeControl &Control(TCamera &camera) { return *controls.at(&camera); }
};
