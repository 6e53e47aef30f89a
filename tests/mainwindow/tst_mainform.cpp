// The main window frame: start-up sequence, captions, the close question, "Exit", and the shutdown
// sequence with its drains.
#include "core/camera.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/settingsfile.h"
#include "core/startup.h"
#include "core/timer.h"
#include "core/translation.h"
#include "mainwindow/camerawiring.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qtprompts.h"
#include "runtime/componentports.h"
#include "runtime/runtimeservices.h"
#include "recordingsubsystems.h"
#include "sandboxhome.h"
#include "scriptedprompts.h"
#include "testpaths.h"
#include "core/services.h"
#include "testmain.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

namespace {

// The exact bytes that cam.dat holds after a shutdown with no cameras. The close tests compare the
// written file with it.
const QByteArray EmptyCameraList = QByteArray::fromHex("0a000000" "02000000" "02000000" "00000000");

// Returns an empty array when the file cannot be opened, so a missing file fails a content
// comparison instead of stopping the test.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first. If the file cannot be opened for writing, nothing is written
// and no error is raised.
void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// Captions of a menu's actions with separators left out, so comparisons list only the commands.
QStringList Texts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    std::optional<TRuntimeServices> m_services;  // fresh per test function
    // The temporary root that holds the "appdata" and "program" folders. It is removed in cleanup,
    // so each test function starts empty.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TCameraWiring> m_wiring; // the real camera list file at shutdown
    // Kept as a member because MakeForm hands its address to the services, and that pointer must
    // stay valid for the whole test.
    TComponentControlResolver m_controls;
    std::unique_ptr<TRecordingSubsystems> m_recorder;
    QStringList m_steps; // what the hooks saw, in order

    // The form is given "<root>/appdata" and is expected to keep its data in the "Ostrivo" folder
    // under it.
    QString DataFolder() const { return m_dir->path() + "/appdata/Ostrivo"; }
    QString CamDat() const { return DataFolder() + "/cam.dat"; }
    // File URL of a guide page in the test program folder, in the form the help and support
    // addresses are expected to take.
    QString GuidePage(const QString &page) const
    {
        return QUrl::fromLocalFile(m_dir->path() + "/program/help/" + page).toString();
    }

    // Order matters: the form becomes the main-window sink, the wiring is built on it, the
    // services are pointed at the wiring and the resolver, and then the recorder, wrapped around
    // the wiring, is plugged in. "hide" starts the form hidden, and "tray" false acts as a desktop
    // without a notification area.
    TMainForm &MakeForm(bool hide = false, bool tray = true)
    {
        m_form = std::make_unique<TMainForm>(TMainFormOptions{hide, m_dir->path() + "/appdata", tray});
        SetMainWindowSink(m_form.get());
        m_wiring = std::make_unique<TCameraWiring>(*m_form);
        m_services->ViewPlacer = m_wiring.get();
        m_services->ControlResolver = &m_controls;
        m_recorder = std::make_unique<TRecordingSubsystems>(m_steps);
        m_form->Plug(m_recorder->With(*m_wiring));
        return *m_form;
    }

    // Every start-up and shutdown step records its name; the camera list is still written for real.
    void RecordSteps(TMainForm &form)
    {
        // Must follow MakeForm, which creates the recorder and the wiring. SaveThrough keeps the
        // recorded SaveCameras step writing cam.dat through the real wiring, while All() puts the
        // recording subsystems in place for every other step.
        m_recorder->SaveThrough = m_wiring.get();
        form.Plug(m_recorder->All());
    }

private slots:
    void init()
    {
        // The services are emplaced first so that ProgramFolder is set on this test's fresh
        // instance. That points the translation table and the help lookups at files inside the
        // temporary root.
        m_services.emplace();
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(m_dir->path() + "/appdata");
        QDir().mkpath(m_dir->path() + "/program");
        Services().ProgramFolder = m_dir->path() + "/program";
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_steps.clear();
    }

    // The form goes first, then what was plugged into it, then the temporary folder, and the
    // services last. The next init emplaces a new set of services.
    void cleanup()
    {
        m_form.reset();
        m_recorder.reset();
        m_wiring.reset();
        m_prompts.reset();
        m_dir.reset();
        m_services.reset();
    }

