#include "runtime/housekeeping.h"

#include "core/camera.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/translation.h"
#include "runtime/runtimeservices.h"
#include "runtime/snapshotindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString OutputFolder() { return App().GlobalSettings.OutputFolderForVideosAndSnapshots; }

// The output folder with one trailing separator, as paths and messages name it.
QString FolderWithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool CanList(const QString &folder)
{
    // An empty setting names no folder; it must not turn into the root of the file system.
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable();
}

} // namespace

void ReportUnlistableSnapshotFolder(const QString &folder)
{
    AddLogLine(Translate(QStringLiteral("ERROR: Could not update the list of available snapshots in directory "))
               + QDir::toNativeSeparators(FolderWithSeparator(folder)));
}

void UpdateListOfAvailableSnaphots(const TCamera &camera, QStringList &list)
{
    const QString folder = OutputFolder();
    // The title is matched as plain text: brackets or wildcards in a title are no pattern.
    const QString start = camera.CustomTitle + QLatin1Char('_');
    const TSnapshotIndex &index = RuntimeServices().Snapshots;
    if (index.Covers(folder)) {
        list = index.FilesWithPrefix(start);
        return;
    }
    const QString prefix = FolderWithSeparator(folder);
    list.clear();
    if (!CanList(folder)) {
        ReportUnlistableSnapshotFolder(folder);
        return;
    }
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (file.fileName().startsWith(start) && file.fileName().endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
            list.append(prefix + file.fileName());
}

void SurveyOutputFolder()
{
    const TGlobalSettings &settings = App().GlobalSettings;
    std::optional<TDateTime> deleteBefore;
    // A negative number of days would reach into the future and take files being written.
    if (settings.AutoDeleteOldRecordings)
        deleteBefore = Now() - std::max(settings.AutoDeleteOlderThen_Days, 0);
    RuntimeServices().Snapshots.Survey(OutputFolder(), deleteBefore);
}
