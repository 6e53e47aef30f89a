#pragma once
// A notification through the desktop's notification service (org.freedesktop.Notifications on the session
// bus), for desktops that have no notification area to show balloons in.
#include <QString>

namespace platform {

// Shows title and text for about timeoutMs; false where no notification service answers (no session bus,
// no notifier running): the caller's log line is then all there is.
bool ShowDesktopNotification(const QString &title, const QString &text, int timeoutMs);

} // namespace platform
