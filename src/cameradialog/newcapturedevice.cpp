/*
 * Builds and runs the camera settings dialog. The constructor lays out five tab pages, wires the
 * controls, translates the captions and resets every control to the values of a new camera.
 * CameraToControls loads a stored camera into the controls, ControlsToRecord writes them back, and
 * OKClick accepts only after Validate has checked the title, the address or device, and any port
 * field in use. m_preparing is raised while the code itself changes the brand and model lists, so
 * their signal handlers stay quiet; the code then calls those handlers directly. The chosen
 * model's URL template from m_catalogue is kept in MyIPCam_URL, and done stops both previews and
 * any network scan however the dialog closes.
 */
#include "cameradialog/newcapturedevice.h"

#include "cameradialog/devformscan.h"
#include "cameradialog/devformtools.h"
#include "cameradialog/proxysettings.h"
#include "cameradialog/scheduleeditor.h"
#include "capture/capturecomponent.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/subsystems.h"
#include "core/translation.h"
#include "notify/email.h"
#include "notify/smsalerts.h"
#include "runtime/streamaddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// These are the tab indexes. The constructor adds one tab per value in this order, and
// HelpTopicOfPage looks up its topics by the same index.
enum TPage { pgCamera, pgDetection, pgAlarm, pgNotifications, pgScheduler };

// The defaults are text because the port fields are line edits; ControlsToRecord converts the SMTP
// and proxy defaults with toInt when a field holds no whole number.
const QString DefaultCameraPort = QStringLiteral("80");
const QString DefaultSMTPPort = QStringLiteral("25");
const QString DefaultProxyPort = QStringLiteral("80");

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

// A whole number as typed: an optional minus sign and decimal digits, nothing else, within int.
std::optional<int> StrictInteger(const QString &text)
{
    // `digits` is the index of the first digit: 1 after a leading minus sign, else 0.
    const qsizetype digits = text.startsWith(u'-') ? 1 : 0;
    // Rejects "", a lone "-" and more than ten digits. "+5" and " 25" fail the digit loop below.
    if (text.size() == digits || text.size() > digits + 10)
        return std::nullopt;
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Ten digits can still overflow: "2147483648" passes the checks above, but toInt fails, so
    // nothing is returned.
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool IsPort(const QString &text)
{
    const std::optional<int> port = StrictInteger(text);
    // "0", "-1" and "65536" are refused, while "080" is taken as 80.
    return port && *port >= 1 && *port <= 65535;
}

} // namespace

TDevForm::TDevForm(ISettingsCommands *settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    // One empty page per TPage value; SetCaptions gives the titles, so they can be translated
    // again later.
    for (int page = pgCamera; page <= pgScheduler; ++page)
        PageControl1->addTab(new QWidget, QString());
    BuildCameraPage(PageControl1->widget(pgCamera));
    BuildDetectionPage(PageControl1->widget(pgDetection));
    BuildAlarmPage(PageControl1->widget(pgAlarm));
    BuildNotificationsPage(PageControl1->widget(pgNotifications));
    // The scheduler page holds only the schedule editor, which fills it without margins.
    auto *schedulePage = new QVBoxLayout(PageControl1->widget(pgScheduler));
    schedulePage->setContentsMargins(0, 0, 0, 0);
    Schedule = new TScheduleEditor(PageControl1->widget(pgScheduler));
    schedulePage->addWidget(Schedule);
    // Stretch 1 gives all extra height to the tab pages, and the buttons keep theirs.
    layout->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    // Enter is OK wherever the focus is; the other buttons react to the space bar and the mouse.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    btnOK->setDefault(true);

    // SetCaptions calls ProxyForm->SetCaptions and ClearCameraControls resets its fields, so the
    // proxy form must exist before both.
    ProxyForm = new TProxyForm(this);
    WireHandlers();
    SetCaptions();
    ClearCameraControls();
}

TDevForm::~TDevForm() = default;

