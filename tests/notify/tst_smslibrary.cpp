// The program's binding to libsmsengine.so: loaded from the program's folder by whichever thread calls
// first, the buffer handling around the calls, and a missing or broken library.
#include "gatewaytestbase.h"
#include "notify/smslibrary.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestSMSLibrary : public TGatewayTestBase
{
    Q_OBJECT

private slots:
    // First in this process: the threads race to load the library.
    void callsFromManyThreadsAtOnce()
    {
        // Each thread sends to its own number, 1000 to 1007, with its own text, so every sent
        // entry can be told apart.
        constexpr int Threads = 8;
        // Sized before any thread starts, so each thread writes only its own element and the
        // vector never reallocates under them.
        std::vector<TSMSLibraryResult> results(Threads);
        std::vector<std::unique_ptr<QThread>> threads;
        const QString folder = ProgramFolder();
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back(QThread::create([&results, &folder, i] {
                // A Value of 1 is success, as the check below requires; the Text is shown when a
                // call fails.
                results[size_t(i)] =
                    CallSendSMS(folder, "u", "k", QString::number(1000 + i), QString("parallel %1").arg(i));
            }));
        for (auto &thread : threads)
            thread->start();
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        for (const TSMSLibraryResult &result : results)
            QVERIFY2(result.Value == 1, qPrintable(result.Text));
        QStringList sent = SentTexts();
        // Sorted, the entries run from "1000: parallel 0" to "1007: parallel 7", because the eight
        // numbers share their first three digits.
        sent.sort();
        QCOMPARE(sent.size(), Threads);
        QCOMPARE(sent.first(), QStringLiteral("1000: parallel 0"));
        QCOMPARE(sent.last(), QStringLiteral("1007: parallel 7"));
    }

    void resultsComeBackTrimmed()
    {
        // The queued message begins with spaces and a tab; the result's text must start without
        // them, the fields joined by "{#}" with the sender second.
        m_gateway.QueueInbound(QJsonArray{QJsonObject{{"text", "  \tON Door"}, {"sender", "4917"}}});
        const TSMSLibraryResult fetched = CallGetSMS(ProgramFolder(), "u", "k", 500);
        QCOMPARE(fetched.Value, 1);
        QVERIFY2(fetched.Text.startsWith("ON Door{#}4917{#}"), qPrintable(fetched.Text));
        QVERIFY(fetched.Text.endsWith("{#}"));
        // The queue held one message, so a second fetch returns an empty text.
        QCOMPARE(CallGetSMS(ProgramFolder(), "u", "k", 500).Text, QString());

        // A wrong key gives Value 0 and the gateway's message as the text.
        const TSMSLibraryResult refused = CallCheckSMSAccount(ProgramFolder(), "u", "wrong");
        QCOMPARE(refused.Value, 0);
        QCOMPARE(refused.Text, QStringLiteral("Invalid username or API key"));
        QCOMPARE(CallCheckSMSAccount(ProgramFolder(), "u", "k").Value, 1);
        QCOMPARE(CallSendSMS(ProgramFolder(), "u", "k", "1", "x", 0).Value, 0);
    }

    // A replacement library that has only SendSMS and GetSMS serves; the account check asks GetSMS instead.
    void aLibraryWithTheTwoUsualCallsServes()
    {
        // This folder's library has no account-check call of its own, so the check must be served
        // through GetSMS.
        Services().ProgramFolder = TestBinDir() + QStringLiteral("/twocalls");
        const TSMSLibraryResult sent = CallSendSMS(ProgramFolder(), "u", "k", "1", "x");
        QVERIFY2(sent.Value == 1, qPrintable(sent.Text));
        const TSMSLibraryResult checked = CallCheckSMSAccount(ProgramFolder(), "u", "k", 500);
        QVERIFY2(checked.Value == 1, qPrintable(checked.Text));
        QVERIFY(checked.Text.startsWith("STATUS{#}"));
    }

    void aMissingLibraryFailsEveryCallNamingTheFile()
    {
        QTemporaryDir folder;
        Services().ProgramFolder = folder.path();
        // All three calls fail the same way without a library: Value 0 and a text naming both the
        // file and the folder searched.
        for (const TSMSLibraryResult &result :
             {CallSendSMS(ProgramFolder(), "u", "k", "1", "x"), CallGetSMS(ProgramFolder(), "u", "k", 500),
              CallCheckSMSAccount(ProgramFolder(), "u", "k")}) {
            QCOMPARE(result.Value, 0);
            QVERIFY2(result.Text.contains("libsmsengine.so") && result.Text.contains(folder.path()),
                     qPrintable(result.Text));
        }
        // Not a library at all.
        QFile broken(folder.filePath("libsmsengine.so"));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a shared library") > 0);
        // Closed before the call so that the bytes are on disk when the load is tried.
        broken.close();
        const TSMSLibraryResult result = CallSendSMS(ProgramFolder(), "u", "k", "1", "x");
        QCOMPARE(result.Value, 0);
        QVERIFY2(result.Text.contains("libsmsengine.so"), qPrintable(result.Text));
        // The gateway recorded nothing, so neither the missing library nor the broken one sent
        // anything.
        QVERIFY(m_gateway.Sent().isEmpty());
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSMSLibrary)
#include "tst_smslibrary.moc"
