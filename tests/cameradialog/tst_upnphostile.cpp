// Hostile UPnP devices on loopback against the device finder: descriptions that never end, that are huge,
// that never come, or that carry a megabyte of model URL cost no memory, file descriptors or time to speak
// of, search after search, and the honest camera beside them is still found every time.
#include "hostileupnpprocess.h"
#include "platform/processfigures.h"
#include "upnptesthelpers.h"
#include "testmain.h"

#include <QElapsedTimer>

class TestUPnPHostile : public QObject
{
    Q_OBJECT
private slots:
    void hostileDevicesCostNothingAndTheHonestOneIsFoundEverySearch()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        QStringList devices{"endless:" + FreshUniqueDeviceName(), "huge:" + FreshUniqueDeviceName(),
                            "hijack:" + FreshUniqueDeviceName()};
        for (int i = 0; i < 20; ++i)
            devices << "silent:" + FreshUniqueDeviceName();
        THostileUPnP hostile(devices);
        QVERIFY(hostile.Started());

        TNetworkDeviceFinder finder;
        finder.SetSearchWindow_ms(1500);
        TReportRecorder recorder(finder);
        const int descriptors = platform::OpenFileDescriptors();
        const qint64 resident = platform::ResidentMemoryBytes();
        int mostDescriptors = descriptors;
        qint64 longestStall = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            mostDescriptors = std::max(mostDescriptors, platform::OpenFileDescriptors());
        });
        watch.start(10);

        // Each search starts while the last one's silent devices still hold their fetches.
        constexpr int Searches = 6;
        for (int search = 1; search <= Searches; ++search) {
            QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
            QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(srsNotFound), search, 4000);
            QCOMPARE(recorder.CountDevice(udn), search);
        }
        // The last one runs on until its silent devices are given up.
        QTest::qWait(6000);
        const int descriptorsWhileListening = platform::OpenFileDescriptors();
        finder.CancelSearchAsync();
        QTest::qWait(200);
        watch.stop();

        qInfo("descriptors %d before, %d most, %d while listening, %d after; resident memory +%lld KB; "
              "longest stall %lld ms",
              descriptors, mostDescriptors, descriptorsWhileListening, platform::OpenFileDescriptors(),
              (platform::ResidentMemoryBytes() - resident) / 1024, longestStall);
        for (const TReport &report : recorder.Reports)
            QVERIFY2(report.State == srsNotFound || report.UniqueDeviceName == udn, qPrintable(report.UniqueDeviceName));
        QVERIFY(mostDescriptors <= descriptors + 24);          // eight fetches at a time, the search's own sockets
        QVERIFY(descriptorsWhileListening <= descriptors + 8); // the given-up fetches hold nothing
        QVERIFY(platform::OpenFileDescriptors() <= descriptors + 2);
        QVERIFY(platform::ResidentMemoryBytes() - resident < 64 << 20);
        QVERIFY2(longestStall < 100, qPrintable(QString::number(longestStall)));
    }
};

OSTRIVO_TEST_MAIN(TestUPnPHostile)
#include "tst_upnphostile.moc"
