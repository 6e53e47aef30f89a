// The sound-file player and the local capture devices of the capture component.
#include "capture/capturecomponent.h"

#include "capture/soundplayer.h"
#include "capture/webcamsource.h"

#include <algorithm>

// ------------------------------------------------------------------------------------ sound player

TSoundPlayer &TCaptureComponent::Player()
{
    if (!m_player) {
        m_player = new TSoundPlayer(this);
        m_player->OnPlayerStateChanged = [this](TPlayerState oldState, TPlayerState newState) {
            m_playerState = newState;
            if (OnPlayerStateChanged)
                OnPlayerStateChanged(this, oldState, newState);
        };
        WatchDevices();
    }
    return *m_player;
}

void TCaptureComponent::SetAudioVolume(int value)
{
    m_audioVolume = std::clamp(value, 0, 65535);
    if (m_player)
        m_player->SetAudioVolume(m_audioVolume);
}

bool TCaptureComponent::OpenPlayer()
{
    TSoundPlayer &player = Player();
    player.SetPlayerFileName(m_playerFileName);
    player.SetAudioVolume(m_audioVolume);
    if (player.OpenPlayer())
        return true;
    if (OnLog)
        OnLog(this, QStringLiteral("Cannot play ") + m_playerFileName + QStringLiteral(": ") + player.LastError());
    return false;
}

bool TCaptureComponent::RunPlayer()
{
    return m_player && m_player->RunPlayer();
}

void TCaptureComponent::ClosePlayer()
{
    if (m_player)
        m_player->ClosePlayer();
}

// ---------------------------------------------------------------------------------- capture devices

TWebcamSource &TCaptureComponent::DeviceList()
{
    if (!m_deviceList) {
        m_deviceList = new TWebcamSource(this);
        WatchDevices();
    }
    return *m_deviceList;
}

void TCaptureComponent::WatchDevices()
{
    if (m_deviceWatcher)
        return;
    m_deviceWatcher = new TMediaDeviceWatcher(this);
    m_deviceWatcher->OnDeviceArrivalOrRemoval = [this](bool arrival, bool video, const QString &name, int index) {
        if (OnDeviceArrivalOrRemoval)
            OnDeviceArrivalOrRemoval(this, arrival, video, name, index);
    };
}

QString TCaptureComponent::VideoDevices() const
{
    return const_cast<TCaptureComponent *>(this)->DeviceList().VideoDevices();
}

int TCaptureComponent::VideoDeviceIndex(const QString &name) const
{
    return const_cast<TCaptureComponent *>(this)->DeviceList().VideoDeviceIndex(name);
}

void TCaptureComponent::SetVideoDevice(int index)
{
    TWebcamSource &list = DeviceList();
    list.SetVideoDevice(index);
    m_videoDevice = list.VideoDevice();
    const QString name = m_videoDevice >= 0 ? list.VideoDeviceNames().value(m_videoDevice) : QString();
    if (name == m_settings.VideoDeviceName && m_videoDevice == m_settings.VideoDeviceIndex)
        return;
    m_settings.VideoDeviceName = name;
    m_settings.VideoDeviceIndex = m_videoDevice;
    if (m_settings.Source == vs_VideoCaptureDevice)
        SourceSettingsChanged();
}

QString TCaptureComponent::VideoSizes() const
{
    return m_videoDevice >= 0 ? const_cast<TCaptureComponent *>(this)->DeviceList().VideoSizes() : QString();
}

void TCaptureComponent::SetVideoSize(int index)
{
    m_videoSize = index;
    if (m_settings.VideoSize == index)
        return;
    m_settings.VideoSize = index;
    if (m_settings.Source == vs_VideoCaptureDevice)
        SourceSettingsChanged();
}

void TCaptureComponent::RefreshDevicesAndCompressorsLists()
{
    // The compressor list is read afresh by every AviCompressorNames call.
    TWebcamSource &list = DeviceList();
    list.RefreshDevices();
    SetVideoDevice(list.VideoDevice());
}