void TDevForm::WireHandlers()
{
    connect(btnOK, &QPushButton::clicked, this, &TDevForm::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fires on check and uncheck. SetDevType blocks rbIPCamera's signals while it sets the radios,
    // so this does not call itself again.
    connect(rbIPCamera, &QRadioButton::toggled, this, [this] { SetDevType(DevType()); });
    // Only the signal is gated: code that changes the list under m_preparing calls cmbBrandsChange
    // or cmbModelsChange directly afterwards.
    connect(cmbBrands, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_preparing)
            cmbBrandsChange();
    });
    connect(cmbModels, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_preparing)
            cmbModelsChange();
    });
    connect(Label9, &QPushButton::clicked, this, &TDevForm::Label9Click);
    connect(chCameraAuthentication, &QCheckBox::toggled, this, &TDevForm::UpdateCameraAuthenticationEnabling);
    connect(CheckBox2, &QCheckBox::toggled, this, &TDevForm::UpdateRecordingEnabling);
    connect(CheckBox3, &QCheckBox::toggled, this, &TDevForm::UpdateSnapshotEnabling);
    connect(CheckBox4, &QCheckBox::toggled, this, &TDevForm::UpdateSoundEnabling);
    connect(CheckBox15, &QCheckBox::toggled, this, &TDevForm::UpdateEmailEnabling);
    // Both boxes drive the same update, because the SMTP user name and password need email and
    // server authentication both on.
    connect(chckAuthentication, &QCheckBox::toggled, this, &TDevForm::UpdateEmailEnabling);
    connect(CheckBox1, &QCheckBox::toggled, this, &TDevForm::UpdateSMSEnabling);
    // clicked, unlike toggled, comes only from the user, so loading a camera with setChecked never
    // shows the snapshot hint.
    connect(CheckBox6, &QCheckBox::clicked, this, &TDevForm::CheckBox6Click);
    connect(btnTestEmail, &QPushButton::clicked, this, &TDevForm::SendTestEmailClick);
    connect(btnTestSMS, &QPushButton::clicked, this, &TDevForm::SendTestSMSClick);
    connect(lblProxy, &QPushButton::clicked, this, &TDevForm::ProxySettingsClick);
    connect(lblOutputFolder, &QPushButton::clicked, this, &TDevForm::OutputFolderClick);

    connect(btnConnectTest, &QPushButton::clicked, this, &TDevForm::ConnectTestIPCamera);
    connect(btnConnectTest2, &QPushButton::clicked, this, &TDevForm::ConnectTestWebcam);
    connect(btnPreviewStart, &QToolButton::clicked, this, &TDevForm::PreviewStart);
    connect(btnPreviewStop, &QToolButton::clicked, this, &TDevForm::PreviewStop);
    connect(btnPreviewStart2, &QToolButton::clicked, this, &TDevForm::PreviewStart2);
    connect(btnPreviewStop2, &QToolButton::clicked, this, &TDevForm::PreviewStop2);
    // Picking a device, also the same one again, rebuilds its resolution list.
    connect(cmbWebcamDevice, &QComboBox::activated, this, &TDevForm::RefreshResolutionList);
    connect(btnConfigureCodec, &QPushButton::clicked, this, &TDevForm::ConfigureCodecClick);
    connect(btnTestSound, &QPushButton::clicked, this, &TDevForm::TestSoundClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDevForm::HelpClick);
    connect(btnEmailHelp, &QToolButton::clicked, this, &TDevForm::EmailHelpClick);
    connect(btnSMSHelp, &QToolButton::clicked, this, &TDevForm::SMSHelpClick);
    connect(btnScanLAN, &QPushButton::clicked, this, &TDevForm::ScanLocalNetworkClick);
}

