/*
 * Runs one capture session at a time on the capture thread: Start opens a source for the session
 * (or drains pushed frames), and each delivered picture is decoded, analysed by the detector,
 * painted with the frame overlays, handed to the sinks, scaled for the live view and published
 * into the shared latest-frame slot. m_session ties the work together: Start sets it, Stop clears
 * it to 0, and both pushed items and publishing are dropped when their session does not match.
 * Shared state is read and written only briefly under m_shared->Mutex, and sinks and detector run
 * outside it.
 */
#include "capture/captureengine.h"

#include "capture/displaypicture.h"
#include "capture/framebuffers.h"
#include "capture/ipcamerasource.h"
#include "capture/webcamcapturesource.h"

#include <QMutexLocker>
#include <QPainter>

TCaptureEngine::TCaptureEngine(std::shared_ptr<TCaptureShared> shared) : m_shared(std::move(shared))
{
    // Started here as well as at each Start, so SourceTime has a base even before the first start.
    m_sinceStart.start();
}

TCaptureEngine::~TCaptureEngine()
{
    if (m_source) {
        // Halt comes first so the source delivers and reports nothing more while it is deleted.
        m_source->Halt();
        delete m_source;
    }
}

void TCaptureEngine::Start(quint64 session, const TSourceSettings &settings)
{
    // Stop drops any previous source and sets m_session to 0 before the new session number is
    // taken.
    Stop();
    m_session = session;
    m_frameNumber = 0;
    m_sinceStart.start();
    switch (settings.Source) {
    case vs_IPCamera:
        m_source = new TIPCameraSource(*this, settings);
        break;
    case vs_VideoCaptureDevice:
        m_source = new TWebcamCaptureSource(*this, settings);
        break;
    case vs_JPEGsOrBitmaps:
        // Frames arrive through ProcessPushed; some may already wait for this session.
        ProcessPushed();
        return;
    default:
        // Sources this build cannot open end at once, leaving the component down.
        if (m_shared->NotifyEnded)
            m_shared->NotifyEnded(m_session, TSourceEnd::Failed, {}, {});
        return;
    }
    // Parented to the engine before Start, so a source still alive when the engine is destroyed
    // goes with it.
    m_source->setParent(this);
    m_source->Start();
}

void TCaptureEngine::Stop()
{
    DropSource();
    // The detector is told on every stop, the same as when a source ends by itself.
    m_shared->Detector->PictureRestarted();
    m_session = 0;
}

void TCaptureEngine::DropSource()
{
    if (!m_source)
        return;
    m_source->Halt();
    // deleteLater rather than delete, because a source may call SourceEnded from inside its own
    // handler.
    m_source->deleteLater();
    m_source = nullptr;
}

void TCaptureEngine::SourceEnded(TSourceEnd end, const QString &realm, const QString &server)
{
    // Returns at once when the source is already gone (for example after Stop), so one end is
    // reported at most once.
    if (!m_source)
        return;
    DropSource();
    m_shared->Detector->PictureRestarted();
    // m_session still names the ended session here, because DropSource does not clear it.
    if (m_shared->NotifyEnded)
        m_shared->NotifyEnded(m_session, end, realm, server);
}

void TCaptureEngine::ProcessPushed()
{
    while (!IsStopping()) {
        TCaptureShared::TPushed item;
        {
            QMutexLocker lock(&m_shared->Mutex);
            // With the engine at session 3 and the front item at session 4, the item stays queued
            // and Start(4) drains it. Clearing PushPosted lets the pushing side post again.
            if (m_shared->Pushed.empty() || m_shared->Pushed.front().Session > m_session) {
                // Nothing, or frames for a start that this thread has not seen yet: Start() comes back here.
                m_shared->PushPosted = false;
                return;
            }
            item = std::move(m_shared->Pushed.front());
            m_shared->Pushed.pop_front();
        }
        // Items of an older session were popped above and are dropped here.
        if (item.Session != m_session)
            continue;
        if (!item.Jpeg.isEmpty())
            DeliverJpeg(item.Jpeg, item.Time);
        else
            DeliverImage(std::move(item.Image), item.Time);
    }
}

