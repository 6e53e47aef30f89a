/*
 * Builds the main window: toolbar buttons with drop-down menus, a menu bar, a tray icon and a
 * vertical splitter with a black camera area above a message list. Startup runs the loading steps
 * in order; while m_starting is set, any close request only raises m_startupAborted, which Startup
 * checks after the longer steps. Commands forward to the plugged subsystems. Every close path ends
 * in RequestClose, which the m_starting, m_closing and m_ended flags keep from running twice.
 * RequestClose may offer the tray, then saves and releases everything. Terminator is enabled
 * around that sequence, and its tick makes the next termination check throw. Timer handlers run
 * under a busy guard on the timer's Tag, and the window also serves as the log, visibility and
 * balloon sink.
 */
#include "mainwindow/mainform.h"

#include "core/cameratimers.h"
#include "core/clock.h"
#include "core/gridrules.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "core/settingsfile.h"
#include "core/startup.h"
#include "core/timer.h"
#include "core/translation.h"
#include "mainwindow/aboutbox.h"
#include "platform/desktopnotification.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Starting height of the message area; the camera area gets the rest, and on every resize only the
// camera area stretches.
constexpr int MessageAreaHeight = 117;
constexpr int MessageHeaderHeight = 16;
constexpr int MessageRowHeight = 24;
// Minimum size of a toolbar button; SetCaptions widens a button beyond this width when its
// translated caption needs more.
constexpr int ToolButtonWidth = 92;
constexpr int ToolButtonHeight = 60;

// Thrown inside the shutdown sequence when termination was requested while a drain was still waiting:
// what a busy handler may still use is then left alone.
struct TTerminationRequested
{
};

// Called between release steps; the throw unwinds to the catch in RunShutdownSequence, so every
// step still to come is skipped.
void StopIfTerminationRequested()
{
    if (TerminationRequested())
        throw TTerminationRequested();
}

// The picture used for the window and the tray when the program's icons folder has none.
QIcon FallbackApplicationIcon()
{
    // Drawn on a transparent 32 x 32 canvas: a rounded blue rectangle with a white disc, and a
    // dark smaller disc at the same centre.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2b, 0x4c, 0x7e));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 7, 28, 20, 4, 4);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 17), 7, 7);
    painter.setBrush(QColor(0x10, 0x10, 0x10));
    painter.drawEllipse(QPointF(16, 17), 4, 4);
    return QIcon(pixmap);
}

// Error maps to Qt's Critical; None and any unlisted value leave the switch and give NoIcon.
QSystemTrayIcon::MessageIcon TrayIcon(TBalloonIcon icon)
{
    switch (icon) {
    case TBalloonIcon::Information: return QSystemTrayIcon::Information;
    case TBalloonIcon::Warning: return QSystemTrayIcon::Warning;
    case TBalloonIcon::Error: return QSystemTrayIcon::Critical;
    case TBalloonIcon::None: break;
    }
    return QSystemTrayIcon::NoIcon;
}

} // namespace

TMainForm::TMainForm(const TMainFormOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options)
{
    // Terminator is enabled only inside RunShutdownSequence. ReconnectTimer and SMSCommanderTimer
    // are enabled at the end of a successful Startup.
    Terminator = new TTimer(16000, false, this);
    Timer1 = new TTimer(18000000, true, this);
    ReconnectTimer = new TTimer(3000, false, this);
    SMSCommanderTimer = new TTimer(30000, false, this);
    Terminator->OnTimer = [this](TTimer *) { TerminatorOnTimer(); };
    Timer1->OnTimer = [this](TTimer *) { Timer1OnTimer(); };
    ReconnectTimer->OnTimer = [this](TTimer *) { ReconnectTimerOnTimer(); };
    SMSCommanderTimer->OnTimer = [this](TTimer *) { SMSCommanderTimerOnTimer(); };
    // Registered here and cleared again in the destructor, so the registration never outlives the
    // window.
    SetShutdownMarker(Terminator);

    // Falls back to the drawn icon when neither icons/ostrivo.svg nor .png gives a usable picture;
    // the tray icon then copies whatever windowIcon() ended up as.
    const QIcon appIcon = LoadIcon(QStringLiteral("ostrivo"));
    setWindowIcon(appIcon.isNull() ? FallbackApplicationIcon() : appIcon);
    setWindowTitle(ApplicationTitle);

    BuildToolbarAndMenus();
    BuildMessageArea();
    statusBar();

    TrayMenu = new QMenu(this);
    // Texts start empty and are filled by SetCaptions, which runs again in Startup once the
    // translation table is loaded.
    Open1 = TrayMenu->addAction(QString(), this, &TMainForm::OpenFromTray);
    Exit2 = TrayMenu->addAction(QString(), this, &TMainForm::ExitCommand);
    TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon1->setToolTip(ApplicationTitle);
    TrayIcon1->setContextMenu(TrayMenu);
    // A single click or a double click opens the window; a context click is left to the tray menu.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            OpenFromTray();
    });

    SetCaptions();
}

