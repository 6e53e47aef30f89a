/*
 * Shared tools for the capture tests. They run ffprobe and ffmpeg, write test WAV and JPEG data,
 * build and measure pictures, and check loopback ports through /proc/net/tcp. They also send raw
 * HTTP requests and keep an ffmpeg MJPEG server alive on a chosen port. TStallMeter finds the
 * longest gap between event loop ticks, and TEventRecorder takes over a TCaptureComponent's
 * callbacks to log what it reports and on which thread.
 */
#include "capturetesthelpers.h"

#include "processoutput.h"
#include "platform/processfigures.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <turbojpeg.h>

#include <cmath>
#include <ctime>
#include <unistd.h>

// Waits up to 30 s. A timeout or a nonzero exit code gives an empty array, so callers can't tell a
// failure from a program that printed nothing.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QJsonObject Probe(const QString &file)
{
    // Asks ffprobe to decode every frame of the first video stream, so nb_read_frames is a real
    // count rather than a header value.
    const QJsonObject all = QJsonDocument::fromJson(
        Run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,codec_tag_string,nb_read_frames,r_frame_rate,width,height:format=duration",
                        "-of", "json", file})).object();
    // Stream fields are merged with the format's duration into one object. Duration and
    // nb_read_frames arrive as strings, so they are converted and stored under "duration" and
    // "frames".
    QJsonObject stream = all.value("streams").toArray().first().toObject();
    stream.insert("duration", all.value("format").toObject().value("duration").toString().toDouble());
    stream.insert("frames", stream.value("nb_read_frames").toString().toInt());
    return stream;
}

bool WriteWav(const QString &path, double seconds)
{
    const quint32 rate = 16000;
    // One second gives 16000 samples of 16-bit mono, which is 32000 data bytes.
    const quint32 samples = quint32(rate * seconds);
    QByteArray data(int(samples * 2), Qt::Uninitialized);
    for (quint32 i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(i * 2 * M_PI * 440 / rate)), data.data() + 2 * i);
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data, so 32036 for one second.
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    // PCM, one channel, rate, bytes per second, bytes per sample, bits per sample
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(data.size());
    wav.append(data);
    QFile file(path);
    // Succeeds only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free loopback port. The server closes when probe goes out of
    // scope, so the port is free again once this returns.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool IsListening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Builds the table's local-address column for loopback at this port; the port is upper-case
    // hex padded to four digits, so 8080 becomes 1F90.
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and field 3 the socket state; 0A is the state the kernel
        // writes for a listening socket.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

qint64 ResidentBytes() { return platform::ResidentMemoryBytes(); }

qint64 ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // CPU time of the whole process in milliseconds; for example 2 s and 345678901 ns give 2345.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    // RGB32 is stored as B, G, R, X bytes on a little-endian machine, hence TJPF_BGRX, with the
    // real row stride passed on.
    const QImage bgrx = image.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    QByteArray jpeg;
    // 4:4:4 keeps chroma at full resolution, so colour edges aren't smeared. On failure the
    // returned array stays empty.
    if (tjCompress2(handle, bgrx.constBits(), bgrx.width(), int(bgrx.bytesPerLine()), bgrx.height(), TJPF_BGRX, &out,
                    &size, TJSAMP_444, quality, 0)
        == 0)
        jpeg = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    // The output buffer belongs to turbojpeg, so it is copied into the QByteArray before being
    // freed.
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

