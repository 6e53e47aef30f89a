/*
 * Builds and runs the general settings dialog, which has a General page and an SMS Commands page
 * of widgets owned by the dialog. The pages are built once in the constructor. LoadFrom copies a
 * settings record into the widgets and StoreInto copies them back, so a caller loads, execs and
 * then reads Confirmed before storing. showEvent re-derives the language list and which controls
 * are enabled, because filling the widgets by code emits no click handlers. The SMS account test
 * runs on a background worker; m_testing links the test button, the wait cursor and the destructor
 * until ConnectionTestFinished clears it. Edits to the command words are checked against the
 * gateway's reserved words as they happen.
 */
#include "settingsdialog/settings.h"

#include "core/background.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/translation.h"
#include "smscontrol/smscommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The four rows must keep the same order everywhere: LoadFrom's words array and StoreInto's rows 0
// to 3 both mean disable, enable, status and snapshot.
constexpr int CommandRows = 4;
// Column 0 holds the fixed task names; only this column is edited and read back.
constexpr int CommandColumn = 1;
// Indentation of a check box that depends on the one above it.
constexpr int DependentIndent = 20;

// QSpinBox clamps setValue to this range, so a stored value outside it is shown clamped and
// StoreInto writes the clamped value back. For example, a stored reconnection interval of 10 shows
// as 30 and is saved as 30.
QSpinBox *NumberField(int minimum, int maximum, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(1);
    return spin;
}

// A check box or label followed by a number field and its unit, left-aligned on one line.
QHBoxLayout *NumberLine(QWidget *lead, QSpinBox *spin, QLabel *unit)
{
    // The layout has no parent here; the caller's addLayout adopts it.
    auto *line = new QHBoxLayout;
    line->addWidget(lead);
    line->addWidget(spin);
    line->addWidget(unit);
    // The trailing stretch takes the spare width, so the three widgets stay packed to the left
    // instead of spreading across the line.
    line->addStretch(1);
    return line;
}

// Returns an empty string for a cell that has no item, so StoreInto never dereferences a null
// item.
QString Cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Kept in lower case because IsReservedWord lowercases the typed word before comparing.
const QStringList TGenSettingsForm::ReservedWords = {QStringLiteral("stop"), QStringLiteral("stopall"),
                                                     QStringLiteral("unsubscribe"), QStringLiteral("quit"),
                                                     QStringLiteral("cancel"), QStringLiteral("end")};

// The word is lowercased with the current locale and then trimmed, so " Stop " becomes "stop" and
// matches. An empty or all-space word becomes "", which is not in the list.
bool TGenSettingsForm::IsReservedWord(const QString &command)
{
    return ReservedWords.contains(QLocale().toLower(command).trimmed());
}

