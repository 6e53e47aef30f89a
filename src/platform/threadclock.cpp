#include "platform/threadclock.h"

#include <QFile>

namespace platform {

qint64 ThreadRunQueueWaitNs()
{
#ifdef Q_OS_LINUX
    // "<time on a processor> <time waiting for one> <time slices>", in nanoseconds.
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong();
#else
    return 0;
#endif
}

} // namespace platform
