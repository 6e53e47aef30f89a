// The general settings dialog and the applying of its values: every field, Cancel, the language change
// with its restart question, the reserved command words, the enabling rules, the folder and help buttons,
// "Test Connection" off the user-interface thread, and the layout in every language.
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "core/settingsfile.h"
#include "core/timer.h"
#include "core/translation.h"
#include "platform/autostart.h"
#include "platform/folders.h"
#include "settingsdialog/settings.h"
#include "settingsdialog/settingscommands.h"
#include "smscontrol/allowedsenders.h"
#include "runtime/runtimeservices.h"
#include "testpaths.h"

#include "freshservices.h"
#include "sandboxhome.h"
#include "scriptedprompts.h"
#include "smsgatewayprocess.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

// Camera-lifetime stub that only counts how often text overlays are refreshed, so a test can see
// whether applying settings redrew them.
struct TOverlayCounter : ICameraLifetime
{
    int overlays = 0;
    QWidget *CreateCameraGrid(QWidget *) override { return nullptr; }
    void LoadCameras() override {}
    void SaveCameras() override {}
    void UpdateTextOverlays() override { ++overlays; }
    void ReleaseCamera(TCamera &) override {}
    void ReleaseCameraGrid() override {}
    void ReconnectOnTimer() override {}
    void FullScreen() override {}
    void NextLayout() override {}
    void ApplyLayout(int, int) override {}
};

class TTestSettingsCommands : public TSettingsCommands
{
public:
    using TSettingsCommands::TSettingsCommands;
    int restarts = 0;
    bool restartWorks = true;

protected:
    // Counts each restart request and reports success or failure as the test chooses, without
    // starting a process.
    bool StartNewInstance() override { return ++restarts, restartWorks; }
};

// The log lines (category ostrivo.log) without their date and time.
QStringList g_log;
// Keeps only messages of the ostrivo.log category and drops everything up to the first " - ", so
// comparisons ignore the time stamp.
void CaptureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "ostrivo.log") == 0)
        g_log << message.mid(message.indexOf(" - ") + 3);
}

