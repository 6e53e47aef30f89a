/*
 * Opens the general settings dialog and applies what it holds. The dialog is created on first use
 * as a child of the window and reused afterwards. ToolButton5Click loads it from the global
 * settings, runs it modally and applies it only after OK, and only if the program is not shutting
 * down. Apply writes the settings and then updates the cameras, the reconnect timer, autostart and
 * the saved files, and offers a restart when the language changed.
 */
#include "settingsdialog/settingscommands.h"

#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/settingsfile.h"
#include "core/timer.h"
#include "core/translation.h"
#include "core/windowsink.h"
#include "platform/shell.h"
#include "platform/userconfig.h"
#include "runtime/housekeeping.h"
#include "runtime/lifecycle.h"
#include "settingsdialog/settings.h"
#include "smscontrol/allowedsenders.h"

#include <algorithm>
#include <climits>

TSettingsCommands::TSettingsCommands(QWidget &window, TTimer &reconnectTimer, ICameraLifetime &cameras)
    : m_window(window), m_reconnectTimer(reconnectTimer), m_cameras(cameras)
{
}

TSettingsCommands::~TSettingsCommands() = default; // the dialog is a child of the window

TGenSettingsForm &TSettingsCommands::Form()
{
    if (!m_form)
        m_form = new TGenSettingsForm(&m_window);
    return *m_form;
}

bool TSettingsCommands::StartNewInstance() { return platform::StartNewInstance({QStringLiteral("-replace")}); }

void TSettingsCommands::ToolButton5Click()
{
    TGenSettingsForm &form = Form();
    form.LoadFrom(App().GlobalSettings, AllowedSMSSenders());
    form.exec();
    if (form.Confirmed() && !IsShuttingDown())
        Apply(form);
}

void TSettingsCommands::Apply(TGenSettingsForm &form)
{
    TGlobalSettings &settings = App().GlobalSettings;
    // The language is compared before StoreInto overwrites settings.Language; comparing afterwards
    // would always find them equal.
    const bool languageChanged = form.SelectedLanguage() != settings.Language;
    form.StoreInto(settings);
    ApplyOutputFolderToCameras();

    SurveyOutputFolder();
    m_reconnectTimer.SetEnabled(settings.ReconnectCameraIfDown);
    // The seconds are clamped to at least 1 and at most INT_MAX/1000, so multiplying by 1000
    // cannot overflow. For example, 30 seconds becomes 30000 ms.
    m_reconnectTimer.SetInterval(std::clamp(settings.ReconnectionInterval_sec, 1, INT_MAX / 1000) * 1000);
    SetAutostart(settings.AutostartWithWindows, settings.HideToTrayOnAutostart);
    SaveSettings();
    if (!SetAllowedSMSSenders(form.AllowedSenders()))
        ReportError(Translate(QStringLiteral("Could not save settings. Please check the possibility to write to file "))
                        + platform::UserConfigLocation(ApplicationTitle),
                    false);
    m_cameras.UpdateTextOverlays();

    if (languageChanged
        && Prompts().Ask(TPromptKind::Confirmation, ApplicationTitle,
                         Translate(QStringLiteral("In order to change the language the program should be restarted."))
                             + u'\n' + Translate(QStringLiteral("Restart it now?")))) {
        // The old instance quits only after the new one has started; QuitImmediately is set before
        // the main window closes.
        if (StartNewInstance()) {
            App().QuitImmediately = true;
            if (IMainWindowSink *sink = MainWindowSink())
                sink->CloseMainWindow();
        } else {
            // Closing now would leave the user with no program at all.
            Prompts().Message(TPromptKind::Error, ApplicationTitle,
                              Translate(QStringLiteral("Ostrivo could not be restarted. The new language is used "
                                                       "from the next start.")));
        }
    }
    AddLogLine(Translate(QStringLiteral("General settings are changed.")));
}
