// The camera dialog's tools: previews, capture device lists, codec, sound test, help pages and the local
// network scan. None of them changes a camera record; a preview that cannot connect simply shows no
// picture (the component opens its source in the background, so no tool waits for a camera).
#include "cameradialog/devformtools.h"
#include "core/services.h"

#include "cameradialog/devformscan.h"
#include "cameradialog/newcapturedevice.h"
#include "capture/avirecorder.h"
#include "capture/capturecomponent.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "core/translation.h"
#include "platform/folders.h"
#include "runtime/siren.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Splits on newlines and drops empty parts, so "a\n\nb\n" gives ["a", "b"] and an empty text gives
// an empty list; a "\r" before a newline stays in the entry.
QStringList Lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Starts a preview under the busy cursor; the start itself returns at once.
void StartWithBusyCursor(TCaptureComponent *preview)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    preview->StartPreview();
    QGuiApplication::restoreOverrideCursor();
}

void SelectFirst(QComboBox *list)
{
    // An empty list gets -1, which shows no selection; otherwise the first entry is selected.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

} // namespace

// --- device lists and codec -------------------------------------------------------------------------------

QStringList TComponentDeviceLists::Devices()
{
    // The component's lists are refreshed first, so devices plugged in since the last read appear;
    // the component gives the names one per line.
    m_component.RefreshDevicesAndCompressorsLists();
    return Lines(m_component.VideoDevices());
}

QStringList TComponentDeviceLists::Sizes(int device)
{
    // This changes the component itself: the source becomes the local device and the device number
    // becomes `device`. The default lists in TDevForm::DeviceLists wrap PreviewCapture, which
    // therefore stays on that device until ConnectTestIPCamera sets vs_IPCamera again.
    m_component.SetVideoSource(vs_VideoCaptureDevice);
    m_component.SetVideoDevice(device);
    return Lines(m_component.VideoSizes());
}

void ConfigureCodec(TCaptureComponent &component, int compressorIndex, QWidget *mainWindow)
{
    // A negative index means the component found no such compressor; 0 or more selects that
    // compressor.
    if (compressorIndex >= 0) {
        // The codec keeps its settings itself; nothing goes into the camera.
        component.SetVideoCompressor(compressorIndex);
        component.ShowDialog(dlg_VideoCompressor);
        return;
    }
    const QString question =
        Translate(u"Xvid codec is not installed although we asked to do this on setup process."_s) + u'\n'
        + Translate(u"Do you want to install the codec now?"_s) + u"\n\n"_s
        + Translate(u"If you choose \"No\", a video will be recorded into big uncompressed AVI files."_s) + u"\n\n"_s
        + Translate(u"If you choose \"Yes\", the program will be closed, and Xvid Setup will be launched."_s);
    // On No nothing else happens and the dialog stays open.
    if (!Prompts().Ask(TPromptKind::Confirmation, ApplicationTitle, question))
        return;
    // The installer is expected beside the program as xvid.exe and is handed to OpenUrl as a local
    // file URL.
    Prompts().OpenUrl(QUrl::fromLocalFile(QDir(ProgramFolder()).filePath(u"xvid.exe"_s)).toString());
    // With a null window only the installer is opened.
    if (mainWindow)
        mainWindow->close();
}

// --- the dialog's handlers --------------------------------------------------------------------------------

void TDevForm::SetDeviceLists(ICaptureDeviceLists *lists)
{
    // The pointer is not owned, and it replaces the component-backed lists; null brings those
    // back.
    m_deviceLists = lists;
}

ICaptureDeviceLists &TDevForm::DeviceLists()
{
    if (m_deviceLists)
        return *m_deviceLists;
    // Created on the first call and kept afterwards, bound to PreviewCapture, so Sizes switches
    // that preview's source.
    if (!m_componentDeviceLists)
        m_componentDeviceLists = std::make_unique<TComponentDeviceLists>(*PreviewCapture);
    return *m_componentDeviceLists;
}

void TDevForm::ConnectTestIPCamera()
{
    // The running preview is stopped before its source, URL and credentials change.
    PreviewCapture->StopPreview();
    PreviewCapture->SetVideoSource(vs_IPCamera);
    // PreviewAddress builds the address from the IP, port, URL template and credential fields as
    // they stand now, not as stored.
    PreviewCapture->SetIPCameraURL(PreviewAddress());
    // Credentials of an earlier test must not travel to this camera.
    const bool authenticate = chCameraAuthentication->isChecked() && !edUserName->text().isEmpty();
    PreviewCapture->SetAuthentication(at_IPCamera, authenticate ? edUserName->text() : QString(),
                                      authenticate ? edPassword->text() : QString());
    StartWithBusyCursor(PreviewCapture);
}