void TDevForm::SetCaptions()
{
    // "&&" shows a single ampersand, since a lone "&" marks a shortcut letter in Qt texts.
    PageControl1->setTabText(pgCamera, Translate(u"Camera"_s));
    PageControl1->setTabText(pgDetection, Translate(u"Detection && Recording"_s));
    PageControl1->setTabText(pgAlarm, Translate(u"Alarm"_s));
    PageControl1->setTabText(pgNotifications, Translate(u"Email && SMS Notifications"_s));
    PageControl1->setTabText(pgScheduler, Translate(u"Scheduler"_s));

    lblTitle->setText(Translate(u"Device Title:"_s));
    rgDevType->setTitle(Translate(u"Device Type"_s));
    rbIPCamera->setText(Translate(u"IP Camera"_s));
    rbWebcam->setText(Translate(u"Webcam"_s));
    gbDeviceSettings->setTitle(Translate(u"Device Settings"_s));
    lblBrand->setText(Translate(u"Brand:"_s));
    lblModel->setText(Translate(u"Model:"_s));
    Label9->setText(Translate(u"Your camera is not listed here?"_s));
    lblIP->setText(Translate(u"IP Address:"_s));
    lblPort->setText(Translate(u"Port:"_s));
    chCameraAuthentication->setText(Translate(u"IP Camera requires authentication:"_s));
    lblUserName->setText(Translate(u"Username:"_s));
    lblPassword->setText(Translate(u"Password:"_s));
    btnScanLAN->setText(Translate(u"Scan Local Network..."_s));
    btnConnectTest->setText(Translate(u"Connect && Test"_s));
    btnConnectTest2->setText(Translate(u"Connect && Test"_s));
    PreviewCapture->SetCaption(Translate(u"Preview"_s));
    PreviewCapture2->SetCaption(Translate(u"Preview"_s));
    lblDevice->setText(Translate(u"Device:"_s));
    lblResolution->setText(Translate(u"Resolution:"_s));

    lblSensitivity->setText(Translate(u"Sensitivity for motion detection:"_s));
    CheckBox2->setText(Translate(u"On motion detection, record videos in AVI / MPEG-4 format"_s));
    lblVideoQuality->setText(Translate(u"Quality:"_s));
    btnConfigureCodec->setText(Translate(u"Configure Codec..."_s));
    lblContinue->setText(Translate(u"After last motion event, continue recording for "_s));
    lblContinueSeconds->setText(Translate(u"seconds"_s));
    CheckBox3->setText(Translate(u"On motion detection, take snapshots in JPEG format"_s));
    lblSnapshotQuality->setText(Translate(u"Quality:"_s));
    lblEvery->setText(Translate(u"Take snapshot every"_s));
    lblSecondsForNext->setText(Translate(u"seconds for next"_s));
    lblSnapshotSeconds->setText(Translate(u"seconds"_s));
    lblOutputFolder->setText(Translate(u"Configure output directory for video and snapshots..."_s));

    CheckBox4->setText(Translate(u"Play sound file when motion is detected"_s));
    lblSound->setText(Translate(u"Audio alarm to be played:"_s));
    lblPlayFor->setText(Translate(u"Play audio alarm for"_s));
    lblPlaySeconds->setText(Translate(u"seconds"_s));
    lblPause->setText(Translate(u"Pause between sound alerts:"_s));
    lblPauseMinutes->setText(Translate(u"minutes"_s));
    lblVolume->setText(Translate(u"Audio alarm volume"_s));
    lblMute->setText(Translate(u"Mute"_s));
    lblVeryLoud->setText(Translate(u"Very Loud"_s));
    btnTestSound->setText(Translate(u"Test"_s));
    chckAuthentication->setText(Translate(u"Outgoing server requires authentication"_s));

    CheckBox15->setText(Translate(u"Send email when motion is detected"_s));
    lblFrom->setText(Translate(u"From (email):"_s));
    lblTo->setText(Translate(u"To email:"_s));
    lblHost->setText(Translate(u"SMTP Host:"_s));
    lblSMTPPort->setText(Translate(u"Port:"_s));
    lblSMTPUserName->setText(Translate(u"Username:"_s));
    lblSMTPPassword->setText(Translate(u"Password:"_s));
    lblSecurity->setText(Translate(u"Security:"_s));
    cbxSecurity->setItemText(0, Translate(u"None"_s)); // the selection stays
    btnTestEmail->setText(Translate(u"Send Test Email"_s));
    CheckBox6->setText(Translate(u"Attach snapshots to email"_s));
    lblProxy->setText(Translate(u"Proxy Settings..."_s));
    CheckBox1->setText(Translate(u"Send SMS when motion is detected. You need an account on TextMagic (www.textmagic.com)"_s));
    lblSMSUserName->setText(Translate(u"User name:"_s));
    lblAPIKey->setText(Translate(u"API Key:"_s));
    lblPhone->setText(Translate(u"Mobile phone number:"_s));
    btnTestSMS->setText(Translate(u"Send Test SMS"_s));

    Schedule->SetCaptions();
    btnOK->setText(Translate(u"OK"_s));
    btnCancel->setText(Translate(u"Cancel"_s));
    btnHelp->setText(Translate(u"Help"_s));
    ProxyForm->SetCaptions();
    // The size is fitted after the captions because their length depends on the language.
    FitToScreen();
}

void TDevForm::FitToScreen()
{
    // Big enough for the captions of the language in use, never beyond the work area of the screen.
    adjustSize();
    // The width is at least 760 and the height is the hint's, before the screen bound below.
    QSize size = sizeHint().expandedTo(QSize(760, 0));
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        // With a 1920x1040 work area the dialog grows to at most 1904x1000.
        const QSize available = screen->availableGeometry().size() - QSize(16, 40); // room for the frame
        size = size.boundedTo(available);
    }
    resize(size);
}

// --- preparation, loading, storing ------------------------------------------------------------------------

