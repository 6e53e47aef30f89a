/*
 * Wires a one-minute timer to platform::ReturnFreedMemory and starts that timer through a call
 * posted to the worker's thread.
 */
#include "core/freedmemoryreturn.h"

#include "platform/freedmemory.h"

TFreedMemoryReturner::TFreedMemoryReturner() : m_timer(this)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [] { platform::ReturnFreedMemory(); });
}

TFreedMemoryReturn::TFreedMemoryReturn() : m_worker(QStringLiteral("freed memory"))
{
    m_worker.Post([](TFreedMemoryReturner &worker) { worker.Start(); });
}
