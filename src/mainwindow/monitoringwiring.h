#pragma once
// Connects the main window with the monitoring, alarm, siren and housekeeping logic of the runtime.
class TMainForm;
class TCaptureComponent;

#include "core/subsystems.h"
#include "runtime/runtimewindow.h"
#include "runtime/siren.h"

// Creates the window's hidden siren player (AudioPlayer) and the window as the runtime sees it, both child
// objects of the form; app/main.cpp installs them into the runtime's services. Create one, before
// Startup(), living as long as the form.
class TMonitoringWiring : public IMonitoringCommands
{
public:
    explicit TMonitoringWiring(TMainForm &form);

    ISirenPlayer &SirenPlayer() const { return *m_sirenPlayer; }
    IRuntimeWindow &RuntimeWindow() const { return *m_window; }

    void MonitoringButton() override;
    void StartSelectedCamera(int delaySeconds) override;
    void StartAllCameras(int delaySeconds) override;
    void StopAllDetectors() override;
    void SurveyOutputFolder() override;
    void StopAudioPlayer() override;

private:
    ISirenPlayer *m_sirenPlayer; // owned by the player component, a child of the form
    IRuntimeWindow *m_window;    // a child of the form
};

// The hidden siren player of a wired window; nullptr before WireMonitoring.
TCaptureComponent *AudioPlayer(const TMainForm &form);