void TDevForm::ClearCameraControls()
{
    // The handlers called directly below still run; only the combo signals are silenced.
    m_preparing = true;
    // The catalogue is read again from its file on every reset, so the brand list follows the
    // file's current contents.
    FillOutIPCamBrandsAndModelsList();
    FillWebcamDeviceList();

    // Cleared here, then set to the shown model's template by the cmbModelsChange call at the end.
    MyIPCam_URL.clear();
    edUserName->clear();
    edPassword->clear();
    edIP->clear();
    edPort->setText(DefaultCameraPort);
    edTitle->clear();
    SetDevType(0);

    TrackBar1->setValue(5);
    CheckBox2->setChecked(false);
    Edit1->setValue(10);
    CheckBox3->setChecked(false);
    TrackBar3->setValue(10);
    Edit2->setValue(2);
    Edit3->setValue(30);
    CheckBox4->setChecked(true);
    ComboBox1->setCurrentIndex(0);
    Edit5->setValue(20);
    Edit8->setValue(1);
    // A new camera gets the loudest volume.
    TrackBar4->setValue(TrackBar4->maximum());

    CheckBox15->setChecked(false);
    chCameraAuthentication->setChecked(false);
    edFrom->clear();
    edtTo->clear();
    edtHost->clear();
    edtUserName->clear();
    edtPassword->clear();
    cbxSecurity->setCurrentIndex(0);
    edtPort->setText(DefaultSMTPPort);
    // Server authentication starts on, but its fields stay disabled because email starts off.
    chckAuthentication->setChecked(true);

    ProxyForm->cmbConnectionType->setCurrentIndex(0);
    ProxyForm->edtProxyHost->clear();
    ProxyForm->edtProxyPort->setText(DefaultProxyPort);
    ProxyForm->edtProxyUsername->clear();
    ProxyForm->edtProxyPassword->clear();
    ProxyForm->chtProxyAuthentication->setChecked(false);

    CheckBox1->setChecked(false);
    Edit4->clear();
    Edit6->clear();
    Edit9->clear();
    strUniqueDeviceName.clear();

    // setChecked with the state a box already has emits no toggled, so these calls cover the boxes
    // whose state did not change.
    UpdateCameraAuthenticationEnabling();
    UpdateEmailEnabling();
    UpdateSMSEnabling();
    ProxyForm->UpdateEnabling();
    CheckBox6->setChecked(false);

    // Always reopens on the camera page, so ShowModal can give the focus to the title.
    PageControl1->setCurrentIndex(pgCamera);
    Schedule->SetDefaults();

    UpdateRecordingEnabling();
    UpdateSnapshotEnabling();
    UpdateSoundEnabling();
    Schedule->UpdateEnabling();
    m_preparing = false;

    // The model shown is the one a new camera gets: its template goes with it, as if it had been picked.
    cmbModelsChange();
}

