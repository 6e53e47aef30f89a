/*
 * Checks the output-folder housekeeping: listing a camera's stills by its title, both by reading
 * the folder and from the index a survey builds, and deleting old recordings during a survey. Each
 * test runs TRuntimeFixture at a set moment and points the global output folder at a folder it
 * controls. It creates files with chosen ages through Touch, then compares the resulting list, the
 * log or the files left. A survey runs in the background, so Survey waits for it to finish before
 * anything reads the index or the folder.
 */
#include "monitorfixture.h"

#include "runtime/housekeeping.h"
#include "runtime/runtimeservices.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestHousekeeping : public QObject
{
    Q_OBJECT

    // Creates the file (and its folder) last modified the given number of seconds before now.
    static void Touch(const QString &path, double secondsAgo = 0)
    {
        // mkpath creates any missing parent folders, so names such as "sub/Door_000003.jpg" can be
        // opened for writing.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The age is counted back from Now(), so 86400 makes a file exactly one day old at the
        // moment the housekeeping compares against.
        QVERIFY(file.setFileTime(dt::ToQDateTime(Now() - secondsAgo * dt::OneSecond), QFileDevice::FileModificationTime));
    }

    // A survey of the output folder, waited for.
    static void Survey()
    {
        SurveyOutputFolder();
        // QTRY_VERIFY keeps processing events until Surveying() turns false, so the index and any
        // deletions are complete before the caller checks them.
        QTRY_VERIFY(!RuntimeServices().Snapshots.Surveying());
    }

    static QStringList Remaining(const QTemporaryDir &folder)
    {
        QStringList names;
        // QDir::Files leaves out folders, QDir::Hidden keeps hidden files, and Subdirectories also
        // lists files under "sub".
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder.path()).relativeFilePath(it.next());
        // Sorting makes the comparison independent of the order the iterator returns files in.
        names.sort();
        return names;
    }