TMainForm::~TMainForm()
{
    // Only clears the sink when this window is still the registered one, so another registered
    // sink is kept.
    if (MainWindowSink() == this)
        SetMainWindowSink(nullptr);
    SetShutdownMarker(nullptr);
}

QIcon TMainForm::LoadIcon(const QString &name) const
{
    // The .svg is tried before the .png. A file that exists but yields neither a size nor a 32 x
    // 32 pixmap is passed over, so the next suffix is tried, and after both comes the null icon.
    for (const char *suffix : {".svg", ".png"}) {
        const QString path = DataFilesFolder() + QStringLiteral("/icons/") + name + QLatin1String(suffix);
        if (QFileInfo::exists(path)) {
            QIcon icon(path);
            if (!icon.availableSizes().isEmpty() || !icon.pixmap(32, 32).isNull())
                return icon;
        }
    }
    return QIcon();
}

QToolButton *TMainForm::AddToolButton(const QString &iconName)
{
    auto *button = new QToolButton(ToolBar1);
    button->setFixedSize(ToolButtonWidth, ToolButtonHeight);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(LoadIcon(iconName));
    ToolBar1->addWidget(button);
    return button;
}

void TMainForm::BuildToolbarAndMenus()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(32, 32));

    ToolButton10 = AddToolButton(QStringLiteral("add-camera"));
    ToolButton1 = AddToolButton(QStringLiteral("remove-camera"));
    ToolButton2 = AddToolButton(QStringLiteral("edit-camera"));
    ToolButton3 = AddToolButton(QStringLiteral("monitoring-start"));
    ToolButton4 = AddToolButton(QStringLiteral("fullscreen"));
    ToolButton9 = AddToolButton(QStringLiteral("camera-layout"));
    ToolButton5 = AddToolButton(QStringLiteral("settings"));
    ToolButtonHelp = AddToolButton(QStringLiteral("help"));
    connect(ToolButton10, &QToolButton::clicked, this, &TMainForm::ToolButton10Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TMainForm::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TMainForm::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TMainForm::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TMainForm::ToolButton4Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TMainForm::ToolButton9Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TMainForm::ToolButton5Click);
    connect(ToolButtonHelp, &QToolButton::clicked, this, &TMainForm::OpenHelpPage);

    MonitoringMenu = new QMenu(this);
    StartWithSelectedCamera1 = MonitoringMenu->addMenu(QString());
    StartWithAllCameras1 = MonitoringMenu->addMenu(QString());
    // Each submenu gets one action per MonitoringDelays entry, in table order; SetCaptions relies
    // on this to caption action i from entry i. The seconds are captured by value, so each action
    // passes its own delay.
    for (const TMonitoringDelay &delay : MonitoringDelays) {
        const int seconds = delay.Seconds;
        StartWithSelectedCamera1->addAction(QString(), this, [this, seconds] { RightNow1Click(seconds); });
        StartWithAllCameras1->addAction(QString(), this, [this, seconds] { RightNow2Click(seconds); });
    }
    StopDetectorsTimers1 = MonitoringMenu->addAction(QString(), this, &TMainForm::StopDetectorsTimers1Click);
    ToolButton3->setMenu(MonitoringMenu);
    // A click on the button runs its command; the arrow opens the menu.
    ToolButton3->setPopupMode(QToolButton::MenuButtonPopup);

    LayoutMenu = new QMenu(this);
    for (const gridrules::TGridLayout &layout : gridrules::Layouts())
        LayoutMenu->addAction(layout.Caption(), this, [this, layout] { N2Cells1Click(layout.Columns, layout.Rows); });
    ToolButton9->setMenu(LayoutMenu);
    ToolButton9->setPopupMode(QToolButton::MenuButtonPopup);

    FileMenu = menuBar()->addMenu(QString());
    NewCamera1 = FileMenu->addAction(QString(), this, &TMainForm::ToolButton10Click);
    MinimizeToTray1 = FileMenu->addAction(QString(), this, &TMainForm::MinimizeToTray);
    FileMenu->addSeparator();
    Exit1 = FileMenu->addAction(QString(), this, &TMainForm::ExitCommand);
    EditMenu = menuBar()->addMenu(QString());
    Remove1 = EditMenu->addAction(QString(), this, &TMainForm::ToolButton1Click);
    Edit1 = EditMenu->addAction(QString(), this, &TMainForm::ToolButton2Click);
    ToolsMenu = menuBar()->addMenu(QString());
    GeneralSettings1 = ToolsMenu->addAction(QString(), this, &TMainForm::ToolButton5Click);
    HelpMenu = menuBar()->addMenu(QString());
    OstrivoHelp1 = HelpMenu->addAction(QString(), this, &TMainForm::OpenHelpPage);
    Support1 = HelpMenu->addAction(QString(), this, &TMainForm::OpenSupportPage);
    HelpMenu->addSeparator();
    AboutOstrivo1 = HelpMenu->addAction(QString(), this, &TMainForm::ShowAboutBox);
}

