#pragma once
// Sequential automatic file names: <folder><separator><prefix><number>.<extension>, the number written with
// at least six digits ("Cam_000008.jpg").
//
// Numbers are counted separately for each folder, prefix and extension, in one table of the program's
// (TCaptureServices::FileNames). The first name asked for a folder/prefix/extension continues after the largest number found in
// the names of the files already in that folder that begin with the prefix and end with the extension;
// every later name takes the next number, and a number whose file exists is passed over.
//
// Threads: safe to call from any thread (capture threads of several cameras ask at the same time; two
// calls never hand out the same name).
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class TFileNumbering
{
public:
    // The next free name. An empty folder gives a name relative to the current directory. The extension is
    // given without its full stop ("jpg", "avi").
    QString Next(const QString &folder, const QString &prefix, const QString &extension);

    // The names of the files in a folder, as a listing just made elsewhere found them (off the
    // user-interface thread: a folder of a few busy days holds a hundred thousand). The first name of a
    // prefix in that folder is then worked out from them instead of from a listing made there and then.
    void NoteFolderListing(const QString &folder, const QStringList &names);

private:
    qint64 LargestNumberInFolder(const QString &folder, const QString &prefix, const QString &dotExtension) const;

    // The largest number of each name stem (the name without its number and extension) and extension in a
    // noted listing: a handful of entries for a hundred thousand files.
    struct TStem
    {
        QString Stem;
        QString DotExtension; // lower case
        qint64 Largest = 0;
    };
    QMutex m_lock;
    QHash<QString, qint64> m_lastNumbers; // folder \n prefix \n extension (lower case) -> last number given
    QHash<QString, QList<TStem>> m_noted; // clean folder path -> stems
};