QImage SolidFrame(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

int CountPixels(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int count = 0;
    // Clipping lets callers pass areas that run past the image. QRect's right and bottom are
    // inclusive, hence the <= bounds.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // A pixel counts when each of its channels is within tolerance of the colour.
            if (qAbs(p.red() - colour.red()) <= tolerance && qAbs(p.green() - colour.green()) <= tolerance
                && qAbs(p.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

THttpAnswer HttpGet(quint16 port, const QByteArray &target, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // No connection within 2 s gives an empty answer.
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    qsizetype end = -1;
    qint64 length = -1;
    // Reading stops at the timeout, when the peer closes, or once the body has as many bytes as
    // Content-Length says. Without that header it reads until close or timeout.
    while (clock.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(50);
        data += socket.readAll();
        end = data.indexOf("\r\n\r\n");
        if (end >= 0 && length < 0) {
            const QByteArray head = data.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // 15 is the length of "content-length:". The value runs to the next carriage return.
            length = at < 0 ? -1 : head.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
        }
        if (end >= 0 && length >= 0 && data.size() - end - 4 >= length)
            break;
    }
    // Picks up bytes that arrived after the last wait, for example from a server that closed right
    // after sending.
    data += socket.readAll();
    end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    // The status code is the three characters after "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200.
    // The head excludes the blank line and the body starts after it.
    return {data.mid(9, 3).toInt(), data.left(end), data.mid(end + 4)};
}

TFfmpegServer::TFfmpegServer(quint16 port) : m_port(port)
{
    m_process.setProgram(QStringLiteral("ffmpeg"));
    // ffmpeg paces a generated 640x480, 10 fps test picture in real time and encodes it as MJPEG.
    // With -listen 1 it serves the result as a multipart stream with boundary ffmpeg at Url.
    m_process.setArguments({QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                            QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x480:rate=10"),
                            QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-q:v"),
                            QStringLiteral("5"), QStringLiteral("-f"), QStringLiteral("mpjpeg"),
                            QStringLiteral("-content_type"),
                            QStringLiteral("multipart/x-mixed-replace;boundary=ffmpeg"), QStringLiteral("-listen"),
                            QStringLiteral("1"), Url()});
    // ffmpeg's errors go straight to the test's stderr, so a failed start can be seen in the log.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithTest(m_process);
    m_process.start();
}

TFfmpegServer::~TFfmpegServer()
{
    Kill();
}

bool TFfmpegServer::WaitListening(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms. It gives up at once if ffmpeg has exited, instead of waiting out the
    // timeout.
    while (clock.elapsed() < timeoutMs) {
        if (IsListening(m_port))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

QString TFfmpegServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1/cam.mjpg").arg(m_port);
}

void TFfmpegServer::Kill()
{
    // Safe to call twice: the destructor calls it again after an explicit Kill.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}

TStallMeter::TStallMeter()
{
    m_clock.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(5);
    // Each tick measures the time since the last one. With 5 ms ticks, a long gap means the event
    // loop was blocked that long.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    });
    m_timer.start();
}

TEventRecorder::TEventRecorder(TCaptureComponent &component)
{
    Clock.start();
    // Each callback runs this check first, so a single call off the application thread clears
    // AllOnUiThread for good.
    const auto onUi = [this] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            AllOnUiThread = false;
    };
    // Assigning replaces any handler already set on the component, so only one recorder can watch
    // a component at a time.
    component.OnFrameBitmap = [this, onUi](TCaptureComponent *, const TFrameInfo &, const TFrameBitmapInfo &) {
        onUi();
        // FirstFrameMs is the time from construction to the first frame.
        if (Frames++ == 0)
            FirstFrameMs = Clock.elapsed();
    };
    component.OnRecordingStarted = [this, onUi](TCaptureComponent *, const QString &fileName) {
        onUi();
        RecordingsStarted << fileName;
    };
    component.OnPlayerStateChanged = [this, onUi](TCaptureComponent *, TPlayerState oldState, TPlayerState newState) {
        onUi();
        PlayerChanges.append({oldState, newState});
    };
    component.OnDeviceLost = [this, onUi](TCaptureComponent *) {
        onUi();
        ++DeviceLost;
    };
    component.OnAuthenticationNeeded = [this, onUi](TCaptureComponent *, TAuthenticationType, const QString &realm,
                                                    const QString &server, QString &userName, QString &) {
        onUi();
        ++AuthenticationNeeded;
        Realm = realm;
        Server = server;
        // The user name is logged as it was passed in; the password is neither read nor set.
        UserName = userName;
    };
    component.OnMotionDetected = [this, onUi](TCaptureComponent *, double ratio, int, int, const QImage *,
                                              quint32 number, qint64 time, int, bool &) {
        onUi();
        // Motion and no-motion reports go into one list in arrival order, flagged true or false; a
        // no-motion entry has ratio 0.
        Motion.append({true, ratio, number, time});
    };
    component.OnMotionNotDetected = [this, onUi](TCaptureComponent *, const QImage *, quint32 number, qint64 time, int,
                                                 bool &) {
        onUi();
        Motion.append({false, 0, number, time});
    };
}