    void freshStartRunsTheSequenceInOrder()
    {
        TMainForm &form = MakeForm();
        RecordSteps(form);
        QVERIFY(form.Startup());

        // The four start-up steps, in this exact order.
        QCOMPARE(m_steps, QStringList({"CreateCameraGrid", "LoadCameras", "UpdateTextOverlays", "SurveyOutputFolder"}));
        QVERIFY(QFileInfo(DataFolder() + "/snapshots_video").isDir());
        // A fresh start writes neither the settings nor the camera list.
        QVERIFY(!QFile::exists(DataFolder() + "/set.dat"));
        QVERIFY(!QFile::exists(CamDat()));
        QCOMPARE(App().GlobalSettings.OutputFolderForVideosAndSnapshots, DataFolder() + "/snapshots_video");
        QCOMPARE(App().SelCamIndex, -1);
        QCOMPARE(App().SupportPage, GuidePage("en/support.html"));
        QVERIFY(form.CameraGridWidget() && form.CameraGridWidget()->parent());

        QCOMPARE(form.MsgBox->count(), 1);
        QVERIFY(form.MsgBox->item(0)->text().endsWith(" - Ostrivo is started and configured"));
        QCOMPARE(form.MsgBox->currentRow(), 0);

        // Intervals are in milliseconds: 3 s, 30 s and 18,000,000 ms, that is five hours.
        // Terminator is off until a shutdown starts it.
        QVERIFY(form.ReconnectTimer->Enabled() && form.SMSCommanderTimer->Enabled() && form.Timer1->Enabled());
        QVERIFY(!form.Terminator->Enabled());
        QCOMPARE(form.ReconnectTimer->Interval(), 3000);
        QCOMPARE(form.SMSCommanderTimer->Interval(), 30000);
        QCOMPARE(form.Timer1->Interval(), 18000000);
        QCOMPARE(form.Terminator->Interval(), 16000);
        // Startup does not show the window. The close tests call show() themselves.
        QVERIFY(!form.isVisible() && !form.TrayIcon1->isVisible());
    }

    void hideSwitchShowsTheTrayIconOnly()
    {
        // With the hide switch, the window stays hidden and only the tray icon appears.
        TMainForm &form = MakeForm(true);
        QVERIFY(form.Startup());
        QVERIFY(!form.isVisible());
        QVERIFY(form.TrayIcon1->isVisible());
        QCOMPARE(form.MsgBox->count(), 1);
    }

    void messageLogKeepsTheNewestLines()
    {
        TMainForm &form = MakeForm();
        // Appending MaxLogLines + 25 lines drops the oldest 25, "0" to "24". Item 0 becomes "25",
        // and the current item is the newest line, MaxLogLines + 24.
        for (int n = 0; n < TMainForm::MaxLogLines + 25; ++n)
            form.AppendLogLine(QString::number(n));
        QCOMPARE(form.MsgBox->count(), TMainForm::MaxLogLines);
        QCOMPARE(form.MsgBox->item(0)->text(), QStringLiteral("25"));
        QCOMPARE(form.MsgBox->currentItem()->text(), QString::number(TMainForm::MaxLogLines + 24));
    }

