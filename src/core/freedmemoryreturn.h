#pragma once
// Hands the memory the program has freed back to the system once a minute, on a thread of its own, so that
// resident memory follows what the program really holds over days of running (platform/freedmemory.h).
// app/main.cpp keeps one for the life of the window.
#include "core/workerthread.h"

#include <QObject>
#include <QTimer>

class TFreedMemoryReturner : public QObject
{
public:
    static constexpr int IntervalMs = 60000;
    TFreedMemoryReturner();
    void Start() { m_timer.start(); } // on the worker's thread

private:
    QTimer m_timer; // a child: it moves to the worker's thread with its owner
};

class TFreedMemoryReturn
{
public:
    TFreedMemoryReturn();

private:
    TWorkerThread<TFreedMemoryReturner> m_worker;
};
