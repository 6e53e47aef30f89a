#include "runtime/snapshotindex.h"

#include "capture/filenaming.h"
#include "runtime/housekeeping.h"
#include "runtime/moments.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QString WithSeparator(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

bool HasExtension(const QString &name, QLatin1StringView extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

} // namespace

TFolderSurvey SurveyFolder(const QString &folder, std::optional<TDateTime> deleteBefore, const std::atomic<bool> &cancel,
                           TFileNumbering *fileNames)
{
    TFolderSurvey survey;
    // An empty setting names no folder; it must not turn into the root of the file system. A folder that does
    // not exist yet holds nothing (the first recording makes it).
    const QFileInfo info(folder);
    if (!folder.isEmpty() && !info.exists()) {
        survey.Listed = true;
        return survey;
    }
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return survey;
    // Ordinary files directly in the folder (no folders, no hidden or system entries).
    QStringList avi, jpg;
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext() && !cancel.load()) {
        const QString name = entries.nextFileInfo().fileName();
        if (HasExtension(name, QLatin1StringView(".jpg")))
            jpg << name;
        else if (HasExtension(name, QLatin1StringView(".avi")))
            avi << name;
    }
    if (cancel.load())
        return survey;
    const QDir dir(folder);
    if (deleteBefore) {
        // Videos first, then pictures; a file in use stays, unreported.
        const auto removeOld = [&](QStringList &names) {
            QStringList kept;
            for (const QString &name : std::as_const(names)) {
                const QString path = dir.filePath(name);
                const bool old = !cancel.load()
                                 && rt::IsEarlier(dt::FromQDateTime(QFileInfo(path).lastModified()), *deleteBefore);
                if (!old || !QFile::remove(path))
                    kept << name;
            }
            names = kept;
        };
        removeOld(avi);
        removeOld(jpg);
    }
    if (cancel.load())
        return survey;
    // The first automatic file name of each camera continues from these, without another listing.
    if (fileNames)
        fileNames->NoteFolderListing(folder, jpg + avi);
    jpg.sort();
    survey.Snapshots = jpg;
    survey.Listed = true;
    return survey;
}

TSnapshotIndex::~TSnapshotIndex()
{
    m_next.reset();
    if (m_cancel)
        m_cancel->store(true);
    Join();
}

void TSnapshotIndex::Join()
{
    if (m_pass.joinable())
        m_pass.join();
}

void TSnapshotIndex::Survey(const QString &folder, std::optional<TDateTime> deleteBefore)
{
    const TRequest request{WithSeparator(folder), deleteBefore};
    if (request.Folder != m_folder) {
        // Another folder: what was known of the old one says nothing of it.
        m_folder = request.Folder;
        m_paths.clear();
        m_written.clear();
    }
    if (Surveying()) {
        m_next = request;
        return;
    }
    Start(request);
}

void TSnapshotIndex::Start(const TRequest &request)
{
    Join();
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_pass = std::thread([this, request, cancel = m_cancel] {
        const TFolderSurvey survey = SurveyFolder(request.Folder, request.DeleteBefore, *cancel, &m_fileNames);
        // Sorted here, with their folder: a busy folder holds a hundred thousand names, and the lists handed
        // out then share these texts instead of making new ones.
        auto names = std::make_shared<std::set<QString>>();
        for (const QString &name : survey.Snapshots)
            names->insert(names->end(), request.Folder + name);
        // The last thing the thread does. Should the index be gone by then, it has joined this thread first
        // and the queued answer goes with it.
        QMetaObject::invokeMethod(
            this, [this, folder = request.Folder, listed = survey.Listed, names] { Finished(folder, listed, *names); },
            Qt::QueuedConnection);
    });
}

void TSnapshotIndex::Finished(const QString &folder, bool listed, std::set<QString> &names)
{
    Join();
    if (folder == m_folder) {
        if (listed) {
            // What the survey may not have seen: the stills written while it ran.
            names.insert(m_written.cbegin(), m_written.cend());
            m_paths.swap(names);
        } else {
            ReportUnlistableSnapshotFolder(folder);
        }
        if (!m_next)
            m_written.clear();
    }
    if (m_next) {
        const TRequest next = *std::exchange(m_next, std::nullopt);
        Start(next);
    }
}

bool TSnapshotIndex::Covers(const QString &folder) const { return !m_folder.isEmpty() && WithSeparator(folder) == m_folder; }

void TSnapshotIndex::Written(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (m_folder.isEmpty() || !clean.startsWith(m_folder))
        return;
    if (clean.indexOf(QLatin1Char('/'), m_folder.size()) >= 0 || !HasExtension(clean, QLatin1StringView(".jpg")))
        return;
    m_paths.insert(clean);
    if (Surveying())
        m_written.insert(clean);
}

QStringList TSnapshotIndex::FilesWithPrefix(const QString &prefix) const
{
    const QString start = m_folder + prefix;
    QStringList files;
    for (auto it = m_paths.lower_bound(start); it != m_paths.end() && it->startsWith(start); ++it)
        files << *it;
    return files;
}