void TMainForm::BuildMessageArea()
{
    // Created without a parent; the splitter takes ownership when it is added. The black
    // background shows wherever no grid covers the area.
    m_cameraArea = new QWidget;
    m_cameraArea->setAutoFillBackground(true);
    QPalette black = m_cameraArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_cameraArea->setPalette(black);
    m_cameraAreaLayout = new QVBoxLayout(m_cameraArea);
    m_cameraAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_cameraAreaLayout->setSpacing(0);

    auto *bottom = new QWidget;
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    MessagesHeader = new QLabel(bottom);
    MessagesHeader->setFixedHeight(MessageHeaderHeight);
    MsgBox = new QListWidget(bottom);
    MsgBox->setUniformItemSizes(true);
    MsgBox->setSelectionMode(QAbstractItemView::SingleSelection);
    bottomLayout->addWidget(MessagesHeader);
    bottomLayout->addWidget(MsgBox);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(m_cameraArea);
    Splitter1->addWidget(bottom);
    // With these stretch factors every resize goes to the camera area and the message area keeps
    // its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({600, MessageAreaHeight});
    setCentralWidget(Splitter1);
}

void TMainForm::SetCaptions()
{
    ToolButton10->setText(Translate(QStringLiteral("Add Camera")));
    ToolButton1->setText(Translate(QStringLiteral("Remove")));
    ToolButton2->setText(Translate(QStringLiteral("Edit")));
    ToolButton3->setText(Translate(QStringLiteral("Start Monitoring")));
    ToolButton4->setText(Translate(QStringLiteral("Full Screen")));
    ToolButton9->setText(Translate(QStringLiteral("Camera Layout")));
    ToolButton5->setText(Translate(QStringLiteral("Settings")));
    ToolButtonHelp->setText(Translate(QStringLiteral("Help")));

    StartWithSelectedCamera1->setTitle(Translate(QStringLiteral("Start with Selected Camera")));
    StartWithAllCameras1->setTitle(Translate(QStringLiteral("Start with All Cameras")));
    for (QMenu *menu : {StartWithSelectedCamera1, StartWithAllCameras1}) {
        const QList<QAction *> items = menu->actions();
        // Assumes each submenu holds exactly the actions added in BuildToolbarAndMenus, one per
        // MonitoringDelays entry, in the same order.
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setText(Translate(QLatin1String(MonitoringDelays[size_t(i)].Caption)));
    }
    // The doubled && displays one literal & instead of marking a shortcut key.
    StopDetectorsTimers1->setText(Translate(QStringLiteral("Stop All Detectors && Timers")));

    FileMenu->setTitle(Translate(QStringLiteral("File")));
    NewCamera1->setText(Translate(QStringLiteral("New Camera...")));
    MinimizeToTray1->setText(Translate(QStringLiteral("Minimize to Tray")));
    MinimizeToTray1->setEnabled(m_options.TrayAvailable);
    Exit1->setText(Translate(QStringLiteral("Exit")));
    EditMenu->setTitle(Translate(QStringLiteral("Edit")));
    Remove1->setText(Translate(QStringLiteral("Remove")));
    Edit1->setText(Translate(QStringLiteral("Edit...")));
    ToolsMenu->setTitle(Translate(QStringLiteral("Tools")));
    GeneralSettings1->setText(Translate(QStringLiteral("General Settings")));
    HelpMenu->setTitle(Translate(QStringLiteral("Help")));
    OstrivoHelp1->setText(Translate(QStringLiteral("Ostrivo Help")));
    Support1->setText(Translate(QStringLiteral("Support")));
    AboutOstrivo1->setText(Translate(QStringLiteral("About Ostrivo...")));

    Open1->setText(Translate(QStringLiteral("Open")));
    Exit2->setText(Translate(QStringLiteral("Exit")));
    MessagesHeader->setText(QStringLiteral("  ") + Translate(QStringLiteral("Messages")));

    // No caption is cut: a button is widened to its caption, and its drop-down arrow, in the language in use.
    for (QToolButton *button : {ToolButton10, ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton9,
                                ToolButton5, ToolButtonHelp})
        button->setFixedWidth(std::max(ToolButtonWidth, button->sizeHint().width()));
}

