#pragma once
// The child processes of the benchmarks that run the real program: the camera simulator, the program
// itself in a home folder of its own, and what the system tells about a running process.
#include "core/camera.h"
#include "core/settings.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads a child's output line by line.
class TLines
{
public:
    TLines(QProcess &process, QProcess::ProcessChannel channel) : m_process(process), m_channel(channel) {}
    // The next whole line, waiting up to timeoutMs; nothing when none came or the process ended.
    std::optional<QString> Next(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_process.setReadChannel(m_channel);
            m_buffer += m_process.readAll();
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
                m_buffer.remove(0, end + 1);
                return line;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(100, deadline.remainingTime()))));
        }
    }

private:
    QProcess &m_process;
    QProcess::ProcessChannel m_channel;
    QByteArray m_buffer;
};

// Ends a child: politely (SIGTERM, then up to 20 s) or at once.
void StopProcess(QProcess &process, bool politely);

// CPU seconds (user + system, all threads), resident memory, open file descriptors and threads of a
// running process; negative when the system does not tell.
double ProcessCpuSeconds(qint64 pid);
double ProcessRssMb(qint64 pid);
int ProcessOpenFiles(qint64 pid);
int ProcessThreads(qint64 pid);

// Starts ostrivo-camsim (beside this program) on a free port with the arguments; its port, or 0.
quint16 StartCamsim(QProcess &camsim, const QStringList &arguments);

// "Cam<number>" on the simulator's MJPEG stream, monitored around the clock every day, taking no action on
// motion.
std::unique_ptr<TCamera> MonitoredCamera(int number, quint16 port);

// Writes the program's home: its settings (the defaults, then `adjust`), the cameras in a square-ish
// grid (none: no camera list at all), and the offscreen platform's screen (1920 x 1080).
bool WriteHome(const QString &home, std::vector<std::unique_ptr<TCamera>> cameras,
               const std::function<void(TGlobalSettings &)> &adjust, QString &error);

// The program's environment: its own home, headless, with its figures logged.
QProcessEnvironment ProgramEnvironment(const QString &home);

// Starts the program (beside this program) in the home, hidden in the notification area ("-hide") or
// shown, under the wrapper command when one is given; its standard output is dropped.
bool StartProgram(QProcess &program, const QString &home, bool shown, const QStringList &wrapper = {});
