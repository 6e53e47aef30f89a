// ostrivo-bench soak: the real program with cameras that alarm, record, take stills and mail, for a long
// time, watched from outside.
//
//   ostrivo-bench soak [--count N] [--minutes M] [--size WxH] [--fps F] [--verbose]
//
// Starts ostrivo-camsim (one camera-like stream whose motion is on for the first 20 s of every minute), a
// local SMTP server (python3 -m aiosmtpd, every message accepted and dropped) and the program, hidden, with
// N cameras on the stream: each monitored around the clock, recording video, taking a still a second for
// 10 s and mailing an alert with its stills at every alarm (no delay between emails). Every minute prints
//   minute=<m> rss_mb=<x> fds=<n> threads=<t> ui_stall_ms=<s> ui_busy_ms=<b> emails_announced=<a>
//   emails_sent=<e> email_errors=<f> failures=<other ERROR lines>
// with the program's resident memory, open file descriptors and threads at the end of the minute, the
// longest user-interface stall of the minute (and the same less the time the thread waited for a
// processor), and the alert emails announced, sent and failed so far. The last line is the summary:
//   soak N=<n> minutes=<m> rss_mb_first=<minute 1> rss_mb_last=<x> rss_mb_per_hour=<slope from minute 10 on>
//   fds_max=<n> threads_max=<t> ui_stall_ms_max=<s> ui_busy_ms_max=<b> emails_announced=<a> emails_sent=<e>
#include "benchprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct TSoakOptions
{
    int Count = 8;
    int Minutes = 60;
    QString Size = QStringLiteral("1280x720");
    QString Fps = QStringLiteral("15");
    bool Verbose = false;
};

int Fail(const QString &text)
{
    std::fprintf(stderr, "soak: %s\n", qPrintable(text));
    return 1;
}

bool ParseOptions(int argc, char **argv, TSoakOptions &o)
{
    for (int i = 0; i < argc; ++i) {
        const QByteArray name = argv[i];
        if (name == "--verbose") {
            o.Verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const QString value = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (name == "--count")
            ok = (o.Count = value.toInt(&ok)) >= 1 && ok;
        else if (name == "--minutes")
            ok = (o.Minutes = value.toInt(&ok)) >= 1 && ok;
        else if (name == "--size")
            o.Size = value;
        else if (name == "--fps")
            o.Fps = value;
        else
            return false;
        if (!ok)
            return false;
    }
    return true;
}

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Switches the simulator's motion on or off.
bool SetMotion(quint16 port, bool on)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(QByteArray("GET /control?motion=") + (on ? "on" : "off") + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    return socket.waitForReadyRead(3000) && socket.readAll().contains(" 200 ");
}

std::unique_ptr<TCamera> AlarmingCamera(int number, quint16 cameraPort, quint16 mailPort)
{
    std::unique_ptr<TCamera> camera = MonitoredCamera(number, cameraPort);
    camera->recording_RecordVideo = true;
    camera->recording_ContinueVideoRecordingAfterLastMotion_sec = 5;
    camera->recording_TakeSnapshots = true;
    camera->recording_SnapshotQuality = 7;
    camera->recording_TakeSnapshotsInterval_sec = 1;
    camera->recording_DurationOfSnapshots_sec = 10;
    camera->notification_SendToEmail = true;
    camera->notification_AttachSnapshotsToEmail = true;
    camera->notification_SMTPFrom = QStringLiteral("camera@ostrivo.test");
    camera->notification_SMTPRecipient = QStringLiteral("guard@example.org");
    camera->notification_SMTPHost = QStringLiteral("127.0.0.1");
    camera->notification_SMTPPort = mailPort;
    return camera;
}

struct TMinute
{
    double RssMb = 0;
    int Fds = 0;
    int Threads = 0;
    qint64 StallMs = 0;
    qint64 BusyMs = 0;
};

// Least-squares slope of resident memory over the minutes from `from` on, in MB an hour.
double RssSlopePerHour(const std::vector<TMinute> &minutes, size_t from)
{
    if (minutes.size() < from + 2)
        from = 0;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < minutes.size(); ++i) {
        const double x = double(i), y = minutes[i].RssMb;
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d * 60 : 0;
}

} // namespace

