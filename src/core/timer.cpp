/*
 * Implements the timer wrapper and the program-wide termination and shutdown markers, which live
 * in Services(). It also implements the busy guard that reads those markers and the drain loop
 * that waits for guarded handlers to leave. A guard consults IsShuttingDown, which reads the
 * registered Terminator's Enabled state, so enabling that timer refuses every guarded handler at
 * once.
 */
#include "core/timer.h"

#include "core/services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

TTimer::TTimer(int intervalMs, bool enabled, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Fire);
    SetEnabled(enabled);
}

void TTimer::SetInterval(int ms)
{
    m_timer.setInterval(ms);
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Restart();
}

void TTimer::Restart()
{
    // As the classic timer: changing the interval or enabling starts a new full period; an interval of 0
    // means the timer does not tick.
    if (m_enabled && m_timer.interval() > 0)
        m_timer.start();
    else
        m_timer.stop();
}

void TTimer::Fire()
{
    if (OnTimer)
        OnTimer(this);
}

void RequestTermination() { Services().TerminationRequested = true; }
bool TerminationRequested() { return Services().TerminationRequested; }
void ClearTerminationRequest() { Services().TerminationRequested = false; }

void SetShutdownMarker(const TTimer *terminator)
{
    Services().Terminator = terminator;
    Services().Ending = false;
}

void MarkProgramEnding() { Services().Ending = true; }

bool IsShuttingDown()
{
    const TTimer *terminator = Services().Terminator;
    return Services().Ending || (terminator && terminator->Enabled());
}

TBusyGuard::TBusyGuard(int &tag)
{
    // A set tag means the handler is already running, for example when it is re-entered from a
    // nested event loop. m_tag then stays null, so the guard tests false and its destructor leaves
    // the flag alone.
    if (tag != 0 || IsShuttingDown())
        return;
    tag = 1;
    m_tag = &tag;
}

TBusyGuard::~TBusyGuard()
{
    if (m_tag)
        *m_tag = 0;
}

bool DrainBusyFlags(std::initializer_list<const int *> tags, int maxWaitMs)
{
    // A negative wait means no deadline at all.
    const QDeadlineTimer deadline(maxWaitMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(maxWaitMs));
    auto busy = [&] {
        for (const int *tag : tags)
            if (tag && *tag != 0)
                return true;
        return false;
    };
    // processEvents lets the busy handlers run to their end. The 1 ms sleep follows only a pass
    // that left a flag set, so the loop does not spin.
    while (busy() && !TerminationRequested() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (busy())
            QThread::msleep(1);
    }
    return !busy();
}
