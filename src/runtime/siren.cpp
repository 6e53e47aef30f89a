/*
 * Starts, repeats and ends the one siren through the installed player and App()'s two siren times;
 * every player call is skipped when no player is installed.
 */
#include "runtime/siren.h"

#include "core/camera.h"
#include "core/clock.h"
#include "core/main.h"
#include "core/translation.h"
#include "runtime/alarms.h"
#include "runtime/moments.h"
#include "runtime/runtimeservices.h"

#include <QDir>

#include <algorithm>

namespace {
ISirenPlayer *Player() { return RuntimeServices().SirenPlayer; }
}


int SirenVolume(int alarmVolume)
{
    const int scaled = std::clamp(alarmVolume, 0, 10) * 65535;
    int volume = scaled / 10;
    const int remainder = scaled % 10;
    // Rounds half to even by hand: volume 1 gives 65535, quotient 6553 and remainder 5; 6553 is
    // odd, so the result is 6554.
    if (remainder > 5 || (remainder == 5 && volume % 2 != 0))
        ++volume;
    return volume;
}

QString SirenSoundFile(int soundIndex)
{
    return QDir(DataFilesFolder()).filePath(QString::number(soundIndex) + QStringLiteral(".wav"));
}

bool StartSirenIfDue(TCamera &camera)
{
    TApplicationState &app = App();
    const TDateTime now = Now();
    // Refused while the hold-off set by the previous siren is not over, or while a siren is still
    // playing.
    if (!camera.alarm_PlayAudioAlarm
        || !rt::HoldOffOver(now, app.MinTimeOfNextSoundAlarm, camera.alarm_DelayBetweenSoundAlarms_min * dt::OneMinute))
        return false;
    if (Player() && Player()->IsPlaying())
        return false;

    if (Player()) {
        Player()->SetPlayerFileName(SirenSoundFile(camera.alarm_SoundIndex));
        Player()->SetAudioVolume(SirenVolume(camera.alarm_Volume));
    }
    // Both times count from now: the next siren waits the camera's delay in minutes, and this one
    // repeats for its duration in seconds.
    app.MinTimeOfNextSoundAlarm = now + camera.alarm_DelayBetweenSoundAlarms_min * dt::OneMinute;
    app.StopCurrentSoundAlarm_Time = now + camera.alarm_DurationOfAlarm_sec * dt::OneSecond;
    WriteAlarmLine(camera, Translate(QStringLiteral("Sirene is enabled")));
    if (Player())
        Player()->OpenPlayer();
    return true;
}

void SirenPlayerPaused()
{
    // Repeats only until the stop time, so SilenceSiren, which sets that time to now, ends the
    // siren at the file's next end.
    if (Player() && rt::IsEarlier(Now(), App().StopCurrentSoundAlarm_Time))
        Player()->RunPlayer();
}

void SilenceSiren() { App().StopCurrentSoundAlarm_Time = Now(); }

void AllowNextSirenNow() { App().MinTimeOfNextSoundAlarm = Now(); }

void CloseSirenPlayer()
{
    if (!Player())
        return;
    Player()->Stop();
    Player()->ClosePlayer();
}