// Every widget pointer is assigned here, and LoadFrom, StoreInto and the handlers dereference them
// without checks, so they may only be used after construction.
TGenSettingsForm::TGenSettingsForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Translate(QStringLiteral("Settings")));
    setModal(true);

    // The pages are built before they are added to the tabs, which reparents them from no parent
    // to the tab widget.
    PageControl1 = new QTabWidget(this);
    GeneralPage = BuildGeneralPage();
    SMSPage = BuildSMSPage();
    PageControl1->addTab(GeneralPage, Translate(QStringLiteral("General")));
    PageControl1->addTab(SMSPage, Translate(QStringLiteral("SMS Commands")));

    OKButton = new QPushButton(Translate(QStringLiteral("OK")), this);
    CancelButton = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    OKButton->setDefault(true);
    // The handlers are connected to clicked, which fires for user clicks only, so setChecked or
    // setText from code never calls them.
    connect(OKButton, &QPushButton::clicked, this, &TGenSettingsForm::OKClick);
    connect(CancelButton, &QPushButton::clicked, this, &TGenSettingsForm::CancelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // With SetMinimumSize the dialog cannot be shrunk below what its layout needs, and the wide
    // labels stay readable.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

// If the window closes while an account test is still waiting, TestConnectionClick's wait cursor
// is still pushed, so it is popped here once.
TGenSettingsForm::~TGenSettingsForm()
{
    if (m_testing)
        QGuiApplication::restoreOverrideCursor();
}

QWidget *TGenSettingsForm::BuildGeneralPage()
{
    // The page starts without a parent; addTab in the constructor gives it one.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    OutputFolderLabel = new QLabel(Translate(QStringLiteral("Save video and snapshots to directory:")), page);
    OutputFolderEdit = new QLineEdit(page);
    // Read-only, so the folder changes only through the chooser in SelectFolderClick or through
    // LoadFrom.
    OutputFolderEdit->setReadOnly(true);
    OutputFolderEdit->setMinimumWidth(320);
    SelectFolderButton = new QToolButton(page);
    SelectFolderButton->setText(QStringLiteral("..."));
    OpenFolderButton = new QToolButton(page);
    OpenFolderButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(SelectFolderButton, &QToolButton::clicked, this, &TGenSettingsForm::SelectFolderClick);
    connect(OpenFolderButton, &QToolButton::clicked, this, &TGenSettingsForm::OpenFolderClick);
    auto *folderLine = new QHBoxLayout;
    folderLine->addWidget(OutputFolderEdit, 1);
    folderLine->addWidget(SelectFolderButton);
    folderLine->addWidget(OpenFolderButton);
    layout->addWidget(OutputFolderLabel);
    layout->addLayout(folderLine);

    LanguageLabel = new QLabel(Translate(QStringLiteral("Language:")), page);
    LanguageBox = new QComboBox(page);
    LanguageBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *languageLine = new QHBoxLayout;
    languageLine->addWidget(LanguageLabel);
    languageLine->addWidget(LanguageBox);
    languageLine->addStretch(1);
    layout->addLayout(languageLine);

#ifdef Q_OS_WIN
    AutostartCheck = new QCheckBox(Translate(QStringLiteral("Run Ostrivo when Windows starts")), page);
#else
    AutostartCheck = new QCheckBox(Translate(QStringLiteral("Run Ostrivo when I log in")), page);
#endif
    HideToTrayCheck = new QCheckBox(Translate(QStringLiteral("... and minimize to tray")), page);
    NoTrayLabel = new QLabel(Translate(QStringLiteral("(not available: this desktop has no notification area)")), page);
    // The explanation shows only on desktops without a notification area; AutostartClick keeps the
    // check box disabled there as well.
    NoTrayLabel->setVisible(!QSystemTrayIcon::isSystemTrayAvailable());
    connect(AutostartCheck, &QCheckBox::clicked, this, &TGenSettingsForm::AutostartClick);
    layout->addWidget(AutostartCheck);
    auto *hideLine = new QHBoxLayout;
    // The indent shows that the tray option belongs to autostart; AutostartClick enables it only
    // while autostart is checked.
    hideLine->addSpacing(DependentIndent);
    hideLine->addWidget(HideToTrayCheck);
    hideLine->addWidget(NoTrayLabel);
    hideLine->addStretch(1);
    layout->addLayout(hideLine);

    MaximizeCheck = new QCheckBox(
        Translate(QStringLiteral("When the program is minimized and the motion is detected, then maximize the program")),
        page);
    layout->addWidget(MaximizeCheck);

    ReconnectCheck = new QCheckBox(Translate(QStringLiteral("If camera is not accessible, try to reconnect every")), page);
    // The interval is limited to 30 to 100 seconds; Apply turns it into milliseconds for the
    // reconnect timer.
    ReconnectSpin = NumberField(30, 100, page);
    SecondsLabel = new QLabel(Translate(QStringLiteral("seconds")), page);
    layout->addLayout(NumberLine(ReconnectCheck, ReconnectSpin, SecondsLabel));

    AutoDeleteCheck = new QCheckBox(Translate(QStringLiteral("Auto delete videos/snaphots  older than")), page);
    // The age limit is 1 to 100 days, so auto-delete can never be set to zero days.
    AutoDeleteSpin = NumberField(1, 100, page);
    DaysLabel = new QLabel(Translate(QStringLiteral("days")), page);
    layout->addLayout(NumberLine(AutoDeleteCheck, AutoDeleteSpin, DaysLabel));

    DateTimeOverlayCheck = new QCheckBox(Translate(QStringLiteral("Display current time over video")), page);
    TitleOverlayCheck = new QCheckBox(Translate(QStringLiteral("Display title of camera")), page);
    layout->addWidget(DateTimeOverlayCheck);
    layout->addWidget(TitleOverlayCheck);

    DelayLabel = new QLabel(Translate(QStringLiteral("Minimum delay between email/sms notifications")), page);
    // The delay can be 0, which sets no minimum gap, and goes up to 10000 minutes.
    DelaySpin = NumberField(0, 10000, page);
    MinutesLabel = new QLabel(Translate(QStringLiteral("minutes")), page);
    layout->addLayout(NumberLine(DelayLabel, DelaySpin, MinutesLabel));
    layout->addStretch(1);
    return page;
}

QWidget *TGenSettingsForm::BuildSMSPage()
{
    // Built like the General page: the page is parentless until the constructor's addTab adopts
    // it.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    SMSControlCheck = new QCheckBox(
        Translate(QStringLiteral("Control cameras in Ostrivo with SMS commands (you need an account on TextMagic)")), page);
    connect(SMSControlCheck, &QCheckBox::clicked, this, &TGenSettingsForm::SMSControlClick);
    layout->addWidget(SMSControlCheck);

    UsernameLabel = new QLabel(Translate(QStringLiteral("User name:")), page);
    UsernameEdit = new QLineEdit(page);
    APIKeyLabel = new QLabel(Translate(QStringLiteral("API Key:")), page);
    APIKeyEdit = new QLineEdit(page);
    TestConnectionButton = new QPushButton(Translate(QStringLiteral("Test Connection")), page);
    connect(TestConnectionButton, &QPushButton::clicked, this, &TGenSettingsForm::TestConnectionClick);
    auto *account = new QGridLayout;
    account->addWidget(UsernameLabel, 0, 0);
    account->addWidget(UsernameEdit, 0, 1);
    account->addWidget(APIKeyLabel, 1, 0);
    account->addWidget(APIKeyEdit, 1, 1);
    account->addWidget(TestConnectionButton, 1, 2);
    account->setColumnStretch(1, 1);
    layout->addLayout(account);

    CommandsLabel = new QLabel(Translate(QStringLiteral("SMS Commands:")), page);
    layout->addWidget(CommandsLabel);
    // The table has CommandRows rows and two columns: the task name and the command word.
    CommandTable = new QTableWidget(CommandRows, 2, page);
    CommandTable->setHorizontalHeaderLabels({Translate(QStringLiteral("Task")), Translate(QStringLiteral("Command"))});
    CommandTable->verticalHeader()->hide();
    CommandTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    CommandTable->horizontalHeader()->setSectionResizeMode(CommandColumn, QHeaderView::Stretch);
    CommandTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommandTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString tasks[CommandRows] = {Translate(QStringLiteral("Disable monitoring on camera(s)")),
                                        Translate(QStringLiteral("Enable monitoring on camera(s)")),
                                        Translate(QStringLiteral("Check status of camera(s)")),
                                        Translate(QStringLiteral("Take snapshots with camera(s), and send to my email"))};
    for (int row = 0; row < CommandRows; ++row) {
        auto *task = new QTableWidgetItem(tasks[row]);
        // With only ItemIsEnabled the task names can be neither edited nor selected, so only the
        // command column takes input.
        task->setFlags(Qt::ItemIsEnabled);
        CommandTable->setItem(row, 0, task);
        // Every command cell gets an item up front; LoadFrom calls item(...)->setText without a
        // null check and depends on this.
        CommandTable->setItem(row, CommandColumn, new QTableWidgetItem(QString()));
    }
    CommandTable->resizeColumnToContents(0);
    // The extra 160 pixels leave room in the stretched command column next to the widest task
    // name.
    CommandTable->setMinimumWidth(CommandTable->columnWidth(0) + 160);
    // The height is the header plus every row plus both frame edges, so all four rows show
    // exactly; this matters because both scroll bars are turned off.
    CommandTable->setFixedHeight(CommandTable->horizontalHeader()->sizeHint().height()
                                 + CommandTable->verticalHeader()->length() + 2 * CommandTable->frameWidth());
    // itemChanged also fires for the table's own setText, including the clearing in
    // CommandTableChanged, which is why that handler has a re-entry guard.
    connect(CommandTable, &QTableWidget::itemChanged, this, &TGenSettingsForm::CommandTableChanged);
    layout->addWidget(CommandTable);

    FormatLabel = new QLabel(
        Translate(QStringLiteral("Format of SMS (without quotes): \"COMMAND CAMERA_NAME1, CAMERA_NAME2, etc.\"  to apply "
                                 "to specific cameras. Or simply \"COMMAND\" - to all cameras. Example: \"OFF my IP camera\"")),
        page);
    FormatLabel->setWordWrap(true);
    layout->addWidget(FormatLabel);

    AllowedSendersLabel = new QLabel(
        Translate(QStringLiteral("Obey only these sender numbers (comma-separated, e.g. +44 7700 900123; empty: any number):")), page);
    AllowedSendersLabel->setWordWrap(true);
    AllowedSendersEdit = new QLineEdit(page);
    layout->addWidget(AllowedSendersLabel);
    layout->addWidget(AllowedSendersEdit);

    HelpButton = new QPushButton(Translate(QStringLiteral("Help")), page);
    connect(HelpButton, &QPushButton::clicked, this, &TGenSettingsForm::HelpClick);
    auto *helpLine = new QHBoxLayout;
    helpLine->addStretch(1);
    helpLine->addWidget(HelpButton);
    layout->addStretch(1);
    layout->addLayout(helpLine);
    return page;
}