void TDevForm::CameraToControls(int index)
{
    // An index outside the camera list leaves every control as it is.
    const auto &cameras = App().Cameras;
    if (index < 0 || index >= int(cameras.size()))
        return;
    TCamera &camera = *cameras[size_t(index)];
    m_preparing = true;

    edTitle->setText(camera.CustomTitle);
    // Only Kind 1 loads as a webcam; any other value loads as an IP camera.
    SetDevType(camera.Kind == 1 ? 1 : 0);
    TrackBar1->setValue(camera.detector_Sensitivity);
    Schedule->Load(ScheduleOf(camera));

    CheckBox2->setChecked(camera.recording_RecordVideo);
    Edit1->setValue(camera.recording_ContinueVideoRecordingAfterLastMotion_sec);
    CheckBox3->setChecked(camera.recording_TakeSnapshots);
    TrackBar3->setValue(camera.recording_SnapshotQuality);
    Edit2->setValue(camera.recording_TakeSnapshotsInterval_sec);
    Edit3->setValue(camera.recording_DurationOfSnapshots_sec);
    CheckBox4->setChecked(camera.alarm_PlayAudioAlarm);
    // A stored index outside the list gives -1, which shows no sound selected; the same rule is
    // used for security and proxy type below.
    ComboBox1->setCurrentIndex(camera.alarm_SoundIndex >= 0 && camera.alarm_SoundIndex < ComboBox1->count()
                                   ? camera.alarm_SoundIndex
                                   : -1);
    Edit5->setValue(camera.alarm_DurationOfAlarm_sec);
    Edit8->setValue(camera.alarm_DelayBetweenSoundAlarms_min);
    TrackBar4->setValue(camera.alarm_Volume);

    CheckBox15->setChecked(camera.notification_SendToEmail);
    CheckBox6->setChecked(camera.notification_AttachSnapshotsToEmail);
    edFrom->setText(camera.notification_SMTPFrom);
    edtTo->setText(camera.notification_SMTPRecipient);
    edtHost->setText(camera.notification_SMTPHost);
    edtPort->setText(QString::number(camera.notification_SMTPPort));
    edtUserName->setText(camera.notification_SMTPUsername);
    edtPassword->setText(camera.notification_SMTPPassword);
    cbxSecurity->setCurrentIndex(camera.notification_SMTPSecurity >= 0
                                         && camera.notification_SMTPSecurity < cbxSecurity->count()
                                     ? camera.notification_SMTPSecurity
                                     : -1);
    chckAuthentication->setChecked(camera.notification_SMTPAuthentication);
    TProxyForm &proxy = *ProxyForm;
    proxy.cmbConnectionType->setCurrentIndex(
        camera.notification_PROXYType >= 0 && camera.notification_PROXYType < proxy.cmbConnectionType->count()
            ? camera.notification_PROXYType
            : -1);
    proxy.edtProxyHost->setText(camera.notification_PROXYHost);
    proxy.edtProxyPort->setText(QString::number(camera.notification_PROXYPort));
    proxy.edtProxyUsername->setText(camera.notification_PROXYUsername);
    proxy.edtProxyPassword->setText(camera.notification_PROXYPassword);
    proxy.chtProxyAuthentication->setChecked(camera.notification_PROXYAuthentication);
    CheckBox1->setChecked(camera.notification_SendSMS);
    Edit4->setText(camera.notification_SMSUsername);
    Edit6->setText(camera.notification_SMSAPIKey);
    Edit9->setText(camera.notification_SMSMobilePhoneNumber);

    // Called explicitly for the same reason as in ClearCameraControls: unchanged check states emit
    // nothing.
    UpdateEmailEnabling();
    proxy.UpdateEnabling();
    m_preparing = false;

    if (camera.Kind == 0) {
        // Selects brand and model by the stored name and runs their handlers, which set
        // MyIPCam_URL from the catalogue; the stored template then replaces it.
        SelectStoredModel(camera.ActualName, camera.ipcam_URL);
        edUserName->setText(camera.ipcam_Username);
        edPassword->setText(camera.ipcam_Password);
        chCameraAuthentication->setChecked(camera.ipcam_Authentication);
        edIP->setText(camera.ipcam_IP);
        MyIPCam_URL = camera.ipcam_URL;
        edPort->setText(camera.ipcam_Port);
        strUniqueDeviceName = camera.ipcam_UniqueDeviceName;
        // The webcam lists go back to the first entry, so switching this camera to a webcam shows
        // a device.
        cmbWebcamDevice->setCurrentIndex(cmbWebcamDevice->count() > 0 ? 0 : -1);
        RefreshResolutionList();
        cmbWebcamResol->setCurrentIndex(cmbWebcamResol->count() > 0 ? 0 : -1);
    } else {
        // The device is found by its stored name among the current items, not by a stored index.
        cmbWebcamDevice->setCurrentIndex(IndexOfText(
            [this] {
                QStringList items;
                for (int i = 0; i < cmbWebcamDevice->count(); ++i)
                    items << cmbWebcamDevice->itemText(i);
                return items;
            }(),
            camera.ActualName));
        RefreshResolutionList();
        const int resolution = camera.webcam_resolutionindex;
        cmbWebcamResol->setCurrentIndex(resolution >= 0 && resolution < cmbWebcamResol->count() ? resolution : -1);
        // The brand goes to the first entry without the signal. cmbBrandsChange then rebuilds the
        // models for it, and the URL it sets is cleared below.
        m_preparing = true;
        cmbBrands->setCurrentIndex(cmbBrands->count() > 0 ? 0 : -1);
        m_preparing = false;
        cmbBrandsChange();
        edUserName->clear();
        edPassword->clear();
        edIP->clear();
        MyIPCam_URL.clear();
        edPort->setText(DefaultCameraPort);
        strUniqueDeviceName.clear();
    }
    // The enabling updates run after both branches, because each branch changes controls they
    // depend on.
    UpdateCameraAuthenticationEnabling();
    UpdateRecordingEnabling();
    UpdateSnapshotEnabling();
    UpdateSoundEnabling();
    UpdateSMSEnabling();
}

bool TDevForm::ControlsToCamera(int index)
{
    const auto &cameras = App().Cameras;
    if (index < 0 || index >= int(cameras.size()))
        return false;
    return ControlsToRecord(*cameras[size_t(index)]);
}