void TDevForm::ConfigureWebcamPreview()
{
    // The combo indexes are passed as device and size numbers; an empty list passes -1.
    PreviewCapture2->SetVideoSource(vs_VideoCaptureDevice);
    PreviewCapture2->SetVideoDevice(cmbWebcamDevice->currentIndex());
    PreviewCapture2->SetVideoSize(cmbWebcamResol->currentIndex());
}

void TDevForm::ConnectTestWebcam()
{
    ConfigureWebcamPreview();
    StartWithBusyCursor(PreviewCapture2);
}

// Restarts with whatever source and address the last configuration left.
void TDevForm::PreviewStart() { PreviewCapture->StartPreview(); }
void TDevForm::PreviewStop() { PreviewCapture->StopPreview(); }
void TDevForm::PreviewStart2()
{
    // Before any "Connect && Test" the preview has no device yet: the one chosen on the page.
    if (PreviewCapture2->VideoSource() != vs_VideoCaptureDevice)
        ConfigureWebcamPreview();
    PreviewCapture2->StartPreview();
}
void TDevForm::PreviewStop2() { PreviewCapture2->StopPreview(); }

void TDevForm::FillWebcamDeviceList()
{
    // The order matters: the device list is filled and its first entry selected before the
    // resolution list is rebuilt for that device.
    cmbWebcamDevice->clear();
    cmbWebcamDevice->addItems(DeviceLists().Devices());
    SelectFirst(cmbWebcamDevice);
    RefreshResolutionList();
}

void TDevForm::RefreshResolutionList()
{
    cmbWebcamResol->clear();
    // With no device selected the resolution list stays empty.
    if (cmbWebcamDevice->currentIndex() >= 0)
        cmbWebcamResol->addItems(DeviceLists().Sizes(cmbWebcamDevice->currentIndex()));
    SelectFirst(cmbWebcamResol);
}

void TDevForm::ConfigureCodecClick()
{
    // The window to close is the top-level window of the dialog's parent, or null when the dialog
    // has none.
    ConfigureCodec(*PreviewCapture2, PreviewCapture2->VideoCompressorIndex(XvidCompressorName),
                   parentWidget() ? parentWidget()->window() : nullptr);
}

void TDevForm::TestSoundClick()
{
    // The sound comes from the alarm combo's index and the volume from the slider through
    // SirenVolume, so the test uses the unsaved choices.
    PreviewCapture2->SetPlayerFileName(SirenSoundFile(ComboBox1->currentIndex()));
    PreviewCapture2->SetAudioVolume(SirenVolume(TrackBar4->value()));
    PreviewCapture2->OpenPlayer();
}

QString TDevForm::HelpTopicOfPage() const
{
    // Indexed by tab page; entry 0 is null because the camera page's topic depends on the device
    // type.
    static const std::array<const QString *, 5> topics = {nullptr, &HelpTopic::Detection, &HelpTopic::Sirene,
                                                           &HelpTopic::DeliveryOfNotifications, &HelpTopic::Scheduler};
    const int page = PageControl1->currentIndex();
    if (page == 0)
        return DevType() == 0 ? HelpTopic::AddingIPCamera : HelpTopic::AddingWebcam;
    // A page outside 1 to 4, such as -1 when no tab is current, gives an empty topic, so only the
    // help page base is opened; page 2 gives HelpTopic::Sirene.
    return page > 0 && page < int(topics.size()) ? *topics[size_t(page)] : QString();
}

void TDevForm::HelpClick() { Prompts().OpenUrl(App().HelpPage + HelpTopicOfPage()); }
void TDevForm::EmailHelpClick() { Prompts().OpenUrl(App().HelpPage + HelpTopic::DeliveryOfNotifications); }
void TDevForm::SMSHelpClick() { Prompts().OpenUrl(App().HelpPage + HelpTopic::SMS); }

void TDevForm::ScanLocalNetworkClick()
{
    // The scanner is made on the first click and kept, so later clicks reuse it and done can
    // cancel it.
    if (!m_lanScan)
        m_lanScan = std::make_unique<TDevFormLanScan>(*this);
    m_lanScan->ScanLocalNetwork();
}

void TDevForm::StopPreviews()
{
    // Both previews stop; done calls this on every close.
    PreviewCapture->StopPreview();
    PreviewCapture2->StopPreview();
}
