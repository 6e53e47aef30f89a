#pragma once
// A worker object on a thread of its own. The worker is made with the given arguments and moved to the
// thread; Post() hands it work, run on that thread in the order posted. When the owner goes, the worker
// is destroyed on its own thread after the work posted before, and the thread is joined: the worker must
// not block for long, so that this returns promptly.
#include <QObject>
#include <QString>
#include <QThread>

#include <utility>

template <class TWorker>
class TWorkerThread
{
public:
    template <class... Args>
    explicit TWorkerThread(const QString &name, Args &&...args) : m_worker(new TWorker(std::forward<Args>(args)...))
    {
        m_thread.setObjectName(name);
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    ~TWorkerThread()
    {
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
            delete worker;
            QThread::currentThread()->quit();
        });
        m_thread.wait();
    }
    TWorkerThread(const TWorkerThread &) = delete;
    TWorkerThread &operator=(const TWorkerThread &) = delete;

    // Runs work(worker) on the worker's thread.
    template <class TWork>
    void Post(TWork work)
    {
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, work = std::move(work)]() mutable { work(*worker); });
    }

private:
    QThread m_thread;
    TWorker *m_worker; // lives on m_thread
};
