/*
 * Helpers shared by the benchmarks: they start the camera simulator and the program as child
 * processes, prepare the program's home folder, read a running process's CPU time, memory, open
 * files and threads from /proc, and stop processes. WriteHome writes the settings and camera list
 * through the program's own core code and its global App() state, emptying App().Cameras
 * afterwards. StartProgram then runs the program with ProgramEnvironment, which points HOME and
 * the offscreen screen file at that same home, so WriteHome must run first.
 */
#include "benchprocess.h"

#include "core/camerafile.h"
#include "core/main.h"
#include "core/services.h"
#include "core/settingsfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <csignal>
#include <unistd.h>

// Sends SIGTERM first so the program can shut down by itself; if it has not ended within 20 s, or
// when not polite, it is killed and given up to 5 s to go.
void StopProcess(QProcess &process, bool politely)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (politely) {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (process.waitForFinished(20000))
            return;
    }
    process.kill();
    process.waitForFinished(5000);
}

// CPU seconds (user + system, all threads) of a running process.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) start at field 3; utime and stime are 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After ") " the first field is field 3, so utime (field 14) is index 11 and stime (field 15)
    // is index 12; fewer than 13 fields means the line was cut short.
    if (fields.size() < 13)
        return -1;
    // Clock ticks turned into seconds: for example 250 + 50 ticks at 100 ticks a second give 3.0
    // s.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double ProcessRssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The program's environment: its own home, headless, with its figures logged.
QProcessEnvironment ProgramEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that the XDG folders fall back to ones under the new HOME, messages use the C
    // locale and only the logging rule set below applies.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "LANGUAGE", "LC_MESSAGES",
                                 "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(variable));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The offscreen platform takes its screen from the offscreen.json that WriteHome writes into
    // the same home.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + home + QStringLiteral("/offscreen.json"));
    // Turns on the ostrivo.stats info lines that carry the "frames analysed=" and "stall_ms="
    // reports the benchmarks parse.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ostrivo.stats.info=true"));
    return env;
}


int ProcessOpenFiles(qint64 pid)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Entries in fd are links, some to sockets or pipes, hence QDir::System; -1 when the process
    // is gone.
    return fds.exists() ? int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()) : -1;
}

int ProcessThreads(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // Each thread of the process is one directory under task.
    return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

quint16 StartCamsim(QProcess &camsim, const QStringList &arguments)
{
    camsim.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/ostrivo-camsim"));
    // Port 0 lets the simulator choose a free port, which it then prints.
    camsim.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    camsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    camsim.start();
    TLines output(camsim, QProcess::StandardOutput);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    // Each line is awaited for up to 5 s; 0 comes back if the output ends without the "listening
    // on" line.
    while (const auto line = output.Next(5000)) {
        const QRegularExpressionMatch match = listening.match(*line);
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

bool WriteHome(const QString &home, std::vector<std::unique_ptr<TCamera>> cameras,
               const std::function<void(TGlobalSettings &)> &adjust, QString &error)
{
    const QString data = home + QStringLiteral("/.local/share/Ostrivo");
    const QString output = home + QStringLiteral("/recordings");
    if (!QDir().mkpath(data) || !QDir().mkpath(output) || !QDir().mkpath(home + QStringLiteral("/.config"))) {
        error = QStringLiteral("cannot create the program's folders in %1").arg(home);
        return false;
    }
    TServices services;  // unattended prompts: a failure is reported below instead of in a dialog
    // Settings and the camera file are written by the program's own code, which derives their
    // paths from these App() folders.
    App().DataFolder = data;
    App().DefaultOutputFolder = output;
    SetDefaultSettings();
    if (adjust)
        adjust(App().GlobalSettings);
    QFile settings(data + QStringLiteral("/set.dat"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(EncodeSettings(App().GlobalSettings)) < 0) {
        error = QStringLiteral("cannot write %1").arg(settings.fileName());
        return false;
    }
    settings.close();
    // The cameras row by row in a square-ish grid.
    const int count = int(cameras.size());
    // A square-ish grid: 10 cameras give ceil(sqrt(10)) = 4 columns and (10 + 3) / 4 = 3 rows; 0
    // cameras give a 1 x 1 grid.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    TRowByRowCells cells(columns, std::max(1, (count + columns - 1) / columns));
    App().Cameras = std::move(cameras);
    // With no cameras no camera file is written at all.
    const bool saved = count == 0 || SaveCameras(cells);
    // Emptied so that App() does not keep the cameras after the file has been written.
    App().Cameras.clear();
    if (!saved)
        error = QStringLiteral("cannot write %1").arg(CameraFilePath());
    // The offscreen platform's screen: a common desktop monitor.
    QFile screen(home + QStringLiteral("/offscreen.json"));
    // The screen file is only written when the cameras were saved; a failed save returns false
    // with its own error.
    if (saved && (!screen.open(QIODevice::WriteOnly)
                  || screen.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         < 0)) {
        error = QStringLiteral("cannot write %1").arg(screen.fileName());
        return false;
    }
    return saved;
}


bool StartProgram(QProcess &program, const QString &home, bool shown, const QStringList &wrapper)
{
    program.setProcessEnvironment(ProgramEnvironment(home));
    QStringList command = wrapper;
    command << QCoreApplication::applicationDirPath() + QStringLiteral("/ostrivo");
    if (!shown)
        command << QStringLiteral("-hide");
    // With a wrapper its first word becomes the program and the path of ostrivo one of its
    // arguments.
    program.setProgram(command.takeFirst());
    program.setArguments(command);
    // Standard output is thrown away; the benchmarks read the log from standard error.
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start();
    // This waits only for the process to start, not for the program to be ready.
    return program.waitForStarted(5000);
}


// A camera on the simulator, monitored around the clock every day, that takes no action on motion.
std::unique_ptr<TCamera> MonitoredCamera(int number, quint16 port)
{
    auto camera = std::make_unique<TCamera>();
    camera->CustomTitle = QStringLiteral("Cam%1").arg(number);
    camera->ActualName = QStringLiteral("Ostrivo*Camera Simulator");
    camera->ipcam_IP = QStringLiteral("127.0.0.1");
    camera->ipcam_Port = QString::number(port);
    camera->ipcam_URL = QStringLiteral("video.mjpg");
    camera->detector_Sensitivity = 5;
    camera->recording_SnapshotQuality = 10;
    camera->scheduler_daily = true;
    // A period that wraps round midnight and leaves out one millisecond at noon.
    for (int day = 1; day <= 7; ++day) {
        // Days run 1 to 7, and the times are fractions of a day, so 0.5 is noon.
        camera->SchedulerStart(day) = 0.5;
        camera->SchedulerEnd(day) = 0.5 - 1.0 / 86400000;
    }
    return camera;
}

