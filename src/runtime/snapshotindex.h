#pragma once
// The output folder's snapshot files, known without listing the folder on the user-interface thread. A
// folder of a few days' snapshots holds tens of thousands of files: listing it at every alarm froze the
// window for seconds. Instead a survey on a thread of its own lists the folder once (deleting old
// recordings on the way when housekeeping asks for it), and every still a camera writes is added as it is
// written. Lives in the runtime services (runtime/runtimeservices.h); user-interface thread.
#include "capture/filenaming.h"
#include "core/datetime.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>

// What one pass over the output folder left: its *.jpg files (names without the folder), and whether the
// folder could be listed at all.
struct TFolderSurvey
{
    bool Listed = false;
    QStringList Snapshots;
};

// The pass itself, on any thread: with deleteBefore, deletes every *.avi and then every *.jpg directly in
// the folder last modified before that time; then lists the *.jpg files. A folder that does not exist is
// listed empty; an empty name or one that cannot be read is not listed. cancel ends it early (unlisted).
// fileNames (optional) is told the listing, so that the cameras' file numbers continue from it.
TFolderSurvey SurveyFolder(const QString &folder, std::optional<TDateTime> deleteBefore,
                           const std::atomic<bool> &cancel, TFileNumbering *fileNames = nullptr);

class TSnapshotIndex : public QObject
{
    Q_OBJECT
public:
    // fileNames: the program's file numbers, told each listing; outlives the index.
    explicit TSnapshotIndex(TFileNumbering &fileNames) : m_fileNames(fileNames) {}
    ~TSnapshotIndex() override; // a survey under way is cancelled and waited for
    TSnapshotIndex(const TSnapshotIndex &) = delete;
    TSnapshotIndex &operator=(const TSnapshotIndex &) = delete;

    // Surveys the folder on a thread of its own (see SurveyFolder); a folder that cannot be listed logs the
    // error line. The index covers the folder from now on; a survey asked for while one runs follows it.
    void Survey(const QString &folder, std::optional<TDateTime> deleteBefore);
    // Whether the index speaks for this folder (a survey of it was asked for).
    bool Covers(const QString &folder) const;
    bool Surveying() const { return m_pass.joinable(); }
    // A still the program has just written.
    void Written(const QString &path);
    // The full paths of the folder's snapshots whose names begin with prefix, in the order of their names.
    QStringList FilesWithPrefix(const QString &prefix) const;

private:
    TFileNumbering &m_fileNames;
    struct TRequest
    {
        QString Folder;
        std::optional<TDateTime> DeleteBefore;
    };
    void Start(const TRequest &request);
    void Finished(const QString &folder, bool listed, std::set<QString> &names);
    void Join();

    QString m_folder;            // the folder covered, with one trailing "/"
    std::set<QString> m_paths;   // its *.jpg files, listed or written since (full paths)
    std::set<QString> m_written; // written while a survey ran (it may not have seen them)
    std::thread m_pass;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::optional<TRequest> m_next;
};