int BenchSoak(int argc, char **argv)
{
    TSoakOptions o;
    if (!ParseOptions(argc, argv, o))
        return Fail(QStringLiteral("usage: ostrivo-bench soak [--count N] [--minutes M] [--size WxH] [--fps F] [--verbose]"));
    int appArgc = 1;
    char name[] = "ostrivo-bench";
    char *appArgv[] = {name, nullptr};
    QCoreApplication app(appArgc, appArgv);

    QProcess camsim;
    const quint16 cameraPort =
        StartCamsim(camsim, {QStringLiteral("--size"), o.Size, QStringLiteral("--fps"), o.Fps, QStringLiteral("--scene"),
                             QStringLiteral("camera")});
    if (!cameraPort)
        return Fail(QStringLiteral("the camera simulator did not start"));
    QProcess smtp;
    const quint16 mailPort = FreePort();
    smtp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    smtp.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                                                    QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(mailPort),
                                                    QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Sink")});
    if (!mailPort || !smtp.waitForStarted(5000))
        return StopProcess(camsim, false), Fail(QStringLiteral("the SMTP server did not start"));

    QTemporaryDir home;
    QString error;
    std::vector<std::unique_ptr<TCamera>> cameras;
    for (int i = 1; i <= o.Count; ++i)
        cameras.push_back(AlarmingCamera(i, cameraPort, mailPort));
    if (!home.isValid()
        || !WriteHome(home.path(), std::move(cameras), [](TGlobalSettings &s) { s.DelayBetweenEmailsAndSMS_min = 0; }, error))
        return StopProcess(smtp, false), StopProcess(camsim, false), Fail(error);
    QProcess program;
    if (!StartProgram(program, home.path(), false))
        return StopProcess(smtp, false), StopProcess(camsim, false), Fail(QStringLiteral("the program did not start"));
    const qint64 pid = program.processId();
    std::printf("soak: %d camera(s) on one %s camera-like stream at %s fps, %d minute(s), program pid %lld\n", o.Count,
                qPrintable(o.Size), qPrintable(o.Fps), o.Minutes, (long long)pid);
    std::fflush(stdout);

    static const QRegularExpression stats(QStringLiteral("stall_ms=(\\d+) busy_ms=(\\d+)"));
    TLines output(program, QProcess::StandardError);
    std::vector<TMinute> minutes;
    TMinute current;
    int announced = 0, sent = 0, emailErrors = 0, failures = 0;
    bool motion = false;
    QElapsedTimer clock;
    clock.start();
    while (int(minutes.size()) < o.Minutes && program.state() != QProcess::NotRunning) {
        // Motion for the first 20 s of every minute.
        const bool wanted = clock.elapsed() % 60000 < 20000;
        if (wanted != motion && SetMotion(cameraPort, wanted))
            motion = wanted;
        while (const auto line = output.Next(200)) {
            if (o.Verbose)
                std::fprintf(stderr, "  | %s\n", qPrintable(*line));
            const QRegularExpressionMatch match = stats.match(*line);
            if (match.hasMatch()) {
                current.StallMs = std::max(current.StallMs, match.captured(1).toLongLong());
                current.BusyMs = std::max(current.BusyMs, match.captured(2).toLongLong());
            } else if (line->contains(QLatin1String("Sending email to"))) {
                ++announced;
            } else if (line->contains(QLatin1String("Alert email has been sent to"))) {
                ++sent;
            } else if (line->contains(QLatin1String("Could not send email"))) {
                ++emailErrors;
            } else if (line->contains(QLatin1String("ERROR"))) {
                ++failures;
                std::fprintf(stderr, "  | %s\n", qPrintable(*line));
            }
            if (clock.elapsed() >= qint64(minutes.size() + 1) * 60000)
                break;
        }
        if (clock.elapsed() < qint64(minutes.size() + 1) * 60000)
            continue;
        current.RssMb = ProcessRssMb(pid);
        current.Fds = ProcessOpenFiles(pid);
        current.Threads = ProcessThreads(pid);
        minutes.push_back(current);
        std::printf("minute=%zu rss_mb=%.1f fds=%d threads=%d ui_stall_ms=%lld ui_busy_ms=%lld emails_announced=%d "
                    "emails_sent=%d email_errors=%d failures=%d\n",
                    minutes.size(), current.RssMb, current.Fds, current.Threads, (long long)current.StallMs,
                    (long long)current.BusyMs, announced, sent, emailErrors, failures);
        std::fflush(stdout);
        current = TMinute();
    }
    const bool ended = program.state() == QProcess::NotRunning;
    SetMotion(cameraPort, false);
    StopProcess(program, true);
    StopProcess(smtp, false);
    StopProcess(camsim, false);
    if (ended || minutes.empty())
        return Fail(QStringLiteral("the program ended after %1 minute(s)").arg(minutes.size()));
    const auto most = [&](auto field) {
        return (*std::max_element(minutes.begin(), minutes.end(),
                                [field](const TMinute &a, const TMinute &b) { return a.*field < b.*field; }))
            .*field;
    };
    std::printf("soak N=%d minutes=%zu rss_mb_first=%.1f rss_mb_last=%.1f rss_mb_per_hour=%.1f fds_max=%d "
                "threads_max=%d ui_stall_ms_max=%lld ui_busy_ms_max=%lld emails_announced=%d emails_sent=%d\n",
                o.Count, minutes.size(), minutes.front().RssMb, minutes.back().RssMb, RssSlopePerHour(minutes, 10),
                most(&TMinute::Fds), most(&TMinute::Threads), (long long)most(&TMinute::StallMs),
                (long long)most(&TMinute::BusyMs), announced, sent);
    return 0;
}
