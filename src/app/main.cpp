// Process entry: the application object, the process-wide services, the main window (whose start-up
// sequence runs here), the system's termination requests, and the event loop.
#include "cameradialog/addressrefresh.h"
#include "core/freedmemoryreturn.h"
#include "core/main.h"
#include "core/startup.h"
#include "mainwindow/cameralistcommands.h"
#include "mainwindow/camerawiring.h"
#include "mainwindow/mainform.h"
#include "mainwindow/monitoringwiring.h"
#include "mainwindow/qtprompts.h"
#include "notify/alertsenders.h"
#include "notify/mailservice.h"
#include "platform/folders.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"
#include "runtime/componentports.h"
#include "runtime/framestats.h"
#include "runtime/runtimeservices.h"
#include "settingsdialog/settingscommands.h"
#include "smscontrol/smscontrol.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(OSTRIVO_VERSION));
    // The window may hide in the notification area; the program ends only when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    // One running copy per user: a second start brings the first to the front (with -hide it leaves it as
    // it is) and ends; the copy that a change of language starts (-replace) waits for this one to end.
    const bool hide = HasHideSwitch(QApplication::arguments());
    platform::TSingleInstance instance(platform::AppDataFolder());
    constexpr int ReplaceWaitMs = 30000;
    if (!instance.Claim(hide ? QByteArray() : QByteArrayLiteral("show"),
                        HasReplaceSwitch(QApplication::arguments()) ? ReplaceWaitMs : 0))
        return 0;

    // The composition root: everything process-wide lives in it, from before the window until after it
    // (declared first, destroyed last). Every implementation the runtime calls through is installed in
    // this block; start-up refuses to run when one is missing (TRuntimeServices::Missing).
    TRuntimeServices services;
    TQtPrompts prompts;                                      // the prompts a user answers: message boxes
    services.Core().Prompts = &prompts;
    services.Mail = std::make_unique<TMailService>();        // alert, snapshot and test emails
    services.AlertSenders = std::make_unique<TAlertSenders>(); // a camera's due alert email and SMS
    services.LocalNetworkSearch = std::make_unique<TCameraAddressRefresh>(); // down cameras' addresses
    TComponentControlResolver controls;                      // a camera's capture component as its control
    services.ControlResolver = &controls;

    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    TMainForm form(TMainFormOptions{hide, QString(), tray});
    services.Core().WindowSink = &form;                      // log lines, balloons and captions go to it
    TCameraWiring cameras(form);
    services.ViewPlacer = &cameras;                          // camera views go into its grid
    TMonitoringWiring monitoring(form);
    services.Window = &monitoring.RuntimeWindow();           // the main window as the runtime sees it
    services.SirenPlayer = &monitoring.SirenPlayer();        // the window's hidden player
    TSMSControl smsControl;
    TSettingsCommands settings(form, *form.ReconnectTimer, cameras);
    TCameraListCommands cameraList(form, cameras, settings);
    form.Plug({cameras, cameraList, monitoring, settings, smsControl, *services.Mail});
    instance.OnMessage = [&form](const QByteArray &message) {
        if (message == "show")
            form.BringToFront();
    };
    QObject::connect(&form, &TMainForm::Ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Installed before start-up so that a request arriving meanwhile is served once the loop runs.
    platform::InstallTerminationHandler([&form] { form.SystemCloseRequest(); });

    if (services.RefuseIfIncomplete())
        return 1;
    const TFreedMemoryReturn freedMemory;  // resident memory follows what is really held
    const auto frameStats = StartFrameStatsIfEnabled();
    if (!form.Startup())
        return 0;
    if (!hide)
        form.showMaximized();
    else if (!tray)
        form.showMinimized();  // hidden in a notification area the desktop lacks, it could never come back
    return app.exec();
}