QByteArray FileContent(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which then fails the checks that expect
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

    TFreshServices<TRuntimeServices> m_services;

    // Parent for the dialog and the commands object; never shown itself.
    QWidget window;
    // Starts as a 3000 ms enabled timer; init resets both values because tests change them through
    // the dialog.
    TTimer reconnectTimer{3000, true};
    TOverlayCounter cameras;
    // Recreated in init after the prompts, and destroyed first in cleanup.
    std::unique_ptr<TTestSettingsCommands> commands;
    std::unique_ptr<TScriptedPrompts> prompts;
    QString dataFolder;
    TSMSGateway gateway; // the account "owner" / "k3y", answering after a delay

    // Opens the dialog through the main window's operation; edit runs while it is shown, then closes it.
    void Open(const std::function<void(TGenSettingsForm &)> &edit)
    {
        bool ran = false;
        // Queued before the dialog is opened: ToolButton5Click does not return while the form is
        // shown, so this runs inside its event loop. If edit leaves the form open, Cancel closes
        // it so ToolButton5Click can return.
        QTimer::singleShot(0, &window, [&] {
            TGenSettingsForm &form = commands->Form();
            QVERIFY(form.isVisible());
            edit(form);
            ran = true;
            if (form.isVisible())
                form.CancelButton->click();
        });
        commands->ToolButton5Click();
        // Proves the dialog was really shown and the edit ran before the operation returned.
        QVERIFY(ran);
    }

    static void SetCommand(TGenSettingsForm &form, int row, const QString &word)
    {
        // Column 1 holds the editable command word; column 0 is read-only (see
        // reservedCommandWordsAreRefused).
        form.CommandTable->item(row, 1)->setText(word);
    }

private slots:
    void initTestCase()
    {
        // Installed once for all tests; g_log is cleared in init.
        qInstallMessageHandler(CaptureLog);
        // One gateway process serves every test with the account "owner" and key "k3y".
        QVERIFY(gateway.Start({"--user", "owner", "--key", "k3y"}));
        Services().ProgramFolder = TestBinDir(); // where the SMS library is
    }

    void init()
    {
        // Each test begins with fresh services, an empty data folder, default settings, no allowed
        // senders and no autostart entry.
        m_services.Renew();
        dataFolder = SandboxHome() + "/data";
        QDir(dataFolder).removeRecursively();
        QVERIFY(QDir().mkpath(dataFolder));
        App().DataFolder = dataFolder;
        App().DefaultOutputFolder = dataFolder + "/snapshots_video";
        App().HelpPage = "https://ostrivo.example/go/manual/ostrivo/";
        SetDefaultSettings();
        QVERIFY(SetAllowedSMSSenders({}));
        platform::RemoveRunAtLogon(ApplicationTitle);
        reconnectTimer.SetInterval(3000);
        reconnectTimer.SetEnabled(true);
        cameras.overlays = 0;
        // Fresh scripted prompts, so answers and folder choices queued by one test never reach
        // another.
        prompts = std::make_unique<TScriptedPrompts>();
        commands = std::make_unique<TTestSettingsCommands>(window, reconnectTimer, cameras);
        g_log.clear();
    }
    void cleanup()
    {
        commands.reset();
        prompts.reset();
        m_services.End();
    }

    // Changes every field, presses OK, and then checks the settings, the saved file, the autostart
    // entry, the sender list, the timer, the overlays and the log.
    void okAppliesEveryValueInOrder()
    {
        const QString folder = SandboxHome() + "/elsewhere";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(App().DefaultOutputFolder));
        // An old recording in the new folder: the housekeeping after OK runs on the new values.
        const QString old = folder + "/Cam_000001.avi";
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
        file.close();
        // The next folder dialog answers with this folder.
        prompts->folders << folder;

        Open([&](TGenSettingsForm &form) {
            form.SelectFolderButton->click();
            QCOMPARE(form.AutostartCheck->text(), QString("Run Ostrivo when I log in"));
            form.AutostartCheck->click();
            // This desktop (offscreen) has no notification area: the option says why it is unavailable.
            QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
            QVERIFY(!form.HideToTrayCheck->isEnabled());
            QVERIFY(form.NoTrayLabel->isVisibleTo(&form));
            QCOMPARE(form.NoTrayLabel->text(), QString("(not available: this desktop has no notification area)"));
            form.HideToTrayCheck->setChecked(false);
            form.MaximizeCheck->setChecked(true);
            form.ReconnectSpin->setValue(45);
            form.AutoDeleteSpin->setValue(2);
            form.DateTimeOverlayCheck->setChecked(false);
            form.TitleOverlayCheck->setChecked(true);
            form.DelaySpin->setValue(0);
            form.SMSControlCheck->click();
            form.UsernameEdit->setText("owner");
            form.APIKeyEdit->setText("k3y");
            SetCommand(form, 0, " Aus ");
            SetCommand(form, 1, "");
            SetCommand(form, 2, "Zustand");
            SetCommand(form, 3, "Foto");
            // Spaces, semicolons and commas separate the senders; each is trimmed and the trailing
            // empty item dropped, giving the two senders checked below.
            form.AllowedSendersEdit->setText(" +49 170 1234567 ; 0044 20 ,");
            form.OKButton->click();
        });

        const TGlobalSettings &s = App().GlobalSettings;
        QCOMPARE(s.OutputFolderForVideosAndSnapshots, folder);
        QVERIFY(s.AutostartWithWindows && !s.HideToTrayOnAutostart && s.MaximizeAppOnDetection);
        QCOMPARE(s.ReconnectionInterval_sec, 45);
        QCOMPARE(s.AutoDeleteOlderThen_Days, 2);
        QVERIFY(!s.DateTimeOverlay && s.CameraTitleOverlay);
        QCOMPARE(s.DelayBetweenEmailsAndSMS_min, 0);
        QVERIFY(s.SMS_ControlEnabled);
        QCOMPARE(s.SMS_Username, QString("owner"));
        QCOMPARE(s.SMS_APIKey, QString("k3y"));
        QCOMPARE(s.SMS_Command_DisableDetection, QString(" Aus ")); // exactly as typed
        QCOMPARE(s.SMS_Command_EnableDetection, QString());
        QCOMPARE(s.SMS_Command_CheckStatus, QString("Zustand"));
        QCOMPARE(s.SMS_Command_MakeSnapshot, QString("Foto"));

        QTRY_VERIFY(!QFile::exists(old)); // housekeeping ran (in the background) with the new folder and days
        QVERIFY(reconnectTimer.Enabled());
        // 45 s in the dialog becomes 45000 ms on the timer.
        QCOMPARE(reconnectTimer.Interval(), 45000);
        QVERIFY(FileContent(platform::RunAtLogonLocation(ApplicationTitle)).contains("Exec="));
        // Hide-to-tray was unchecked, so the autostart entry has no /hide argument.
        QVERIFY(!FileContent(platform::RunAtLogonLocation(ApplicationTitle)).contains("/hide"));
        TGlobalSettings stored;
        QVERIFY(DecodeSettings(FileContent(SettingsFilePath()), stored));
        // The file written on OK decodes to exactly the settings in memory.
        QCOMPARE(stored, s);
        QCOMPARE(AllowedSMSSenders(), (QStringList{"+49 170 1234567", "0044 20"}));
        // One overlay refresh for one OK.
        QCOMPARE(cameras.overlays, 1);
        for (const TScriptedPrompts::Entry &entry : prompts->log)
            QVERIFY2(entry.call != "Ask", "no restart question without a language change");
        QCOMPARE(g_log, QStringList{"General settings are changed."});
        QCOMPARE(commands->restarts, 0);
    }

    void cancelChangesNothing()
    {
        // A non-empty sender list, so clearing the field in the dialog would show if Cancel
        // applied it.
        QVERIFY(SetAllowedSMSSenders({"+1 555"}));
        const TGlobalSettings before = App().GlobalSettings;
        prompts->folders << SandboxHome();
        bool closed = false;
        Open([&](TGenSettingsForm &form) {
            form.SelectFolderButton->click();
            form.LanguageBox->setCurrentIndex(4);
            form.AutostartCheck->click();
            form.ReconnectCheck->setChecked(false);
            form.ReconnectSpin->setValue(99);
            form.SMSControlCheck->click();
            form.UsernameEdit->setText("x");
            SetCommand(form, 0, "AUS");
            form.AllowedSendersEdit->clear();
            form.CancelButton->click();
            closed = !form.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(App().GlobalSettings, before);
        // Cancel writes no settings file and no autostart entry.
        QVERIFY(!QFile::exists(SettingsFilePath()));
        QVERIFY(!QFile::exists(platform::RunAtLogonLocation(ApplicationTitle)));
        QVERIFY(reconnectTimer.Enabled());
        QCOMPARE(reconnectTimer.Interval(), 3000);
        QCOMPARE(AllowedSMSSenders(), QStringList{"+1 555"});
        QCOMPARE(cameras.overlays, 0);
        QVERIFY(g_log.isEmpty());

        // The window's close box is a Cancel as well; the dialog shows the stored values again next time.
        Open([&](TGenSettingsForm &form) {
            // Row 0 still shows the default "OFF", not the "AUS" typed before Cancel.
            QCOMPARE(form.CommandTable->item(0, 1)->text(), QString("OFF"));
            QCOMPARE(form.LanguageBox->currentIndex(), 0);
            QCOMPARE(form.AllowedSendersEdit->text(), QString("+1 555"));
            form.AutostartCheck->click();
            // Closing the window discards the clicked autostart change just as Cancel does.
            form.close();
        });
        QCOMPARE(App().GlobalSettings, before);
    }

    void languageChangeAsksToRestart_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("restartWorks");
        QTest::newRow("No keeps running") << false << true;
        QTest::newRow("Yes restarts") << true << true;
        // The restart is attempted but fails.
        QTest::newRow("a failed restart keeps running") << true << false;
    }
    void languageChangeAsksToRestart()
    {
        QFETCH(bool, yes);
        QFETCH(bool, restartWorks);
        commands->restartWorks = restartWorks;
        // The scripted answer to the restart question.
        prompts->answers << yes;
        Open([](TGenSettingsForm &form) {
            form.LanguageBox->setCurrentIndex(4);
            form.OKButton->click();
        });
        QCOMPARE(App().GlobalSettings.Language, 4);
        TGlobalSettings stored;
        QVERIFY(DecodeSettings(FileContent(SettingsFilePath()), stored));
        // The new language is saved before the question, whatever the answer.
        QCOMPARE(stored.Language, 4);
        // A failed restart adds a second message after the question.
        QCOMPARE(prompts->log.size(), restartWorks ? 1 : 2);
        QCOMPARE(prompts->log[0].call, QString("Ask"));
        QCOMPARE(prompts->log[0].text,
                 QString("In order to change the language the program should be restarted.\nRestart it now?"));
        if (!restartWorks)
            QCOMPARE(prompts->log[1].text,
                     QString("Ostrivo could not be restarted. The new language is used from the next start."));
        QCOMPARE(commands->restarts, yes ? 1 : 0);
        // The program quits only after Yes and a restart that worked.
        QCOMPARE(App().QuitImmediately, yes && restartWorks);
        QCOMPARE(g_log, QStringList{"General settings are changed."}); // also after a restart request
    }

    void reservedCommandWordsAreRefused()
    {
        Open([&](TGenSettingsForm &form) {
            // Surrounding spaces are ignored and case does not matter: " Stop " counts as STOP, so
            // the cell is emptied and a warning shown.
            SetCommand(form, 1, " Stop ");
            QCOMPARE(form.CommandTable->item(1, 1)->text(), QString());
            QCOMPARE(prompts->log.size(), 1);
            QCOMPARE(prompts->log[0].kind, TPromptKind::Warning);
            QVERIFY(prompts->log[0].text.startsWith("You cannot use the commands \"STOP\""));
            // Words that only contain or start with a reserved word are accepted, and so is "OFF",
            // although row 0 holds it too.
            for (const QString word : {"stopped", "ends", "OFF"}) {
                SetCommand(form, 2, word);
                QCOMPARE(form.CommandTable->item(2, 1)->text(), word);
            }
            // Each of these is refused in any case; with the first refusal that makes six
            // warnings.
            for (const QString word : {"STOPALL", "unsubscribe", "Quit", "cancel", "END"}) {
                SetCommand(form, 3, word);
                QCOMPARE(form.CommandTable->item(3, 1)->text(), QString());
            }
            QCOMPARE(prompts->log.size(), 6);
            QCOMPARE(form.CommandTable->item(0, 1)->text(), QString("OFF")); // other rows untouched
            // The command-name column cannot be edited.
            QVERIFY(!(form.CommandTable->item(0, 0)->flags() & Qt::ItemIsEditable));
        });
    }

    void enablingRules()
    {
        App().GlobalSettings.SMS_Username = "owner";
        Open([&](TGenSettingsForm &form) {
            // Autostart is off by default, and hide-to-tray is disabled while it is off.
            QVERIFY(!form.AutostartCheck->isChecked() && !form.HideToTrayCheck->isEnabled());
            form.AutostartCheck->click();
            // Enabled by the autostart where the desktop has a notification area (offscreen has none).
            QCOMPARE(form.HideToTrayCheck->isEnabled(), QSystemTrayIcon::isSystemTrayAvailable());
            QVERIFY(!form.SMSControlCheck->isChecked());
            // With SMS control off, every SMS field, the table and the test button are disabled,
            // but help stays available.
            for (QWidget *w : std::initializer_list<QWidget *>{form.UsernameEdit, form.APIKeyEdit, form.CommandTable,
                                                               form.TestConnectionButton, form.FormatLabel,
                                                               form.AllowedSendersEdit})
                QVERIFY(!w->isEnabled());
            QVERIFY(form.HelpButton->isEnabled());
            form.SMSControlCheck->click();
            QVERIFY(form.CommandTable->isEnabled() && form.TestConnectionButton->isEnabled());
            form.SMSControlCheck->click();
            form.OKButton->click();
        });
        // Disabled controls keep their values and write them back.
        QCOMPARE(App().GlobalSettings.SMS_Username, QString("owner"));
        QCOMPARE(App().GlobalSettings.SMS_Command_DisableDetection, QString("OFF"));
    }

    void folderAndHelpButtons()
    {
        const QString stored = App().GlobalSettings.OutputFolderForVideosAndSnapshots;
        Open([&](TGenSettingsForm &form) {
            // No folder is queued in the prompts, so the choice counts as cancelled.
            form.SelectFolderButton->click(); // cancelled choice: the field stays
            QCOMPARE(form.OutputFolderEdit->text(), stored);
            QCOMPARE(prompts->log.last().title, QString("Select output directory"));
            // The picker is opened at the stored folder.
            QCOMPARE(prompts->log.last().text, stored);
            form.OpenFolderButton->click();
            QCOMPARE(prompts->log.last().call, QString("OpenUrl"));
            // The folder is opened as a local file URL.
            QCOMPARE(QUrl(prompts->log.last().text).toLocalFile(), stored);
            form.HelpButton->click();
            // Help opens the configured help page with "?smscommands.html" added.
            QCOMPARE(prompts->log.last().text, QString("https://ostrivo.example/go/manual/ostrivo/?smscommands.html"));
        });
        QCOMPARE(App().GlobalSettings.OutputFolderForVideosAndSnapshots, stored);
    }

    // The account is asked on a worker through the real library: the window stays responsive, the test
    // cannot be started twice, and an inbound command waiting at the gateway is not consumed.
    void testConnection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right key") << "k3y" << int(TPromptKind::Information) << "Connected successfully!";
        QTest::newRow("wrong key") << "nope" << int(TPromptKind::Error)
                                   << "Failed to connect to your account on TextMagic, and to receive inbound sms. "
                                      "Invalid username or API key";
    }
    void testConnection()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        // Each row starts from a clean gateway with one inbound command queued and replies delayed
        // by 1500 ms.
        gateway.Reset();
        gateway.QueueInbound({QJsonObject{{"text", "OFF"}, {"sender", "491701234567"}}});
        gateway.SetMode({{"delayMs", 1500}});
        // A standalone form, not opened through the commands object, so OK never runs and nothing
        // is saved.
        TGenSettingsForm form;
        form.LoadFrom(App().GlobalSettings, {});
        form.show();
        form.SMSControlCheck->click();
        form.UsernameEdit->setText("owner");
        form.APIKeyEdit->setText(key);
        QElapsedTimer clock;
        clock.start();
        form.TestConnectionButton->click();
        // The click returns in under 500 ms, well before the 1500 ms reply, so the request does
        // not block this thread.
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(form.IsTestingConnection() && !form.TestConnectionButton->isEnabled());
        // A wait cursor is shown while the test runs; it is removed once the result arrives.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // A second click while the first test waits must not start another request: only one
        // account request is counted below.
        form.TestConnectionButton->click(); // refused while the first one waits
        bool eventsServed = false;
        QTimer::singleShot(100, [&] { eventsServed = true; });
        // A timer firing during the wait shows the event loop still runs.
        QTRY_VERIFY_WITH_TIMEOUT(eventsServed, 1000);
        QVERIFY(form.IsTestingConnection() && prompts->log.isEmpty());

        // Generous timeout for the delayed reply through the real library.
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsTestingConnection(), 15000);
        QVERIFY(form.TestConnectionButton->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(prompts->log.size(), 1);
        QCOMPARE(int(prompts->log[0].kind), kind);
        QCOMPARE(prompts->log[0].text, shown);
        // The test only asks the account; the queued inbound command is left at the gateway.
        QCOMPARE(gateway.Inbound().size(), 1); // the waiting command is still there
        int accountRequests = 0;
        for (const QJsonValue &request : gateway.Requests())
            accountRequests += request["path"].toString().startsWith("/api/v2/user");
        QCOMPARE(accountRequests, 1);
        QCOMPARE(App().GlobalSettings.SMS_Username, QString()); // nothing saved
    }

    // In every language each caption fits its control and no two controls of a page overlap. With
    // OSTRIVO_SHOTS set, the pages are saved there as pictures.
    void everyLanguageFits()
    {
        // Loads the real translations; without them each language would show the same captions.
        LoadTranslationTable(SourceTreeFile(QStringLiteral("data/transl.dt")));
        QVERIFY(!TranslationTable().IsEmpty());
        const QString shots = qEnvironmentVariable("OSTRIVO_SHOTS");
        // Languages 0 to 4, the same five as LanguageCode names in the messages.
        for (int language = 0; language < 5; ++language) {
            App().GlobalSettings.Language = language;
            // SMS control on and fields filled, so every control is enabled and its real text is
            // measured.
            App().GlobalSettings.SMS_ControlEnabled = true;
            App().GlobalSettings.SMS_Username = "owner";
            App().GlobalSettings.SMS_APIKey = "9f8e7d6c5b4a";
            TGenSettingsForm form(&window);
            form.LoadFrom(App().GlobalSettings, {"+49 170 1234567"});
            form.show();
            // Offscreen platforms may never report the window as exposed; the checks still run on
            // their geometry.
            QVERIFY(QTest::qWaitForWindowExposed(&form) || QGuiApplication::platformName() == "offscreen");
            for (int page = 0; page < 2; ++page) {
                form.PageControl1->setCurrentIndex(page);
                QCoreApplication::processEvents();
                QWidget *current = form.PageControl1->currentWidget();
                QList<QWidget *> shownControls;
                for (QWidget *w : current->findChildren<QWidget *>()) {
                    // Only visible controls placed directly on the page are measured; their
                    // children are checked through them.
                    if (!w->isVisible() || w->parentWidget() != current)
                        continue;
                    shownControls << w;
                    const QString what = QString("%1 page %2: %3 \"%4\"")
                                             .arg(LanguageCode(language)).arg(page).arg(w->metaObject()->className(),
                                                                                       w->property("text").toString());
                    // A word-wrapped label must be tall enough for its width; other labels and
                    // buttons must be as wide as their size hint.
                    if (qobject_cast<QLabel *>(w) && qobject_cast<QLabel *>(w)->wordWrap())
                        QVERIFY2(w->height() >= w->heightForWidth(w->width()), qPrintable(what + " is cut off"));
                    else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w))
                        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what + " is cut off"));
                }
                // Comparing pointers checks each pair once and skips a control against itself.
                for (QWidget *a : shownControls)
                    for (QWidget *b : shownControls)
                        if (a < b)
                            QVERIFY2(!a->geometry().intersects(b->geometry()),
                                     qPrintable(QString("%1 page %2: %3 overlaps %4")
                                                    .arg(LanguageCode(language)).arg(page)
                                                    .arg(a->property("text").toString(), b->property("text").toString())));
                if (!shots.isEmpty())
                    form.grab().save(QString("%1/settings-%2-page%3.png").arg(shots, LanguageCode(language)).arg(page + 1));
            }
            // The dialog must fit a 1280x800 screen in every language.
            QVERIFY(form.width() <= 1280 && form.height() <= 800);
        }
    }
};

OSTRIVO_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
