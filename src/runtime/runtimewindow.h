#pragma once
// What the runtime needs from the main window, as an interface the main window implements.
#include <QString>

// The parts of the main window the runtime touches.
class IRuntimeWindow
{
public:
    virtual ~IRuntimeWindow() = default;
    // The monitoring toolbar button: its caption and its toolbar image index.
    virtual void SetMonitoringButton(const QString &caption, int imageIndex) = 0;
    virtual bool IsShowing() const = 0;
    virtual bool TrayIconVisible() const = 0;
    virtual void ShowWindow() = 0;
};

// The main window installed in the runtime's services (TRuntimeServices::Window), or nullptr.
IRuntimeWindow *RuntimeWindow();
