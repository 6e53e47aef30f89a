#pragma once
// The composition root of the program: the process-wide state and every installed implementation of the
// runtime's ports, owned by one object. app/main.cpp makes one before anything else, installs every piece
// in one block, and destroys it last; tests make their own and install what they use. While it lives it
// is the current one (and its Core() the current TServices); it hands back to the one before it when it
// goes. There is no default one: a runtime function called with none is a programming error.
//
// Owned here: the core services, the notifications' alert senders and mail service (implemented in a
// higher folder and installed through their interfaces), the local network search, the state all capture
// components share (file numbers, picture buffers, turns), the camera state log and the snapshot index.
// Pointed to (the main window's objects, which outlive every use): the camera control resolver, the
// runtime's view of the main window, the siren player and the placer of camera views.
#include "capture/captureservices.h"
#include "core/services.h"
#include "core/subsystems.h"
#include "runtime/alarms.h"
#include "runtime/cameracontrol.h"
#include "runtime/lifecycle.h"
#include "runtime/localnetworksearch.h"
#include "runtime/runtimewindow.h"
#include "runtime/snapshotindex.h"
#include "runtime/statelog.h"

#include <QStringList>

#include <memory>

class ISirenPlayer;

class TRuntimeServices
{
    TServices m_core; // first made, last gone: every other member may use the core services

public:
    TRuntimeServices();
    ~TRuntimeServices();
    TRuntimeServices(const TRuntimeServices &) = delete;
    TRuntimeServices &operator=(const TRuntimeServices &) = delete;

    TServices &Core() { return m_core; }

    // Installed implementations, owned.
    std::unique_ptr<IAlertSenders> AlertSenders;             // SendEmailAlert(), SendSMSAlert()
    std::unique_ptr<IMailService> Mail;                      // the mail queue (notify/mailservice.h)
    std::unique_ptr<ILocalNetworkSearch> LocalNetworkSearch; // the reconnection tick's address refresh
    // Installed objects of the main window, not owned.
    ICameraControlResolver *ControlResolver = nullptr;       // CameraControl()
    IRuntimeWindow *Window = nullptr;                        // RuntimeWindow()
    ISirenPlayer *SirenPlayer = nullptr;                     // the siren's player
    ICameraViewPlacer *ViewPlacer = nullptr;                 // where GrabberCreate puts a camera's view

    // Shared by every capture component; a component keeps it alive as long as it needs it.
    const std::shared_ptr<TCaptureServices> Capture = std::make_shared<TCaptureServices>();
    TCameraStateLog StateLog;                  // the ostrivo.camera state changes
    TSnapshotIndex Snapshots{Capture->FileNames}; // the output folder's snapshots (housekeeping.h)

    // The names of the pieces the running program needs that are not installed; empty when complete.
    QStringList Missing() const;
    // Start-up's check: with a piece missing, says which in an error message and gives true (the program
    // must not start); false when complete.
    bool RefuseIfIncomplete() const;

private:
    TRuntimeServices *m_previous;
};

// The current runtime services.
TRuntimeServices &RuntimeServices();
