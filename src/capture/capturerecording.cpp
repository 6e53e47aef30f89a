// Recording and still frames of the capture component.
#include "capture/capturecomponent.h"

#include "capture/avirecorder.h"
#include "capture/encodersettingsdialog.h"
#include "capture/filenaming.h"
#include "capture/jpegencoder.h"
#include "capture/recordingsink.h"
#include "capture/stillwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

// ------------------------------------------------------------------------------------------ recording

int TCaptureComponent::VideoCompressorIndex(const QString &name) const
{
    return AviCompressorIndex(name);
}

bool TCaptureComponent::StartRecording()
{
    if (m_state != cs_Preview && m_state != cs_Recording)
        return false;
    CloseRecording();
    TAviRecorderOptions options;
    options.Compress = m_compressionMode != cm_NoCompression;
    // The one compressor stands in for an index that names none.
    const int compressors = int(AviCompressorNames().size());
    options.CompressorIndex = m_videoCompressor >= 0 && m_videoCompressor < compressors ? m_videoCompressor : 0;
    if (!m_storagePath.isEmpty())
        QDir().mkpath(m_storagePath);
    const QString fileName = m_shared->Services->FileNames.Next(m_storagePath, m_autoFilePrefix, QStringLiteral("avi"));
    QString error;
    if (!m_recording->Start(fileName, options, error)) {
        m_recordingStartFailed = true;
        if (OnLog && !m_recordingFailureLogged->exchange(true))
            OnLog(this, QStringLiteral("Cannot start recording to ") + fileName + QStringLiteral(": ") + error);
        if (m_state == cs_Recording) // the recording it replaced is closed already
            m_state = cs_Preview;
        return false;
    }
    m_recordingStartFailed = false;
    m_state = cs_Recording;
    m_recordingFileName = fileName;
    // A retry after a failure that was reported (a full disk: the file opens, its first frame fails) is no
    // news: the start is told once the recording has written frames (RecordingFailed).
    if (!m_recordingFailureLogged->load())
        AnnounceRecordingStarted();
    return true;
}

void TCaptureComponent::AnnounceRecordingStarted()
{
    QMetaObject::invokeMethod(
        this,
        [this, fileName = m_recordingFileName] {
            if (OnRecordingStarted)
                OnRecordingStarted(this, fileName);
        },
        Qt::QueuedConnection);
}

void TCaptureComponent::StopRecording()
{
    CloseRecording();
    if (m_state == cs_Recording)
        m_state = cs_Preview;
}

bool TCaptureComponent::RecordingFailed()
{
    if (m_recordingStartFailed)
        return true;
    if (m_state != cs_Recording)
        return false;
    if (m_recording->WriteFailed())
        return true;
    if (m_recording->FramesWritten() > 0 && m_recordingFailureLogged->exchange(false))
        AnnounceRecordingStarted(); // recovered from a reported failure
    return false;
}

void TCaptureComponent::CloseRecording()
{
    if (!m_recording->IsRecording())
        return;
    // A recording that already reported its failure is not reported again for its unfinished file.
    const bool failed = m_recording->WriteFailed();
    if (!m_recording->Stop() && !failed && OnLog)
        OnLog(this, QStringLiteral("The recording file could not be finished properly"));
}

// ------------------------------------------------------------------------------------------- stills

bool TCaptureComponent::CaptureFrameTo(TFrameCaptureDest dest, const QString &fileName)
{
    TVideoFrame frame;
    QString target;
    if (!PrepareStill(dest, fileName, frame, target))
        return false;
    if (!m_stillWriter)
        m_stillWriter = std::make_unique<TStillWriter>([this](const TStillWriter::TResult &result) {
            StillDone(result.FileName, result.Tag != 0, result.Written, result.Error);
            if (!result.Written && OnStillFailed)
                OnStillFailed(this, result.FileName);
        });
    if (m_stillWriter->Write(frame.Image, dest == fc_JpegFile, m_jpegQuality, target, fileName.isEmpty() ? 1 : 0))
        return true;
    StillDone(target, false, false, QStringLiteral("the disk does not keep up with the stills"));
    return false;
}

bool TCaptureComponent::CaptureFrameSyncTo(TFrameCaptureDest dest, const QString &fileName)
{
    TVideoFrame frame;
    QString target;
    if (!PrepareStill(dest, fileName, frame, target))
        return false;
    if (!m_stillEncoder)
        m_stillEncoder = std::make_unique<TJpegEncoder>();
    QString error;
    const bool written = WriteStillFile(*m_stillEncoder, frame.Image, dest == fc_JpegFile, m_jpegQuality, target, error);
    StillDone(target, fileName.isEmpty(), written, error);
    return written;
}

bool TCaptureComponent::PrepareStill(TFrameCaptureDest dest, const QString &fileName, TVideoFrame &frame,
                                     QString &target)
{
    if (dest != fc_JpegFile && dest != fc_BmpFile)
        return false;
    frame = LatestFrame();
    if (frame.Image.isNull())
        return false;
    target = fileName;
    if (target.isEmpty()) {
        if (!m_storagePath.isEmpty())
            QDir().mkpath(m_storagePath);
        target = m_shared->Services->FileNames.Next(m_storagePath, m_autoFilePrefix,
                                        dest == fc_JpegFile ? QStringLiteral("jpg") : QStringLiteral("bmp"));
    }
    return true;
}

void TCaptureComponent::StillDone(const QString &fileName, bool autoNamed, bool written, const QString &error)
{
    if (written) {
        m_stillFailureLogged = false;
        if (autoNamed && OnStillWritten)
            OnStillWritten(this, fileName);
        return;
    }
    // A full disk fails every still: the reason is logged once, until a still is written again.
    if (OnLog && !std::exchange(m_stillFailureLogged, true))
        OnLog(this, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + error);
}

void TCaptureComponent::ShowDialog(TDialog dialog)
{
    // The compressor's settings are the encoder's own, stored per user; other dialogs do not exist here.
    if (dialog == dlg_VideoCompressor)
        TEncoderSettingsDialog::Edit(this);
}