bool TDevForm::ControlsToRecord(TCamera &camera) const
{
    // OK has refused a port field in use that holds no port; one that is not in use (its option is off) and
    // holds no whole number gets the default, so that nothing here can fail half-way.
    const int smtpPort = StrictInteger(edtPort->text()).value_or(DefaultSMTPPort.toInt());
    const int proxyPort = StrictInteger(ProxyForm->edtProxyPort->text()).value_or(DefaultProxyPort.toInt());

    camera.CustomTitle = edTitle->text();
    // The kind is read from the radio buttons: 1 for a webcam, 0 otherwise.
    camera.Kind = DevType();
    camera.detector_Sensitivity = TrackBar1->value();
    camera.recording_RecordVideo = CheckBox2->isChecked();
    camera.recording_ContinueVideoRecordingAfterLastMotion_sec = Edit1->value();
    camera.recording_TakeSnapshots = CheckBox3->isChecked();
    camera.recording_SnapshotQuality = TrackBar3->value();
    camera.recording_TakeSnapshotsInterval_sec = Edit2->value();
    camera.recording_DurationOfSnapshots_sec = Edit3->value();
    camera.alarm_PlayAudioAlarm = CheckBox4->isChecked();
    camera.alarm_SoundIndex = ComboBox1->currentIndex();
    camera.alarm_DurationOfAlarm_sec = Edit5->value();
    camera.alarm_DelayBetweenSoundAlarms_min = Edit8->value();
    camera.alarm_Volume = TrackBar4->value();
    camera.notification_SendToEmail = CheckBox15->isChecked();
    camera.notification_AttachSnapshotsToEmail = CheckBox6->isChecked();
    camera.notification_SMTPFrom = edFrom->text();
    camera.notification_SMTPRecipient = edtTo->text();
    camera.notification_SMTPHost = edtHost->text();
    camera.notification_SMTPPort = smtpPort;
    camera.notification_SMTPAuthentication = chckAuthentication->isChecked();
    camera.notification_SMTPUsername = edtUserName->text();
    camera.notification_SMTPPassword = edtPassword->text();
    camera.notification_SMTPSecurity = cbxSecurity->currentIndex();
    const TProxyForm &proxy = *ProxyForm;
    camera.notification_PROXYType = proxy.cmbConnectionType->currentIndex();
    camera.notification_PROXYHost = proxy.edtProxyHost->text();
    camera.notification_PROXYPort = proxyPort;
    camera.notification_PROXYAuthentication = proxy.chtProxyAuthentication->isChecked();
    camera.notification_PROXYUsername = proxy.edtProxyUsername->text();
    camera.notification_PROXYPassword = proxy.edtProxyPassword->text();
    camera.notification_SendSMS = CheckBox1->isChecked();
    camera.notification_SMSUsername = Edit4->text();
    camera.notification_SMSAPIKey = Edit6->text();
    camera.notification_SMSMobilePhoneNumber = Edit9->text();
    // The schedule is written back through ApplySchedule in the same call, so a record never holds
    // half of the dialog's values.
    ApplySchedule(camera, Schedule->Values());

    if (camera.Kind == 0) {
        // JoinActualName makes the one name that SelectStoredModel later splits back with
        // SplitActualName.
        camera.ActualName = JoinActualName(cmbBrands->currentText(), cmbModels->currentText());
        camera.ipcam_Authentication = chCameraAuthentication->isChecked();
        camera.ipcam_Username = edUserName->text();
        camera.ipcam_Password = edPassword->text();
        camera.ipcam_IP = edIP->text().trimmed(); // blanks around a pasted address never connect
        camera.ipcam_URL = MyIPCam_URL;
        camera.ipcam_Port = edPort->text();
        camera.ipcam_UniqueDeviceName = strUniqueDeviceName;
    } else {
        // A webcam's ActualName is the device's list text; CameraToControls matches it by text
        // when loading.
        camera.ActualName = cmbWebcamDevice->currentIndex() >= 0 ? cmbWebcamDevice->currentText() : QString();
        camera.webcam_resolutionindex = cmbWebcamResol->currentIndex();
        // A webcam record keeps no IP camera address, credentials or unique name, and the port
        // goes back to the default.
        camera.ipcam_Username.clear();
        camera.ipcam_Password.clear();
        camera.ipcam_IP.clear();
        camera.ipcam_URL.clear();
        camera.ipcam_UniqueDeviceName.clear();
        camera.ipcam_Port = DefaultCameraPort;
        camera.ipcam_Authentication = false;
    }
    // Always true once the record is given; ControlsToCamera returns false only for a bad index.
    return true;
}

int TDevForm::ShowModal()
{
    // Tag stays 0 unless OKClick sets it to 1; the caller gets Tag, not the result of exec.
    Tag = 0;
    // Typing starts in the title.
    if (PageControl1->currentIndex() == pgCamera)
        edTitle->setFocus();
    exec();
    return Tag;
}

void TDevForm::done(int result)
{
    // done runs for accept, reject and the close box, so previews stop whichever way the dialog
    // closes.
    StopPreviews();
    if (m_lanScan) // its answer would pop up over the main window
        m_lanScan->Cancel();
    QDialog::done(result);
}

// --- OK -----------------------------------------------------------------------------------------------------

void TDevForm::RejectWith(const QString &message, int page, QWidget *focus)
{
    Prompts().Message(TPromptKind::Warning, windowTitle(), message);
    // The page is switched after the message, so the focused control is on the page the user sees.
    PageControl1->setCurrentIndex(page);
    if (focus)
        focus->setFocus();
}

bool TDevForm::CheckPort(QLineEdit *field, const QString &message, int page, bool inProxyForm)
{
    // A disabled field passes whatever it holds; ControlsToRecord then falls back to the default
    // port.
    if (!field->isEnabled() || IsPort(field->text()))
        return true;
    // The proxy port lies in the proxy dialog: the focus goes to the link that opens it.
    RejectWith(message, page, inProxyForm ? static_cast<QWidget *>(lblProxy) : field);
    return false;
}

