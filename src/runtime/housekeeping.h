#pragma once
// The output folder's recordings: listing a camera's snapshots and deleting old videos and snapshots.
#include <QStringList>

struct TCamera;

// Replaces list with the full paths of the camera's snapshot files: ordinary files directly in the output
// folder named <title>_*.jpg, in the order of their names. Once the output folder has been surveyed they
// come from the snapshot index (runtime/snapshotindex.h) without touching the disk; before, from a listing
// of the folder. A folder that cannot be listed logs an error line and leaves list empty.
void UpdateListOfAvailableSnaphots(const TCamera &camera, QStringList &list);

// Surveys the output folder on a thread of its own (start-up, Timer1, settings applied): when
// AutoDeleteOldRecordings is set, deletes every *.avi and then every *.jpg file directly in it that was last
// modified more than AutoDeleteOlderThen_Days days ago (a file that cannot be deleted stays, unreported);
// then lists its snapshots for the index. A folder that cannot be listed logs an error line.
void SurveyOutputFolder();
// The error line for an output folder that cannot be listed.
void ReportUnlistableSnapshotFolder(const QString &folder);
