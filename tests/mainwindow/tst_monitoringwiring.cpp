// The main window wired to the monitoring runtime: its monitoring commands reach the cameras' real
// components, the button shows the selected camera's state, old recordings go at start-up, and the hidden
// siren player is in place.
#include "capture/capturecomponent.h"
#include "core/camera.h"
#include "core/cameratimers.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/timer.h"
#include "mainwindow/mainform.h"
#include "mainwindow/monitoringwiring.h"
#include "runtime/monitoring.h"
#include "runtime/componentports.h"
#include "runtime/runtimeservices.h"
#include "sandboxhome.h"
#include "testpaths.h"

#include "recordingsubsystems.h"
#include "scriptedprompts.h"
#include "core/services.h"
#include "testmain.h"
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

// Each test function gets a fresh form, wiring and services from init, and cleanup tears them down
// again.
class TestMonitoringWiring : public QObject
{
    Q_OBJECT

    std::optional<TRuntimeServices> m_services;  // fresh per test function

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TMonitoringWiring> m_monitoring;
    // Handed to the runtime services in init as their control resolver.
    TComponentControlResolver m_controls;
    QStringList m_steps;
    // One object fills five of the six subsystem slots given to the form in init. It records into
    // m_steps.
    std::unique_ptr<TRecordingSubsystems> m_others;

    // Lies under the appdata folder given to the form in init, so start-up cleans this folder.
    QString OutputFolder() const { return m_dir->path() + "/appdata/Ostrivo/snapshots_video"; }

    // A camera built by hand: a real component and its timers, the delayed start wired to its handler.
    TCamera &AddCamera(const QString &title)
    {
        // The camera is owned by App().Cameras through its unique_ptr. The returned reference
        // stays valid until cleanup clears the list.
        auto camera = std::make_unique<TCamera>();
        camera->CustomTitle = title;
        camera->Grabber = new TAdvancedCaptureComponent(RuntimeServices().Capture, m_form.get());
        // Every timer slot of the camera gets its own TTimer. cleanup frees them with
        // FreeCameraTimers.
        for (TCameraTimer *slot : camera->TimerSlots())
            *slot = std::make_unique<TTimer>(1000, false);
        TCamera &c = *camera;
        // The handler captures the camera by reference, so it must not fire after cleanup has
        // cleared the camera list.
        c.MonitoringStarter->OnTimer = [&c](TTimer *) { MonitoringOnTimer(c); };
        App().Cameras.push_back(std::move(camera));
        return c;
    }