// Fills every control from the settings. The enabled states are not touched here; showEvent
// derives them when the dialog opens.
void TGenSettingsForm::LoadFrom(const TGlobalSettings &s, const QStringList &allowedSenders)
{
    AutostartCheck->setChecked(s.AutostartWithWindows);
    HideToTrayCheck->setChecked(s.HideToTrayOnAutostart);
    MaximizeCheck->setChecked(s.MaximizeAppOnDetection);
    ReconnectCheck->setChecked(s.ReconnectCameraIfDown);
    ReconnectSpin->setValue(s.ReconnectionInterval_sec);
    AutoDeleteCheck->setChecked(s.AutoDeleteOldRecordings);
    AutoDeleteSpin->setValue(s.AutoDeleteOlderThen_Days);
    DateTimeOverlayCheck->setChecked(s.DateTimeOverlay);
    TitleOverlayCheck->setChecked(s.CameraTitleOverlay);
    DelaySpin->setValue(s.DelayBetweenEmailsAndSMS_min);
    SMSControlCheck->setChecked(s.SMS_ControlEnabled);
    UsernameEdit->setText(s.SMS_Username);
    APIKeyEdit->setText(s.SMS_APIKey);
    const QString words[CommandRows] = {s.SMS_Command_DisableDetection, s.SMS_Command_EnableDetection,
                                        s.SMS_Command_CheckStatus, s.SMS_Command_MakeSnapshot};
    {
        // Blocking itemChanged during loading keeps CommandTableChanged from warning about or
        // clearing a stored word, even a reserved one.
        const QSignalBlocker quiet(CommandTable); // stored words are taken as they are
        for (int row = 0; row < CommandRows; ++row)
            CommandTable->item(row, CommandColumn)->setText(words[row]);
    }
    // The numbers are joined with ", " for display; AllowedSenders splits the edited text again.
    AllowedSendersEdit->setText(allowedSenders.join(QStringLiteral(", ")));
    // m_language is set before filling the list so that SelectedLanguage can fall back to it when
    // the list gives no valid index.
    m_language = s.Language;
    FillLanguageList(m_language);
    OutputFolderEdit->setText(s.OutputFolderForVideosAndSnapshots);
    // The dialog always opens on the General page, whichever page was last shown.
    PageControl1->setCurrentIndex(0);
}

