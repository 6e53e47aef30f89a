#pragma once
// Stand-ins for every subsystem the main window plugs in: each call appends its name (with its arguments)
// to a list of steps and then calls OnStep, where a test can check the state at that moment.
#include "core/camera.h"
#include "core/subsystems.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class TRecordingSubsystems : public ICameraLifetime,
                             public ICameraListCommands,
                             public IMonitoringCommands,
                             public ISettingsCommands,
                             public ISMSControl,
                             public IMailService
{
public:
    // Holds a reference to the caller's list, so that list must outlive this object.
    explicit TRecordingSubsystems(QStringList &steps) : m_steps(steps) {}

    std::function<void(const QString &step)> OnStep;
    // When set, SaveCameras also writes the real camera list through it.
    ICameraLifetime *SaveThrough = nullptr;

    // Passes this same object into all six slots of TMainFormSubsystems.
    TMainFormSubsystems All() { return {*this, *this, *this, *this, *this, *this}; }
    // The real camera wiring with everything else recorded.
    TMainFormSubsystems With(ICameraLifetime &cameras) { return {cameras, *this, *this, *this, *this, *this}; }

    QWidget *CreateCameraGrid(QWidget *parent) override
    {
        Step("CreateCameraGrid");
        // The new widget belongs to parent through Qt's parent ownership, so nothing here deletes
        // it.
        return new QWidget(parent);
    }
    void LoadCameras() override { Step("LoadCameras"); }
    void SaveCameras() override
    {
        Step("SaveCameras");
        // The step is recorded and OnStep runs before the real save, so a check made in OnStep
        // sees the state from before the list is written.
        if (SaveThrough)
            SaveThrough->SaveCameras();
    }
    void UpdateTextOverlays() override { Step("UpdateTextOverlays"); }
    void ReleaseCamera(TCamera &camera) override { Step("ReleaseCamera " + camera.CustomTitle); }
    void ReleaseCameraGrid() override { Step("ReleaseCameraGrid"); }
    void ReconnectOnTimer() override { Step("ReconnectOnTimer"); }
    void FullScreen() override { Step("FullScreen"); }
    void NextLayout() override { Step("NextLayout"); }
    // For example, ApplyLayout(3, 2) records "ApplyLayout 3 2".
    void ApplyLayout(int columns, int rows) override { Step(QString("ApplyLayout %1 %2").arg(columns).arg(rows)); }

    void AddCamera() override { Step("AddCamera"); }
    void RemoveCamera() override { Step("RemoveCamera"); }
    void EditCamera() override { Step("EditCamera"); }
    void ReleaseCatalogue() override { Step("ReleaseCatalogue"); }

    void MonitoringButton() override { Step("MonitoringButton"); }
    void StartSelectedCamera(int delaySeconds) override { Step(QString("StartSelectedCamera %1").arg(delaySeconds)); }
    void StartAllCameras(int delaySeconds) override { Step(QString("StartAllCameras %1").arg(delaySeconds)); }
    void StopAllDetectors() override { Step("StopAllDetectors"); }
    void SurveyOutputFolder() override { Step("SurveyOutputFolder"); }
    void StopAudioPlayer() override { Step("StopAudioPlayer"); }

    void GeneralSettings() override { Step("GeneralSettings"); }
    void SMSCommanderOnTimer() override { Step("SMSCommanderOnTimer"); }
    void ReleaseMailComponents() override { Step("ReleaseMailComponents"); }

private:
    void Step(const QString &step)
    {
        // The step is appended before OnStep runs, so in the callback it is already the last entry
        // of the list.
        m_steps << step;
        if (OnStep)
            OnStep(step);
    }

    QStringList &m_steps;
};