    QStringList LogTexts() const
    {
        QStringList texts;
        for (int i = 0; i < m_form->MsgBox->count(); ++i)
            texts << m_form->MsgBox->item(i)->text();
        return texts;
    }
    // Matches a substring of any logged line, so timestamps or other prefixes in the log do not
    // matter.
    bool Logged(const QString &text) const { return !LogTexts().filter(text).isEmpty(); }

private slots:
    void init()
    {
        // Replaces the previous test's services, so no camera or setting carries over between test
        // functions.
        m_services.emplace();
        Services().ProgramFolder = TestBinDir();
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<TScriptedPrompts>();
        // An old and a new recording in the output folder: start-up deletes only the old one.
        QDir().mkpath(OutputFolder());
        // Both recordings are created empty. Only their modification times differ.
        for (const char *name : {"/Door_000001.avi", "/Door_000002.avi"}) {
            QFile file(OutputFolder() + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile old(OutputFolder() + "/Door_000001.avi");
        QVERIFY(old.open(QIODevice::ReadWrite));
        // The file is dated 30 days back, while the other recording keeps the current time.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        old.close();

        m_form = std::make_unique<TMainForm>(
            TMainFormOptions{true, m_dir->path() + "/appdata"});
        SetMainWindowSink(m_form.get());
        m_monitoring = std::make_unique<TMonitoringWiring>(*m_form);
        // The wiring's window and siren player must be in the runtime services before Startup
        // runs.
        RuntimeServices().Window = &m_monitoring->RuntimeWindow();
        RuntimeServices().SirenPlayer = &m_monitoring->SirenPlayer();
        RuntimeServices().ControlResolver = &m_controls;
        m_others = std::make_unique<TRecordingSubsystems>(m_steps);
        // The monitoring wiring takes the third slot, and m_others fills all the others.
        m_form->Plug({*m_others, *m_others, *m_monitoring, *m_others, *m_others, *m_others});
        QVERIFY(m_form->Startup());
    }
    void cleanup()
    {
        // Timers and grabbers are freed here, because the cameras were built by hand in AddCamera.
        for (const auto &camera : App().Cameras) {
            FreeCameraTimers(*camera);
            delete camera->Grabber;
        }
        App().Cameras.clear();
        m_form.reset();
        m_monitoring.reset();
        m_others.reset();
        m_prompts.reset();
        // The services go last, after everything that was built from them.
        m_services.reset();
    }

    void startupWiring()
    {
        // QTRY_VERIFY polls with the event loop running, so the background deletion has time to
        // finish.
        QTRY_VERIFY(!QFile::exists(OutputFolder() + "/Door_000001.avi")); // deleted in the background
        QVERIFY(QFile::exists(OutputFolder() + "/Door_000002.avi"));

        TCaptureComponent *player = AudioPlayer(*m_form);
        QVERIFY(player);
        QVERIFY(player->isHidden());
        // Start-up has already given the monitoring button its icon.
        QVERIFY(!m_form->ToolButton3->icon().isNull());
    }

    void commandsWithoutSelectionWarn()
    {
        AddCamera("Door");
        // An index of -1 means no camera is selected. Both the button and the delayed start must
        // then refuse with a warning.
        App().SelCamIndex = -1;
        m_form->ToolButton3Click();
        m_form->RightNow1Click(30);
        // One warning comes from each of the two commands.
        QCOMPARE(m_prompts->log.size(), 2);
        for (const auto &entry : m_prompts->log) {
            QCOMPARE(entry.kind, TPromptKind::Warning);
            QCOMPARE(entry.text, QString("Camera is not choosed"));
        }
        QVERIFY(!App().Cameras.front()->Grabber->MotionDetector_Enabled());
    }

    void buttonTogglesTheSelectedCamera()
    {
        AddCamera("Yard");
        TCamera &door = AddCamera("Door");
        // Index 1 selects Door, the second camera added, so the first camera must stay untouched.
        App().SelCamIndex = 1;
        const QIcon startIcon = m_form->ToolButton3->icon();

        m_form->ToolButton3Click();
        QVERIFY(door.Grabber->MotionDetector_Enabled());
        QVERIFY(!App().Cameras.front()->Grabber->MotionDetector_Enabled());
        QCOMPARE(m_form->ToolButton3->text(), QString("Stop Monitoring"));
        // The cache keys differ only if the button was given a different icon.
        QVERIFY(m_form->ToolButton3->icon().cacheKey() != startIcon.cacheKey());
        QVERIFY(Logged("Monitoring is started on camera Door"));

        m_form->ToolButton3Click();
        QVERIFY(!door.Grabber->MotionDetector_Enabled());
        QCOMPARE(m_form->ToolButton3->text(), QString("Start Monitoring"));
        QVERIFY(Logged("Monitoring is stopped on camera Door"));
        // With a valid selection no prompt appears.
        QVERIFY(m_prompts->log.isEmpty());
    }

    void delayedStartsAndStopAll()
    {
        TCamera &yard = AddCamera("Yard");
        TCamera &door = AddCamera("Door");
        App().SelCamIndex = 0;

        // 30 seconds becomes a 30000 ms interval on the selected camera's starter only.
        m_form->RightNow1Click(30);
        QVERIFY(yard.MonitoringStarter->Enabled());
        QCOMPARE(yard.MonitoringStarter->Interval(), 30000);
        QVERIFY(!door.MonitoringStarter->Enabled());
        QVERIFY(Logged("Monitoring on camera Yard will begin in 30 seconds."));
        // Fire runs the handler set in AddCamera, which starts monitoring on the camera.
        yard.MonitoringStarter->Fire();
        QVERIFY(yard.Grabber->MotionDetector_Enabled());
        QCOMPARE(m_form->ToolButton3->text(), QString("Stop Monitoring"));

        // The all-cameras command arms every camera's starter with 60 seconds.
        m_form->RightNow2Click(60);
        QVERIFY(yard.MonitoringStarter->Enabled() && door.MonitoringStarter->Enabled());
        QVERIFY(!yard.Grabber->MotionDetector_Enabled()); // a running detector waits for the new start
        QVERIFY(Logged("Monitoring on all cameras will begin in 60 seconds."));

        // Stopping all disarms every starter and turns off every detector, including ones waiting
        // for a delayed start.
        m_form->StopDetectorsTimers1Click();
        QVERIFY(!yard.MonitoringStarter->Enabled() && !door.MonitoringStarter->Enabled());
        QVERIFY(!yard.Grabber->MotionDetector_Enabled() && !door.Grabber->MotionDetector_Enabled());
        QVERIFY(Logged("Monitoring is stopped on all cameras."));
        QCOMPARE(m_form->ToolButton3->text(), QString("Start Monitoring"));
    }
};

OSTRIVO_TEST_MAIN(TestMonitoringWiring)
#include "tst_monitoringwiring.moc"