private slots:
    void listsTheCamerasSnapshotsOnly()
    {
        QTemporaryDir folder;
        TRuntimeFixture f(At(2024, 6, 15, 12, 0));
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = folder.path();
        // Only the top-level .jpg files whose names start with "Door_" may be listed, in any case.
        // The .avi file, "Doorbell_", "Garage_", the file under "sub" and the other titles are
        // there to be left out.
        for (const char *name : {"Door_000001.jpg", "Door_2_000001.jpg", "Door_000002.JPG", "Door_000001.avi",
                                 "Doorbell_000001.jpg", "Garage_000001.jpg", "sub/Door_000003.jpg", "Cam1_000001.jpg",
                                 "Cam[1]_000001.jpg"})
            Touch(folder.filePath(name));
        QDir().mkpath(folder.filePath("Door_folder.jpg"));
        TCamera &door = f.AddCamera("Door");
        // The stale entry shows that the list is replaced, not appended to.
        QStringList list{"stale entry"};
        UpdateListOfAvailableSnaphots(door, list);
        const QString prefix = folder.path() + "/";
        // The expected order is by name: "Door_000002.JPG" comes before "Door_2_000001.jpg"
        // because '0' sorts before '2'.
        QCOMPARE(list, (QStringList{prefix + "Door_000001.jpg", prefix + "Door_000002.JPG", prefix + "Door_2_000001.jpg"}));
        // A title is plain text, not a pattern.
        door.CustomTitle = "Cam[1]";
        // With the title "Cam[1]", the brackets must match literally, so "Cam[1]_000001.jpg" is
        // listed and "Cam1_000001.jpg" is not.
        UpdateListOfAvailableSnaphots(door, list);
        QCOMPARE(list, QStringList{prefix + "Cam[1]_000001.jpg"});
        QVERIFY(f.log.Take().isEmpty());

        // Once the folder is surveyed, the same from the index, which also learns of the stills written since.
        Survey();
        // After the survey the answer comes from the index and must match the folder read above.
        UpdateListOfAvailableSnaphots(door, list);
        QCOMPARE(list, QStringList{prefix + "Cam[1]_000001.jpg"});
        door.CustomTitle = "Door";
        Touch(folder.filePath("Door_000005.jpg"));
        // Written adds a new still to the index without another survey; the one under "sub" must
        // still not be listed.
        RuntimeServices().Snapshots.Written(folder.filePath("Door_000005.jpg"));
        RuntimeServices().Snapshots.Written(folder.filePath("sub/Door_000006.jpg"));
        UpdateListOfAvailableSnaphots(door, list);
        QCOMPARE(list, (QStringList{prefix + "Door_000001.jpg", prefix + "Door_000002.JPG", prefix + "Door_000005.jpg",
                                    prefix + "Door_2_000001.jpg"}));
        QVERIFY(f.log.Take().isEmpty());
    }

    void missingFolderLogsAndYieldsNothing()
    {
        TRuntimeFixture f(At(2024, 6, 15, 12, 0));
        // A folder name under the temporary folder that the test relies on being absent.
        const QString missing = QDir::temp().filePath("ostrivo-no-such-folder");
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = missing;
        QStringList list{"stale entry"};
        UpdateListOfAvailableSnaphots(f.AddCamera("Door"), list);
        QVERIFY(list.isEmpty());
        // The error names the folder with native separators and a trailing separator.
        QCOMPARE(f.log.Take(), QStringList{"ERROR: Could not update the list of available snapshots in directory " +
                                           QDir::toNativeSeparators(missing + "/")});
        Survey(); // a folder that does not exist yet holds nothing: the index answers without a word
        UpdateListOfAvailableSnaphots(f.AddCamera("Door"), list);
        QVERIFY(list.isEmpty() && f.log.Take().isEmpty());
        App().GlobalSettings.OutputFolderForVideosAndSnapshots.clear(); // no folder is not the root folder
        UpdateListOfAvailableSnaphots(f.AddCamera("Gate"), list);
        // With the setting empty, the list stays empty and exactly one log line is written, rather
        // than the root folder being listed.
        QVERIFY(list.isEmpty() && f.log.Take().size() == 1);
    }

    void deletesOldVideosAndPicturesOnly()
    {
        QTemporaryDir folder;
        TRuntimeFixture f(At(2024, 6, 15, 12, 0));
        App().GlobalSettings.OutputFolderForVideosAndSnapshots = folder.path();
        // With a 7-day limit, a file of 7 days and 1 minute is old enough, but one of 6 days and
        // 23 hours is not.
        App().GlobalSettings.AutoDeleteOlderThen_Days = 7;
        const double day = 86400, minute = 60, hour = 3600;
        // Of these files, only Door_000001.avi (7 days 1 minute) and Other.JPG (8 days) should go.
        // notes.txt is not a video or picture, and the file under "sub" is outside the top folder.
        Touch(folder.filePath("Door_000001.avi"), 7 * day + minute);
        Touch(folder.filePath("Door_000002.avi"), 6 * day + 23 * hour);
        Touch(folder.filePath("Other.JPG"), 8 * day);
        Touch(folder.filePath("Door_000001.jpg"), 6 * day);
        Touch(folder.filePath("notes.txt"), 30 * day);
        Touch(folder.filePath("sub/Door_000009.avi"), 30 * day);

        // With auto-delete off, a survey leaves all six files in place.
        App().GlobalSettings.AutoDeleteOldRecordings = false;
        Survey();
        QCOMPARE(Remaining(folder).size(), 6);

        App().GlobalSettings.AutoDeleteOldRecordings = true;
        Survey();
        QCOMPARE(Remaining(folder), (QStringList{"Door_000001.jpg", "Door_000002.avi", "notes.txt", "sub/Door_000009.avi"}));

        // 0 days: everything modified before the pass; the index forgets the deleted snapshots.
        App().GlobalSettings.AutoDeleteOlderThen_Days = 0;
        // A recording one second old is older than the 0-day limit, so it is deleted along with
        // the remaining top-level .avi and .jpg files.
        Touch(folder.filePath("Door_000003.avi"), 1);
        Survey();
        QCOMPARE(Remaining(folder), (QStringList{"notes.txt", "sub/Door_000009.avi"}));
        QStringList list;
        UpdateListOfAvailableSnaphots(f.AddCamera("Door"), list);
        // The deleted Door_000001.jpg must no longer come back from the index.
        QVERIFY(list.isEmpty());
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestHousekeeping)
#include "tst_housekeeping.moc"