    void captionsAndAddressesFollowTheLanguage()
    {
        // No set.dat: the per-user value "fr" picks language 3.
        WriteFile(SandboxHome() + "/.config/Ostrivo/Ostrivo.conf", "[General]\nLanguage=fr\n");
        // A first entry followed by five language names, then one row per key: the key itself,
        // then four more columns. Only the fourth name's column, Français (index 3 counting from
        // zero), has a recognisable text, "FR " plus the key. Entries are joined by CRLF.
        QStringList table{"5", "English", "Русский", "Español", "Français", "Deutsch"};
        for (const QString key : {"Add Camera", "Messages", "Exit", "Ostrivo is started and configured",
                                  "Stop All Detectors && Timers"})
            table << key << "ru" << "es" << "FR " + key << "de";
        WriteFile(m_dir->path() + "/program/transl.dt", table.join("\r\n").toUtf8());

        TMainForm &form = MakeForm();
        QVERIFY(form.Startup());
        // Removed once startup has read it, so later tests in the same sandboxed home do not start
        // in French.
        QFile::remove(SandboxHome() + "/.config/Ostrivo/Ostrivo.conf");

        QCOMPARE(App().GlobalSettings.Language, 3);
        QCOMPARE(form.ToolButton10->text(), QStringLiteral("FR Add Camera"));
        QCOMPARE(form.ToolButton1->text(), QStringLiteral("Remove")); // not in the table
        // The header caption is translated and keeps its two leading spaces.
        QCOMPARE(form.MessagesHeader->text(), QStringLiteral("  FR Messages"));
        QCOMPARE(form.Exit1->text(), QStringLiteral("FR Exit"));
        QCOMPARE(form.Exit2->text(), QStringLiteral("FR Exit"));
        QCOMPARE(form.StopDetectorsTimers1->text(), QStringLiteral("FR Stop All Detectors && Timers"));
        QVERIFY(form.MsgBox->item(0)->text().endsWith(" - FR Ostrivo is started and configured"));
        // No French pages in this program folder: the English guide.
        QCOMPARE(App().HelpPage, GuidePage("en/index.html"));
        QCOMPARE(App().SupportPage, GuidePage("en/support.html"));

        const QList<QToolButton *> buttons = {form.ToolButton10, form.ToolButton1, form.ToolButton2,
                                              form.ToolButton3,  form.ToolButton4, form.ToolButton9,
                                              form.ToolButton5,  form.ToolButtonHelp};
        for (QToolButton *button : buttons) {
            // 92 x 60, widened only as far as a caption (with its drop-down arrow) needs, never cut.
            QCOMPARE(button->height(), 60);
            // For example, a caption whose hint is 110 pixels wide gives a 110-pixel button, while
            // any narrower hint leaves it at 92.
            QCOMPARE(button->width(), std::max(92, button->sizeHint().width()));
            QCOMPARE(button->iconSize(), QSize(32, 32));
        }
        // Thirteen layouts, growing by a column and then by a row, from 2 x 2 to 8 x 8.
        QCOMPARE(Texts(form.ToolButton9->menu()->actions()),
                 QStringList({"2 x 2", "3 x 2", "3 x 3", "4 x 3", "4 x 4", "5 x 4", "5 x 5", "6 x 5", "6 x 6",
                              "7 x 6", "7 x 7", "8 x 7", "8 x 8"}));
        QCOMPARE(Texts(form.StartWithAllCameras1->actions()),
                 QStringList({"Right Now", "After 30-second delay", "After 1-minute delay", "After 5-minute delay",
                              "After 10-minute delay", "After 30-minute delay"}));
    }

    void commandsReachTheirSubsystems()
    {
        TMainForm &form = MakeForm();
        RecordSteps(form);
        QVERIFY(form.Startup());
        m_steps.clear();
        // Action 3 is "After 5-minute delay", which reaches the cameras as a 300-second delay.
        // Action 12 on the next line is "8 x 8".
        form.StartWithAllCameras1->actions().at(3)->trigger();
        form.ToolButton9->menu()->actions().at(12)->trigger();
        form.Remove1->trigger();
        form.Edit1->trigger();
        form.NewCamera1->trigger();
        form.GeneralSettings1->trigger();
        form.StopDetectorsTimers1->trigger();
        QCOMPARE(m_steps, QStringList({"StartAllCameras 300", "ApplyLayout 8 8", "RemoveCamera", "EditCamera",
                                       "AddCamera", "GeneralSettings", "StopAllDetectors"}));

        // Both commands go through the prompts' URL opener, which the scripted prompts log with
        // the URL as the text.
        form.OstrivoHelp1->trigger();
        form.Support1->trigger();
        QCOMPARE(m_prompts->log.size(), 2);
        QCOMPARE(m_prompts->log[0].text, App().HelpPage);
        QCOMPARE(m_prompts->log[1].text, App().SupportPage);
    }

