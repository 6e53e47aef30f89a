/*
 * Reads the process's resident memory, open descriptors and threads from /proc/self; -1 when that
 * cannot be read.
 */
#include "platform/processfigures.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace platform {

qint64 ResidentMemoryBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is resident pages; for example, 2500 pages × 4096 bytes gives
    // 10240000.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

int OpenFileDescriptors()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Less the one this listing holds open while it reads.
    return fds.exists() ? int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()) - 1 : -1;
}

int ThreadCount()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

} // namespace platform
