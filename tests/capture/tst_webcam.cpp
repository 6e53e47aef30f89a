/*
 * Tests how Qt Multimedia frames become RGB32 `TVideoFrame` images through `ConvertVideoFrame`,
 * and how `TWebcamSource` lists, picks, starts and stops capture devices. Two helpers build small
 * frames: a packed 32-bit picture whose bytes follow a given channel order, and a planar YUV 4:2:0
 * picture in one colour. Each conversion test checks format, size and pixel colours. The device
 * tests split by hardware: one runs only on a machine without capture devices, the other only on a
 * machine with one, and each skips otherwise.
 */
#include "capture/webcamsource.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

#include <cstring>

namespace {

// A Qt Multimedia picture of 4x2 pixels in a packed 32-bit format: top row red, bottom row blue, written
// byte by byte in the format's own order.
QVideoFrame PackedFrame(QVideoFrameFormat::PixelFormat format, const char order[4])
{
    // A new frame has no writable memory until it is mapped, so a failed map yields a default,
    // invalid frame that the test's `isValid` check rejects.
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < 2; ++y) {
        // Each row starts at the plane's stride, which may be longer than the 16 bytes of pixel
        // data.
        uchar *line = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) // red on top, blue below, green 0, X 255
                line[x * 4 + c] = order[c] == 'R' ? (y == 0 ? 255 : 0) : order[c] == 'B' ? (y == 0 ? 0 : 255)
                                                                        : order[c] == 'G' ? 0 : 255;
    }
    // The write mapping ends here, so the frame is returned unmapped.
    frame.unmap();
    return frame;
}

// A planar YUV 4:2:0 picture in one colour (BT.601 studio range values of pure red).
QVideoFrame RedYuvFrame()
{
    // A 16x8 picture keeps the 4:2:0 chroma planes at a whole 8x4.
    QVideoFrame frame(QVideoFrameFormat(QSize(16, 8), QVideoFrameFormat::Format_YUV420P));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Values go by plane index: plane 0 is Y, then U, then V.
    const uchar values[3] = {81, 90, 240};
    // Filling each plane's whole mapped size sets every sample whatever the plane's stride.
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame.bits(plane), values[plane], size_t(frame.mappedBytes(plane)));
    frame.unmap();
    return frame;
}

} // namespace

class TestWebcam : public QObject
{
    Q_OBJECT
private slots:
    // Each row runs `picturesBecomeRgb32Frames` once, so both byte orders must give the same RGB
    // result.
    void picturesBecomeRgb32Frames_data()
    {
        QTest::addColumn<QVideoFrame>("source");
        QTest::newRow("BGRX") << PackedFrame(QVideoFrameFormat::Format_BGRX8888, "BGRX");
        QTest::newRow("RGBX") << PackedFrame(QVideoFrameFormat::Format_RGBX8888, "RGBX");
    }

    void picturesBecomeRgb32Frames()
    {
        QFETCH(QVideoFrame, source);
        QVERIFY(source.isValid());
        TVideoFrame frame;
        QVERIFY(ConvertVideoFrame(source, frame));
        QCOMPARE(frame.Image.format(), QImage::Format_RGB32);
        QCOMPARE(frame.Image.size(), QSize(4, 2));
        // Red on top and blue below, whichever source order was used, shows the channels were
        // swapped correctly.
        QCOMPARE(frame.Image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(frame.Image.pixel(3, 0), qRgb(255, 0, 0));
        QCOMPARE(frame.Image.pixel(0, 1), qRgb(0, 0, 255));

        // A second picture of the same size reuses the frame's pixels.
        const uchar *before = frame.Image.constBits();
        // Converting the same 4x2 source again must keep the image's buffer address, which shows
        // no new allocation.
        QVERIFY(ConvertVideoFrame(source, frame));
        QCOMPARE(frame.Image.constBits(), before);
    }

    void planarYuvIsConverted()
    {
        TVideoFrame frame;
        QVERIFY(ConvertVideoFrame(RedYuvFrame(), frame));
        QCOMPARE(frame.Image.format(), QImage::Format_RGB32);
        QCOMPARE(frame.Image.size(), QSize(16, 8));
        // The pixel is sampled inside the picture, and the bounds allow for rounding in the YUV to
        // RGB maths.
        const QRgb pixel = frame.Image.pixel(5, 5);
        QVERIFY(qRed(pixel) > 220 && qGreen(pixel) < 30 && qBlue(pixel) < 30);
        // An invalid frame is refused, not converted.
        QVERIFY(!ConvertVideoFrame(QVideoFrame(), frame));
    }

    void withoutDevicesNothingIsFoundAndNothingBlocks()
    {
        // The checks below expect an empty device list, which only holds without hardware.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a capture device");
        QElapsedTimer clock;
        clock.start();
        TWebcamSource source;
        source.RefreshDevices();
        QVERIFY(source.VideoDeviceNames().isEmpty());
        QCOMPARE(source.VideoDevices(), QString());
        // A name lookup in an empty list gives a negative index; passing that index on leaves no
        // device chosen.
        QVERIFY(source.VideoDeviceIndex("USB2.0 Camera") < 0);
        source.SetVideoDevice(source.VideoDeviceIndex("USB2.0 Camera"));
        QVERIFY(source.VideoDevice() < 0);
        // Index 0 is also out of range here, so the choice stays negative.
        source.SetVideoDevice(0);
        QVERIFY(source.VideoDevice() < 0);
        QCOMPARE(source.VideoSizes(), QString());
        source.SetVideoSize(2);
        QVERIFY(source.VideoSize() < 0);
        QVERIFY(!source.Start());
        QVERIFY(!source.IsRunning());
        QVERIFY(!source.LastError().isEmpty());
        source.Stop();
        // Creating a device watcher also counts toward the time limit.
        TMediaDeviceWatcher watcher;
        QVERIFY2(clock.elapsed() < 5000, "device queries must not wait");
    }

    void aPresentDeviceDeliversFrames()
    {
        TWebcamSource source;
        if (source.VideoDeviceNames().isEmpty())
            QSKIP("no capture device on this machine");
        source.SetVideoDevice(0);
        // The name lookup ignores case: the upper-cased first name still finds index 0.
        QCOMPARE(source.VideoDeviceIndex(source.VideoDeviceNames().first().toUpper()), 0);
        QAtomicInt frames;
        // Only RGB32 frames with a positive `Number` are counted.
        source.OnFrame = [&](const TVideoFrame &frame) {
            if (frame.Image.format() == QImage::Format_RGB32 && frame.Number > 0)
                frames.ref();
        };
        QVERIFY2(source.Start(), qPrintable(source.LastError()));
        QTRY_VERIFY_WITH_TIMEOUT(frames.loadRelaxed() >= 3, 10000);
        source.Stop();
        // The count is taken right after `Stop` and compared 300 ms later, so any frame delivered
        // after stopping would fail the test.
        const int stopped = frames.loadRelaxed();
        QTest::qWait(300);
        QCOMPARE(frames.loadRelaxed(), stopped);
    }
};

OSTRIVO_TEST_MAIN(TestWebcam)
#include "tst_webcam.moc"