void TMainForm::SetCameraGrid(QWidget *grid)
{
    // Setting the same grid again does nothing. Otherwise the old grid is deleted before the new
    // one is added, so the window holds at most one, and null just deletes the current grid.
    if (grid == m_grid)
        return;
    delete m_grid;
    m_grid = grid;
    if (m_grid)
        m_cameraAreaLayout->addWidget(m_grid);
}

bool TMainForm::Startup()
{
    // Close requests made during start-up only set m_startupAborted. The steps below test it after
    // each longer stage and return false.
    m_starting = true;
    m_startupAborted = false;
    TApplicationState &app = App();
    // Every return passes through finish, so m_starting is cleared on success and on abort alike.
    const auto finish = [this](bool started) {
        m_starting = false;
        return started;
    };

    app.Cameras.clear();
    LoadTranslationTable(TranslationFilePath());
    app.DefaultLanguage = StartupLanguageIndex();
    app.HideSwitch = m_options.Hide;
    if (!SetUpApplicationFolders(m_options.AppDataFolder) || m_startupAborted)
        return finish(false);
    // When LoadSettings reports failure, the defaults are used and start-up goes on; only an abort
    // stops it.
    if (!LoadSettings())
        SetDefaultSettings();
    if (m_startupAborted)
        return finish(false);
    BuildWebAddresses(app.GlobalSettings.Language);
    setWindowTitle(ApplicationTitle);
    SetCaptions();
    // No camera is selected yet. The earliest time for the next sound alarm is now, so the first
    // alarm is not held back.
    app.SelCamIndex = -1;
    app.MinTimeOfNextSoundAlarm = Now();
    // A missing Plug() call stops here in debug builds; in release builds start-up returns false.
    Q_ASSERT_X(m_subsystems, "TMainForm::Startup", "Plug() the subsystems first");
    if (!m_subsystems)
        return finish(false);
    // The grid is created with the camera area as its parent and handed to SetCameraGrid, which
    // deletes any previous grid; this happens before the cameras are loaded.
    SetCameraGrid(m_subsystems->Cameras.CreateCameraGrid(m_cameraArea));
    app.MotionAlertText = Translate(QStringLiteral("Alert! Motion is detected!"));
    app.PressEscText = Translate(QStringLiteral("[Press ESC]"));
    m_subsystems->Cameras.LoadCameras();
    if (m_startupAborted)
        return finish(false);
    m_subsystems->Cameras.UpdateTextOverlays();
    m_subsystems->Monitoring.SurveyOutputFolder();
    if (m_startupAborted)
        return finish(false);
    // With the hide switch only the tray icon is shown here, and only when a notification area
    // exists.
    if (m_options.Hide && m_options.TrayAvailable)
        TrayIcon1->show();
    AddLogLine(Translate(QStringLiteral("Ostrivo is started and configured")));
    // Reconnection and SMS polling begin only after every step above succeeded; an aborted
    // start-up returns before reaching them.
    ReconnectTimer->SetEnabled(true);
    SMSCommanderTimer->SetEnabled(true);
    return finish(true);
}