bool TDevForm::Validate()
{
    // A title made only of blanks counts as empty.
    if (edTitle->text().trimmed().isEmpty()) {
        RejectWith(Translate(u"Please specify Device Title"_s), pgCamera, edTitle);
        return false;
    }
    // The address is required only for an IP camera and a device only for a webcam.
    if (DevType() == 0 && edIP->text().trimmed().isEmpty()) {
        RejectWith(Translate(u"Please specify IP address or domain URL"_s), pgCamera, edIP);
        return false;
    }
    if (DevType() == 1 && cmbWebcamDevice->currentIndex() < 0) {
        RejectWith(Translate(u"There is no webcam on selected computer."_s) + u'\n' + Translate(u"Please choose another Capture Device"_s),
                   pgCamera, cmbWebcamDevice);
        return false;
    }
    // The two ports are stored as numbers: a field that is in use must hold one.
    if (!CheckPort(edtPort, Translate(u"Please enter the SMTP port as a whole number from 1 to 65535."_s), pgNotifications,
                   false))
        return false;
    // The proxy port is checked only when the proxy link is enabled, which follows the email box;
    // CheckPort also skips the field when it is disabled.
    if (lblProxy->isEnabled()
        && !CheckPort(ProxyForm->edtProxyPort, Translate(u"Please enter the proxy port as a whole number from 1 to 65535."_s),
                      pgNotifications, true))
        return false;
    return true;
}

void TDevForm::OKClick()
{
    if (!Validate())
        return;
    // Tag is set before accept because ShowModal reads it after exec returns.
    Tag = 1;
    accept();
}

// --- device type, catalogue ---------------------------------------------------------------------------------

int TDevForm::DevType() const { return rbWebcam->isChecked() ? 1 : 0; }

void TDevForm::SetDevType(int kind)
{
    {
        // The toggled handler is on rbIPCamera, so blocking it alone keeps SetDevType from running
        // again.
        const QSignalBlocker block(rbIPCamera);
        rbIPCamera->setChecked(kind == 0);
        rbWebcam->setChecked(kind == 1);
    }
    // Stack page 0 is the IP camera page and page 1 is the webcam page.
    DevicePages->setCurrentIndex(kind == 1 ? 1 : 0);
}

void TDevForm::FillOutIPCamBrandsAndModelsList()
{
    // An empty catalogue leaves the brand list empty and its index at -1.
    m_catalogue = ReadCatalogueFile(CatalogueFilePath());
    const bool preparing = m_preparing;
    m_preparing = true;
    cmbBrands->clear();
    for (const TIPCam &cam : m_catalogue)
        cmbBrands->addItem(cam.Brand);
    cmbBrands->setCurrentIndex(cmbBrands->count() > 0 ? 0 : -1);
    if (m_catalogue.isEmpty())
        cmbModels->clear(); // no models are left over from a catalogue that has gone
    m_preparing = preparing;
    // Called directly, so it runs whatever m_preparing is.
    cmbBrandsChange();
}

void TDevForm::cmbBrandsChange()
{
    const int brand = cmbBrands->currentIndex();
    // A brand without models leaves the model list and MyIPCam_URL as they were.
    if (brand < 0 || brand >= m_catalogue.size() || m_catalogue[brand].Models.isEmpty())
        return;
    const bool preparing = m_preparing;
    m_preparing = true;
    cmbModels->clear();
    cmbModels->addItems(m_catalogue[brand].Models);
    // The first model is selected quietly; its template is taken by the direct call below.
    cmbModels->setCurrentIndex(0);
    m_preparing = preparing;
    cmbModelsChange();
}

void TDevForm::cmbModelsChange()
{
    const int brand = cmbBrands->currentIndex();
    const int model = cmbModels->currentIndex();
    // URLs run parallel to Models. A model without a URL entry leaves MyIPCam_URL unchanged.
    if (brand < 0 || model < 0 || brand >= m_catalogue.size() || model >= m_catalogue[brand].URLs.size())
        return;
    MyIPCam_URL = m_catalogue[brand].URLs[model];
}

