#pragma once
// Stills written away from the user-interface thread: each picture is encoded (JPEG, or BMP) and written
// safely (under a temporary name, synced, renamed into place) on a thread of the writer's own, in the order
// asked for, and the result comes back on the thread that made the writer. A slow disk (an SD card, a
// network share) then slows the stills, never the window.
//
// At most MaxWaiting stills wait; one more is refused at once, as a failure the caller reports, never
// dropped silently. Destroying the writer writes the stills already asked for first; their results are
// not reported any more.
#include <QImage>
#include "core/workerthread.h"

#include <QObject>
#include <QString>

#include <functional>

class TJpegEncoder;
class TStillWriterWorker;

// Encodes the picture (JPEG with the encoder, or BMP) and writes it safely to fileName: under a temporary
// name, synced, renamed into place. False with the reason in `error`. The calling thread's work; the still
// writer below does it on a thread of its own.
bool WriteStillFile(TJpegEncoder &encoder, const QImage &image, bool jpeg, int quality, const QString &fileName,
                    QString &error);

class TStillWriter : public QObject
{
public:
    static constexpr int MaxWaiting = 8;

    struct TResult
    {
        QString FileName;
        bool Written = false;
        QString Error; // why not, when not written
        int Tag = 0;   // the caller's, as given to Write
    };
    explicit TStillWriter(std::function<void(const TResult &result)> done, QObject *parent = nullptr);
    ~TStillWriter() override;

    // Asks for the picture to be written to fileName; false when too many stills wait already.
    bool Write(const QImage &image, bool jpeg, int quality, const QString &fileName, int tag = 0);
    int Waiting() const { return m_waiting; }

private:
    std::function<void(const TResult &)> m_done;
    int m_waiting = 0;
    TWorkerThread<TStillWriterWorker> m_worker; // last: goes first, writing what was asked for
};
