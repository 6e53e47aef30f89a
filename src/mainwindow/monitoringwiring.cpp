/*
 * Creates the form's hidden siren player and the window that the runtime talks to, and passes each
 * monitoring command on to the runtime's free function. The constructor builds a TCaptureComponent
 * as a direct child of the form and names it AudioPlayerName, so that AudioPlayer() can find it
 * again by that name. It wraps the component in a TComponentSirenPlayer and builds a
 * TMainFormRuntimeWindow, also a child of the form. That window object shows the runtime's
 * monitoring state on ToolButton3. When it is destroyed, it clears RuntimeServices().Window, but
 * only if it is still the one installed there.
 */
#include "mainwindow/monitoringwiring.h"

#include "capture/capturecomponent.h"
#include "mainwindow/mainform.h"
#include "runtime/componentports.h"
#include "runtime/housekeeping.h"
#include "runtime/monitoring.h"
#include "runtime/runtimeservices.h"
#include "runtime/siren.h"

#include <QToolButton>

namespace {

// The same name is set by the constructor and searched for by AudioPlayer(), so the two stay
// linked only while both use this constant.
const char *const AudioPlayerName = "AudioPlayer";

// Only StopMonitoringImage selects the stop icon; every other index, including unknown ones, gives
// the start icon.
QString MonitoringIconName(int imageIndex)
{
    return QLatin1String(imageIndex == StopMonitoringImage ? "monitoring-stop" : "monitoring-start");
}

// The main window as the runtime sees it; a child object of the window, uninstalled with it.
class TMainFormRuntimeWindow : public QObject, public IRuntimeWindow
{
public:
    explicit TMainFormRuntimeWindow(TMainForm &form) : QObject(&form), m_form(form) {}
    ~TMainFormRuntimeWindow() override
    {
        // The object dies with the form, its parent. The pointer is cleared only when it still
        // points here, so a window installed later is left in place.
        if (RuntimeServices().Window == this)
            RuntimeServices().Window = nullptr;
    }

    // The caption and the icon are set together, so the button never shows one state's text with
    // the other state's image.
    void SetMonitoringButton(const QString &caption, int imageIndex) override
    {
        m_form.ToolButton3->setText(caption);
        m_form.ToolButton3->setIcon(m_form.LoadIcon(MonitoringIconName(imageIndex)));
    }
    bool IsShowing() const override { return m_form.IsMainWindowShowing(); }
    bool TrayIconVisible() const override { return m_form.IsTrayIconVisible(); }
    void ShowWindow() override { m_form.BringToFront(); }

private:
    TMainForm &m_form;
};

} // namespace

TCaptureComponent *AudioPlayer(const TMainForm &form)
{
    // Only direct children are searched, which matches the constructor's parent; a form that was
    // never wired gives nullptr.
    return form.findChild<TCaptureComponent *>(QLatin1String(AudioPlayerName), Qt::FindDirectChildrenOnly);
}

TMonitoringWiring::TMonitoringWiring(TMainForm &form)
{
    // With the form as parent, the component is destroyed with the form.
    auto *player = new TCaptureComponent(RuntimeServices().Capture, &form);
    player->setObjectName(QLatin1String(AudioPlayerName));
    // The component is only used for playback and is never shown.
    player->hide();
    m_sirenPlayer = new TComponentSirenPlayer(*player);
    m_window = new TMainFormRuntimeWindow(form);
    // The button starts with the start icon, until the runtime calls SetMonitoringButton.
    form.ToolButton3->setIcon(form.LoadIcon(MonitoringIconName(StartMonitoringImage)));
}

void TMonitoringWiring::MonitoringButton() { ToggleMonitoringOfSelectedCamera(); }
void TMonitoringWiring::StartSelectedCamera(int delaySeconds) { StartMonitoringOfSelectedCamera(delaySeconds); }
void TMonitoringWiring::StartAllCameras(int delaySeconds) { StartMonitoringOfAllCameras(delaySeconds); }
void TMonitoringWiring::StopAllDetectors() { StopAllDetectorsAndTimers(); }
// The global qualifier is needed: without it the name would resolve to this member and the call
// would recurse forever.
void TMonitoringWiring::SurveyOutputFolder() { ::SurveyOutputFolder(); }
void TMonitoringWiring::StopAudioPlayer() { CloseSirenPlayer(); }
