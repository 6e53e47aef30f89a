/*
 * Records the frames of a capture source into an AVI file while also measuring the source's frame
 * rate. TakeFrame feeds the rate meter and, while a recorder is held, writes the frame. Start and
 * Stop hand the recorder in and out under the mutex but open and close it outside the lock, and
 * they mirror the state into atomics for the readers.
 */
#include "capture/recordingsink.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

void TRecordingFrameSink::TakeFrame(const TVideoFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    // The rate is measured whether or not a recording runs.
    m_meter.AddFrameTime(frame.Time);
    // After a failed write nothing more is written, so OnWriteError fires at most once per
    // recording.
    if (!m_recorder || m_writeFailed)
        return;
    if (!m_recorder->WriteFrame(frame)) {
        m_writeFailed = true;
        m_failed = true;
        if (OnWriteError)
            OnWriteError(m_recorder->LastError());
    }
    m_framesWritten = m_recorder->FramesWritten();
}

bool TRecordingFrameSink::Start(const QString &fileName, TAviRecorderOptions options, QString &error)
{
    // A running recording is finished before a new one is opened.
    Stop();
    {
        QMutexLocker lock(&m_mutex);
        options.FrameRate = m_meter.Rate();
    }
    // Opened without the lock: the capture thread goes on measuring the rate meanwhile.
    auto recorder = std::make_unique<TAviRecorder>();
    if (!recorder->Open(fileName, options)) {
        error = recorder->LastError();
        // A file that Open left empty is removed.
        RemoveIfEmpty(fileName);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_recorder = std::move(recorder);
    // Flags from a failed earlier recording are cleared only once the new file is open.
    m_writeFailed = false;
    m_failed = false;
    m_framesWritten = 0;
    m_recording = true;
    return true;
}

bool TRecordingFrameSink::Stop()
{
    std::unique_ptr<TAviRecorder> recorder;
    bool failed = false;
    {
        QMutexLocker lock(&m_mutex);
        // Taking the recorder out under the lock means that TakeFrame finds none and stops writing
        // before Close runs.
        recorder = std::move(m_recorder);
        failed = m_writeFailed;
        m_recording = false;
    }
    if (!recorder)
        return true;
    const bool closed = recorder->Close();
    // A recording that could not write anything (a full disk) leaves no empty file behind for every retry.
    if (failed || !closed)
        RemoveIfEmpty(recorder->FileName());
    return closed;
}

void TRecordingFrameSink::RemoveIfEmpty(const QString &fileName)
{
    // QFileInfo also gives 0 for a missing file, so removal is tried then as well.
    if (QFileInfo(fileName).size() == 0)
        QFile::remove(fileName);
}

bool TRecordingFrameSink::IsRecording() const { return m_recording; }

// A failure only shows while the recording runs.
bool TRecordingFrameSink::WriteFailed() const { return m_recording && m_failed; }

qint64 TRecordingFrameSink::FramesWritten() const { return m_framesWritten; }

void TRecordingFrameSink::ResetRate()
{
    QMutexLocker lock(&m_mutex);
    m_meter.Reset();
}