    void unreadableSettingsAnsweredYesEndsStartupWithoutWriting()
    {
        // The first 30 bytes of valid settings, so that loading them fails.
        const QByteArray cut = EncodeSettings(TGlobalSettings()).left(30);
        WriteFile(DataFolder() + "/set.dat", cut);
        WriteFile(CamDat(), "old camera list");
        // A Yes to the settings question ends start-up.
        m_prompts->answers = {true};
        TMainForm &form = MakeForm();
        RecordSteps(form);
        QSignalSpy ended(&form, &TMainForm::Ended);

        QVERIFY(!form.Startup());
        QCOMPARE(m_prompts->log.size(), 1);
        QVERIFY(m_prompts->log[0].text.contains("Could not load settings."));
        QVERIFY(m_steps.isEmpty()); // stopped before the grid and the cameras
        QVERIFY(!form.ReconnectTimer->Enabled());
        // Both files keep their old bytes, so a failed start-up overwrites nothing.
        QCOMPARE(ReadFile(DataFolder() + "/set.dat"), cut);
        QCOMPARE(ReadFile(CamDat()), QByteArray("old camera list"));
        // A failed start-up does not emit Ended.
        QCOMPARE(ended.count(), 0);
    }

    void missingDataFolderEndsStartup()
    {
        QDir(m_dir->path() + "/appdata").removeRecursively();
        // A file in place of the appdata folder makes the data folder impossible to create.
        WriteFile(m_dir->path() + "/appdata", "a file where the folder should be");
        TMainForm &form = MakeForm();
        QVERIFY(!form.Startup());
        QCOMPARE(m_prompts->log.size(), 1);
        QCOMPARE(m_prompts->log[0].text, "Could not create application directory:\n" + DataFolder());
        // Start-up stops before the tray icon is shown.
        QVERIFY(!form.TrayIcon1->isVisible());
    }

    void closeBoxWithoutTrayIconClosesWithoutQuestion()
    {
        TMainForm &form = MakeForm();
        QVERIFY(form.Startup());
        QSignalSpy ended(&form, &TMainForm::Ended);
        form.show();
        // Without the tray minimisation, closing asks nothing and runs the shutdown. That writes
        // the camera list, here empty.
        QVERIFY(form.close());
        QVERIFY(m_prompts->log.isEmpty());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
        QVERIFY(!QFile::exists(DataFolder() + "/set.dat")); // settings are not written at shutdown
    }

    void closeQuestionAfterTrayMinimization()
    {
        TMainForm &form = MakeForm();
        QVERIFY(form.Startup());
        QSignalSpy ended(&form, &TMainForm::Ended);
        form.show();
        // Minimising to the tray once is what makes the later close ask its question.
        form.MinimizeToTray1->trigger();
        QVERIFY(!form.isVisible() && form.TrayIcon1->isVisible());
        form.TrayMenu->actions().at(0)->trigger(); // "Open"
        QVERIFY(form.isVisible());

        // The first answer goes to the close below, and the second to the close after
        // OpenFromTray.
        m_prompts->answers = {true, false};
        // close() returns false because the close event is refused and the window goes back to the
        // tray.
        QVERIFY(!form.close()); // Yes: back to the tray
        QCOMPARE(m_prompts->log.size(), 1);
        QCOMPARE(m_prompts->log[0].kind, TPromptKind::Confirmation);
        QCOMPARE(m_prompts->log[0].text,
                 QStringLiteral("Minimize application to tray?\nClick \"Yes to hide, or \"No\" to close."));
        QVERIFY(!form.isVisible() && form.TrayIcon1->isVisible());
        // The refused close ran no shutdown, so no camera list was written.
        QVERIFY(!QFile::exists(CamDat()));
        QCOMPARE(ended.count(), 0);

        form.OpenFromTray();
        QVERIFY(form.close()); // No: the close goes on
        QCOMPARE(ended.count(), 1);
        QCOMPARE(m_prompts->log.size(), 2);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
    }

    // A desktop without a notification area: the window is minimised instead of hidden where nobody could
    // bring it back, closing asks nothing, and alarms count it as out of sight.
    void withoutANotificationAreaTheWindowIsNeverHidden()
    {
        // Hidden start requested, but no notification area.
        TMainForm &form = MakeForm(true, false);
        QVERIFY(form.Startup());
        QVERIFY(!form.TrayIcon1->isVisible());
        // The tray command is disabled when there is no notification area.
        QVERIFY(!form.MinimizeToTray1->isEnabled());
        form.show();
        QVERIFY(form.IsMainWindowShowing() && !form.IsTrayIconVisible());
        form.MinimizeToTray();
        QVERIFY(form.isVisible() && form.isMinimized() && !form.TrayIcon1->isVisible());
        QVERIFY(!form.IsMainWindowShowing() && form.IsTrayIconVisible());
        form.BringToFront();
        QVERIFY(form.isVisible() && !form.isMinimized());

        QSignalSpy ended(&form, &TMainForm::Ended);
        QVERIFY(form.close());
        QVERIFY(m_prompts->log.isEmpty());
        QCOMPARE(ended.count(), 1);
    }