// Copies the widgets back in one pass. The spin values are already within their ranges, and the
// folder is taken as displayed, with no check.
void TGenSettingsForm::StoreInto(TGlobalSettings &s) const
{
    s.Language = SelectedLanguage();
    s.AutostartWithWindows = AutostartCheck->isChecked();
    s.HideToTrayOnAutostart = HideToTrayCheck->isChecked();
    s.OutputFolderForVideosAndSnapshots = OutputFolderEdit->text();
    s.MaximizeAppOnDetection = MaximizeCheck->isChecked();
    s.ReconnectCameraIfDown = ReconnectCheck->isChecked();
    s.ReconnectionInterval_sec = ReconnectSpin->value();
    s.AutoDeleteOldRecordings = AutoDeleteCheck->isChecked();
    s.AutoDeleteOlderThen_Days = AutoDeleteSpin->value();
    s.DateTimeOverlay = DateTimeOverlayCheck->isChecked();
    s.CameraTitleOverlay = TitleOverlayCheck->isChecked();
    s.DelayBetweenEmailsAndSMS_min = DelaySpin->value();
    s.SMS_ControlEnabled = SMSControlCheck->isChecked();
    s.SMS_Username = UsernameEdit->text();
    s.SMS_APIKey = APIKeyEdit->text();
    s.SMS_Command_DisableDetection = Cell(CommandTable, 0, CommandColumn);
    s.SMS_Command_EnableDetection = Cell(CommandTable, 1, CommandColumn);
    s.SMS_Command_CheckStatus = Cell(CommandTable, 2, CommandColumn);
    s.SMS_Command_MakeSnapshot = Cell(CommandTable, 3, CommandColumn);
}

