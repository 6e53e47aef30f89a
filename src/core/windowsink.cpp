/*
 * Keeps the installed main-window sink in the shared Services() record.
 */
#include "core/windowsink.h"

#include "core/services.h"

IMainWindowSink *MainWindowSink() { return Services().WindowSink; }

void SetMainWindowSink(IMainWindowSink *sink) { Services().WindowSink = sink; }