bool TCaptureEngine::DeliverJpeg(QByteArrayView jpeg, qint64 time)
{
    // After 5 failures in a row, pictures are refused without decoding until 1000 ms have passed
    // since the last failure. The next failure restarts that timer, and one success resets the
    // count to 0.
    if (m_decodeFailures >= FailingDecodesInARow && !m_lastDecodeFailure.hasExpired(FailingDecodePauseMs))
        return false;
    // The turn is held until Process returns, covering decode, detection, sinks and display.
    const TFrameTurn turn(m_shared->Services->Turns);
    TFrameStages stages(m_shared->Stages);
    QImage image;
    if (!m_decoder.Decode(jpeg, *m_shared->Services->Frames, image)) {
        ++m_decodeFailures; // a corrupt picture is skipped
        m_lastDecodeFailure.start();
        return false;
    }
    m_decodeFailures = 0;
    stages.Lap(&TStageTimes::DecodeNs);
    return Process(std::move(image), time, stages);
}

bool TCaptureEngine::DeliverImage(QImage image, qint64 time)
{
    const TFrameTurn turn(m_shared->Services->Turns);
    TFrameStages stages(m_shared->Stages);
    return Process(std::move(image), time, stages);
}

bool TCaptureEngine::Process(QImage image, qint64 time, TFrameStages &stages)
{
    // A session of 0 means stopped, so late frames are dropped.
    if (image.isNull() || m_session == 0)
        return false;
    if (image.format() != QImage::Format_RGB32) {
        // If the conversion fails, the frame is dropped rather than passing a non-RGB32 image on.
        image = image.convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return false;
    }
    // The number is incremented first, so the first frame after Start is 1.
    TVideoFrame frame{std::move(image), time, ++m_frameNumber};

    // Read before detection, so an event is published only if motion was enabled when this frame
    // went in.
    const bool analysed = m_shared->MotionEnabled.load();
    stages.Skip();
    const TMotionResult motion = m_shared->Detector->ProcessFrame(frame);
    stages.Lap(&TStageTimes::DetectNs);
    if (motion.Analysed)
        m_shared->AnalysedFrames.fetch_add(1, std::memory_order_relaxed);

    std::shared_ptr<const TOverlaySet> overlays;
    QSize viewArea;
    TAspectRatio viewAspect = ar_Box;
    {
        QMutexLocker lock(&m_shared->Mutex);
        overlays = m_shared->FrameOverlays;
        viewArea = m_shared->ViewArea;
        viewAspect = m_shared->ViewAspect;
        // The sink list is copied only when its version changed, so sinks are called outside the
        // lock on a stable copy.
        if (m_sinksVersion != m_shared->SinksVersion) {
            m_sinks = m_shared->Sinks;
            m_sinksVersion = m_shared->SinksVersion;
        }
    }
    if (overlays) {
        // The detector keeps the frame as it came: painting copies it first.
        QPainter painter(&frame.Image);
        overlays->Draw(painter, frame.Image.rect(), TOverlayLayer::Frames);
    }
    // Sinks see the frame with the -1 overlays painted, before the display picture is made.
    for (const auto &sink : m_sinks)
        sink->TakeFrame(frame);
    stages.Skip();
    QImage shown = DisplayPicture(*m_shared->Services->Frames, frame.Image, viewArea, viewAspect);
    stages.Lap(&TStageTimes::DisplayNs);
    Publish(frame, std::move(shown), analysed ? &motion : nullptr);
    stages.Finish();
    return true;
}

void TCaptureEngine::Publish(const TVideoFrame &frame, QImage shown, const TMotionResult *motion)
{
    {
        QMutexLocker lock(&m_shared->Mutex);
        // The UI bumped the session during processing, so this frame belongs to a stopped run.
        if (m_shared->Session != m_session)
            return;  // stopped meanwhile
        m_shared->Latest = frame;
        m_shared->LatestShown = std::move(shown);
        m_shared->HasNewFrame = true;
        if (motion) {
            // At 256 pending results, the oldest is dropped for each new one.
            if (int(m_shared->Motion.size()) >= TCaptureShared::MaxPendingMotionEvents)
                m_shared->Motion.pop_front();
            m_shared->Motion.push_back({motion->Motion, motion->GlobalMotionRatio, motion->MaxMotionCellX,
                                        motion->MaxMotionCellY, frame.Number, frame.Time});
        }
        // While a notification is already posted, newer frames only replace the slot, so the UI
        // thread gets one call for any number of frames.
        if (m_shared->NotifyPosted)
            return;
        m_shared->NotifyPosted = true;
    }
    // Called after the lock is released, so the posted callback never runs while the mutex is
    // held.
    m_shared->NotifyFrames();
}