QStringList TGenSettingsForm::AllowedSenders() const { return SplitPhoneNumberList(AllowedSendersEdit->text()); }

// The combo index is taken as the language number. When nothing is selected (index -1), the value
// loaded into m_language is returned instead.
int TGenSettingsForm::SelectedLanguage() const
{
    // Without a list to choose from the stored language stays.
    const int index = LanguageBox->currentIndex();
    return index < 0 ? m_language : index;
}

// An out-of-range index selects nothing. For example, selected 5 with 3 names gives index -1, and
// SelectedLanguage then returns 5 unchanged, so a saved choice is not lost.
void TGenSettingsForm::FillLanguageList(int selected)
{
    // Without a translation table the language codes stand in for the names, so the stored index survives.
    QStringList names = LanguageList();
    if (names.isEmpty())
        names = LanguageCodes;
    LanguageBox->clear();
    LanguageBox->addItems(names);
    LanguageBox->setCurrentIndex(selected >= 0 && selected < names.size() ? selected : -1);
}

// m_confirmed is reset on each showing, so an OK from an earlier opening does not count for a
// dialog later closed with Cancel or Escape. The list is refilled from m_language, and the enable
// handlers run by hand because LoadFrom's setChecked calls emit no clicked signal.
void TGenSettingsForm::showEvent(QShowEvent *event)
{
    m_confirmed = false;
    FillLanguageList(m_language);
    AutostartClick();
    SMSControlClick();
    QDialog::showEvent(event);
}

void TGenSettingsForm::AutostartClick()
{
    // Depends on both the check box and whether the desktop has a notification area, so an
    // unchecked autostart or a missing tray disables the tray option.
    HideToTrayCheck->setEnabled(AutostartCheck->isChecked() && QSystemTrayIcon::isSystemTrayAvailable());
}

