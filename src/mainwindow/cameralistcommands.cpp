/*
 * Carries out the camera list commands: adding, removing and editing cameras through one camera
 * dialog made on first use, and releasing that dialog's catalogue. Each command works on
 * App().Cameras and the selected index, and saves the list through the camera wiring. The dialog
 * runs modally and removal drains timers, so events run in the middle of a command. Each command
 * therefore checks IsShuttingDown after waiting and finds the camera again by address rather than
 * by index.
 */
#include "mainwindow/cameralistcommands.h"

#include "cameradialog/newcapturedevice.h"
#include "core/cameratimers.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "core/translation.h"
#include "mainwindow/camerawiring.h"
#include "mainwindow/mainform.h"
#include "runtime/lifecycle.h"
#include "runtime/timerswitch.h"

#include <algorithm>

TCameraListCommands::TCameraListCommands(TMainForm &form, TCameraWiring &cameras, ISettingsCommands &settings)
    : m_form(form), m_cameras(cameras), m_settings(settings)
{
    // Registers this object with the reconnector as FirstCameraOffer. The destructor clears the
    // slot only while it still points here.
    m_cameras.Reconnector().FirstCameraOffer = this;
}

TCameraListCommands::~TCameraListCommands()
{
    if (m_cameras.Reconnector().FirstCameraOffer == this)
        m_cameras.Reconnector().FirstCameraOffer = nullptr;
}

bool TCameraListCommands::IsWindowShowing() const { return m_form.IsMainWindowShowing(); }

bool TCameraListCommands::IsCameraDialogShowing() const { return IsDialogShowing(); }

TDevForm &TCameraListCommands::Dialog()
{
    // The dialog is made on first use, with the form as parent, and reused by every later Add and
    // Edit.
    if (!m_dialog)
        m_dialog = new TDevForm(&m_settings, &m_form);
    return *m_dialog;
}

bool TCameraListCommands::IsDialogShowing() const { return m_dialog && m_dialog->isVisible(); }

int TCameraListCommands::SelectedCameraOrWarn() const
{
    const TApplicationState &app = App();
    if (app.SelCamIndex >= 0 && app.SelCamIndex < int(app.Cameras.size()))
        return app.SelCamIndex;
    Prompts().Message(TPromptKind::Warning, ApplicationTitle, Translate(QStringLiteral("Camera is not choosed")));
    return -1;
}

void TCameraListCommands::AddCamera()
{
    // A second Add or Edit while the dialog is open is ignored rather than reopening the same
    // dialog.
    if (IsDialogShowing())
        return;
    TDevForm &dialog = Dialog();
    dialog.ClearCameraControls();
    dialog.setWindowTitle(Translate(QStringLiteral("New Capture Device")));
    // A zero result means the dialog was cancelled. Nothing is added either when the program began
    // to end during the modal wait.
    if (dialog.ShowModal() == 0 || IsShuttingDown())
        return;

    TApplicationState &app = App();
    app.Cameras.push_back(std::make_unique<TCamera>());
    TCamera &camera = *app.Cameras.back();
    dialog.ControlsToRecord(camera);
    // Arguments 0, 0 let the grid choose a size grown to hold the new camera count.
    m_cameras.RealignGrid(0, 0);
    GrabberCreate(camera, -1, -1);
    if (GrabberConnect(camera))
        GrabberPlay(camera);
    AddLogLine(Translate(QStringLiteral("Added new camera ")) + camera.CustomTitle);
    m_cameras.SaveCameras();
    m_cameras.UpdateTextOverlays();
}

void TCameraListCommands::RemoveCamera()
{
    // Refuses a second removal started from the events processed while the first one drains its
    // timers.
    if (m_removing)
        return;
    const int index = SelectedCameraOrWarn();
    if (index < 0)
        return;
    TApplicationState &app = App();
    TCamera *camera = app.Cameras[size_t(index)].get();
    if (!Prompts().Ask(TPromptKind::Warning, ApplicationTitle,
                       Translate(QStringLiteral("Remove camera ")) + camera->CustomTitle + u'?')
        || IsShuttingDown())
        return;

    m_removing = true;
    try {
        DisableAndDrainCameraTimers(*camera);
        AddLogLine(Translate(QStringLiteral("Camera is removed: ")) + camera->CustomTitle);
        GrabberDelete(*camera);
        FreeCameraTimers(*camera);
        camera->Email_InitialListOfSnapshots.clear();
        camera->scheduler_AdditionalDates.clear();
        // Events ran while the timers drained: find the camera again rather than trust its old position.
        const auto it = std::find_if(app.Cameras.begin(), app.Cameras.end(),
                                     [camera](const auto &entry) { return entry.get() == camera; });
        if (it != app.Cameras.end())
            app.Cameras.erase(it);
    } catch (...) {
        ReportError(Translate(QStringLiteral("Could not remove selected camera")), true);
    }
    m_removing = false;
    // After a removal the old index may point at another camera or past the end, so the selection
    // is cleared whatever happened.
    app.SelCamIndex = -1;
    m_cameras.SaveCameras();
}

void TCameraListCommands::EditCamera()
{
    if (IsDialogShowing())
        return;
    const int index = SelectedCameraOrWarn();
    if (index < 0)
        return;
    TApplicationState &app = App();
    TCamera *camera = app.Cameras[size_t(index)].get();
    TDevForm &dialog = Dialog();
    dialog.ClearCameraControls();
    dialog.CameraToControls(index);
    dialog.setWindowTitle(Translate(QStringLiteral("Edit Capture Device")));
    // Only a positive dialog result counts as acceptance here.
    const bool accepted = dialog.ShowModal() > 0;
    if (IsShuttingDown())
        return;
    // The camera may have been removed while the dialog was open, so its address is searched for
    // in the list before its record is written.
    const bool stillListed = std::any_of(app.Cameras.begin(), app.Cameras.end(),
                                         [camera](const auto &entry) { return entry.get() == camera; });
    if (accepted && stillListed) {
        dialog.ControlsToRecord(*camera);
        GrabberUpdateSettings(*camera);
        rt::SetTimerEnabled(camera->Snapshot_Timer.get(), false);
        rt::SetTimerEnabled(camera->Video_Timer.get(), false);
        AddLogLine(Translate(QStringLiteral("Configured camera ")) + camera->CustomTitle);
        if (GrabberConnect(*camera))
            GrabberPlay(*camera);
    }
    // The list is saved even when the edit was cancelled or the camera is gone.
    m_cameras.SaveCameras();
}

void TCameraListCommands::ReleaseCatalogue()
{
    if (m_dialog)
        m_dialog->ReleaseCatalogue();
}