void TDevForm::SelectStoredModel(const QString &actualName, const QString &urlTemplate)
{
    const TBrandAndModel names = SplitActualName(actualName);
    const auto items = [](const QComboBox *list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    const bool preparing = m_preparing;
    m_preparing = true;
    // m_preparing is raised around each selection so the signal handler stays quiet; the handler
    // is then called once directly with the saved flag restored.
    cmbBrands->setCurrentIndex(IndexOfText(items(cmbBrands), names.Brand));
    m_preparing = preparing;
    cmbBrandsChange();
    m_preparing = true;
    cmbModels->setCurrentIndex(IndexOfText(items(cmbModels), names.Model));
    m_preparing = preparing;
    cmbModelsChange();
    // The stored template wins over the one the catalogue's model gave, so a camera keeps its own
    // URL.
    MyIPCam_URL = urlTemplate;
}

QString TDevForm::PreviewAddress() const
{
    // The IP is trimmed as it is in the stored record, so the test connects to the address that
    // would be saved.
    return StreamAddress(edIP->text().trimmed(), edPort->text(), MyIPCam_URL, edUserName->text(), edPassword->text());
}

void TDevForm::Label9Click() { Prompts().OpenUrl(App().CameraNotListedPage); }

void TDevForm::ReleaseCatalogue() { m_catalogue.clear(); }

// --- enabling ------------------------------------------------------------------------------------------------

void TDevForm::UpdateCameraAuthenticationEnabling()
{
    SetEnabled({lblUserName, edUserName, lblPassword, edPassword}, chCameraAuthentication->isChecked());
}

void TDevForm::UpdateRecordingEnabling()
{
    SetEnabled({lblVideoQuality, btnConfigureCodec, lblContinue, Edit1, lblContinueSeconds}, CheckBox2->isChecked());
}

void TDevForm::UpdateSnapshotEnabling()
{
    SetEnabled({lblSnapshotQuality, TrackBar3, lblEvery, Edit2, lblSecondsForNext, Edit3, lblSnapshotSeconds},
               CheckBox3->isChecked());
}

void TDevForm::UpdateSoundEnabling()
{
    SetEnabled({ComboBox1, lblSound, lblPlayFor, Edit5, lblPlaySeconds, lblPause, Edit8, lblPauseMinutes, lblVolume,
                TrackBar4, lblVolume0, lblVolume100, lblMute, lblVeryLoud, btnTestSound},
               CheckBox4->isChecked());
}

void TDevForm::UpdateEmailEnabling()
{
    const bool email = CheckBox15->isChecked();
    SetEnabled({lblFrom, edFrom, lblTo, edtTo, lblHost, edtHost, lblSMTPPort, edtPort, lblSecurity, cbxSecurity,
                chckAuthentication, btnTestEmail, lblProxy, CheckBox6},
               email);
    // The SMTP credentials are enabled only when email and server authentication are both on.
    SetEnabled({lblSMTPUserName, edtUserName, lblSMTPPassword, edtPassword}, email && chckAuthentication->isChecked());
}

void TDevForm::UpdateSMSEnabling()
{
    SetEnabled({lblSMSUserName, Edit4, lblAPIKey, Edit6, lblPhone, Edit9, btnTestSMS}, CheckBox1->isChecked());
}

// --- hint, test buttons, links -------------------------------------------------------------------------------

void TDevForm::CheckBox6Click(bool checked)
{
    // The hint comes only for a user's check while the dialog is visible and snapshots are off;
    // the box stays checked.
    if (!checked || m_preparing || !isVisible() || CheckBox3->isChecked())
        return;
    Prompts().Message(TPromptKind::Information, windowTitle(),
                      Translate(u"Please enable the option \"Take snapshots on motion detection\" at first!"_s));
    PageControl1->setCurrentIndex(pgDetection);
}

void TDevForm::RunTest(QPushButton *button, void (*send)(const TCamera &, QObject *, std::function<void()>))
{
    // The test uses a scratch record filled from the controls, so unsaved values are tested and no
    // stored camera changes.
    TCamera values;
    ControlsToRecord(values);
    // The button stays disabled and the cursor busy until `send` calls back. The callback restores
    // the cursor and re-enables the button through the enabling updates, which leave it off if its
    // option was switched off meanwhile.
    button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    send(values, button, [this] {
        QApplication::restoreOverrideCursor();
        UpdateEmailEnabling();
        UpdateSMSEnabling();
    });
}

void TDevForm::SendTestEmailClick()
{
    // Both ports are checked before the email test, with the same messages as OK; a disabled field
    // passes.
    if (CheckPort(edtPort, Translate(u"Please enter the SMTP port as a whole number from 1 to 65535."_s), pgNotifications, false)
        && CheckPort(ProxyForm->edtProxyPort, Translate(u"Please enter the proxy port as a whole number from 1 to 65535."_s),
                     pgNotifications, true))
        RunTest(btnTestEmail, &SendTestEmail);
}

// The SMS test needs no port, so it runs without any check.
void TDevForm::SendTestSMSClick() { RunTest(btnTestSMS, &SendTestSMS); }

void TDevForm::ProxySettingsClick() { ProxyForm->ShowModal(); }

void TDevForm::OutputFolderClick()
{
    // Without settings commands the link does nothing.
    if (m_settings)
        m_settings->GeneralSettings();
}