    // Help with no browser to open it in: the guide is shown by the program, and its links lead on.
    void helpWithoutABrowserShowsTheGuideItself()
    {
        // PATH is saved and restored right after OpenUrl, so only this call runs without a
        // launcher.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");  // no xdg-open or other launcher
        TQtPrompts prompts;
        const QString index = TestBinDir() + "/help/en/index.html";
        QVERIFY(QFileInfo(index).isFile());
        // The query "?sms.html" on index.html selects the page that the built-in browser opens.
        prompts.OpenUrl(QUrl::fromLocalFile(index).toString() + "?sms.html");
        qputenv("PATH", path);
        THelpWindow *help = prompts.HelpWindow();
        QVERIFY(help && help->isVisible());
        QTextBrowser &browser = help->Browser();
        QCOMPARE(QFileInfo(browser.source().toLocalFile()).fileName(), QString("sms.html"));
        QVERIFY(help->windowTitle().endsWith(" - Ostrivo"));
        QVERIFY(!browser.toPlainText().isEmpty());

        // The first link of the page, taken with the keyboard as a user would click it.
        const QUrl before = browser.source();
        browser.setFocus();
        // Tab moves the focus to the first link, and Return follows it. QTRY_VERIFY waits until
        // the source has changed.
        QTest::keyClick(&browser, Qt::Key_Tab);
        QTest::keyClick(&browser, Qt::Key_Return);
        QTRY_VERIFY(browser.source() != before);
        QVERIFY(browser.source().isLocalFile());
        QVERIFY(QFileInfo(browser.source().toLocalFile()).isFile());
        // The test owns the help window it took from the prompts and deletes it here.
        delete help;
    }

    void systemTerminationWhileShownInTrayDoesNotAsk()
    {
        TMainForm &form = MakeForm(true);
        QVERIFY(form.Startup());
        QSignalSpy ended(&form, &TMainForm::Ended);
        form.show(); // shown from the tray, icon stays visible
        // A system request closes without the tray question, even with the tray icon visible, and
        // still writes the camera list.
        form.SystemCloseRequest();
        QVERIFY(m_prompts->log.isEmpty());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
    }

    void systemTerminationEndsOpenDialogsFirst()
    {
        TMainForm &form = MakeForm();
        QVERIFY(form.Startup());
        QSignalSpy ended(&form, &TMainForm::Ended);
        // The request is queued so that it arrives while the dialog's own loop is running.
        QTimer::singleShot(0, &form, &TMainForm::SystemCloseRequest);
        QDialog dialog(&form);
        // The dialog ends rejected when the shutdown starts.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(ended.count(), 0); // not inside the dialog's loop
        // Ended only comes once exec has returned and the outer loop runs again. QTRY_COMPARE
        // waits for it.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
    }

