#pragma once
// Filling a translated message text.
#include <QString>
#include <QStringList>

namespace rt {

// Fills the "%s" placeholders of a (translated) format text in order; missing arguments leave the
// placeholder empty, surplus arguments are dropped.
QString FormatText(const QString &format, const QStringList &arguments);

} // namespace rt
