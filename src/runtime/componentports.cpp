/*
 * Adapts real capture components to the runtime's ports. Each control and siren player only
 * forwards calls to the component it wraps, and is made a Qt child of that component, so Qt
 * deletes it with the component. The resolver finds or creates the single control of a camera's
 * Grabber on demand. The siren player takes over the component's state-change callback, and on
 * destruction clears itself from the runtime services if it is still the installed player.
 */
#include "runtime/componentports.h"

#include "capture/capturecomponent.h"
#include "core/camera.h"
#include "runtime/runtimeservices.h"

namespace {
// Overlay slots of the monitoring state and the clock.
constexpr int MonitoringIconOverlay = 0;
constexpr int CountdownIconOverlay = 1;
constexpr int ClockTextOverlay = 2;
} // namespace

TComponentCameraControl::TComponentCameraControl(TCaptureComponent &component)
    : QObject(&component), m_component(component)
{
}

TComponentCameraControl &TComponentCameraControl::Of(TCaptureComponent &component)
{
    // Looking only among direct children keeps one control per component, so repeated ControlOf
    // calls for the same camera return the same object instead of adding a new child each time.
    if (auto *existing = component.findChild<TComponentCameraControl *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The component owns the new object through its QObject parent, so nothing here deletes it.
    return *new TComponentCameraControl(component);
}

bool TComponentCameraControl::MotionDetector_Enabled() const { return m_component.MotionDetector_Enabled(); }

void TComponentCameraControl::SetMotionDetector_Enabled(bool enabled) { m_component.SetMotionDetector_Enabled(enabled); }

void TComponentCameraControl::SetMonitoringIcon(bool visible)
{
    m_component.SetImageOverlay_Enabled(MonitoringIconOverlay, visible);
}

void TComponentCameraControl::SetCountdownIcon(bool visible)
{
    m_component.SetImageOverlay_Enabled(CountdownIconOverlay, visible);
}

void TComponentCameraControl::SetClockText(const QString &text)
{
    // Other code sets up the text slots through the same selector: leave it where it was.
    const int selected = m_component.TextOverlay_Selector();
    // Example: with slot 1 selected by other code, the selector goes to 2, the clock string is
    // written, and the selector then returns to 1.
    m_component.SetTextOverlay_Selector(ClockTextOverlay);
    m_component.SetTextOverlay_String(text);
    m_component.SetTextOverlay_Selector(selected);
}

bool TComponentCameraControl::StartRecording() { return m_component.StartRecording(); }

bool TComponentCameraControl::RecordingFailed() { return m_component.RecordingFailed(); }

void TComponentCameraControl::StopRecording() { m_component.StopRecording(); }

void TComponentCameraControl::StartPreview() { m_component.StartPreview(); }

bool TComponentCameraControl::CaptureFrameTo() { return m_component.CaptureFrameTo(fc_JpegFile, QString()); }

bool TComponentCameraControl::CaptureFrameSyncTo() { return m_component.CaptureFrameSyncTo(fc_JpegFile, QString()); }

bool TComponentCameraControl::IsDown() const { return m_component.CurrentState() == cs_Down; }

ICameraControl *TComponentControlResolver::ControlOf(TCamera &camera)
{
    // A camera whose Grabber is null (not created yet, or already cleared by GrabberDelete) gets
    // nullptr.
    return camera.Grabber ? &TComponentCameraControl::Of(*camera.Grabber) : nullptr;
}

TComponentSirenPlayer::TComponentSirenPlayer(TCaptureComponent &player) : QObject(&player), m_player(player)
{
    // Only the new state is checked: any change into ps_Paused calls SirenPlayerPaused, whatever
    // the old state was, and every other change does nothing.
    m_player.OnPlayerStateChanged = [](TCaptureComponent *, TPlayerState, TPlayerState newState) {
        if (newState == ps_Paused)
            SirenPlayerPaused();
    };
}

TComponentSirenPlayer::~TComponentSirenPlayer()
{
    // Runs while the component is being destroyed: only the installation is undone here.
    if (RuntimeServices().SirenPlayer == this)
        RuntimeServices().SirenPlayer = nullptr;
}

void TComponentSirenPlayer::SetPlayerFileName(const QString &fileName) { m_player.SetPlayerFileName(fileName); }

void TComponentSirenPlayer::SetAudioVolume(int volume) { m_player.SetAudioVolume(volume); }

void TComponentSirenPlayer::OpenPlayer() { m_player.OpenPlayer(); }

void TComponentSirenPlayer::RunPlayer() { m_player.RunPlayer(); }

void TComponentSirenPlayer::Stop() { m_player.Stop(); }

void TComponentSirenPlayer::ClosePlayer() { m_player.ClosePlayer(); }

// Only ps_Playing counts as playing; a paused or stopped player reports false.
bool TComponentSirenPlayer::IsPlaying() const { return m_player.PlayerState() == ps_Playing; }