// --- commands -------------------------------------------------------------------------------------------

void TMainForm::Plug(const TMainFormSubsystems &subsystems) { m_subsystems.emplace(subsystems); }

// Commands that arrive before the subsystems are plugged in do nothing.
#define WITH_SUBSYSTEMS(call)                                                                                \
    do {                                                                                                       \
        if (m_subsystems)                                                                                      \
            m_subsystems->call;                                                                                \
    } while (false)

void TMainForm::ToolButton10Click() { WITH_SUBSYSTEMS(CameraList.AddCamera()); }
void TMainForm::ToolButton1Click() { WITH_SUBSYSTEMS(CameraList.RemoveCamera()); }
void TMainForm::ToolButton2Click() { WITH_SUBSYSTEMS(CameraList.EditCamera()); }
void TMainForm::ToolButton3Click() { WITH_SUBSYSTEMS(Monitoring.MonitoringButton()); }
void TMainForm::StopDetectorsTimers1Click() { WITH_SUBSYSTEMS(Monitoring.StopAllDetectors()); }
void TMainForm::ToolButton4Click() { WITH_SUBSYSTEMS(Cameras.FullScreen()); }
void TMainForm::ToolButton9Click() { WITH_SUBSYSTEMS(Cameras.NextLayout()); }
void TMainForm::ToolButton5Click() { WITH_SUBSYSTEMS(Settings.GeneralSettings()); }
void TMainForm::RightNow1Click(int delaySeconds) { WITH_SUBSYSTEMS(Monitoring.StartSelectedCamera(delaySeconds)); }
void TMainForm::RightNow2Click(int delaySeconds) { WITH_SUBSYSTEMS(Monitoring.StartAllCameras(delaySeconds)); }
// Receives the columns and rows captured by a LayoutMenu item.
void TMainForm::N2Cells1Click(int columns, int rows) { WITH_SUBSYSTEMS(Cameras.ApplyLayout(columns, rows)); }

void TMainForm::OpenHelpPage() { Prompts().OpenUrl(App().HelpPage); }

void TMainForm::OpenSupportPage() { Prompts().OpenUrl(App().SupportPage); }

void TMainForm::ShowAboutBox()
{
    // The about box is created on first use, kept as a child of the window and shown modally each
    // time.
    if (!m_about)
        m_about = new TAboutBox(this);
    m_about->exec();
}

void TMainForm::MinimizeToTray()
{
    // Without a notification area the window is only minimised, never hidden, because nothing
    // could bring a hidden window back.
    if (!m_options.TrayAvailable) {
        showMinimized();
        return;
    }
    TrayIcon1->show();
    hide();
    // The balloon is shown for 1000 ms and tells the user where the window went.
    TrayIcon1->showMessage(Translate(QStringLiteral("Ostrivo is here")),
                           Translate(QStringLiteral("Ostrivo is running. It's just minimized to tray.")),
                           QSystemTrayIcon::NoIcon, 1000);
}

void TMainForm::OpenFromTray()
{
    // A window that is already visible, closing or closed is left alone.
    if (isVisible() || m_closing || m_ended)
        return;
    show();
    activateWindow();
}

void TMainForm::BringToFront()
{
    if (m_closing || m_ended)
        return;
    OpenFromTray();
    // OpenFromTray only shows a hidden window, so a minimised visible one is restored here. Only
    // the minimised bit is cleared; other state bits such as maximised are kept.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TMainForm::ExitCommand()
{
    // QuitImmediately makes RequestClose skip both the tray question and RunShutdownSequence, so
    // Exit neither saves the cameras nor runs the release steps.
    App().QuitImmediately = true;
    RequestClose();
}

// --- closing and shutdown --------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Accepting lets Qt close the window. Ignoring keeps it open, as when the user chose the tray
    // or a shutdown is already running.
    if (RequestClose())
        event->accept();
    else
        event->ignore();
}

