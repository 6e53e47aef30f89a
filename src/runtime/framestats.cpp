/*
 * Measures user-interface responsiveness and capture throughput for the stats category.
 * TFrameStats is built only when that category's info level is on. Its precise 10 ms probe timer
 * measures how late it fires and keeps the longest stall of the current period. A one-second
 * report timer sums the analysed frames and stage times of every camera that has a component, logs
 * them together with the stall maxima, then resets the maxima. An application-wide event filter
 * logs the first paint of a top-level window once, then removes itself.
 */
#include "runtime/framestats.h"

#include "capture/capturecomponent.h"
#include "core/camera.h"
#include "core/main.h"
#include "platform/threadclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

Q_LOGGING_CATEGORY(ostrivoStats, "ostrivo.stats", QtWarningMsg)

namespace {

constexpr int ReportIntervalMs = 1000;
constexpr int StallProbeIntervalMs = 10;

// Watches the user-interface thread: a probe timer that fires late measures how long the thread was busy.
class TFrameStats : public QObject
{
public:
    TFrameStats()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(StallProbeIntervalMs);
        connect(&m_probe, &QTimer::timeout, this, &TFrameStats::Probe);
        m_report.setInterval(ReportIntervalMs);
        connect(&m_report, &QTimer::timeout, this, &TFrameStats::Report);
        m_sinceProbe.start();
        m_probe.start();
        m_report.start();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            qCInfo(ostrivoStats) << "window shown";
            // Removing the filter after the first top-level paint makes the line appear once and
            // stops inspecting every later event.
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    void Probe()
    {
        // The probe should fire every 10 ms, so any time beyond that is the stall. Example:
        // restart returning 35 gives a gap of 25 ms.
        const qint64 gap = m_sinceProbe.restart() - StallProbeIntervalMs;
        const qint64 waited = platform::ThreadRunQueueWaitNs();
        m_longestStallMs = std::max(m_longestStallMs, gap);
        // The same less the time the thread waited for a processor (a loaded machine, not the program).
        m_longestBusyMs = std::max(m_longestBusyMs, gap - (waited - m_waitedNs) / 1000000);
        // Keeping the latest reading makes the next probe subtract only the run-queue wait since
        // this probe; dividing by 1000000 turns that wait from nanoseconds into milliseconds.
        m_waitedNs = waited;
    }
    void Report()
    {
        quint64 analysed = 0;
        TStageTimes stages;
        for (const auto &camera : App().Cameras) {
            if (!camera->Grabber)
                continue;
            analysed += camera->Grabber->AnalysedFrames();
            camera->Grabber->TimeStages();  // cameras added later are timed from their first report on
            stages += camera->Grabber->StageTimes();
        }
        // A probe that fires early gives a negative gap, which is shown as 0.
        qCInfo(ostrivoStats).nospace() << "frames analysed=" << analysed
                                       << " stall_ms=" << std::max<qint64>(0, m_longestStallMs)
                                       << " busy_ms=" << std::max<qint64>(0, m_longestBusyMs)
                                       << " timed=" << stages.Frames << " decode_ns=" << stages.DecodeNs
                                       << " detect_ns=" << stages.DetectNs << " display_ns=" << stages.DisplayNs;
        // Both maxima start again from zero, so each report covers only the second since the
        // previous one.
        m_longestStallMs = m_longestBusyMs = 0;
    }

    QTimer m_probe;
    QTimer m_report;
    QElapsedTimer m_sinceProbe;
    qint64 m_longestStallMs = 0;
    qint64 m_longestBusyMs = 0;
    // Starts from the thread's current wait, so the first probe does not count waiting that
    // happened before this object existed.
    qint64 m_waitedNs = platform::ThreadRunQueueWaitNs();
};

} // namespace

std::unique_ptr<QObject> StartFrameStatsIfEnabled()
{
    // While info is disabled nothing is built: no timers and no event filter.
    if (!ostrivoStats().isInfoEnabled())
        return nullptr;
    return std::make_unique<TFrameStats>();
}