    void exitSkipsQuestionAndShutdown()
    {
        TMainForm &form = MakeForm(true);
        RecordSteps(form);
        QVERIFY(form.Startup());
        m_steps.clear();
        QSignalSpy ended(&form, &TMainForm::Ended);
        form.show();
        // Exit sets QuitImmediately and ends the program with no question and no shutdown steps,
        // so no camera list is written.
        form.Exit1->trigger();
        QVERIFY(App().QuitImmediately);
        QVERIFY(m_prompts->log.isEmpty());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(CamDat()));
        QVERIFY(m_steps.isEmpty());
    }

    void restartAnswerClosesByTheOrdinaryPath()
    {
        TMainForm &form = MakeForm();
        QVERIFY(form.Startup());
        QSignalSpy ended(&form, &TMainForm::Ended);
        // The Yes below answers the restart question that ReportError asks when its second
        // argument is true.
        m_prompts->answers = {true};
        ReportError("Something broke", true);
        // The operation that reported the error finishes first; the close follows from the event loop.
        QCOMPARE(ended.count(), 0);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
    }

    void shutdownDrainsRunningHandlersBeforeReleasing()
    {
        TMainForm &form = MakeForm();
        RecordSteps(form);
        QVERIFY(form.Startup());
        m_steps.clear();
        QPointer<QWidget> grid = form.CameraGridWidget();

        auto camera = std::make_unique<TCamera>();
        camera->CustomTitle = "Door";
        // Every timer slot of the camera gets a TTimer(1000, true). The QPointer on the next line
        // shows whether they are freed.
        for (TCameraTimer *slot : camera->TimerSlots())
            *slot = std::make_unique<TTimer>(1000, true);
        QPointer<TTimer> detection = camera->DetectionTriggerTimer.get();
        // The reference stays valid after the move, since the unique_ptr changes owner while the
        // camera object stays where it is.
        TCamera &door = *camera;
        App().Cameras.push_back(std::move(camera));

        // Work still in progress when the close comes: it ends a little later, from the event loop.
        form.ReconnectTimer->Tag = 1;
        // A non-zero Tag marks a handler as still running, and the shutdown waits until it is back
        // to 0.
        door.Email_Timer->Tag = 1;
        // At 100 ms, this records whether the camera timers were still enabled when the
        // reconnection work ended.
        QTimer::singleShot(100, [&] {
            // The reconnection drain comes before the cameras' timers are touched.
            m_steps << (door.Snapshot_Timer->Enabled() ? "reconnect work done" : "camera timers stopped too early");
            form.ReconnectTimer->Tag = 0;
        });
        // The e-mail work ends later, at 200 ms, so the drains appear in the order they finish.
        QTimer::singleShot(200, [&] {
            m_steps << "email work done";
            door.Email_Timer->Tag = 0;
        });
        bool savedWhileShuttingDown = false;
        // The hook runs at SaveCameras: it checks that the save happens during the shutdown with
        // the window already hidden, and calls the reconnection handler to show that the handler
        // does nothing then.
        m_recorder->OnStep = [&](const QString &step) {
            if (step != "SaveCameras")
                return;
            savedWhileShuttingDown = IsShuttingDown() && !form.isVisible();
            form.ReconnectTimerOnTimer(); // handlers stay idle while shutting down: no "ReconnectOnTimer" step
        };

        form.show();
        QVERIFY(form.close());
        // The save and the audio stop come first, then both drains, and only then are the camera,
        // catalogue, grid and mail components released.
        QCOMPARE(m_steps, QStringList({"SaveCameras", "StopAudioPlayer", "reconnect work done", "email work done",
                                       "ReleaseCamera Door", "ReleaseCatalogue", "ReleaseCameraGrid",
                                       "ReleaseMailComponents"}));
        QVERIFY(savedWhileShuttingDown);
        QVERIFY(App().Cameras.empty());
        // The camera's timers were deleted with it, and the grid widget is gone too.
        QVERIFY(detection.isNull()); // the camera's timers were freed
        QVERIFY(grid.isNull());
        // The program has ended: the marker stays, so that nothing saves or starts after it.
        QVERIFY(!form.Terminator->Enabled() && IsShuttingDown());
        // The shutdown stops the reconnection timer.
        QVERIFY(!form.ReconnectTimer->Enabled());
        QVERIFY(form.SMSCommanderTimer->Enabled()); // not stopped by the shutdown
        // No busy cursor is left behind.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void terminatorEndsAWaitThatCannotFinish()
    {
        TMainForm &form = MakeForm();
        RecordSteps(form);
        QVERIFY(form.Startup());
        m_steps.clear();
        QSignalSpy ended(&form, &TMainForm::Ended);
        // A handler that only returns once the shutdown returns (it waits in a nested loop under it).
        form.ReconnectTimer->Tag = 1;
        // Firing the terminator at 100 ms is what ends the wait that would otherwise never finish.
        QTimer::singleShot(100, &form, &TMainForm::TerminatorOnTimer);
        QElapsedTimer clock;
        clock.start();
        form.SystemCloseRequest();
        // The close returns well before the 5 s limit, while the handler is still busy.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ReadFile(CamDat()), EmptyCameraList);
        // Nothing released under the busy handler.
        QCOMPARE(m_steps, QStringList({"SaveCameras", "StopAudioPlayer"}));
        // Cleared so the handler no longer counts as busy when cleanup destroys the form.
        form.ReconnectTimer->Tag = 0;
    }
};

OSTRIVO_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