void TMainForm::SystemCloseRequest()
{
    // Inside a modal dialog's loop the code that opened the dialog still waits below us: end the dialogs and
    // close once their loops have returned, so that nothing is released under them.
    if (QApplication::activeModalWidget() && m_modalRetries < 40) {
        ++m_modalRetries;
        CloseModalDialogs();
        QTimer::singleShot(50, this, &TMainForm::SystemCloseRequest);
        return;
    }
    m_modalRetries = 0;
    // The counter is reset so that a later request gets its own 40 tries. The window is hidden
    // first, so RequestClose skips the tray question.
    hide();
    RequestClose();
}

void TMainForm::CloseModalDialogs()
{
    // Ends the topmost modal widget on each pass, up to 64 times. The cap stops the loop when a
    // widget refuses to close and stays active.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        // Rejecting a dialog makes its exec() return a cancel result; other modal widgets are just
        // closed.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void TMainForm::CloseMainWindow()
{
    // During start-up the close ends start-up at once. Otherwise the operation that asked for it (an error
    // reported in the middle of a command or a timer handler) finishes first and the window closes right
    // after: the shutdown then never frees what that operation still holds, nor waits for its busy flag.
    if (m_starting) {
        RequestClose();
        return;
    }
    // The zero-delay single shot runs from the event loop, only after the current handler has
    // returned.
    QTimer::singleShot(0, this, [this] { RequestClose(); });
}

bool TMainForm::RequestClose()
{
    // Nothing is shut down during start-up: Startup sees the flag at its next check and returns
    // false. Returning true lets a close event be accepted.
    if (m_starting) {
        m_startupAborted = true;
        return true;
    }
    // Once the window has ended, every further request succeeds at once.
    if (m_ended)
        return true;
    if (m_closing)
        return false; // the shutdown already under way finishes the close

    TApplicationState &app = App();
    // The question is asked only when the window is visible, a tray exists and shows the icon, and
    // Exit was not used. A hidden window, as after SystemCloseRequest, closes without asking.
    if (isVisible() && m_options.TrayAvailable && TrayIcon1->isVisible() && !app.QuitImmediately) {
        const QString question =
            Translate(QStringLiteral("Minimize application to tray?")) + u'\n'
            + Translate(QStringLiteral("Click \"Yes to hide, or \"No\" to close."));
        const bool toTray = Prompts().Ask(TPromptKind::Confirmation, ApplicationTitle, question);
        // Ask runs a modal loop in which another close may have finished or begun. That outcome is
        // returned instead of acting on the answer: true when the window already ended, false
        // while a shutdown is running.
        if (m_ended || m_closing) // closed meanwhile, while the question was open
            return m_ended;
        if (toTray) {
            MinimizeToTray();
            return false;
        }
    }

    // Raised before the sequence so that close requests arriving from inside it are refused until
    // m_ended is set.
    m_closing = true;
    MarkProgramEnding();
    if (!app.QuitImmediately)
        RunShutdownSequence();
    m_closing = false;
    m_ended = true;
    hide();
    // Emitted at most once: every later call returns at the m_ended check.
    emit Ended();
    return true;
}

void TMainForm::RunShutdownSequence()
{
    // A termination request left over from earlier is cleared so it cannot cut this sequence
    // short; Terminator's tick is what sets it again.
    ClearTerminationRequest();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    Terminator->SetEnabled(true);
    try {
        // Saving runs before any release step, and no termination check comes before it.
        WITH_SUBSYSTEMS(Cameras.SaveCameras());
        ReleaseEverything();
    } catch (...) {
        // The remaining release steps are skipped; the program still ends.
    }
    // Reached both after a normal end and after any exception, so the cursor and Terminator are
    // reset on both paths.
    QApplication::restoreOverrideCursor();
    Terminator->SetEnabled(false);
}

void TMainForm::ReleaseEverything()
{
    TApplicationState &app = App();
    // The audio player stops first. The reconnect timer is then disabled and its busy flag
    // drained, so no reconnection runs while the cameras are released.
    WITH_SUBSYSTEMS(Monitoring.StopAudioPlayer());

    ReconnectTimer->SetEnabled(false);
    DrainBusyFlags({&ReconnectTimer->Tag});
    StopIfTerminationRequested();

    // For each camera: its timers are disabled and drained, a termination check follows, and only
    // then are the camera and its timers released and its two lists emptied.
    for (const auto &camera : app.Cameras) {
        DisableAndDrainCameraTimers(*camera);
        StopIfTerminationRequested();
        WITH_SUBSYSTEMS(Cameras.ReleaseCamera(*camera));
        FreeCameraTimers(*camera);
        camera->Email_InitialListOfSnapshots.clear();
        camera->scheduler_AdditionalDates.clear();
    }
    app.Cameras.clear();

    // ReleaseCameraGrid runs while the grid widget still exists; SetCameraGrid(nullptr) then
    // deletes the widget.
    WITH_SUBSYSTEMS(CameraList.ReleaseCatalogue());
    WITH_SUBSYSTEMS(Cameras.ReleaseCameraGrid());
    SetCameraGrid(nullptr);
    WITH_SUBSYSTEMS(Mail.ReleaseMailComponents());
}

// --- timers ---------------------------------------------------------------------------------------------

void TMainForm::Timer1OnTimer()
{
    // The timer's Tag serves as its busy flag, the one the shutdown drains. When the guard tests
    // false, this tick does nothing.
    TBusyGuard busy(Timer1->Tag);
    if (!busy)
        return;
    WITH_SUBSYSTEMS(Monitoring.SurveyOutputFolder());
}

void TMainForm::ReconnectTimerOnTimer()
{
    // Same guard on the reconnect timer's Tag, the flag ReleaseEverything disables and drains
    // before releasing the cameras.
    TBusyGuard busy(ReconnectTimer->Tag);
    if (!busy)
        return;
    WITH_SUBSYSTEMS(Cameras.ReconnectOnTimer());
}

void TMainForm::SMSCommanderTimerOnTimer()
{
    // Same busy guard on this timer's Tag.
    TBusyGuard busy(SMSCommanderTimer->Tag);
    if (!busy)
        return;
    WITH_SUBSYSTEMS(SMSControl.SMSCommanderOnTimer());
}

void TMainForm::TerminatorOnTimer()
{
    // The shutdown has been waiting too long: stop waiting, and end the modal dialogs that keep handlers
    // from returning.
    RequestTermination();
    CloseModalDialogs();
}

// --- IMainWindowSink ------------------------------------------------------------------------------------

void TMainForm::AppendLogLine(const QString &line)
{
    // A program that runs for months keeps only the newest lines; the oldest leave first.
    while (MsgBox->count() >= MaxLogLines)
        delete MsgBox->takeItem(0);
    // At 10000 lines the loop above first removes item 0, so adding one keeps the count at 10000.
    // Each row is 24 pixels high, and the new line becomes current and is scrolled into view.
    auto *item = new QListWidgetItem(line, MsgBox);
    item->setSizeHint(QSize(0, MessageRowHeight));
    MsgBox->setCurrentItem(item);
    MsgBox->scrollToItem(item);
}

// Without a notification area the window is minimised instead of hidden: minimised counts as out of sight
// in the tray, so that alarms still raise a notification and "maximize on detection" still brings it back.
bool TMainForm::IsMainWindowShowing() const { return isVisible() && (m_options.TrayAvailable || !isMinimized()); }

// Without a tray, a minimised window stands in for a visible tray icon, to match
// IsMainWindowShowing.
bool TMainForm::IsTrayIconVisible() const { return m_options.TrayAvailable ? TrayIcon1->isVisible() : isMinimized(); }

void TMainForm::ShowTrayBalloon(const QString &title, const QString &text, TBalloonIcon icon, int timeoutMs)
{
    // The icon is used only on the tray path; the desktop notification receives just the title,
    // text and timeout.
    if (m_options.TrayAvailable)
        TrayIcon1->showMessage(title, text, TrayIcon(icon), timeoutMs);
    else
        platform::ShowDesktopNotification(title, text, timeoutMs);  // where the desktop has a notifier
}
