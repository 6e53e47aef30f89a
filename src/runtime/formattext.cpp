/*
 * Substitutes the arguments for each "%s", scanning left to right.
 */
#include "runtime/formattext.h"

namespace rt {

QString FormatText(const QString &format, const QStringList &arguments)
{
    QString result;
    qsizetype next = 0;
    qsizetype from = 0;
    for (qsizetype at = format.indexOf(QLatin1String("%s")); at >= 0;
         at = format.indexOf(QLatin1String("%s"), from)) {
        result += format.mid(from, at - from);
        if (next < arguments.size())
            result += arguments[next++];
        // Skips the two placeholder characters. Example: "a%sb%s" with the single argument "X"
        // gives "aXb".
        from = at + 2;
    }
    return result + format.mid(from);
}

} // namespace rt
