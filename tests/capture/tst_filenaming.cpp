/*
 * Checks that TFileNumbering names files as prefix, a number padded to six digits and extension.
 * Numbering goes on after the largest number found for that prefix and extension, skips files that
 * appeared between calls, and can take a noted listing in place of the folder. No two threads get
 * the same name. Every test goes through the helper to the object made by init, which runs before
 * each test. Calling init inside a test stands for another run of the program, which starts with
 * nothing remembered.
 */
#include "capture/filenaming.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// Creates an empty file by opening it for writing; the QFile closes it when it goes out of scope.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestFileNaming : public QObject
{
    Q_OBJECT
    std::unique_ptr<TFileNumbering> m_numbers;
    QString NextSequentialFileName(const QString &folder, const QString &prefix, const QString &extension)
    {
        // Always asks the numbering object made by the latest init, so a test never sees numbers
        // handed out in an earlier test.
        return m_numbers->Next(folder, prefix, extension);
    }

private slots:
    void init() { m_numbers = std::make_unique<TFileNumbering>(); }

    void continuesAfterLargestPerExtensionAndPrefix()
    {
        QTemporaryDir dir;
        // Cam_000007 is the largest jpg with prefix Cam_. Other_000099 has another prefix and
        // Cam_000040 another extension, so neither raises the count: the next name is 8.
        for (const char *name : {"Cam_000007.jpg", "Cam_000003.jpg", "Other_000099.jpg", "Cam_000040.txt"})
            Touch(dir.filePath(name));
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_000008.jpg"));
        // Gives 9 although no Cam_000008.jpg was created, so numbers already handed out count as
        // well as files on disk.
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_000009.jpg"));
        // jpg and avi are counted apart.
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "avi"), dir.filePath("Cam_000001.avi"));
        QCOMPARE(NextSequentialFileName(dir.path(), "Other_", "jpg"), dir.filePath("Other_000100.jpg"));
        // A folder given with its separator gets no second one.
        QCOMPARE(NextSequentialFileName(dir.path() + "/", "Cam_", "avi"), dir.filePath("Cam_000002.avi"));
    }

    // A listing made elsewhere stands in for the folder: the same numbers as if the files were there.
    void aNotedListingStandsInForTheFolder()
    {
        QTemporaryDir dir;
        // The listing is noted with a trailing separator and asked for without one, and both reach
        // the same folder. The 10 below can only come from the 9 in Cam_2_000009.JPG, so that name
        // counts for Cam_ and jpg despite its upper-case extension.
        m_numbers->NoteFolderListing(dir.path() + "/", {"Cam_000007.jpg", "Cam_2_000009.JPG", "Cam_000003.avi", "Other_000100.jpg",
                                             "Cam_notes.txt"});
        QCOMPARE(QFileInfo(NextSequentialFileName(dir.path(), "Cam_", "jpg")).fileName(), QString("Cam_000010.jpg"));
        QCOMPARE(QFileInfo(NextSequentialFileName(dir.path(), "Cam_", "avi")).fileName(), QString("Cam_000004.avi"));
        QCOMPARE(QFileInfo(NextSequentialFileName(dir.path(), "New_", "jpg")).fileName(), QString("New_000001.jpg"));
    }

    void skipsFilesThatAppearedMeanwhile()
    {
        QTemporaryDir dir;
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_000001.jpg"));
        Touch(dir.filePath("Cam_000002.jpg"));
        Touch(dir.filePath("Cam_000003.jpg"));
        // Files 2 and 3 were created after 1 was handed out, so the folder is looked at again on
        // each call and the result is 4.
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_000004.jpg"));
    }

    void numbersGrowPastSixDigits()
    {
        QTemporaryDir dir;
        Touch(dir.filePath("Cam_999999.jpg"));
        // 999999 plus one keeps all seven digits.
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_1000000.jpg"));
        Touch(dir.filePath("Cam_1000000.jpg"));
        init(); // the numbers of another run of the program
        // The whole number counts, not just its last six digits.
        QCOMPARE(NextSequentialFileName(dir.path(), "Cam_", "jpg"), dir.filePath("Cam_1000001.jpg"));
    }

    // Four threads each ask 100 times. Each thread writes only its own list in names, so the lists
    // need no lock.
    void threadsNeverGetTheSameName()
    {
        QTemporaryDir dir;
        constexpr int Threads = 4;
        constexpr int Each = 100;
        QList<QStringList> names(Threads);
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            threads << QThread::create([&, t] {
                for (int i = 0; i < Each; ++i)
                    names[t] << NextSequentialFileName(dir.path(), "Cam_", "jpg");
            });
            threads.last()->start();
        }
        QSet<QString> all;
        for (int t = 0; t < Threads; ++t) {
            // The ten-second bound makes a hang fail the test instead of blocking it.
            QVERIFY(threads[t]->wait(10000));
            // QThread::create gives an object with no parent, so it is deleted here once finished.
            delete threads[t];
            for (const QString &name : names[t])
                all.insert(name);
        }
        QCOMPARE(all.size(), Threads * Each);
        // The empty folder starts at 1, so Cam_000400.jpg among the 400 distinct names shows the
        // count reached 400.
        QVERIFY(all.contains(dir.filePath("Cam_000400.jpg")));
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestFileNaming)
#include "tst_filenaming.moc"