// Switches every SMS detail control with the main check box. SMSControlCheck and HelpButton
// themselves always stay enabled.
void TGenSettingsForm::SMSControlClick()
{
    const bool on = SMSControlCheck->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{UsernameLabel, UsernameEdit, APIKeyLabel, APIKeyEdit,
                                                             CommandsLabel, CommandTable, FormatLabel,
                                                             AllowedSendersLabel, AllowedSendersEdit})
        control->setEnabled(on);
    // The test button also stays disabled while a test is running; ConnectionTestFinished calls
    // this again to re-enable it.
    TestConnectionButton->setEnabled(on && !m_testing);
}

void TGenSettingsForm::SelectFolderClick()
{
    const QString folder =
        Prompts().ChooseFolder(Translate(QStringLiteral("Select output directory")), OutputFolderEdit->text());
    // An empty answer means the chooser was cancelled, so the folder shown before is kept.
    if (!folder.isEmpty())
        OutputFolderEdit->setText(folder);
}

void TGenSettingsForm::OpenFolderClick()
{
    // The shown folder path is turned into a file URL before it is opened.
    Prompts().OpenUrl(QUrl::fromLocalFile(OutputFolderEdit->text()).toString());
}

void TGenSettingsForm::HelpClick() { Prompts().OpenUrl(App().HelpPage + HelpTopic::SMSCommands); }

// Scans every command row, not only the edited one. Each row holding a reserved word gets its own
// warning and is cleared. The guard is needed because clearing a cell emits itemChanged again; the
// emptied cell is not reserved, so the scan would also end without it.
void TGenSettingsForm::CommandTableChanged()
{
    if (m_checkingCommands)
        return;
    m_checkingCommands = true;
    for (int row = 0; row < CommandRows; ++row) {
        QTableWidgetItem *item = CommandTable->item(row, CommandColumn);
        if (!item || !IsReservedWord(item->text()))
            continue;
        Prompts().Message(
            TPromptKind::Warning, ApplicationTitle,
            Translate(QStringLiteral("You cannot use the commands \"STOP\", \"STOPALL\", \"UNSUBSCRIBE\", \"END\", "
                                     "\"QUIT\" or \"CANCEL\", because they are reserved by TextMagic system, and is "
                                     "used to unsubscribe from sms.")));
        item->setText(QString());
    }
    m_checkingCommands = false;
}

void TGenSettingsForm::TestConnectionClick()
{
    // A second click while a test is running is ignored, so only one worker and one cursor push
    // exist at a time.
    if (m_testing)
        return;
    m_testing = true;
    TestConnectionButton->setEnabled(false);
    // The wait cursor is pushed here and popped in ConnectionTestFinished, or in the destructor if
    // the dialog goes away first.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The answer may take many seconds: the library is asked on a worker, the window stays responsive.
    // The account check consumes no inbound message, so a command that has just arrived is not lost.
    const QString folder = ProgramFolder(), userName = UsernameEdit->text(), apiKey = APIKeyEdit->text();
    RunInBackground<TSMSLibraryResult>(
        this, [folder, userName, apiKey] { return CallCheckSMSAccount(folder, userName, apiKey, 50); },
        [this](TSMSLibraryResult result) { ConnectionTestFinished(result); });
}

// Runs as the completion callback of TestConnectionClick's worker. It clears m_testing and pops
// the cursor before any message box opens.
void TGenSettingsForm::ConnectionTestFinished(const TSMSLibraryResult &result)
{
    m_testing = false;
    QGuiApplication::restoreOverrideCursor();
    // Re-enables the test button only if SMS control is still checked.
    SMSControlClick();
    // Only a Value of 1 counts as success; any other value shows the error with the result text
    // appended.
    if (result.Value == 1)
        Prompts().Message(TPromptKind::Information, ApplicationTitle, Translate(QStringLiteral("Connected successfully!")));
    else
        Prompts().Message(TPromptKind::Error, ApplicationTitle,
                          Translate(QStringLiteral("Failed to connect to your account on TextMagic, and to receive "
                                                   "inbound sms."))
                              + u' ' + result.Text);
}

void TGenSettingsForm::OKClick()
{
    // The flag is set before accept, so Confirmed reads true once exec returns in the caller.
    m_confirmed = true;
    accept();
}

void TGenSettingsForm::CancelClick() { reject(); }
