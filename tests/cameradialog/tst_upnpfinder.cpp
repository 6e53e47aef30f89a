// The UPnP device finder against the camera simulator announcing itself on loopback: the reports, their
// properties, the completion, a match, cancelling, restarting and a device that comes late.
#include "testpaths.h"
#include "upnptesthelpers.h"
#include "testmain.h"

#include <QProcess>

class TestUPnPFinder : public QObject
{
    Q_OBJECT

    static constexpr int Window_ms = 2500;

private slots:
    // Every case below expects the simulator's announcements on loopback, so the finder must be
    // set by this environment variable to listen on lo before any search starts.
    void initTestCase() { QCOMPARE(qgetenv("OSTRIVO_UPNP_INTERFACE"), QByteArray("lo")); }

    // The handler adds one entry per report that names this run's device, so the size of seen
    // counts its device reports. States records every report, so completions can be counted and
    // ordered too.
    void everyDeviceOnceWithItsPropertiesThenOneCompletion()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn, {"--model-url", "http://127.0.0.1:8080/cam/"}));

        TNetworkDeviceFinder finder;
        finder.SetSearchWindow_ms(Window_ms);
        // Properties are listed in the order of the finder's getters, so one QStringList
        // comparison checks all twelve at once.
        struct TSeen
        {
            QStringList Properties;
            bool Device = false;
        };
        QList<TSeen> seen;
        QList<TSearchResultState> states;
        // The handler reads the device's properties from the finder itself while the report is
        // running; the same getters may hold other values once it returns.
        finder.SetOnSearchResult([&](INetworkDeviceFinder *f, TSearchResultState state, bool &cancel) {
            states << state;
            QVERIFY(!cancel);
            // Completion reports name no device, and other devices may answer on loopback, so only
            // reports carrying this run's fresh unique name are kept.
            if (state == srsNotFound || f->UniqueDeviceName() != udn)
                return;
            seen << TSeen{{f->FriendlyName(), f->DeviceType(), f->UniqueDeviceName(), f->Description(),
                           f->PresentationURL(), f->ManufacturerName(), f->ManufacturerURL(), f->ModelName(),
                           f->ModelNumber(), f->ModelURL(), f->UPC(), f->SerialNumber()},
                          f->DeviceIntf() != nullptr};
        });
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        QVERIFY(finder.ErrMsg().isEmpty());
        // The completion has to come within the search window plus 3000 ms of slack, here 5500 ms
        // in all.
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(srsNotFound), Window_ms + 3000);
        // Nothing more about this device and no second completion while the search keeps listening.
        QTest::qWait(1500);
        // Exactly one completion, and it is the last report: any device report after it would mean
        // the device was reported twice.
        QCOMPARE(states.count(srsNotFound), 1);
        QCOMPARE(states.last(), srsNotFound);
        QVERIFY(!states.contains(srsMatchingItem));
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].Device);
        const QString host = QStringLiteral("127.0.0.1:%1").arg(camsim.Port());
        QCOMPARE(seen[0].Properties,
                 QStringList({"Ostrivo Camera Simulator on " + host, "urn:schemas-upnp-org:device:Basic:1", udn,
                              "Simulated network camera: MJPEG stream and JPEG snapshots",
                              "http://" + host + "/video.mjpg", "Ostrivo", "http://" + host + "/",
                              "Camera Simulator", OSTRIVO_VERSION, "http://127.0.0.1:8080/cam/", "000000000000",
                              QStringLiteral("CAMSIM-%1").arg(camsim.Port())}));
        // The completion report leaves only the friendly name of the last device.
        QVERIFY(finder.UniqueDeviceName().isEmpty() && finder.ModelURL().isEmpty());
        // After the completion the finder holds no device, but it keeps listening, which is what
        // lets a late device be reported, as the last case checks.
        QVERIFY(finder.DeviceIntf() == nullptr);
        QVERIFY(finder.IsSearching());
    }

    void aMatchIsReportedWithItsAddressAndEndsTheSearch()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TNetworkDeviceFinder finder;
        finder.SetSearchWindow_ms(Window_ms);
        TReportRecorder recorder(finder);
        QVERIFY(finder.StartSearchAsync(ndfwUniqueDeviceName, udn));
        // A search for one unique device name must give exactly one matching report for it.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(srsMatchingItem, udn), 1, Window_ms + 3000);
        // The reported address carries the port as well as the host.
        QCOMPARE(finder.IpAddress(), QStringLiteral("127.0.0.1:%1").arg(camsim.Port()));
        // A match stops the search at once, without waiting for the window to end.
        QVERIFY(!finder.IsSearching());
        const size_t reports = recorder.Reports.size();
        // A full window plus 500 ms covers the moment the completion would have been due.
        QTest::qWait(Window_ms + 500);
        QCOMPARE(recorder.Reports.size(), reports); // no completion after a match
    }

    void cancelledAndRestartedSearchesReportNothingMore()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TNetworkDeviceFinder finder;
        finder.SetSearchWindow_ms(Window_ms);
        TReportRecorder recorder(finder);

        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        // Cancelling straight after starting must drop everything: over a window plus 500 ms no
        // report of any kind comes.
        finder.CancelSearchAsync();
        QVERIFY(!finder.IsSearching());
        QTest::qWait(Window_ms + 500);
        QVERIFY(recorder.Reports.empty());

        // A restart: the first search's device report and completion never come, the second's come once.
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        // The restart comes halfway through the first window, at 1250 ms. By then the simulator
        // has answered, but the first completion is not yet due.
        QTest::qWait(Window_ms / 2);
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(srsNotFound), 1, Window_ms + 3000);
        // A further full window shows that the replaced search's completion never fires late.
        QTest::qWait(Window_ms);
        QCOMPARE(recorder.Count(srsNotFound), 1);
        QCOMPARE(recorder.CountDevice(udn), 2); // once before the restart, once after
        QCOMPARE(recorder.Reports.back().State, srsNotFound);
    }

    void aHandlerThatCancelsOrRestartsFromInsideAReport()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TNetworkDeviceFinder finder;
        finder.SetSearchWindow_ms(Window_ms);
        // With true given here, the checks below expect the first report to be the only one and
        // the search to be stopped by it.
        TReportRecorder cancelling(finder, true);
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        QTRY_VERIFY_WITH_TIMEOUT(!cancelling.Reports.empty(), Window_ms + 3000);
        QVERIFY(!finder.IsSearching());
        QTest::qWait(Window_ms);
        QCOMPARE(cancelling.Reports.size(), size_t(1));

        // Restarting from inside a device report keeps the new search running; it reports on its own.
        int restarts = 0;
        QList<TSearchResultState> states;
        finder.SetOnSearchResult([&](INetworkDeviceFinder *f, TSearchResultState state, bool &cancel) {
            states << state;
            // Only the first non-matching device report restarts the search, so the new search's
            // own reports don't restart it again and again.
            if (state == srsNotMatchingItem && restarts++ == 0) {
                QVERIFY(f->StartSearchAsync(ndfwFriendlyName, QString()));
                // Cancel is set after the restart, so the test checks that the flag stops only the
                // search that raised the report and not the one just started.
                cancel = true; // meant for the old search only
            }
        });
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        // The completion belongs to the restarted search, so up to two windows plus slack may pass
        // before it comes.
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(srsNotFound), 2 * Window_ms + 3000);
        // Still searching after its completion shows that the cancel flag did not reach the new
        // search.
        QVERIFY(finder.IsSearching());
        QCOMPARE(states.count(srsNotFound), 1);
    }

    void aDeviceThatComesAfterTheCompletionIsReported()
    {
        TNetworkDeviceFinder finder;
        // A short 1000 ms window lets the completion come well before the simulator is started.
        finder.SetSearchWindow_ms(1000);
        TReportRecorder recorder(finder);
        QVERIFY2(finder.StartSearchAsync(ndfwFriendlyName, QString()), qPrintable(finder.ErrMsg()));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(srsNotFound), 1, 4000);
        // The simulator starts only after the completion, so the finder must pick up its
        // announcement while it goes on listening.
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        // The late device must get one non-matching report within 5 s, and no second completion
        // may come with it.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(srsNotMatchingItem, udn), 1, 5000);
        QCOMPARE(recorder.Count(srsNotFound), 1);
        // Every report about the late device must carry a device interface.
        for (const TReport &report : recorder.Reports)
            if (report.UniqueDeviceName == udn)
                QVERIFY(report.HadDevice);
    }

    void theSimulatorAnnouncesOnlyOnTheInterfaceOfItsAddress()
    {
        QProcess camsim;
        // Binding to all addresses while announcing is refused: the simulator must exit with code
        // 2 and name the one-interface rule on stderr.
        camsim.start(BuiltFile(QStringLiteral("ostrivo-camsim")), {"--port", "0", "--bind", "0.0.0.0", "--upnp"});
        QVERIFY(camsim.waitForFinished(5000));
        QCOMPARE(camsim.exitCode(), 2);
        QVERIFY(camsim.readAllStandardError().contains("one interface"));

        const QString udn = FreshUniqueDeviceName();
        QProcess onLoopback;
        // Stdout is read in 100 ms slices until the simulator says it is listening, 5 s pass or
        // the process ends.
        onLoopback.start(BuiltFile(QStringLiteral("ostrivo-camsim")), {"--port", "0", "--upnp", "--udn", udn});
        QByteArray output;
        QDeadlineTimer deadline(5000);
        while (!output.contains("listening") && !deadline.hasExpired() && onLoopback.state() != QProcess::NotRunning)
            if (onLoopback.waitForReadyRead(100))
                output += onLoopback.readAllStandardOutput();
        // The simulator runs until it is stopped, so it is killed once its output has been read.
        onLoopback.kill();
        onLoopback.waitForFinished(3000);
        // The announcement line must name the fresh unique name and the lo interface. On failure
        // the whole output is shown.
        QVERIFY2(output.contains("announcing " + udn.toUtf8() + " on lo\n"), output.constData());
    }
};

OSTRIVO_TEST_MAIN(TestUPnPFinder)
#include "tst_upnpfinder.moc"
